// The ATL window classes: message maps, subclassing through thunks, superclassing, reflection,
// and modal dialogs nested inside each other with a worker thread posting to them.
#include "windows/atlwnd.h"
#include "windows/vclock.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace wintest;

namespace {

// Messages from WM_APP up are left to the application, so the system's window classes give this
// one no meaning of their own.
const UINT WM_TEST_PING = WM_APP + 1;

// The traits make it a popup without extended styles, which lets the tests create it with no
// parent.
class CPingWindow : public CWindowImpl<CPingWindow, CWindow, CWinTraits<WS_POPUP, 0>> {
public:
    DECLARE_WND_CLASS(L"PlvTestPingWindow")
    BEGIN_MSG_MAP(CPingWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_TEST_PING, OnPing)
    COMMAND_ID_HANDLER(42, OnCommand42)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&)
    {
        created = true;
        return 0;
    }
    // ATL sets bHandled to TRUE before it calls a handler, so the handler must clear it to pass a
    // message on. A wParam of 4 returns 40, while 0 reaches the default procedure, which returns 0
    // for a message it does not know.
    LRESULT OnPing(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
    {
        if (wParam == 0) {
            bHandled = FALSE;  // falls through to the default procedure
            return 0;
        }
        return (LRESULT)wParam * 10;
    }
    LRESULT OnCommand42(WORD code, WORD id, HWND, BOOL&)
    {
        // Packs the two halves of wParam again, id low and code high, so one comparison shows that
        // the map split them correctly.
        lastCommand = MAKELONG(id, code);
        return 0;
    }
    // Called once the window has had its last message. The handle is kept from the argument
    // because m_hWnd is already on its way to null.
    void OnFinalMessage(HWND h) override { finalFor = h; }

    bool created = false;
    LONG lastCommand = 0;
    HWND finalFor = nullptr;
};

TEST(AtlWindowTest, MessageMapHandlesAndFallsThroughToTheDefault)
{
    CPingWindow w;
    RECT r{0, 0, 100, 80};
    HWND h = w.Create(nullptr, r, L"ping");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(w.created);
    EXPECT_EQ(w.m_hWnd, h);
    EXPECT_EQ(w.SendMessage(WM_TEST_PING, 4), 40);
    EXPECT_EQ(w.SendMessage(WM_TEST_PING, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(42, 7), 0);
    EXPECT_EQ(w.lastCommand, MAKELONG(42, 7));
    EXPECT_EQ(w.GetWindowTextString(), L"ping");
    // Counted while the window exists, to compare with the count after it is destroyed.
    size_t thunks = PlvThunksInUse();
    ASSERT_TRUE(::DestroyWindow(h));
    EXPECT_EQ(w.finalFor, h);
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(PlvThunksInUse(), thunks);  // the thunk lives with the object, not the window
}

// Takes over an existing static control, as a dialog does with its labels.
class CTextSpy : public CWindowImpl<CTextSpy> {
public:
    BEGIN_MSG_MAP(CTextSpy)
    MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
    END_MSG_MAP()
    LRESULT OnSetText(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&)
    {
        // The text is copied into a string, since the pointer in lParam need not outlive the
        // message.
        texts.push_back((LPCWSTR)lParam);
        return DefWindowProc(uMsg, wParam, lParam);  // the control keeps the text itself
    }
    std::vector<std::wstring> texts;
};

// Follows a text change through the subclass to the control: the spy records it, and reading the
// text back shows that the control stored it too.
TEST(AtlWindowTest, SubclassWindowSeesMessagesAndTheControlKeepsWorking)
{
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND label = CreateWindowExW(0, L"Static", L"old", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent,
                                 (HMENU)5, nullptr, nullptr);
    WNDPROC original = (WNDPROC)GetWindowLongPtrW(label, GWLP_WNDPROC);
    {
        // The spy has a scope of its own and the windows are destroyed inside it. The label goes
        // with its parent, which must detach the spy before it is destructed, or the window would
        // still call into a dead object.
        CTextSpy spy;
        ASSERT_TRUE(spy.SubclassWindow(label));
        EXPECT_FALSE(spy.SubclassWindow(label));  // an object takes one window
        SetWindowTextW(label, L"new text");
        EXPECT_EQ(spy.texts, std::vector<std::wstring>{L"new text"});
        wchar_t buf[32];
        GetWindowTextW(label, buf, 32);
        EXPECT_STREQ(buf, L"new text");
        ::DestroyWindow(parent);
        EXPECT_EQ(spy.m_hWnd, nullptr);
    }
    (void)original;
}

// Exhausts the thunks, checks that a refused subclassing changes nothing, then lifts the limit and
// tries again with the same object.
TEST(AtlWindowTest, SubclassWindowFailsWhenNoThunkIsLeft)
{
    HWND label = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    WNDPROC before = (WNDPROC)GetWindowLongPtrW(label, GWLP_WNDPROC);
    // Holding one thunk keeps the count in use above zero. A limit of 0 means no limit, as the
    // call further down relies on, so a zero count would not block anything.
    WNDPROC held = PlvAllocThunk(DefWindowProcW, nullptr);
    PlvLimitThunks(PlvThunksInUse());
    CTextSpy spy;
    EXPECT_FALSE(spy.SubclassWindow(label));
    // The label must still have its old procedure, or it would be left calling a thunk that was
    // never set up.
    EXPECT_EQ((WNDPROC)GetWindowLongPtrW(label, GWLP_WNDPROC), before);
    PlvLimitThunks(0);
    PlvFreeThunk(held);
    // The earlier failure must not leave the object marked as attached, so the same spy can take
    // the window now.
    EXPECT_TRUE(spy.SubclassWindow(label));
    ::DestroyWindow(label);
}

// A superclass of "Static" keeps the static control's painting and text handling.
class CSuperStatic : public CWindowImpl<CSuperStatic> {
public:
    // Registers a new class from the description of "Static" and keeps that class's procedure as
    // the default for messages the map leaves unhandled.
    DECLARE_WND_SUPERCLASS(L"PlvTestSuperStatic", L"Static")
    BEGIN_MSG_MAP(CSuperStatic)
    MESSAGE_HANDLER(WM_TEST_PING, OnPing)
    END_MSG_MAP()
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL&) { return 77; }
};

// One message is answered by the map and another by the inherited procedure, which shows that both
// halves of the superclass are connected.
TEST(AtlWindowTest, SuperclassInheritsTheOriginalProcedure)
{
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    CSuperStatic s;
    RECT r{0, 0, 80, 20};
    ASSERT_NE(s.Create(parent, r, L"hello", WS_CHILD | WS_VISIBLE), nullptr);
    EXPECT_EQ(s.SendMessage(WM_TEST_PING), 77);
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    s.SetFont(font);
    EXPECT_EQ(s.GetFont(), font);  // WM_GETFONT answered by the static control's procedure
    ::DestroyWindow(parent);
}

// A parent reflects notifications back to the control that sent them.
class CReflectingParent : public CWindowImpl<CReflectingParent, CWindow, CWinTraits<WS_POPUP, 0>> {
public:
    BEGIN_MSG_MAP(CReflectingParent)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

// The map is searched from the top, so the handler for reflected notifications must stand before
// the default reflection entry, which takes the other reflected messages.
class CNotifyingChild : public CWindowImpl<CNotifyingChild> {
public:
    BEGIN_MSG_MAP(CNotifyingChild)
    MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        codes.push_back(((LPNMHDR)lParam)->code);
        return 99;
    }
    std::vector<UINT> codes;
};

TEST(AtlWindowTest, NotificationsAreReflectedToTheSendingControl)
{
    CReflectingParent parent;
    RECT r{0, 0, 100, 100};
    ASSERT_NE(parent.Create(nullptr, r), nullptr);
    CNotifyingChild child;
    RECT cr{0, 0, 10, 10};
    // The U suffix picks the control id, not a menu handle, as the meaning of this argument. The
    // id 12 is repeated in the messages below.
    ASSERT_NE(child.Create(parent, cr, nullptr, WS_CHILD, 0, 12U), nullptr);
    // The parent finds the control to reflect to through the window handle in this header.
    NMHDR hdr{child, 12, (UINT)NM_CLICK};
    // The test plays the control and sends to the parent. The 99 is the child's return value,
    // carried back through the parent, so it proves the round trip.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 12, (LPARAM)&hdr), 99);
    EXPECT_EQ(child.codes, std::vector<UINT>{(UINT)NM_CLICK});
    // A WM_COMMAND from the control comes back as OCM_COMMAND and goes to the default.
    EXPECT_EQ(parent.SendMessage(WM_COMMAND, MAKEWPARAM(12, 0), (LPARAM)child.m_hWnd), 0);
    // The child window is destroyed along with its parent, while both objects still exist.
    parent.DestroyWindow();
}

// Modal dialogs from the test program's resources.
class CStepDialog : public CDialogImpl<CStepDialog> {
public:
    // CDialogImpl reads this name to find the dialog template in the resources.
    enum { IDD = 300 };
    BEGIN_MSG_MAP(CStepDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_APP, OnApp)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        // The hooks are optional, and an empty std::function would throw if it were called.
        if (onInit)
            onInit(*this);
        // TRUE lets the system give the focus to the first control that can take it.
        return TRUE;
    }
    LRESULT OnApp(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        received.push_back((int)wParam);
        return 0;
    }
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&)
    {
        // Ends with the test's own code, so a closed dialog can be told from one ended by OK or
        // Cancel.
        EndDialog(closeCode);
        return 0;
    }
    LRESULT OnOk(WORD, WORD, HWND, BOOL&)
    {
        // The hook runs before EndDialog, so it can open another modal dialog while this one is
        // still up.
        if (onOk)
            onOk(*this);
        EndDialog(IDOK);
        return 0;
    }
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&)
    {
        EndDialog(IDCANCEL);
        return 0;
    }

    std::function<void(CStepDialog&)> onInit;
    std::function<void(CStepDialog&)> onOk;
    std::vector<int> received;
    int closeCode = 333;
};

// The outer dialog's OK handler runs a second modal loop inside the first. Ending the inner loop
// must neither end the outer one nor replace its result: the inner gives 7 and the outer IDOK.
TEST(AtlDialogTest, ModalLoopsNestAndEachEndsWithItsOwnCode)
{
    INT_PTR innerResult = 0;
    std::vector<std::string> trace;
    CStepDialog outer;
    outer.onInit = [&](CStepDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), L"Modal");
        EXPECT_NE(d.GetDlgItem(1300), nullptr);
        // Posted, not sent, so that OK is handled by the modal loop after initialization has
        // finished.
        d.PostMessage(WM_COMMAND, IDOK);
    };
    outer.onOk = [&](CStepDialog& d) {
        trace.push_back("outer ok");
        CStepDialog inner;
        inner.onInit = [&](CStepDialog& i) {
            trace.push_back("inner init");
            EXPECT_FALSE(::IsWindowEnabled(d));  // the outer dialog waits behind the inner one
            i.PostMessage(WM_CLOSE);
        };
        inner.closeCode = 7;
        innerResult = inner.DoModal(d);
        trace.push_back("inner done");
        EXPECT_TRUE(::IsWindowEnabled(d));
    };
    INT_PTR outerResult = outer.DoModal(nullptr);
    EXPECT_EQ(outerResult, IDOK);
    EXPECT_EQ(innerResult, 7);
    // "inner done" comes last because DoModal does not return until the inner dialog has ended.
    EXPECT_EQ(trace, (std::vector<std::string>{"outer ok", "inner init", "inner done"}));
    EXPECT_EQ(outer.m_hWnd, nullptr);
}

// The progress dialog's pattern: workers post while the modal loop runs, and the last one asks
// the dialog to close; one more sends from a worker while the loop runs.
TEST(AtlDialogTest, WorkersPostToAModalDialogAndCloseIt)
{
    CStepDialog dialog;
    // Declared outside the hook, because the thread must be joined after the modal loop, and
    // destructing a joinable std::thread ends the program.
    std::thread worker;
    std::atomic<LRESULT> sent{-1};
    dialog.closeCode = 2;
    dialog.onInit = [&](CStepDialog& d) {
        // The worker gets a plain handle by value and so never touches the dialog object, which
        // belongs to this thread.
        HWND h = d;
        worker = std::thread([h, &sent] {
            for (int i = 0; i < 100; ++i)
                PostMessageW(h, WM_APP, i, 0);
            // A send to another thread's window waits until that thread processes it, so this
            // returns only if the modal loop serves sent messages. WM_CLOSE is posted afterwards,
            // which means the window still exists here.
            sent = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
            PostMessageW(h, WM_CLOSE, 0, 0);
        });
    };
    INT_PTR result = dialog.DoModal(nullptr);
    // Joining first makes sure the worker is finished before its result is read.
    worker.join();
    EXPECT_EQ(result, 2);
    // The close request is posted after the 100 numbers, so none may be missing, and posts from
    // one thread keep their order.
    ASSERT_EQ(dialog.received.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(dialog.received[i], i);
    EXPECT_EQ(sent.load(), 5);  // "Modal"
}

// DoModal reports a dialog it could not create as -1, which differs from the codes the dialogs
// above end with. Each template id needs a class of its own, since IDD is a constant of the class.
TEST(AtlDialogTest, ABrokenOrMissingTemplateFailsTheModalRun)
{
    class CBroken : public CDialogImpl<CBroken> {
    public:
        enum { IDD = 301 };
        BEGIN_MSG_MAP(CBroken)
        END_MSG_MAP()
    };
    class CMissing : public CDialogImpl<CMissing> {
    public:
        enum { IDD = 399 };
        BEGIN_MSG_MAP(CMissing)
        END_MSG_MAP()
    };
    CBroken broken;
    EXPECT_EQ(broken.DoModal(nullptr), -1);
    CMissing missing;
    EXPECT_EQ(missing.DoModal(nullptr), -1);
}

}  // namespace
