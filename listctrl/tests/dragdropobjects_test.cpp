/*
 * Checks the COM objects behind a drag, first by calling their interfaces directly and then by
 * running whole drags through DoDragDrop with scripted input. A data object that renders the
 * number 7 on request and a target that logs its hooks stand at the two ends, so a test can follow
 * the value to the drop and count the renderings on the way. Data objects and targets start
 * without a reference: the first comes from AddRef or from registering the target, and the last
 * Release destroys the object.
 */
#include "listctrl/dragdropobjects.h"

#include "platform/windows/tests/wintest.h"
#include "windows/wndinput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Distinct and nonzero: NextFormat returns 0 when the enumerator yields nothing, so no test format
// may be 0.
const CLIPFORMAT kFormatA = 49001, kFormatB = 49002, kFormatC = 49003;

// The null device and the index -1 ask for the whole content on no particular device; the defaults
// describe content held in a global memory block.
FORMATETC Format(CLIPFORMAT cf, DWORD tymed = TYMED_HGLOBAL, DWORD aspect = DVASPECT_CONTENT)
{
    return FORMATETC{cf, nullptr, aspect, -1, tymed};
}

// The block is movable, so its handle is not a pointer and the value has to be written through
// GlobalLock. The caller owns the block until it passes it on in a medium.
HGLOBAL BlockHolding(int value)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof value);
    *(int*)GlobalLock(block) = value;
    GlobalUnlock(block);
    return block;
}

// Reads without freeing, so a test can look into the same block twice and ownership stays where it
// was.
int ValueIn(HGLOBAL block)
{
    int value = *(int*)GlobalLock(block);
    GlobalUnlock(block);
    return value;
}

// ---- the format enumerator ----

class EnumFormatEtcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list order A, B, C is what the position checks below count on. The reference taken
        // here is given back in TearDown.
        m_Enum = new CEnumFormatEtc({Format(kFormatA), Format(kFormatB), Format(kFormatC)});
        m_Enum->AddRef();
    }
    void TearDown() override { m_Enum->Release(); }

    // Takes one format and moves the enumerator on by one; at the end it returns 0 and the
    // position stays at the end.
    CLIPFORMAT NextFormat()
    {
        FORMATETC f{};
        return m_Enum->Next(1, &f, nullptr) == S_OK ? f.cfFormat : 0;
    }

    CEnumFormatEtc* m_Enum = nullptr;
};

// Positions run from 0 to 3. Skip(1) leads to 1, where two formats remain, so Skip(3) fails and B
// is still next; that leads to 2, and Skip(1) takes exactly the rest.
TEST_F(EnumFormatEtcTest, SkippingExactlyTheRestSucceedsAndOneMoreFailsInPlace)
{
    EXPECT_EQ(m_Enum->Skip(1), S_OK);
    EXPECT_EQ(m_Enum->Skip(3), S_FALSE) << "one past the end";
    EXPECT_EQ(NextFormat(), kFormatB) << "a failed skip leaves the enumerator where it was";
    EXPECT_EQ(m_Enum->Skip(1), S_OK);
    EXPECT_EQ(NextFormat(), 0) << "at the end";
    EXPECT_EQ(m_Enum->Reset(), S_OK);
    EXPECT_EQ(NextFormat(), kFormatA);
}

// A null count pointer is accepted only when one format is asked for, since the caller could not
// learn of a shorter result. The refused call does not advance either: the later request for two
// still gets A and B.
TEST_F(EnumFormatEtcTest, NextWithoutACountPointerCopiesOnlyOne)
{
    FORMATETC out[3] = {};
    EXPECT_EQ(m_Enum->Next(2, out, nullptr), S_FALSE);
    EXPECT_EQ(out[0].cfFormat, 0) << "nothing copied";
    // The odd start value shows that a request for nothing also writes the count.
    ULONG fetched = 99;
    EXPECT_EQ(m_Enum->Next(0, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(m_Enum->Next(2, out, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[1].cfFormat, kFormatB);
    EXPECT_EQ(m_Enum->Next(2, out, &fetched), S_FALSE) << "only one is left";
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0].cfFormat, kFormatC);
}

// After Skip(2) only C is left, and the clone yields it without being reset. Its Release returns
// 0, so Clone hands over exactly one reference, which the caller must release.
TEST_F(EnumFormatEtcTest, ACloneStartsWhereTheOriginalStands)
{
    m_Enum->Skip(2);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(m_Enum->Clone(&clone), S_OK);
    FORMATETC f{};
    EXPECT_EQ(clone->Next(1, &f, nullptr), S_OK);
    EXPECT_EQ(f.cfFormat, kFormatC);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(m_Enum->Clone(nullptr), E_POINTER);
}

// ---- the drop source ----

struct ContinueCase {
    // The escape state and the key state are the two arguments of QueryContinueDrag; the result is
    // what the drag loop acts on.
    const char* name;
    BOOL escape;
    DWORD keys;
    HRESULT expected;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const ContinueCase& c, std::ostream* os)
{
    *os << c.name;
}

class DropSourceTest : public ::testing::TestWithParam<ContinueCase> {};

// No drag is running here: both methods answer from their arguments alone. The feedback answer
// leaves the cursors to OLE.
TEST_P(DropSourceTest, DecidesFromEscapeAndTheButtons)
{
    auto* source = new CDropSource;
    source->AddRef();
    EXPECT_EQ(source->QueryContinueDrag(GetParam().escape, GetParam().keys), GetParam().expected);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    source->Release();
}

// Escape wins even while the left button is held. Otherwise either button keeps the drag going,
// with or without modifiers, and a state with neither button drops, so MK_CONTROL alone counts as
// released.
INSTANTIATE_TEST_SUITE_P(
    Keys, DropSourceTest,
    ::testing::Values(ContinueCase{"EscapeCancels", TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
                      ContinueCase{"LeftHeldGoesOn", FALSE, MK_LBUTTON, S_OK},
                      ContinueCase{"RightHeldGoesOn", FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
                      ContinueCase{"RightReleasedWithLeftUpDrops", FALSE, 0, DRAGDROP_S_DROP},
                      ContinueCase{"ModifiersAloneDrop", FALSE, MK_CONTROL, DRAGDROP_S_DROP}),
    [](const ::testing::TestParamInfo<ContinueCase>& info) { return info.param.name; });

// ---- the data object ----

// Renders one number on request and counts the requests.
class CountingDataObject : public CDataObject {
public:
    // The flag, when given, must outlive the object, because the destructor writes through the
    // pointer.
    CountingDataObject(bool* destroyed = nullptr) : CDataObject(nullptr), m_Destroyed(destroyed) {}
    ~CountingDataObject() override
    {
        if (m_Destroyed)
            *m_Destroyed = true;
    }
    // Every call makes a new block, which belongs to the receiver of the medium and is freed there
    // by ReleaseStgMedium. The value 7 differs from the stored values 41 and 5, so a test can tell
    // rendered data from stored data.
    BOOL RenderData(const FORMATETC&, STGMEDIUM& medium, BOOL) override
    {
        ++renders;
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = BlockHolding(7);
        return TRUE;
    }
    int renders = 0;

private:
    bool* m_Destroyed;
};

class DataObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Data = new CountingDataObject;
        m_Data->AddRef();
    }
    void TearDown() override { m_Data->Release(); }

    // A null block declares the format with an empty medium, which makes the object render it on
    // request. A real block passes to the object with the TRUE of SetData, so the test must not
    // free it. The ASSERT leaves only this helper when it fails; the calling test runs on.
    void Store(CLIPFORMAT cf, HGLOBAL block, DWORD tymed = TYMED_HGLOBAL)
    {
        FORMATETC f = Format(cf, tymed);
        STGMEDIUM m{};
        m.tymed = block ? TYMED_HGLOBAL : TYMED_NULL;
        m.hGlobal = block;
        ASSERT_EQ(m_Data->SetData(&f, &m, TRUE), S_OK);
    }

    CountingDataObject* m_Data = nullptr;
};

// The counter rises with each request, 1 and then 2, so a rendered medium is not kept for the next
// GetData. Each request's block is released by the test that received it.
TEST_F(DataObjectTest, AFormatWithoutDataIsRenderedAtEveryRequest)
{
    Store(kFormatA, nullptr);
    for (int request = 1; request <= 2; ++request) {
        FORMATETC f = Format(kFormatA);
        STGMEDIUM m{};
        ASSERT_EQ(m_Data->GetData(&f, &m), S_OK);
        EXPECT_EQ(ValueIn(m.hGlobal), 7);
        EXPECT_EQ(m_Data->renders, request);
        ReleaseStgMedium(&m);
    }
}

// The receiver frees what it gets, so handing out the stored handle would destroy the object's own
// data. A different handle with the same 41 shows the copy, and the count of 0 shows that stored
// data bypasses RenderData.
TEST_F(DataObjectTest, StoredDataIsCopiedNeverHandedOut)
{
    HGLOBAL block = BlockHolding(41);
    Store(kFormatA, block);
    FORMATETC f = Format(kFormatA);
    STGMEDIUM m{};
    ASSERT_EQ(m_Data->GetData(&f, &m), S_OK);
    EXPECT_NE(m.hGlobal, block);
    EXPECT_EQ(ValueIn(m.hGlobal), 41);
    EXPECT_EQ(m_Data->renders, 0);
    ReleaseStgMedium(&m);
    EXPECT_EQ(ValueIn(block), 41) << "the stored block is still the object's";
}

// With FALSE the caller keeps its block. Changing it to 6 after the call and still getting 5 shows
// that the copy is made in SetData and not put off until GetData; the test then frees its own
// block.
TEST_F(DataObjectTest, SetDataWithoutReleaseKeepsACopy)
{
    HGLOBAL mine = BlockHolding(5);
    FORMATETC f = Format(kFormatB);
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = mine;
    ASSERT_EQ(m_Data->SetData(&f, &m, FALSE), S_OK);
    *(int*)GlobalLock(mine) = 6;
    GlobalUnlock(mine);
    STGMEDIUM out{};
    ASSERT_EQ(m_Data->GetData(&f, &out), S_OK);
    EXPECT_EQ(ValueIn(out.hGlobal), 5);
    ReleaseStgMedium(&out);
    GlobalFree(mine);
    EXPECT_EQ(m_Data->SetData(nullptr, &m, TRUE), E_INVALIDARG);
}

// Format, aspect and medium must all fit. Only A as content in global memory is declared, so a
// stream or an icon of A is refused with the same code as an unknown format.
TEST_F(DataObjectTest, GetDataMatchesFormatAspectAndMedium)
{
    EXPECT_EQ(m_Data->GetData(nullptr, nullptr), E_INVALIDARG);
    FORMATETC asked = Format(kFormatA);
    STGMEDIUM m{};
    EXPECT_EQ(m_Data->GetData(&asked, &m), DV_E_FORMATETC) << "nothing stored";
    Store(kFormatA, nullptr);
    asked = Format(kFormatA, TYMED_ISTREAM);
    EXPECT_EQ(m_Data->GetData(&asked, &m), DV_E_FORMATETC);
    asked = Format(kFormatA, TYMED_HGLOBAL, DVASPECT_ICON);
    EXPECT_EQ(m_Data->GetData(&asked, &m), DV_E_FORMATETC);
    // The medium is a bit mask, and one common bit is enough: global memory or stream fits the
    // stored global memory.
    asked = Format(kFormatA, TYMED_HGLOBAL | TYMED_ISTREAM);
    asked.lindex = 3;
    EXPECT_EQ(m_Data->GetData(&asked, &m), S_OK) << "the index is not compared";
    ReleaseStgMedium(&m);
}

struct QueryCase {
    const char* name;
    FORMATETC asked;
    HRESULT expected;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataObjectQueryTest : public ::testing::TestWithParam<QueryCase> {};

// The formats are stored in the order A, then B, and the error cases depend on B being last. Both
// have empty media: QueryGetData answers from the declared formats without rendering anything.
TEST_P(DataObjectQueryTest, AnswersForTheStoredFormats)
{
    auto* data = new CountingDataObject;
    data->AddRef();
    FORMATETC stored[] = {Format(kFormatA), Format(kFormatB, TYMED_ISTREAM)};
    for (FORMATETC& f : stored) {
        STGMEDIUM m{};
        data->SetData(&f, &m, TRUE);
    }
    FORMATETC asked = GetParam().asked;
    EXPECT_EQ(data->QueryGetData(&asked), GetParam().expected);
    data->Release();
}

// A failed query reports the mismatch with the last stored format, B on a stream. C on a stream
// agrees in medium and fails on the format; C in global memory fails on the medium, although A is
// stored there. The icon case differs from B in medium too, yet the answer names the aspect.
INSTANTIATE_TEST_SUITE_P(
    Formats, DataObjectQueryTest,
    ::testing::Values(QueryCase{"Stored", Format(kFormatA), S_OK},
                      QueryCase{"StoredOnAnotherMedium", Format(kFormatB, TYMED_ISTREAM), S_OK},
                      QueryCase{"NotContent", Format(kFormatA, TYMED_HGLOBAL, DVASPECT_ICON),
                                DV_E_DVASPECT},
                      QueryCase{"OtherFormatSameMediumAsTheLast", Format(kFormatC, TYMED_ISTREAM),
                                DV_E_CLIPFORMAT},
                      QueryCase{"OtherFormatOtherMediumThanTheLast", Format(kFormatC), DV_E_TYMED}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return info.param.name; });

// Two AddRefs bring the count to 2, and the releases return 1 and 0. The flag is set by the
// derived destructor, so the object must delete itself through a virtual one.
TEST(DataObjectLifetime, TheLastReleaseDestroysTheDerivedObject)
{
    bool destroyed = false;
    auto* data = new CountingDataObject(&destroyed);
    data->AddRef();
    data->AddRef();
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

// Optional parts of IDataObject answer with fixed codes, so a caller can tell a missing service
// from a failed one. The refused enumeration leaves the output pointer null, with nothing to
// release.
TEST(DataObjectAdvise, IsNotSupported)
{
    auto* data = new CountingDataObject;
    data->AddRef();
    EXPECT_EQ(data->DAdvise(nullptr, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), E_NOTIMPL);
    EXPECT_EQ(data->GetDataHere(nullptr, nullptr), E_NOTIMPL);
    // The answer means that a format is its own canonical form, so the caller goes on using the
    // one it has.
    FORMATETC out{};
    EXPECT_EQ(data->GetCanonicalFormatEtc(nullptr, &out), DATA_S_SAMEFORMATETC);
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);
    data->Release();
}

// ---- the drop target in a drag ----

// A target that allows moves only, and writes down its hooks.
class MoveOnlyTarget : public CDropTarget {
public:
    MoveOnlyTarget(HWND window, bool* destroyed = nullptr)
        : CDropTarget(window), m_Destroyed(destroyed)
    {}
    ~MoveOnlyTarget() override
    {
        if (m_Destroyed)
            *m_Destroyed = true;
    }
    // The returned effect is what this target allows; a drag that asks for another one ends in no
    // drop.
    DWORD OnDragEnter(const FORMATETC&, STGMEDIUM&, DWORD, POINT) override
    {
        log.push_back("enter");
        return DROPEFFECT_MOVE;
    }
    // Not logged, because the number of calls varies with the mouse moves and the drag loop; the
    // logs compared below hold only entering, leaving and dropping.
    DWORD OnDragOver(const FORMATETC&, STGMEDIUM&, DWORD, POINT) override
    {
        return DROPEFFECT_MOVE;
    }
    // The number is read out during the call and the handle is not kept, so the checks after the
    // drag do not depend on the medium still existing. The hook does not free it.
    BOOL OnDrop(const FORMATETC&, STGMEDIUM& medium, DWORD effect, POINT point) override
    {
        log.push_back("drop");
        droppedValue = ValueIn(medium.hGlobal);
        dropEffect = effect;
        dropPoint = point;
        return TRUE;
    }
    void OnDragLeave() override { log.push_back("leave"); }

    std::vector<std::string> log;
    int droppedValue = 0;
    DWORD dropEffect = 0;
    // Starts outside the client area, so a drop at the corner (0, 0) would still show as a change.
    POINT dropPoint{-1, -1};

private:
    bool* m_Destroyed;
};

// Two windows stand apart on the screen: the source covers x from 100 to 299, the target x from
// 400 to 599, both y from 100 to 199. The points in the tests follow from these places.
class DropTargetDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        const wchar_t* cls = wintest::RegisterRecorderClass();
        m_Source = CreateWindowExW(0, cls, L"source", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                   nullptr, nullptr, nullptr, nullptr);
        m_Window = CreateWindowExW(0, cls, L"target", WS_POPUP | WS_VISIBLE, 400, 100, 200, 100,
                                   nullptr, nullptr, nullptr, nullptr);
        m_Target = new MoveOnlyTarget(m_Window);
        m_Target->AddSupportedFormat(kFormatA);
        // Registration takes the only reference to the target, as the fixture adds none. Revoking
        // it in TearDown therefore destroys the target, and m_Target must not be used after that.
        ASSERT_EQ(RegisterDragDrop(m_Window, m_Target), S_OK);
        m_DropSource = new CDropSource;
        m_DropSource->AddRef();
        m_Data = new CountingDataObject;
        m_Data->AddRef();
        FORMATETC f = Format(kFormatA);
        // The empty medium makes every request for A go through RenderData, where it is counted.
        STGMEDIUM empty{};
        m_Data->SetData(&f, &empty, TRUE);
        // The button must be down before DoDragDrop starts: with no button held, the drop source
        // answers with a drop at once. Pump lets the press be handled first.
        PlvMouseButton(WM_LBUTTONDOWN, POINT{150, 150});
        wintest::Pump();
    }
    void TearDown() override
    {
        RevokeDragDrop(m_Window);
        m_Data->Release();
        m_DropSource->Release();
        // DragTo presses modifiers and does not let them go; without this loop the next test would
        // begin with them held.
        for (int vk : {VK_CONTROL, VK_SHIFT, VK_LBUTTON})
            PlvSetKeyDown(vk, false);
        DestroyWindow(m_Window);
        DestroyWindow(m_Source);
        OleUninitialize();
    }

    // DoDragDrop returns only when the drag is over, so the whole input is scripted beforehand and
    // the script object has to live through the call. Modifiers go down before the first move, so
    // they are already held when the cursor enters the target; the cursor stops five pixels short
    // and then reaches the point.
    HRESULT DragTo(POINT at, std::vector<int> modifiers, DWORD* effect)
    {
        std::vector<std::function<void()>> input;
        for (int vk : modifiers)
            input.push_back([vk] { PlvSetKeyDown(vk, true); });
        input.push_back([at] { PlvMoveCursor(POINT{at.x - 5, at.y}); });
        input.push_back([at] { PlvMoveCursor(at); });
        input.push_back([at] { PlvMouseButton(WM_LBUTTONUP, at); });
        wintest::InputScript script(input);
        return DoDragDrop(m_Data, m_DropSource, DROPEFFECT_MOVE, effect);
    }

    HWND m_Source = nullptr;
    HWND m_Window = nullptr;
    MoveOnlyTarget* m_Target = nullptr;
    CDropSource* m_DropSource = nullptr;
    CountingDataObject* m_Data = nullptr;
};

// The target's window has no frame, so screen (450, 130) less its corner (400, 100) gives the
// client point (50, 30).
TEST_F(DropTargetDragTest, WithoutKeysTheDataMovesWithAFreshlyRenderedMedium)
{
    DWORD effect = 0;
    EXPECT_EQ(DragTo(POINT{450, 130}, {}, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    EXPECT_EQ(m_Target->log, (std::vector<std::string>{"enter", "drop"}));
    EXPECT_EQ(m_Target->droppedValue, 7);
    EXPECT_EQ(m_Target->dropPoint.x, 50) << "client coordinates of the target";
    EXPECT_EQ(m_Target->dropPoint.y, 30);
    EXPECT_EQ(m_Data->renders, 2) << "once to enter, once for the drop";
}

struct KeysCase {
    const char* name;
    std::vector<int> keys;
    DWORD effect;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const KeysCase& c, std::ostream* os)
{
    *os << c.name;
}

class DropTargetKeysTest : public DropTargetDragTest,
                           public ::testing::WithParamInterface<KeysCase> {};

// The start value 99 is no result of a drag, so the check fails if the effect is not written. A
// droppedValue of 7 means that OnDrop ran, which must agree with the effect.
TEST_P(DropTargetKeysTest, TheKeysAskForAnEffectTheTargetMustAllow)
{
    DWORD effect = 99;
    DragTo(POINT{450, 130}, GetParam().keys, &effect);
    EXPECT_EQ(effect, GetParam().effect);
    bool dropped = m_Target->droppedValue == 7;
    EXPECT_EQ(dropped, GetParam().effect != DROPEFFECT_NONE);
}

// Shift asks for a move, which source and target both allow. Control asks for a copy and both keys
// together for a link; neither is allowed, and there is no fallback to the move.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, DropTargetKeysTest,
    ::testing::Values(KeysCase{"None", {}, DROPEFFECT_MOVE},
                      KeysCase{"Shift", {VK_SHIFT}, DROPEFFECT_MOVE},
                      KeysCase{"Control", {VK_CONTROL}, DROPEFFECT_NONE},
                      KeysCase{"ControlShift", {VK_CONTROL, VK_SHIFT}, DROPEFFECT_NONE}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

// The script has no button release, so only Escape can end the loop. The target was entered and
// must be told that the drag is gone, hence the leave.
TEST_F(DropTargetDragTest, EscapeLeavesTheTargetWithoutADrop)
{
    wintest::InputScript script({[] {
                                     PlvMoveCursor(POINT{450, 130});
                                 },
                                 [] { PlvKeyStroke(VK_ESCAPE); }});
    DWORD effect = 99;
    EXPECT_EQ(DoDragDrop(m_Data, m_DropSource, DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_EQ(m_Target->log, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(DropTargetDragTest, DataWithoutAnAcceptedFormatIsRefused)
{
    auto* other = new CountingDataObject;
    other->AddRef();
    FORMATETC f = Format(kFormatB);
    STGMEDIUM empty{};
    other->SetData(&f, &empty, TRUE);
    wintest::InputScript script({[] {
                                     PlvMoveCursor(POINT{450, 130});
                                 },
                                 [] {
                                     PlvMouseButton(WM_LBUTTONUP, POINT{450, 130});
                                 }});
    DWORD effect = 99;
    // The result tells how the drag ended, by releasing the button; that nothing was taken shows
    // only in the effect.
    EXPECT_EQ(DoDragDrop(other, m_DropSource, DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_EQ(m_Target->log, std::vector<std::string>{"leave"})
        << "no enter and no drop for data the target does not take";
    other->Release();
}

// The allowed effects go in and the chosen effect comes out through the same argument of
// QueryDrop.
struct DropEffectCase {
    const char* name;
    DWORD keys;
    DWORD allowed;
    DWORD effect;
};

// Cases print as their names, in test listings and failures alike.
void PrintTo(const DropEffectCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueryDropTest : public ::testing::TestWithParam<DropEffectCase> {};

// DragEnter comes first because QueryDrop refuses until data has been accepted, and again after
// DragLeave. What the hooks return plays no part in this choice: with all effects allowed, Control
// gives a copy although the target answers with a move.
TEST_P(QueryDropTest, ChoosesFromTheKeysAndTheAllowedEffects)
{
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    HWND w = CreateWindowExW(0, wintest::RegisterRecorderClass(), L"w", WS_POPUP | WS_VISIBLE, 0, 0,
                             50, 50, nullptr, nullptr, nullptr, nullptr);
    auto* target = new MoveOnlyTarget(w);
    target->AddRef();
    target->AddSupportedFormat(kFormatA);
    auto* data = new CountingDataObject;
    data->AddRef();
    FORMATETC f = Format(kFormatA);
    STGMEDIUM empty{};
    data->SetData(&f, &empty, TRUE);
    DWORD effect = DROPEFFECT_MOVE;
    target->DragEnter(data, 0, POINTL{10, 10}, &effect);
    effect = GetParam().allowed;
    BOOL ok = target->QueryDrop(GetParam().keys, effect);
    EXPECT_EQ(effect, GetParam().effect);
    EXPECT_EQ(ok != FALSE, GetParam().effect != DROPEFFECT_NONE);
    target->DragLeave();
    effect = DROPEFFECT_MOVE;
    EXPECT_FALSE(target->QueryDrop(0, effect)) << "nothing accepted after the drag left";
    data->Release();
    target->Release();
    DestroyWindow(w);
    OleUninitialize();
}

const DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
// Without keys the first allowed effect in the order copy, move, link is taken, so move or link
// gives move. Keys name one effect, and if that is not allowed the result is none.
INSTANTIATE_TEST_SUITE_P(
    Effects, QueryDropTest,
    ::testing::Values(DropEffectCase{"NoKeysFirstOfAll", 0, kAll, DROPEFFECT_COPY},
                      DropEffectCase{"NoKeysMoveOrLink", 0, DROPEFFECT_MOVE | DROPEFFECT_LINK,
                                     DROPEFFECT_MOVE},
                      DropEffectCase{"NoKeysNothingAllowed", 0, 0, DROPEFFECT_NONE},
                      DropEffectCase{"ControlCopies", MK_CONTROL, kAll, DROPEFFECT_COPY},
                      DropEffectCase{"ShiftMoves", MK_SHIFT, kAll, DROPEFFECT_MOVE},
                      DropEffectCase{"BothLink", MK_CONTROL | MK_SHIFT, kAll, DROPEFFECT_LINK},
                      DropEffectCase{"ControlWhereOnlyMoveIsAllowed", MK_CONTROL, DROPEFFECT_MOVE,
                                     DROPEFFECT_NONE}),
    [](const ::testing::TestParamInfo<DropEffectCase>& info) { return info.param.name; });

// The helper check needs a thread on which OLE is not initialised, so the tests before it must
// pair each OleInitialize with an OleUninitialize.
TEST(DropTargetLifetime, TheLastReleaseDestroysTheDerivedTarget)
{
    bool destroyed = false;
    auto* target = new MoveOnlyTarget(nullptr, &destroyed);
    target->AddRef();
    EXPECT_FALSE(target->HasDragImageHelper()) << "no OLE on the thread: no drag image";
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

}  // namespace
