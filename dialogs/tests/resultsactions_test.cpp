// The results dialog's menu commands on the four rectangles A (50, perimeter 30), B (30, 22),
// C (12, 14) and D (4, 8): the exports under the settings' formats, the numbering through
// removes, picks and "Add all", the merge with its cancel, the labels and the table.
#include "dialogs/tests/resultsdialogtest.h"

#include "run/runflags.h"
#include "shell/globals.h"

#include "database/dbtable.h"
#include "database/dbtext.h"
#include "editor/transients.h"
#include "windows/clipboard.h"
#include "windows/commdlg.h"
#include "windows/menuapi.h"
#include "windows/wndapi.h"

#include <fstream>
#include <iterator>
#include <ostream>

namespace {

// The text of a copy the caller frees.
std::wstring Owned(ACHAR* copy)
{
    // A null copy reads as empty text, and free accepts null too, so callers need no check of
    // their own.
    const std::wstring text = copy ? copy : L"";
    free(copy);
    return text;
}

// A window that, when its message comes, presses Cancel in the active dialog.
class CancelActiveDialog {
public:
    CancelActiveDialog()
    {
        // A window class name can be registered only once per process. The static runs the
        // registration for the first object, and later objects reuse its result.
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = Proc;
            windowClass.lpszClassName = L"CancelActiveDialog";
            return RegisterClassExW(&windowClass) != 0;
        }();
        EXPECT_TRUE(registered);
        // The window has no size and is never shown. It exists only to receive a message on the
        // thread that runs the dialogs.
        m_Window = CreateWindowExW(0, L"CancelActiveDialog", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    ~CancelActiveDialog() { DestroyWindow(m_Window); }
    // Posted and not sent, so the message waits in the queue until a message loop fetches it. That
    // lets it run inside the loop of a dialog that is not open yet.
    void Post() { PostMessageW(m_Window, WM_APP, 0, 0); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_APP)
            return DefWindowProcW(window, message, wParam, lParam);
        // The active window is looked up when the message arrives, not when it was posted, so it
        // is the dialog whose loop is running by then.
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    HWND m_Window = nullptr;
};

class ResultsCommandsTest : public ResultsDialogTest {
protected:
    void SetUp() override
    {
        ResultsDialogTest::SetUp();
        OpenDialog();
    }
    // The file dialog handler may hold a reference to a test's local variable, so it is dropped
    // before the next test can call it. The base class is torn down last.
    void TearDown() override
    {
        PlvSetFileDialogHandler(nullptr);
        g_DrawingUnitsFactor = m_SavedUnitsFactor;
        ResultsDialogTest::TearDown();
    }

    // The order of the arguments matters: it sets the index numbers and the order of the rows.
    void PickAll(std::initializer_list<ClosedLoopList::iterator> areas)
    {
        for (ClosedLoopList::iterator area : areas)
            Pick(area);
    }
    // Joins index and area into one text per row, such as "Area_1 50", so that one comparison
    // checks numbering, order and values.
    std::vector<std::wstring> IndexColumn()
    {
        std::vector<std::wstring> texts;
        for (int item = 0; item < m_Dialog->m_AreaList.GetItemCount(); ++item)
            texts.push_back(AreaCell(item, 0) + L" " + AreaCell(item, 1));
        return texts;
    }
    // Collects the multi-line texts first and the one-line texts after them. A marking that left
    // labels of the other kind behind would therefore show up as extra entries.
    std::vector<std::wstring> Labels()
    {
        std::vector<std::wstring> contents;
        for (const AcDbObjectId& id : ModelSpaceEntitiesOf(AcDbMText::desc())) {
            AcDbObjectPointer<AcDbMText> label(id, AcDb::kForRead);
            // contents() hands over a copy that must be freed, while textStringConst() below only
            // lends its pointer, which is copied before the object closes.
            contents.push_back(Owned(label->contents()));
        }
        for (const AcDbObjectId& id : ModelSpaceEntitiesOf(AcDbText::desc())) {
            AcDbObjectPointer<AcDbText> label(id, AcDb::kForRead);
            contents.push_back(label->textStringConst());
        }
        return contents;
    }

    // Initialised when the fixture is constructed, before SetUp and the test body, so it holds the
    // factor from before any change.
    double m_SavedUnitsFactor = g_DrawingUnitsFactor;
};

// How the settings format the rows, and what the clipboard then holds.
struct FormatCase {
    const char* name;
    int decimals;
    int suppressZeros;
    const wchar_t* prefix;
    int outputUnits;  // 0: the drawing's (millimetres)
    const wchar_t* clipboard;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ResultsCommandsTest.
class ExportFormatTest : public ResultsCommandsTest,
                         public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ExportFormatTest, TheClipboardHoldsTheRowsAsTheSettingsFormatThem)
{
    const FormatCase& c = GetParam();
    m_Settings.m_DecimalPlaces = c.decimals;
    m_Settings.m_SuppressTrailingZeros = c.suppressZeros;
    m_Settings.m_IndexPrefix = c.prefix;
    // An output unit of 0 in the case means the drawing's own unit; any other value goes to
    // m_Units and is used in its place.
    m_Settings.m_UseDrawingUnits = c.outputUnits == 0 ? 1 : 0;
    m_Settings.m_Units = c.outputUnits;
    g_DrawingUnits = 4;
    g_DrawingUnitsFactor = 1.0;
    PickAll({A(), B(), C()});
    ASSERT_TRUE(Choose(ID_EXPORT_CLIPBOARD));
    EXPECT_EQ(c.clipboard, PlvClipboardText());
    EXPECT_NE(std::string::npos, CommandLineText().find("has been copied to the clipboard"));
}

// In the prefix case "Room_Area_1" has 11 characters and reaches the stop at 16, so "TOTAL:" needs
// two tabs. In centimetres the first row's 50 and 30 become 0.5 and 3.
INSTANTIATE_TEST_SUITE_P(
    Settings, ExportFormatTest,
    ::testing::Values(
        FormatCase{"plain", 3, 1, L"Area_", 0,
                   L"Area_1\t50\t30\r\nArea_2\t30\t22\r\nArea_3\t12\t14\r\nTOTAL:\t92\t66"},
        FormatCase{"trailing_zeros", 3, 0, L"Area_", 0,
                   L"Area_1\t50.000\t30.000\r\nArea_2\t30.000\t22.000\r\n"
                   L"Area_3\t12.000\t14.000\r\nTOTAL:\t92.000\t66.000"},
        FormatCase{"prefix", 3, 1, L"Room_Area_", 0,
                   L"Room_Area_1\t50\t30\r\nRoom_Area_2\t30\t22\r\nRoom_Area_3\t12\t14\r\n"
                   L"TOTAL:\t\t92\t66"},
        FormatCase{
            "centimetres", 3, 1, L"Area_", 5,
            L"Area_1\t0.5\t3\r\nArea_2\t0.3\t2.2\r\nArea_3\t0.12\t1.4\r\nTOTAL:\t0.92\t6.6"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps "\r\n" as written, so line ends are compared too. A file that was not
    // created reads as empty text and fails the comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ResultsCommandsTest, TheTextAndCsvFilesHoldTheSameRows)
{
    PickAll({A(), B(), C()});
    const std::string folder = ::testing::TempDir();
    const struct {
        int command;
        std::string name;
        std::string contents;
    } exports[] = {
        {ID_EXPORT_TXT, folder + "results-rows.txt",
         "Area_1\t50\t30\r\nArea_2\t30\t22\r\nArea_3\t12\t14\r\nTOTAL:\t92\t66"},
        {ID_EXPORT_CSV, folder + "results-rows.csv",
         "Area_1,50,30\r\nArea_2,30,22\r\nArea_3,12,14\r\nTOTAL:,92,66"},
    };
    for (const auto& file : exports) {
        // Removes a file left by an earlier run, which could otherwise pass for a fresh export.
        std::remove(file.name.c_str());
        // The handler answers the file dialog with this pass's path. It refers to the loop
        // variable, so each pass must install its own.
        PlvSetFileDialogHandler([&file](const OPENFILENAMEW&, bool) {
            return std::wstring(file.name.begin(), file.name.end());
        });
        ASSERT_TRUE(Choose(file.command));
        EXPECT_EQ(file.contents, ReadFile(file.name)) << file.name;
    }
}

// Picks give 1 to 4, and removing B and C leaves 1 and 4. B then gets 5, neither its old number
// nor a gap. Only the emptied list starts again at 1.
TEST_F(ResultsCommandsTest, NumbersContinueAfterRemovesAndStartAgainOnAnEmptyList)
{
    PickAll({A(), B(), C(), D()});
    PickAgain(B());
    PickAgain(C(), true);
    ASSERT_TRUE(Choose(ID_REMOVE_FROM_LIST));
    Pick(B());
    EXPECT_EQ((std::vector<std::wstring>{L"Area_1 50", L"Area_4 4", L"Area_5 30"}), IndexColumn());

    ASSERT_TRUE(Choose(ID_SELECT_ALL));
    ASSERT_TRUE(Choose(ID_REMOVE_FROM_LIST));
    Pick(C());
    EXPECT_EQ((std::vector<std::wstring>{L"Area_1 12"}), IndexColumn());
}

// Before "Add all", C is Area_3 and A is Area_4. The command adds B and D, sorts by area and
// numbers all four rows afresh from the start value 3.
TEST_F(ResultsCommandsTest, AddAllListsTheRestLargestFirstAndASecondChangesNothing)
{
    m_Settings.m_IndexStart = 3;
    PickAll({C(), A()});
    ASSERT_TRUE(Choose(ID_ADD_ALL_TO_LIST));
    const std::vector<std::wstring> sorted{L"Area_3 50", L"Area_4 30", L"Area_5 12", L"Area_6 4"};
    EXPECT_EQ(sorted, IndexColumn());
    EXPECT_EQ(L"4 objects added to the list", StatusText());
    EXPECT_EQ(L"96", TotalsCell(ROW_TOTAL, 1));
    for (auto area : {A(), B(), C(), D()})
        EXPECT_TRUE(area->IsFilled());
    ASSERT_TRUE(Choose(ID_ADD_ALL_TO_LIST));
    EXPECT_EQ(sorted, IndexColumn());
}

// The union has area 50 + 30 = 80. Its perimeter is 42 and not 30 + 22 = 52, because the shared
// edge of length 5 drops out of both outlines. It takes the next number, 4, and goes below C.
TEST_F(ResultsCommandsTest, MergingTwoTouchingAreasListsTheirUnionSelected)
{
    PickAll({A(), B(), C()});
    PickAgain(A());
    PickAgain(B(), true);
    ASSERT_TRUE(Choose(ID_MERGE_SELECTED));
    EXPECT_EQ((std::vector<std::wstring>{L"Area_3 12", L"Area_4 80"}), IndexColumn());
    EXPECT_EQ(L"42", AreaCell(1, 2));
    EXPECT_EQ((std::set<int>{1}), m_Dialog->m_AreaList.m_SelectedItems);
    EXPECT_EQ(L"42", TotalsCell(ROW_SELECTED, 2)) << "the new selection's row, not the inputs'";
    EXPECT_EQ(1, HighlightCount());
    EXPECT_FALSE(A()->IsFilled()) << "the inputs left the list";
    EXPECT_EQ(L"92", TotalsCell(ROW_TOTAL, 1));
    // The inputs are gone from the index: "Add all" lists nothing more but D.
    ASSERT_TRUE(Choose(ID_ADD_ALL_TO_LIST));
    // Had A and B stayed in the index, they would come back here as rows of 50 and 30 beside their
    // union.
    EXPECT_EQ((std::vector<std::wstring>{L"Area_1 80", L"Area_2 12", L"Area_3 4"}), IndexColumn());
}

TEST_F(ResultsCommandsTest, ACancelledMergeChangesNothing)
{
    PickAll({A(), B(), C()});
    PickAgain(A());
    PickAgain(B(), true);
    // The cancel is served by the progress dialog's own loop, as soon as the dialog shows.
    CancelActiveDialog canceller;
    // The command must be queued before the cancel. The other way round, the cancel would be
    // handled before the progress dialog exists and would go to another window.
    ASSERT_TRUE(PlvChooseMenuCommand(g_ResultsDialogHwnd, ID_MERGE_SELECTED));
    canceller.Post();
    Pump();
    EXPECT_TRUE(g_CancelFlag);
    // The flag is still set when the merge has ended, so it is cleared here to keep it from
    // reaching later commands.
    g_CancelFlag = false;
    EXPECT_EQ((std::vector<std::wstring>{L"Area_1 50", L"Area_2 30", L"Area_3 12"}), IndexColumn());
    EXPECT_EQ((std::set<int>{0, 1}), m_Dialog->m_AreaList.m_SelectedItems);
    EXPECT_TRUE(A()->IsFilled());
    EXPECT_TRUE(B()->IsFilled());
}

// In the MText codes \pxqc; centres the paragraph, \L inside the braces underlines the index
// alone, and \P starts the line with the area.
TEST_F(ResultsCommandsTest, LabelsOfIndexAndAreaAreCentredMTextsAndASecondMarkingReplacesThem)
{
    PickAll({A(), B(), C()});
    ASSERT_TRUE(Choose(ID_MARK_INDEXES_AREAS));
    // The second marking runs on the same three areas: three labels afterwards mean the first set
    // was erased, six would mean it was kept.
    ASSERT_TRUE(Choose(ID_MARK_INDEXES_AREAS));
    const std::vector<AcDbObjectId> labels = ModelSpaceEntitiesOf(AcDbMText::desc());
    ASSERT_EQ(3u, labels.size()) << "one set of labels";
    {
        AcDbObjectPointer<AcDbMText> first(labels.front(), AcDb::kForRead);
        EXPECT_EQ(L"\\pxqc;{\\LArea_1}\\P50", Owned(first->contents()));
        EXPECT_EQ(AcDbMText::kMiddleCenter, first->attachment());
        // Pins the number behind the enumerator as well, since a drawing stores the attachment as
        // that number.
        EXPECT_EQ(5, static_cast<int>(first->attachment()));
        EXPECT_EQ(m_Run->m_OutputLayerId, first->layerId());
        // A is 10 by 5 with its middle at (5, 2.5). The height has a wide tolerance, while x must
        // match closely.
        EXPECT_NEAR(5.0, first->location().x, 1e-9);
        EXPECT_NEAR(2.5, first->location().y, 1.0);
    }

    ASSERT_TRUE(Choose(ID_MARK_INDEXES));
    EXPECT_EQ((std::vector<std::wstring>{L"Area_1", L"Area_2", L"Area_3"}), Labels())
        << "one-line texts replace the multi-line ones";
}

// Five rows are the title, three areas and the total. The title takes row 0, so area n stands in
// row n and the total in row 4.
TEST_F(ResultsCommandsTest, TheTableWaitsForThePickModeWithTheRowsUnderAMergedTitle)
{
    PickAll({A(), B(), C()});
    ASSERT_TRUE(Choose(ID_INSERT_TABLE));
    AcDbTable* table = m_Dialog->PendingTable();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(5, table->numRows());
    EXPECT_EQ(3, table->numColumns());
    EXPECT_EQ(L"TABLE", table->textString(0, 0));
    EXPECT_TRUE(table->isMergeAllEnabled(0, -1));
    EXPECT_TRUE(table->isMergedCell(0, 2));
    EXPECT_EQ(L"Area_2", table->textString(2, 0));
    EXPECT_EQ(L"TOTAL:", table->textString(4, 0));
    EXPECT_EQ(L"66", table->textString(4, 2));
    // An invalid id means the table is not in the drawing's database yet.
    EXPECT_FALSE(table->objectId().isValid()) << "the pick mode places it";
    EXPECT_FALSE(m_Dialog->IsWindowVisible());

    // A second table before the first was placed replaces it.
    m_Dialog->ShowWindow(SW_SHOWNORMAL);
    // The pointer from the first table is not used after this, because the new table takes the
    // place of that object.
    ASSERT_TRUE(Choose(ID_INSERT_TABLE));
    EXPECT_NE(nullptr, m_Dialog->PendingTable());
}

}  // namespace
