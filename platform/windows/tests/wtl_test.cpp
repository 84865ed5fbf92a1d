// The WTL classes: dialog resizing, update-UI states reaching the menu, double-buffered
// painting and the message loop's filters and idle handlers.
#include "windows/wtlwnd.h"
#include "wintest.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

// Dialog under test for resizing and menu states together. Its message map tries its own two
// handlers first, then CUpdateUI, which brings a popup's items up to date as it opens, then
// CDialogResize, which moves the mapped controls on WM_SIZE and answers WM_GETMINMAXINFO. A
// message missing from the chain would leave that base class idle.
class CResizable : public CDialogImpl<CResizable>,
                   public CDialogResize<CResizable>,
                   public CUpdateUI<CResizable> {
public:
    enum { IDD = 302 };
    BEGIN_DLGRESIZE_MAP(CResizable)
    DLGRESIZE_CONTROL(1301, DLSZ_SIZE_X | DLSZ_SIZE_Y)
    DLGRESIZE_CONTROL(1302, DLSZ_SIZE_X | DLSZ_MOVE_Y)
    DLGRESIZE_CONTROL(1303, DLSZ_SIZE_X | DLSZ_MOVE_Y)
    END_DLGRESIZE_MAP()
    BEGIN_UPDATE_UI_MAP(CResizable)
    UPDATE_ELEMENT(1310, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(1325, UPDUI_MENUPOPUP)
    END_UPDATE_UI_MAP()
    BEGIN_MSG_MAP(CResizable)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(1310, OnRemove)
    CHAIN_MSG_MAP(CUpdateUI<CResizable>)
    CHAIN_MSG_MAP(CDialogResize<CResizable>)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        // No size grip is added, and the window's present size becomes the smallest it can be
        // dragged to. The mapped controls' rectangles are recorded here too, so the call must come
        // before the dialog changes size.
        DlgResize_Init(false, true, WS_CLIPCHILDREN);
        // Made after the resizing was set up, as the results dialog makes its status bar.
        CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd, (HMENU)1303,
                        nullptr, nullptr);
        return TRUE;
    }
    LRESULT OnRemove(WORD, WORD, HWND, BOOL&)
    {
        ++removed;
        return 0;
    }
    // Counts WM_COMMAND 1310 arrivals, so a test can tell a delivered command from a refused one.
    int removed = 0;
};

// Gives a child's rectangle in the dialog's client coordinates. GetWindowRect answers in screen
// coordinates, and mapping from a null window with two points converts both corners of the RECT at
// once.
RECT ChildRect(HWND dialog, int id)
{
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, (LPPOINT)&r, 2);
    return r;
}

TEST(WtlDialogTest, ResizingMovesAndStretchesTheMappedControls)
{
    CResizable dlg;
    ASSERT_NE(dlg.Create(nullptr), nullptr);
    RECT wr, client;
    dlg.GetWindowRect(&wr);
    dlg.GetClientRect(&client);
    // Taken before the resize, since the checks below compare against these starting rectangles.
    RECT frame0 = ChildRect(dlg, 1301), label0 = ChildRect(dlg, 1302);
    // SWP_NOMOVE makes the two zeros ignored. The outer size grows by 40 and 30, and as the frame
    // keeps its thickness the client area grows by the same amounts.
    dlg.SetWindowPos(nullptr, 0, 0, (wr.right - wr.left) + 40, (wr.bottom - wr.top) + 30,
                     SWP_NOMOVE | SWP_NOZORDER);
    RECT frame = ChildRect(dlg, 1301), label = ChildRect(dlg, 1302), late = ChildRect(dlg, 1303);
    EXPECT_EQ(frame.right - frame.left, frame0.right - frame0.left + 40);
    EXPECT_EQ(frame.bottom - frame.top, frame0.bottom - frame0.top + 30);
    EXPECT_EQ(label.top, label0.top + 30);
    EXPECT_EQ(label.right - label.left, label0.right - label0.left + 40);
    // The control made after the set-up grows from an empty rectangle.
    EXPECT_EQ(late.left, 0);
    // Control 1303 did not exist at set-up, so its recorded rectangle is 0,0,0,0 and the 10 by 10
    // it was created with plays no part. DLSZ_MOVE_Y gives top 0 + 30 and DLSZ_SIZE_X gives right
    // 0 + 40.
    EXPECT_EQ(late.top, 30);
    EXPECT_EQ(late.right, 40);
    MINMAXINFO mmi{};
    dlg.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    // The minimum is the window's size at set-up, not the enlarged size it has by now.
    EXPECT_EQ(mmi.ptMinTrackSize.x, wr.right - wr.left);
    EXPECT_EQ(mmi.ptMinTrackSize.y, wr.bottom - wr.top);
    dlg.DestroyWindow();
}

TEST(WtlDialogTest, UpdateUiStatesReachTheMenuWhenAPopupOpens)
{
    CResizable dlg;
    ASSERT_NE(dlg.Create(nullptr), nullptr);
    HMENU menu = GetMenu(dlg);
    ASSERT_NE(menu, nullptr);
    // The template greys 1310; the map's state (enabled) replaces it when the popup opens.
    EXPECT_TRUE(PlvChooseMenuCommand(dlg, 1310));
    // UIEnable changes the map's record and marks the item dirty; the menu itself is left alone
    // until its popup opens, which the next two checks confirm.
    dlg.UIEnable(1310, FALSE);
    EXPECT_TRUE(dlg.UIIsDirty(1310, CUpdateUIBase::UPDUI_MENUPOPUP));
    EXPECT_FALSE(GetMenuState(menu, 1310, MF_BYCOMMAND) & MF_GRAYED);  // not before the popup
    // Choosing opens the popup first, so the pending state reaches the menu, the item turns grey
    // and the choice is refused. The dirty mark is gone afterwards.
    EXPECT_FALSE(PlvChooseMenuCommand(dlg, 1310));
    EXPECT_FALSE(dlg.UIIsDirty(1310, CUpdateUIBase::UPDUI_MENUPOPUP));
    EXPECT_TRUE(GetMenuState(menu, 1310, MF_BYCOMMAND) & MF_GRAYED);
    dlg.UIEnable(1310, TRUE);
    EXPECT_TRUE(PlvChooseMenuCommand(dlg, 1310));
    // Handles whatever is still queued for the dialog before the commands are counted.
    Pump();
    // Three choices were made; the middle one met a greyed item, so two reached OnRemove.
    EXPECT_EQ(dlg.removed, 2);
    EXPECT_FALSE(dlg.UIEnable(4242, TRUE));  // not in the map
    dlg.DestroyWindow();
}

// The chained CDoubleBufferImpl handles WM_PAINT and WM_ERASEBKGND and calls DoPaint with a memory
// DC, whose contents it then copies to the window. DoPaint must therefore draw into the DC it is
// given, and cover the whole client area because nothing is erased beforehand.
class CBuffered : public CWindowImpl<CBuffered, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE, 0>>,
                  public CDoubleBufferImpl<CBuffered> {
public:
    BEGIN_MSG_MAP(CBuffered)
    CHAIN_MSG_MAP(CDoubleBufferImpl<CBuffered>)
    END_MSG_MAP()
    void DoPaint(CDCHandle dc)
    {
        ++paints;
        RECT r;
        GetClientRect(&r);
        HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    int paints = 0;
};

TEST(WtlPaintTest, DoubleBufferedWindowPaintsThroughDoPaint)
{
    CBuffered w;
    RECT r{0, 0, 30, 20};
    ASSERT_NE(w.Create(nullptr, r), nullptr);
    // A result of 1 claims the background as dealt with, so the class brush is not painted first.
    EXPECT_EQ(w.SendMessage(WM_ERASEBKGND, 0, 0), 1);
    HBITMAP shot = PlvCaptureWindow(w);
    // The point 15,10 is the middle of the 30 by 20 window.
    EXPECT_EQ(PlvBitmapPixel(shot, 15, 10), RGB(0, 128, 0));
    // A lower bound, because showing the window may already have painted it before the capture.
    EXPECT_GE(w.paints, 1);
    DeleteObject(shot);
    w.DestroyWindow();
}

// Returning TRUE from PreTranslateMessage ends the message there: the loop neither translates nor
// dispatches it. The comma expression counts the message before yielding TRUE.
struct EatUser : CMessageFilter {
    BOOL PreTranslateMessage(MSG* m) override
    {
        return m->message == WM_USER + 7 ? (++eaten, TRUE) : FALSE;
    }
    int eaten = 0;
};
struct CountIdle : CIdleHandler {
    BOOL OnIdle() override
    {
        ++idles;
        // Ends the loop from inside the idle call. Without it Run would wait for a further message
        // once the queue was empty, and the test would hang.
        PostQuitMessage(3);
        return FALSE;
    }
    int idles = 0;
};

TEST(WtlLoopTest, FiltersSeeMessagesFirstAndIdleHandlersRunWhenTheQueueIsEmpty)
{
    RegisterRecorderClass();
    Recorder rec;
    // Set before the window is created, as Recorder::Proc drops messages while no recorder is
    // current.
    Recorder::Current() = &rec;
    HWND w = CreateWindowExW(0, L"PlvTestRecorder", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    CMessageLoop loop;
    EatUser filter;
    CountIdle idle;
    loop.AddMessageFilter(&filter);
    loop.AddIdleHandler(&idle);
    // Both messages are queued before Run starts, so they are dealt with before the loop first
    // becomes idle.
    PostMessageW(w, WM_USER + 7, 0, 0);
    PostMessageW(w, WM_USER + 8, 0, 0);
    // Run returns the exit code carried by WM_QUIT, here the 3 that CountIdle posted.
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(filter.eaten, 1);
    EXPECT_EQ(idle.idles, 1);
    // The filtered message never reached the window procedure; its neighbour did.
    EXPECT_EQ(rec.MessagesOf(w, {WM_USER + 7, WM_USER + 8}), std::vector<UINT>{WM_USER + 8});
    // The pointer is static and rec is local to this test, so it must be cleared before rec goes
    // away or later windows of the class would log into a dead object.
    Recorder::Current() = nullptr;
    DestroyWindow(w);
}

}  // namespace

namespace {

TEST(StatusBarTest, DocksAtTheBottomAndShowsItsPanes)
{
    // The status bar's window class has to be registered before a bar can be created.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    CMultiPaneStatusBarCtrl bar;
    ASSERT_NE(
        bar.Create(parent, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBARS_SIZEGRIP, 32800),
        nullptr);
    // The last argument of Create became the bar's child identifier, so the parent can find it.
    EXPECT_EQ(GetDlgItem(parent, 32800), bar.m_hWnd);
    RECT r;
    GetWindowRect(bar, &r);
    MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 200);
    // Moved elsewhere (as a resize map would), it goes back to the bottom.
    SetWindowPos(bar, nullptr, 0, 10, 50, 20, SWP_NOZORDER);
    GetWindowRect(bar, &r);
    MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(r.right, 200);
    bar.SetText(0, L"3 objects added to the list");
    wchar_t text[64];
    bar.GetText(0, text);
    EXPECT_STREQ(text, L"3 objects added to the list");
    // The array gives each pane an identifier. SetPaneText looks panes up by it, not by position,
    // so 7 is found and 8 is refused.
    int panes[] = {ID_DEFAULT_PANE, 7};
    ASSERT_TRUE(bar.SetPanes(panes, 2));
    EXPECT_TRUE(bar.SetPaneText(7, L"x"));
    EXPECT_FALSE(bar.SetPaneText(8, L"y"));
    int edges[2];
    EXPECT_EQ(bar.GetParts(2, edges), 2);
    // Parts are reported by their right edges: in a bar 200 wide, the first of the two panes ends
    // at 100.
    EXPECT_EQ(edges[0], 100);
    DestroyWindow(parent);
}

}  // namespace

namespace {

TEST(ImageListTest, TheModuleStripCutsIntoTwelveImagesWithMagentaTransparent)
{
    CImageList images;
    ASSERT_TRUE(
        images.CreateFromImage(304, 16, 0, RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION));
    // The count follows from the strip's width divided by the 16 pixels of one image.
    EXPECT_EQ(images.GetImageCount(), 12);
    int cx = 0, cy = 0;
    images.GetIconSize(cx, cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 40, 20);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 40, 20};
    // Black differs from both magenta and white, so the pixels read below show whether the
    // background or the image is on top.
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(images.Draw(dc, 2, 4, 2, ILD_NORMAL));  // the empty box
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0, 0, 0));        // magenta corner: the background shows
    // Image 2 was drawn at 4,2, so this reads its own pixel 8,8, inside the box.
    EXPECT_EQ(GetPixel(dc, 4 + 8, 2 + 8), RGB(255, 255, 255));
    EXPECT_FALSE(images.Draw(dc, 12, 0, 0, ILD_NORMAL));  // past the last image
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    EXPECT_TRUE(images.Destroy());
}

TEST(ToolTipTest, KeepsToolsAndSettingsAndCountsRelayedMessages)
{
    HWND owner = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, owner, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 0x7FFF);
    // With no flags set, 1000 is an identifier of the caller's choosing and the tool is the 10 by
    // 10 rectangle in the owner's client area. Owner and identifier together name the tool, which
    // is how TTM_DELTOOLW finds it again.
    TTTOOLINFOW ti{sizeof ti, 0, owner, 1000, {0, 0, 10, 10}, nullptr, (LPWSTR)L"", 0, nullptr};
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    MSG relay{owner, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&relay);
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    PlvToolTipState state{};
    ASSERT_TRUE(PlvGetToolTipState(tip, &state));
    EXPECT_EQ(state.maxTipWidth, 0x7FFF);
    EXPECT_EQ(state.tools, 1);
    EXPECT_EQ(state.relayed, 1);
    EXPECT_FALSE(state.active);
    SendMessageW(tip, TTM_DELTOOLW, 0, (LPARAM)&ti);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    DestroyWindow(owner);  // the tip is owned by the window and goes with it
    EXPECT_FALSE(IsWindow(tip));
}

}  // namespace

namespace {

TEST(CommonDialogTest, ColourDialogAnswersThroughItsHandler)
{
    CColorDialog cancelled(RGB(1, 2, 3), CC_FULLOPEN | CC_ANYCOLOR);
    EXPECT_EQ(cancelled.DoModal(nullptr), IDCANCEL);  // no handler: the user cancelled
    COLORREF seen = 0;
    // The handler takes the place of the user: it reads the initial colour, edits the structure as
    // the dialog would, and returns true for OK.
    PlvSetColorDialogHandler([&](CHOOSECOLORW& cc) {
        seen = cc.rgbResult;
        cc.lpCustColors[0] = RGB(9, 9, 9);
        cc.rgbResult = RGB(10, 20, 30);
        return true;
    });
    CColorDialog dlg(RGB(1, 2, 3), CC_FULLOPEN | CC_ANYCOLOR);
    EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
    EXPECT_EQ(seen, RGB(1, 2, 3));  // CC_RGBINIT shows the initial colour
    EXPECT_EQ(dlg.GetColor(), RGB(10, 20, 30));
    // The handler wrote through lpCustColors, so the custom colours belong to the class and
    // outlive the one dialog.
    EXPECT_EQ(CColorDialog::GetCustomColors()[0], RGB(9, 9, 9));
    // Removed because the lambda refers to the local variable seen.
    PlvSetColorDialogHandler(nullptr);
}

TEST(CommonDialogTest, FileDialogAddsTheDefaultExtensionAndReportsShortBuffers)
{
    CFileDialog none(FALSE, L"csv");
    EXPECT_EQ(none.DoModal(nullptr), IDCANCEL);
    std::wstring answer = L"/tmp/export/areas";
    // Captures answer by reference, so assigning it later changes what the next dialog returns.
    // The handler must be removed before the test ends for the same reason.
    PlvSetFileDialogHandler([&](const OPENFILENAMEW& /*ofn*/, bool save) {
        EXPECT_TRUE(save);
        return answer;
    });
    CFileDialog dlg(FALSE, L"csv", L"areas.csv", OFN_OVERWRITEPROMPT, L"CSV files\0*.csv\0");
    ASSERT_EQ(dlg.DoModal(nullptr), IDOK);
    EXPECT_STREQ(dlg.m_szFileName, L"/tmp/export/areas.csv");
    EXPECT_STREQ(dlg.m_szFileTitle, L"areas.csv");
    // The offset is where the name starts: "/tmp/export/" has 12 characters.
    EXPECT_EQ(dlg.m_ofn.nFileOffset, 12);
    answer = L"/tmp/report.TXT";  // an extension of its own stays
    CFileDialog txt(FALSE, L"txt");
    ASSERT_EQ(txt.DoModal(nullptr), IDOK);
    EXPECT_STREQ(txt.m_szFileName, L"/tmp/report.TXT");
    wchar_t tiny[8];
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = tiny;
    // The answer "/tmp/report.TXT" needs 16 characters with its terminator, so 8 are too few and
    // the call fails with the buffer error.
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    PlvSetFileDialogHandler(nullptr);
}

}  // namespace

namespace {

// WS_GROUP on 1703 opens the radio group and on 1706 closes it, so the group is exactly 1703 to
// 1705. DDX_RADIO relies on this when it counts the buttons.
const char kDdxTemplate[] = R"(1 DIALOGEX 0, 0, 120, 90
STYLE DS_SETFONT | WS_POPUP
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        1700, 4, 4, 60, 12
    EDITTEXT        1701, 4, 20, 60, 12
    AUTOCHECKBOX    "Islands", 1702, 4, 36, 60, 10
    AUTORADIOBUTTON "Drawing", 1703, 4, 50, 60, 10, WS_GROUP
    AUTORADIOBUTTON "Custom", 1704, 4, 62, 60, 10
    AUTORADIOBUTTON "Automatic", 1705, 4, 74, 60, 10
    LTEXT           "end", 1706, 70, 74, 30, 10, WS_GROUP
END
)";

// Not a window itself: the exchange map reaches the controls through m_hWnd, which must be set
// before DoDataExchange is called.
class CExchange : public CWinDataExchange<CExchange> {
public:
    HWND m_hWnd = nullptr;
    BEGIN_DDX_MAP(CExchange)
    DDX_TEXT(1700, prefix)
    DDX_INT(1701, start)
    DDX_CHECK(1702, islands)
    DDX_RADIO(1703, mode)
    END_DDX_MAP()
    std::wstring prefix = L"A-";
    int start = 7;
    int islands = BST_CHECKED;
    // Zero-based position within the radio group, so 2 stands for 1703 + 2 = 1705.
    int mode = 2;
};

// Builds the modeless dialog from the text above, or returns null if the text does not parse. The
// caller destroys the window.
HWND CreateExchangeDialog()
{
    DLGTEMPLATE t;
    if (!PlvParseDialogTemplate(kDdxTemplate, t, nullptr))
        return nullptr;
    return CreateDialogIndirectParamW(
        nullptr, &t, nullptr,
        [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
}

TEST(DataExchangeTest, MovesValuesBothWaysAndStopsAtAValueThatDoesNotConvert)
{
    CExchange x;
    x.m_hWnd = CreateExchangeDialog();
    ASSERT_NE(x.m_hWnd, nullptr);
    ASSERT_TRUE(x.DoDataExchange(DDX_LOAD));
    wchar_t buf[16];
    GetDlgItemTextW(x.m_hWnd, 1701, buf, 16);
    EXPECT_STREQ(buf, L"7");
    EXPECT_EQ(IsDlgButtonChecked(x.m_hWnd, 1705), (UINT)BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(x.m_hWnd, 1703), (UINT)BST_UNCHECKED);
    SetDlgItemTextW(x.m_hWnd, 1700, L"R");
    SetDlgItemTextW(x.m_hWnd, 1701, L"-3");
    CheckDlgButton(x.m_hWnd, 1702, BST_UNCHECKED);
    // Checks 1704 and clears the others in the range, so saving yields 1704 - 1703 = 1.
    CheckRadioButton(x.m_hWnd, 1703, 1705, 1704);
    ASSERT_TRUE(x.DoDataExchange(DDX_SAVE));
    EXPECT_EQ(x.prefix, L"R");
    EXPECT_EQ(x.start, -3);
    EXPECT_EQ(x.islands, BST_UNCHECKED);
    EXPECT_EQ(x.mode, 1);
    // Begins with a digit but is not a number as a whole, so the save fails, start keeps -3 and
    // the focus moves to the offending field.
    SetDlgItemTextW(x.m_hWnd, 1701, L"1x");
    EXPECT_FALSE(x.DoDataExchange(DDX_SAVE));
    EXPECT_EQ(x.start, -3);
    EXPECT_EQ(GetFocus(), GetDlgItem(x.m_hWnd, 1701));
    DestroyWindow(x.m_hWnd);
}

TEST(DataExchangeTest, ACheckValueNoBoxCanShowClearsTheBoxAndBecomesZero)
{
    CExchange x;
    x.m_hWnd = CreateExchangeDialog();
    ASSERT_NE(x.m_hWnd, nullptr);
    // Values below, just above and far above the three states a box can have, 0 to 2.
    for (int value : {-1, 3, 700}) {
        // Checked first, so that a cleared box can be put down to the load.
        CheckDlgButton(x.m_hWnd, 1702, BST_CHECKED);
        x.islands = value;
        ASSERT_TRUE(x.DoDataExchange(DDX_LOAD));
        EXPECT_EQ(x.islands, 0) << value;
        EXPECT_EQ(IsDlgButtonChecked(x.m_hWnd, 1702), (UINT)BST_UNCHECKED) << value;
    }
    DestroyWindow(x.m_hWnd);
}

}  // namespace
