// The results dialog as a window: where it opens, its columns, its menu in both languages, the
// enabling of its commands and keys, its resizing and its picture.
#include "dialogs/tests/resultsdialogtest.h"

#include "shell/globals.h"

#include "editor/docman.h"
#include "windows/gdiapi.h"
#include "windows/menuapi.h"
#include "windows/wndapi.h"
#include "windows/wndinput.h"

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

namespace {

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT ChildRect(HWND dialog, int id)
{
    RECT rect = WindowRect(GetDlgItem(dialog, id));
    // A RECT is two POINTs in memory, hence the count of 2; the null window stands for the screen.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The flags say whether item is a position or a command id; a text longer than 127 characters is
// cut.
std::wstring MenuText(HMENU menu, UINT item, UINT flags)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, item, text, 128, flags);
    return text;
}

struct PlacementCase {
    const char* name;
    // Left, top, width and height, not right and bottom: {100, 120, 400, 500} is expected to open
    // as (100,120)-(500,620).
    std::array<int32_t, 4> remembered;
    // The expected window rectangle, from the host's main window and the template's size.
    std::function<RECT(const RECT& main, SIZE templateSize)> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures in
// place of its raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.name;
}

class ResultsPlacementTest : public ResultsDialogTest,
                             public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ResultsPlacementTest, TheDialogOpensWhereTheSettingsSayWithinTheMainWindowsWidth)
{
    // The first opening is for measuring: it gives the size that the expected rectangles are built
    // from.
    OpenDialog();
    const RECT templateRect = WindowRect(m_Dialog->m_hWnd);
    const SIZE templateSize{templateRect.right - templateRect.left,
                            templateRect.bottom - templateRect.top};
    CloseDialog();

    m_Settings.m_DialogRect = GetParam().remembered;
    OpenDialog();
    const RECT shown = WindowRect(m_Dialog->m_hWnd);
    const RECT expected = GetParam().expected(WindowRect(frame), templateSize);
    // One pixel of slack for the position, where halving an odd difference may round either way;
    // the size has to be exact.
    EXPECT_NEAR(expected.left, shown.left, 1);
    EXPECT_NEAR(expected.top, shown.top, 1);
    EXPECT_EQ(expected.right - expected.left, shown.right - shown.left);
    EXPECT_EQ(expected.bottom - expected.top, shown.bottom - shown.top);
}

INSTANTIATE_TEST_SUITE_P(
    Remembered, ResultsPlacementTest,
    ::testing::Values(
        PlacementCase{"NothingCentresOnTheMainWindow",
                      {0, 0, 0, 0},
                      [](const RECT& main, SIZE size) {
                          // The middle of the main window less half the dialog: a main window from
                          // 0 to 1000 and a width of 400 give (0 + 1000 - 400) / 2 = 300.
                          const int left = (main.left + main.right - size.cx) / 2;
                          const int top = (main.top + main.bottom - size.cy) / 2;
                          return RECT{left, top, left + size.cx, top + size.cy};
                      }},
        PlacementCase{"AsRemembered",
                      {100, 120, 400, 500},
                      [](const RECT&, SIZE) {
                          return RECT{100, 120, 500, 620};
                      }},
        PlacementCase{"BeyondTheRightEdgeIsPulledBack",
                      {1200, 90, 400, 500},
                      [](const RECT& main, SIZE size) {
                          // The left edge moves to where a dialog of the template's width would
                          // end at the main window's right edge; the remembered width of 400 and
                          // the bottom, 90 + 500 = 590, stay.
                          return RECT{main.right - size.cx, 90, main.right - size.cx + 400, 590};
                      }},
        PlacementCase{"LeftOfTheMainWindowMovesToItsEdge",
                      {-60, 90, 400, 500},
                      [](const RECT& main, SIZE) {
                          return RECT{main.left, 90, main.left + 400, 590};
                      }},
        PlacementCase{"NeverSmallerThanTheTemplate",
                      {100, 120, 50, 40},
                      [](const RECT&, SIZE size) {
                          // 50 by 40 is below the template in both directions, so the template's
                          // size replaces both.
                          return RECT{100, 120, 100 + size.cx, 120 + size.cy};
                      }}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        // This becomes part of the test's name, so a case may use letters and digits alone, and no
        // name twice.
        return std::string(info.param.name);
    });

TEST_F(ResultsDialogTest, ColumnsTakeTheSettingsWidthsAndUnitNames)
{
    m_Settings.m_AreaUnitName = L"m²";
    OpenDialog();
    std::deque<int> widths;
    // Three widths of the area list, then three of the totals list.
    m_Dialog->GetColumnWidths(widths);
    EXPECT_EQ(std::deque<int>({70, 85, 85, 70, 85, 85}), widths);
    EXPECT_EQ(L"Index", m_Dialog->m_AreaList.m_Columns[0].m_Text);
    EXPECT_EQ(L"Area (m²)", m_Dialog->m_AreaList.m_Columns[1].m_Text);
    EXPECT_EQ(L"Perimeter", m_Dialog->m_AreaList.m_Columns[2].m_Text);
    EXPECT_EQ(L"", m_Dialog->m_TotalsList.m_Columns[0].m_Text);
    EXPECT_EQ(L"Area (m²)", m_Dialog->m_TotalsList.m_Columns[1].m_Text);
    CloseDialog();

    m_Settings.m_ColumnWidths = {90, 90, 90, 90};
    OpenDialog();
    // The same deque is passed again: the result has to replace the six old values, not follow
    // them.
    m_Dialog->GetColumnWidths(widths);
    EXPECT_EQ(std::deque<int>({60, 70, 70, 60, 70, 70}), widths)
        << "any count but six leaves the lists' own widths";
}

TEST_F(ResultsDialogTest, ColumnWidthsAreStoredBySubItemAfterAColumnMoved)
{
    m_Settings.m_ColumnWidths = {71, 82, 93, 70, 85, 85};
    OpenDialog();
    // The area column dragged to the front: Area, Index, Perimeter.
    std::swap(m_Dialog->m_AreaList.m_Columns[0], m_Dialog->m_AreaList.m_Columns[1]);
    std::deque<int> widths;
    m_Dialog->GetColumnWidths(widths);
    // The order is by sub-item: read by position on screen, the first two would come out as 82,
    // 71.
    EXPECT_EQ(std::deque<int>({71, 82, 93, 70, 85, 85}), widths);
    CloseDialog();
}

TEST_F(ResultsDialogTest, TheMenuAndCaptionSpeakTheRunsLanguage)
{
    struct Language {
        int locale;
        const wchar_t* caption;
        const wchar_t* popups[3];
        const wchar_t* boundaries;
        const wchar_t* total;
    };
    const Language languages[] = {
        {1033, L"PLANIVO", {L"Edit", L"Export", L"Mark"}, L"Insert boundaries", L"Total:"},
        {1049, L"PLANIVO", {L"Правка", L"Экспорт", L"Разметка"}, L"Вставить контуры", L"Всего:"},
    };
    for (const Language& language : languages) {
        OpenDialog(language.locale);
        wchar_t caption[64] = {};
        GetWindowTextW(m_Dialog->m_hWnd, caption, 64);
        EXPECT_EQ(language.caption, std::wstring(caption));
        HMENU menu = GetMenu(m_Dialog->m_hWnd);
        ASSERT_NE(nullptr, menu);
        for (int position = 0; position < 3; ++position)
            EXPECT_EQ(language.popups[position], MenuText(menu, position, MF_BYPOSITION));
        // MF_BYCOMMAND also searches the submenus, so the item is found without knowing its popup.
        EXPECT_EQ(language.boundaries, MenuText(menu, ID_INSERT_BOUNDARIES, MF_BYCOMMAND));
        EXPECT_EQ(language.total, TotalsCell(ROW_TOTAL, 0));
        CloseDialog();
    }
}

TEST_F(ResultsDialogTest, CommandsFollowTheListAndTheSelectionFromTheTimersTicks)
{
    OpenDialog();
    EXPECT_TRUE(Choose(ID_SELECT_ALL)) << "every command before the first tick";
    HoverDialog();
    // The tick has seen an empty list, so these nine are refused; ID_ADD_ALL_TO_LIST is not among
    // them because it stays enabled, as the end of the test shows.
    for (int command :
         {ID_SELECT_ALL, ID_REBUILD_INDEXES, ID_EXPORT_CLIPBOARD, ID_MARK_ALL, ID_INSERT_TABLE,
          ID_INSERT_BOUNDARIES, ID_REMOVE_FROM_LIST, ID_MERGE_SELECTED, ID_REMOVE_INSERTED})
        EXPECT_FALSE(Choose(command)) << command;

    Pick(A());
    Pick(B());
    // The enabled states change on the timer's tick, so a change of the list or the selection has
    // to be followed by HoverDialog before the commands are tried.
    HoverDialog();
    EXPECT_TRUE(Choose(ID_REBUILD_INDEXES));
    EXPECT_FALSE(Choose(ID_REMOVE_FROM_LIST)) << "nothing selected";
    PickAgain(A());
    HoverDialog();
    EXPECT_FALSE(Choose(ID_MERGE_SELECTED)) << "one selected";
    // Ctrl adds B to the selected A, so the removal below takes both rows and leaves 0.
    PickAgain(B(), true);
    HoverDialog();
    EXPECT_TRUE(Choose(ID_REMOVE_FROM_LIST));
    EXPECT_EQ(0, m_Dialog->m_AreaList.GetItemCount());
    HoverDialog();
    EXPECT_FALSE(Choose(ID_SELECT_ALL)) << "the list is empty again";
    EXPECT_TRUE(Choose(ID_ADD_ALL_TO_LIST)) << "never disabled";
    EXPECT_EQ(4, m_Dialog->m_AreaList.GetItemCount());
}

// Records the commands that reach the dialog's window.
std::vector<UINT>* g_Commands = nullptr;
// The dialog's own procedure, to which RecordCommands passes each message on, so that recorded
// commands still take effect.
WNDPROC g_DialogProc = nullptr;

LRESULT CALLBACK RecordCommands(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The low word holds the command id; the high word, which tells a menu from an accelerator, is
    // ignored.
    if (msg == WM_COMMAND && g_Commands)
        g_Commands->push_back(LOWORD(wParam));
    return CallWindowProcW(g_DialogProc, hwnd, msg, wParam, lParam);
}

TEST_F(ResultsDialogTest, KeysRunTheirCommandsOnlyWhileTheCommandsAreEnabled)
{
    OpenDialog();
    std::vector<UINT> commands;
    g_Commands = &commands;
    g_DialogProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        m_Dialog->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordCommands)));
    // The key goes to the focused window, so the list takes the focus first. Ctrl is held until
    // Pump has served the stroke, because the filters see the key while the queue is being read.
    auto press = [this](int key, bool ctrl) {
        SetFocus(m_Dialog->m_AreaList.m_hWnd);
        PlvSetKeyDown(VK_CONTROL, ctrl);
        PlvKeyStroke(key);
        Pump();
        PlvSetKeyDown(VK_CONTROL, false);
    };

    // Unlike in the menu test, no HoverDialog comes before the keys: their commands have to be
    // judged by the list as it is now.
    press('C', true);
    press(VK_DELETE, false);
    press('A', true);
    EXPECT_TRUE(commands.empty()) << "an empty list: copy, remove and select all are disabled";

    Pick(A());
    Pick(B());
    press(VK_DELETE, false);
    EXPECT_TRUE(commands.empty()) << "nothing selected to remove";
    press('A', true);
    ASSERT_EQ(std::vector<UINT>({ID_SELECT_ALL}), commands);
    EXPECT_EQ(2u, m_Dialog->m_AreaList.m_SelectedItems.size());
    press(VK_DELETE, false);
    EXPECT_EQ(std::vector<UINT>({ID_SELECT_ALL, ID_REMOVE_FROM_LIST}), commands);
    EXPECT_EQ(0, m_Dialog->m_AreaList.GetItemCount());

    // The recorder is taken out while the window still exists, and the pointer is cleared because
    // the vector is local to this test.
    SetWindowLongPtrW(m_Dialog->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_DialogProc));
    g_Commands = nullptr;
}

TEST_F(ResultsDialogTest, ResizingGrowsTheAreaListAndKeepsTheTotalsAtTheBottom)
{
    OpenDialog();
    HWND dialog = m_Dialog->m_hWnd;
    const RECT before = WindowRect(dialog);
    const RECT list = ChildRect(dialog, IDC_AREA_LIST), totals = ChildRect(dialog, IDC_TOTALS_LIST);
    SetWindowPos(dialog, nullptr, 0, 0, before.right - before.left + 80,
                 before.bottom - before.top + 120, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    const RECT grownList = ChildRect(dialog, IDC_AREA_LIST);
    const RECT movedTotals = ChildRect(dialog, IDC_TOTALS_LIST);
    EXPECT_EQ(list.right - list.left + 80, grownList.right - grownList.left);
    EXPECT_EQ(list.bottom - list.top + 120, grownList.bottom - grownList.top);
    // The list takes the whole growth, so the totals keep their height and slide down by the same
    // 120.
    EXPECT_EQ(totals.top + 120, movedTotals.top);
    EXPECT_EQ(totals.bottom - totals.top, movedTotals.bottom - movedTotals.top);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.bottom, ChildRect(dialog, IDC_STATUS_BAR).bottom);

    MINMAXINFO limits{};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(before.right - before.left, limits.ptMinTrackSize.x);
    EXPECT_EQ(before.bottom - before.top, limits.ptMinTrackSize.y);
}

TEST_F(ResultsDialogTest, PicturesOfThreeListedAreasInEnglishAndRussian)
{
    const std::filesystem::path dir =
        std::filesystem::path(PLANIVO_BINARY_DIR) / "dialogs_pictures";
    std::filesystem::create_directories(dir);
    for (int locale : {1033, 1049}) {
        OpenDialog(locale);
        for (auto area : {A(), B(), C()})
            Pick(area);
        PickAgain(B());
        Pump();
        const std::filesystem::path file = dir / ("results-" + std::to_string(locale) + ".png");
        ASSERT_TRUE(PlvSaveWindowPng(m_Dialog->m_hWnd, file.wstring()));
        // This shows that a picture of some size was written; its content is not compared.
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
        CloseDialog();
        // The filled marks belong to the run's areas and outlive the dialog; once cleared, the
        // areas can be picked as unfilled in the next language.
        for (auto area : {A(), B(), C()})
            area->SetFilled(false);
    }
}

}  // namespace
