/*
 * Runs OLE drag and drop with simulated input, then checks the drag image helper and the copying
 * and release of a global memory block. A recording target and a plain source stand at the two
 * ends of the drag loop. The fixture registers the target on the right window and presses the left
 * button over the left one; each test then passes its input steps to Drag, which returns when the
 * source reports a drop or a cancel. What the tests compare is the returned effect and the calls
 * the target wrote down. OLE must be initialized on the thread before a target can be registered.
 */
#include "wintest.h"
#include "windows/win.h"
#include "windows/tests/emptydataobject.h"
#include "windows/wndinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A drop target that writes down what the drag loop tells it and answers a fixed effect.
class RecordingTarget : public IDropTarget {
public:
    explicit RecordingTarget(DWORD answer) : m_Answer(answer) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDropTarget) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Counts without ever deleting: targets live in the fixture or on the stack. The tests read
    // the count to see that references are given back.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }

    // The effect comes in as what is allowed and goes out as what the target accepts of it: move
    // or copy allowed, with an answer of move, leaves move.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD keys, POINTL, DWORD* effect) override
    {
        log.push_back(L"enter");
        lastKeys = keys;
        *effect &= m_Answer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL, DWORD* effect) override
    {
        // The loop may call this any number of times while the cursor rests, so a run of calls is
        // logged once and the expected lists do not depend on timing.
        if (log.empty() || log.back() != L"over")
            log.push_back(L"over");
        lastKeys = keys;
        *effect &= m_Answer;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        log.push_back(L"leave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override
    {
        log.push_back(L"drop");
        lastKeys = keys;
        dropPoint = POINT{pt.x, pt.y};
        *effect &= m_Answer;
        return S_OK;
    }

    ULONG refs = 0;
    std::vector<std::wstring> log;
    DWORD lastKeys = 0;
    POINT dropPoint{-1, -1};

private:
    DWORD m_Answer;
};

// The usual source: Esc cancels, releasing every button drops.
class PlainSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The source is a member of the fixture, so its lifetime does not hang on references and the
    // count is a constant.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        // Esc was looked at first, so it wins over a release. With either button still down the
        // drag goes on.
        return (keys & (MK_LBUTTON | MK_RBUTTON)) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override
    {
        // Noted so a test can check the last effect shown; the return value leaves drawing the
        // cursor to the system.
        feedback.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    std::vector<DWORD> feedback;
};

// Two windows side by side: the drag starts over the left one and ends over the right one.
class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        const wchar_t* cls = wintest::RegisterRecorderClass();
        m_Left = CreateWindowExW(0, cls, L"left", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        m_Right = CreateWindowExW(0, cls, L"right", WS_POPUP | WS_VISIBLE, 400, 100, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(RegisterDragDrop(m_Right, &m_Target), S_OK);
        // The press comes before any drag: the source drops as soon as no button is down, so a
        // loop started without it would end at once. The point lies in the left window, which has
        // no target.
        PlvMouseButton(WM_LBUTTONDOWN, POINT{150, 150});
        wintest::Pump();
    }
    void TearDown() override
    {
        // The target is revoked while its window still exists. The keys are released because a
        // cancelled drag ends with the left button down, and that state would reach the next test.
        RevokeDragDrop(m_Right);
        PlvSetKeyDown(VK_CONTROL, false);
        PlvSetKeyDown(VK_LBUTTON, false);
        DestroyWindow(m_Left);
        DestroyWindow(m_Right);
        OleUninitialize();
    }

    HRESULT Drag(std::vector<std::function<void()>> input, DWORD allowed, DWORD* effect)
    {
        // The script must live until DoDragDrop returns, as its steps run from inside that loop.
        wintest::InputScript script(std::move(input));
        return DoDragDrop(&m_Data, &m_Source, allowed, effect);
    }

    HWND m_Left = nullptr;
    HWND m_Right = nullptr;
    RecordingTarget m_Target{DROPEFFECT_MOVE};
    PlainSource m_Source;
    EmptyData m_Data;
};

TEST(DropTargetRegistration, NeedsOleOnTheThreadAndHoldsOneReference)
{
    RecordingTarget target(DROPEFFECT_MOVE);
    HWND w = CreateWindowExW(0, wintest::RegisterRecorderClass(), L"w", WS_POPUP, 0, 0, 10, 10,
                             nullptr, nullptr, nullptr, nullptr);
    // OLE is not initialized on this thread yet, and the registration reports that as
    // E_OUTOFMEMORY.
    EXPECT_EQ(RegisterDragDrop(w, &target), E_OUTOFMEMORY);
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(RegisterDragDrop(nullptr, &target), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RegisterDragDrop(w, &target), S_OK);
    EXPECT_EQ(target.refs, 1u);
    // The refused second call must not keep a reference: revoking once brings the count back to 0.
    EXPECT_EQ(RegisterDragDrop(w, &target), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(PlvRegisteredDropTarget(w), &target);
    EXPECT_EQ(RevokeDragDrop(w), S_OK);
    EXPECT_EQ(target.refs, 0u);
    EXPECT_EQ(RevokeDragDrop(w), DRAGDROP_E_NOTREGISTERED);
    OleUninitialize();
    DestroyWindow(w);
}

TEST_F(DragDropTest, ReleasingOverATargetDropsThere)
{
    // No valid effect, so the check shows that the loop wrote its result. The first step moves
    // within the left window and reaches no target, the second enters the right one, the third
    // moves inside it and the last releases there.
    DWORD effect = 99;
    bool inLoop = false;
    EXPECT_FALSE(PlvInDragLoop());
    HRESULT hr = Drag({[&inLoop] {
                           inLoop = PlvInDragLoop();
                           PlvMoveCursor(POINT{200, 150});
                       },
                       [] {
                           PlvMoveCursor(POINT{450, 140});
                       },
                       [] {
                           PlvMoveCursor(POINT{460, 150});
                       },
                       [] {
                           PlvMouseButton(WM_LBUTTONUP, POINT{460, 150});
                       }},
                      DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_TRUE(inLoop) << "the input came while the loop ran";
    EXPECT_FALSE(PlvInDragLoop()) << "and it has ended";
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    EXPECT_EQ(m_Target.log, (std::vector<std::wstring>{L"enter", L"over", L"drop"}));
    EXPECT_EQ(m_Target.dropPoint.x, 460);
    EXPECT_EQ(m_Target.refs, 1u) << "the loop gives back every reference it took";
    EXPECT_EQ(m_Source.feedback.back(), (DWORD)DROPEFFECT_MOVE);
}

TEST_F(DragDropTest, EscapeCancelsAndTheTargetIsLeft)
{
    DWORD effect = 99;
    HRESULT hr = Drag({[] {
                           PlvMoveCursor(POINT{450, 140});
                       },
                       [] { PlvKeyStroke(VK_ESCAPE); }},
                      DROPEFFECT_MOVE, &effect);
    EXPECT_EQ(hr, DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_EQ(m_Target.log, (std::vector<std::wstring>{L"enter", L"leave"}));
}

TEST_F(DragDropTest, ReleasingOverNoTargetDropsNothing)
{
    DWORD effect = 99;
    // The second step goes back over the left window, so the target is left before the button is
    // released. The result is still DRAGDROP_S_DROP; that nothing was dropped shows in the effect
    // alone.
    HRESULT hr = Drag({[] {
                           PlvMoveCursor(POINT{450, 140});
                       },
                       [] {
                           PlvMoveCursor(POINT{200, 150});
                       },
                       [] {
                           PlvMouseButton(WM_LBUTTONUP, POINT{200, 150});
                       }},
                      DROPEFFECT_MOVE, &effect);
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_EQ(m_Target.log, (std::vector<std::wstring>{L"enter", L"leave"}));
}

TEST_F(DragDropTest, TheKeysHeldReachTheTarget)
{
    DWORD effect = 0;
    // Each call to the target overwrites the keys it noted, so the values checked are those of the
    // drop: Ctrl still held, the left button already up.
    Drag({[] { PlvSetKeyDown(VK_CONTROL, true); },
          [] {
              PlvMoveCursor(POINT{450, 140});
          },
          [] {
              PlvMouseButton(WM_LBUTTONUP, POINT{450, 140});
          }},
         DROPEFFECT_MOVE, &effect);
    EXPECT_EQ(m_Target.lastKeys & MK_CONTROL, (DWORD)MK_CONTROL);
    EXPECT_EQ(m_Target.lastKeys & MK_LBUTTON, 0u) << "the drop comes with the button up";
}

TEST_F(DragDropTest, ATargetThatRefusesGetsNoDrop)
{
    RecordingTarget refusing(DROPEFFECT_NONE);
    // A window takes one target at a time, so the fixture's own has to go first. It is put back at
    // the end, because TearDown revokes whatever is registered and the local target is gone by
    // then.
    RevokeDragDrop(m_Right);
    ASSERT_EQ(RegisterDragDrop(m_Right, &refusing), S_OK);
    DWORD effect = 99;
    HRESULT hr = Drag({[] {
                           PlvMoveCursor(POINT{450, 140});
                       },
                       [] {
                           PlvMouseButton(WM_LBUTTONUP, POINT{450, 140});
                       }},
                      DROPEFFECT_MOVE, &effect);
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    // Move allowed and nothing accepted leaves no effect, so on release the target is told of a
    // leave and not of a drop.
    EXPECT_EQ(refusing.log, (std::vector<std::wstring>{L"enter", L"leave"}));
    RevokeDragDrop(m_Right);
    ASSERT_EQ(RegisterDragDrop(m_Right, &m_Target), S_OK);
}

TEST(DragImageHelper, KeepsWhatTheSourceDescribesUntilTheDragEnds)
{
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    void* helper = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDragSourceHelper, &helper),
              S_OK);
    auto* source = static_cast<IDragSourceHelper*>(helper);
    EmptyData data;
    // Size 40 by 20 with the hot spot in its middle, and no bitmap: the size must be kept even so.
    SHDRAGIMAGE image{{40, 20}, {20, 10}, nullptr, 0};
    EXPECT_EQ(source->InitializeFromBitmap(&image, &data), S_OK);
    SIZE size{};
    ASSERT_TRUE(PlvDragImageSize(&size, nullptr));
    EXPECT_EQ(size.cx, 40);
    void* target = nullptr;
    // The same helper serves the target side too. The query adds a reference of its own, so both
    // pointers are released before OLE is closed.
    EXPECT_EQ(source->QueryInterface(IID_IDropTargetHelper, &target), S_OK);
    static_cast<IDropTargetHelper*>(target)->Release();
    source->Release();
    OleUninitialize();
    EXPECT_EQ(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IDragSourceHelper, &helper),
              CO_E_NOTINITIALIZED);
}

TEST(StorageMedia, AGlobalBlockIsDuplicatedAndReleased)
{
    // A movable block is reached through its handle, so it is locked to get a pointer and unlocked
    // after writing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    *(int*)GlobalLock(block) = 1234;
    GlobalUnlock(block);
    HGLOBAL copy = OleDuplicateData(block, 49000, GMEM_FIXED);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(GlobalSize(copy), 8u);
    EXPECT_EQ(*(int*)GlobalLock(copy), 1234);
    GlobalUnlock(copy);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = copy;
    // The medium has no separate owner for release, so this frees the copy itself and clears the
    // fields. The copy must not be freed again; the original is still the test's own and is freed
    // below.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.tymed, (DWORD)TYMED_NULL);
    EXPECT_EQ(medium.hGlobal, nullptr);
    GlobalFree(block);
}

}  // namespace
