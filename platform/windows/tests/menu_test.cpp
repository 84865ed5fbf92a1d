// Menus and accelerators: resource text, item state, the menu bar of a window chosen as a user
// would, popup menus answered by their handler, and accelerator keys.
#include "windows/menuapi.h"
#include "windows/wndinput.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wintest;

namespace {

// Flags decide how `item` is read: a position in this one menu with MF_BYPOSITION, or a command id
// with MF_BYCOMMAND. The buffer holds 63 characters and the terminator, so a longer text would
// come back cut.
std::wstring TextOf(HMENU menu, UINT item, UINT flags)
{
    wchar_t buf[64];
    GetMenuStringW(menu, item, buf, 64, flags);
    return buf;
}

TEST(MenuTest, LoadsPopupsItemsAndSeparatorsFromText)
{
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(500));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    HMENU edit = GetSubMenu(bar, 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(TextOf(bar, 0, MF_BYPOSITION), L"&Edit");
    // The count takes in the separator at position 1, so positions used with this popup must count
    // separators too.
    EXPECT_EQ(GetMenuItemCount(edit), 4);
    EXPECT_EQ(GetMenuItemID(edit, 0), 32777u);
    EXPECT_TRUE(GetMenuState(edit, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(TextOf(bar, 1325, MF_BYCOMMAND), L"Select all\tCtrl+A");  // found inside the popup
    EXPECT_TRUE(GetMenuState(bar, 1310, MF_BYCOMMAND) & MF_GRAYED);
    // EnableMenuItem answers the state from before the call, so enabling the grayed item gives
    // MF_GRAYED. An id found nowhere gives -1, as 9999 does below.
    EXPECT_EQ(EnableMenuItem(bar, 1310, MF_ENABLED), (UINT)MF_GRAYED);
    EXPECT_FALSE(GetMenuState(bar, 1310, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 9999, MF_GRAYED), (UINT)-1);
    CheckMenuItem(bar, 32795, MF_CHECKED);
    EXPECT_TRUE(GetMenuState(bar, 32795, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(edit));  // popups go with their menu
}

TEST(MenuTest, DamagedMenuTextIsRefusedWithItsLine)
{
    struct Case {
        const char* text;
        const wchar_t* fragment;
    } cases[] = {
        {"1 MENU\nBEGIN\nMENUITEM \"A\"\nEND\n", L"line 3"},
        {"1 MENU\nBEGIN\nPOPUP \"A\"\nMENUITEM \"B\", 2\nEND\n", L"line 4"},
        {"1 MENU\nBEGIN\nMENUITEM \"A\", 2, BLINKING\nEND\n", L"line 3"},
        {"1 MENU\nBEGIN\nPOPUP \"A\"\nBEGIN\nEND\n", L"missing END"},
        {"1 MENUX\nBEGIN\nEND\n", L"line 1"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a fragment cannot be found in the message of an earlier
        // one.
        std::wstring error;
        EXPECT_EQ(PlvParseMenu(c.text, &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.fragment), std::wstring::npos) << c.text;
    }
}

// A window that keeps its menu's states the way an update-UI map does: it applies them when a
// popup opens.
struct MenuWindow {
    // A window procedure is a plain function with no object behind it, so the log and the switch
    // below are statics that the procedure and the test share.
    static std::vector<std::pair<UINT, WPARAM>>& Log()
    {
        static std::vector<std::pair<UINT, WPARAM>> log;
        return log;
    }
    static bool& RemoveEnabled()
    {
        static bool enabled = false;
        return enabled;
    }
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        // wParam is the handle of the popup about to open. The log gets 0 in its place, because
        // the test could not write the handle into its expected list.
        if (m == WM_INITMENUPOPUP) {
            Log().emplace_back(m, 0);
            EnableMenuItem((HMENU)w, 1310, RemoveEnabled() ? MF_ENABLED : MF_GRAYED);
        }
        // A command is logged with its wParam, which carries the item id in the low word and 0 in
        // the high word for a menu.
        if (m == WM_INITMENU || m == WM_COMMAND)
            Log().emplace_back(m, m == WM_COMMAND ? w : 0);
        return DefWindowProcW(h, m, w, l);
    }
};

TEST(MenuTest, ChoosingFromTheMenuBarLetsTheWindowUpdateItsItemsFirst)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MenuWindow::Proc;
    wc.lpszClassName = L"PlvTestMenuWindow";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, L"PlvTestMenuWindow", L"m", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    RECT before, after;
    GetClientRect(w, &before);
    ASSERT_TRUE(SetMenu(w, LoadMenuW(nullptr, MAKEINTRESOURCEW(500))));
    GetClientRect(w, &after);
    // The client area starts at 0, so its bottom is its height, and the bar must take exactly its
    // own height from it.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    MenuWindow::Log().clear();
    MenuWindow::RemoveEnabled() = false;
    EXPECT_FALSE(PlvChooseMenuCommand(w, 1310));  // grayed by the window when the popup opened
    MenuWindow::RemoveEnabled() = true;
    EXPECT_TRUE(PlvChooseMenuCommand(w, 1310));
    // An id that is not in the menu fails before the window is asked: the expected list below has
    // no entries for 4242.
    EXPECT_FALSE(PlvChooseMenuCommand(w, 4242));
    // Pumping first makes sure a command still waiting in the queue is in the log when it is
    // compared.
    Pump();
    std::vector<std::pair<UINT, WPARAM>> expected{{WM_INITMENU, 0},
                                                  {WM_INITMENUPOPUP, 0},
                                                  {WM_INITMENU, 0},
                                                  {WM_INITMENUPOPUP, 0},
                                                  {WM_COMMAND, MAKEWPARAM(1310, 0)}};
    EXPECT_EQ(MenuWindow::Log(), expected);
    // Fetch the handle while the window exists. The window owns the menu set on it and destroys it
    // along with itself, so the test does not call DestroyMenu.
    HMENU menu = GetMenu(w);
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(menu));
}

TEST(MenuTest, PopupMenusAnswerThroughTheirHandler)
{
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 7, L"Automatic");
    AppendMenuW(popup, MF_STRING | MF_GRAYED, 8, L"Off");
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);  // dismissed
    // The handler captures this by reference, so a new value changes its next answer without
    // setting it again.
    UINT answer = 7;
    PlvSetPopupMenuHandler([&](HMENU m, HWND) { return m == popup ? answer : 0u; });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 7);
    answer = 8;
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);  // grayed
    // The handler refers to locals of this test and must be gone before they are.
    PlvSetPopupMenuHandler(nullptr);
    DestroyMenu(popup);
}

TEST(AcceleratorTest, KeysWithTheirModifiersBecomeCommands)
{
    HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(501));
    ASSERT_NE(table, nullptr);
    // Room for more entries than the table has, so the 3 is the table's own count and not the
    // limit of the buffer.
    ACCEL entries[8];
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 8), 3);
    EXPECT_EQ(entries[0].key, 'C');
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[1].key, VK_DELETE);
    RegisterRecorderClass();
    Recorder rec;
    Recorder::Current() = &rec;
    HWND w = CreateWindowExW(0, L"PlvTestRecorder", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    // Modifiers must match exactly, both ways: C needs Ctrl, Delete must come without it. X with
    // Ctrl has the right modifier but no entry.
    struct Case {
        WPARAM key;
        bool ctrl;
        int translated;
    } cases[] = {{'C', true, 1},
                 {'C', false, 0},
                 {VK_DELETE, false, 1},
                 {VK_DELETE, true, 0},
                 {'X', true, 0}};
    for (const Case& c : cases) {
        // The message carries no modifiers. The translation reads them from the key state, which
        // is why Ctrl is set before each call.
        PlvSetKeyDown(VK_CONTROL, c.ctrl);
        MSG m{w, WM_KEYDOWN, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(TranslateAcceleratorW(w, table, &m), c.translated) << c.key << " ctrl " << c.ctrl;
    }
    PlvSetKeyDown(VK_CONTROL, false);
    // Two of the five cases translate, and each must have reached the window as one command; the
    // refused keys send none.
    EXPECT_EQ(rec.MessagesOf(w, {WM_COMMAND}).size(), 2u);
    // The recorder is a local, so the shared pointer to it is cleared before the test ends.
    Recorder::Current() = nullptr;
    DestroyWindow(w);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    std::wstring error;
    EXPECT_EQ(PlvParseAccelerators("1 ACCELERATORS\nBEGIN\n\"C\"\nEND\n", &error), nullptr);
    EXPECT_NE(error.find(L"line 3"), std::wstring::npos);
}

}  // namespace
