// The table of results: its size, the merged title, the rows, the column widths from the
// longest texts, the look in both height modes, texts kept literal, and a drawing with the
// table and labels that ezdxf reads back whole.
#include "dialogs/labels.h"
#include "dialogs/resultstable.h"
#include "platform/database/tests/dxftestutil.h"
#include "run/tests/picktest.h"

#include "run/layers.h"

#include "database/dbtable.h"
#include "database/dbtext.h"

namespace {

// Builds the table from the same three areas and total in the tests that do not replace m_Rows; a
// test changes m_Settings before Build, which passes them on at the call.
class ResultsTableTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        m_Rows =
            MakeRowTable({ResultRow{L"Area_1", L"50", L"30"}, ResultRow{L"Area_2", L"30", L"22"},
                          ResultRow{L"Room_Area_3", L"12", L"14"}},
                         ResultRow{L"TOTAL:", L"92", L"66"});
        ResolveOutputLayer(m_Layer);
    }

    std::unique_ptr<AcDbTable> Build()
    {
        return BuildResultsTable(m_Rows, m_Settings, db.get(), m_Layer);
    }

    RowTable m_Rows;
    AcDbObjectId m_Layer;
};

TEST_F(ResultsTableTest, TheTitleIsMergedOverTheRowsOfTheAreasAndTheTotal)
{
    const std::unique_ptr<AcDbTable> table = Build();
    // One title row, three areas and the total make five.
    ASSERT_EQ(5, table->numRows());
    ASSERT_EQ(3, table->numColumns());
    EXPECT_EQ(L"TABLE", table->textString(0, 0));
    int minRow = -1, maxRow = -1, minColumn = -1, maxColumn = -1;
    // Asked about the last column, not the first, so the answer shows that a covered cell knows
    // the whole merged range.
    EXPECT_TRUE(table->isMergedCell(0, 2, &minRow, &maxRow, &minColumn, &maxColumn));
    EXPECT_EQ(0, minRow);
    EXPECT_EQ(0, maxRow);
    EXPECT_EQ(0, minColumn);
    EXPECT_EQ(2, maxColumn);
    const wchar_t* expected[4][3] = {{L"Area_1", L"50", L"30"},
                                     {L"Area_2", L"30", L"22"},
                                     {L"Room_Area_3", L"12", L"14"},
                                     {L"TOTAL:", L"92", L"66"}};
    // The title takes row 0, so expected row 0 is table row 1.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(expected[row][column], table->textString(row + 1, column))
                << row + 1 << ", " << column;
    EXPECT_FALSE(table->isMergedCell(1, 0));
    EXPECT_EQ(m_Layer, table->layerId());
    EXPECT_TRUE(table->position().isEqualTo(AcGePoint3d::kOrigin));
}

TEST_F(ResultsTableTest, ColumnsAreAsWideAsTheirLongestTextsNeed)
{
    m_Settings.m_TableHeightMode = 10;
    const std::unique_ptr<AcDbTable> table = Build();
    // The MText of the longest text of each column, in the style's data height.
    const double height = table->textHeight(2, 0);
    // The widths below scale with this height, so a zero would leave nothing to compare.
    ASSERT_GT(height, 0.0);
    // Room_Area_3 is longer than the other names and TOTAL:, and since all numbers have two digits
    // the first row's stand for their columns.
    const wchar_t* longest[3] = {L"Room_Area_3", L"50", L"30"};
    for (int column = 0; column < 3; ++column) {
        AcDbMText text;
        text.setTextHeight(height);
        text.setContents(longest[column]);
        EXPECT_NEAR(text.actualWidth() * kTableCellGrowth, table->columnWidth(column), 1e-9)
            << column;
    }
}

TEST_F(ResultsTableTest, AHeightOfItsOwnGoesToEveryCellCentredWithRowsToMatch)
{
    m_Settings.m_TableHeightMode = 11;
    m_Settings.m_TableHeight = 2.0;
    const std::unique_ptr<AcDbTable> table = Build();
    // The title is checked at its first cell alone, because the merge covers the other two; the
    // loop then starts at row 1.
    EXPECT_DOUBLE_EQ(2.0, table->textHeight(0, 0));
    EXPECT_EQ(AcDb::kMiddleCenter, table->alignment(0, 0));
    for (int row = 1; row < table->numRows(); ++row)
        for (int column = 0; column < 3; ++column) {
            EXPECT_DOUBLE_EQ(2.0, table->textHeight(row, column));
            EXPECT_EQ(AcDb::kMiddleCenter, table->alignment(row, column));
        }
    for (int row = 0; row < table->numRows(); ++row)
        EXPECT_GE(table->rowHeight(row), 2.0 * kTableCellGrowth - 1e-9) << row;
    // Room_Area_3 has 11 characters at 0.6 of the height each: 11 * 0.6 * 2.0 = 13.2, before the
    // growth factor.
    EXPECT_NEAR(11 * 0.6 * 2.0 * kTableCellGrowth, table->columnWidth(0), 1e-9);
}

TEST_F(ResultsTableTest, TextsThatLookLikeCodesStayLiteral)
{
    // The C++ literal stands for R{1}\P. Unescaped, MText would take the braces as a group and \P
    // as a new paragraph, so the cell must hold a backslash before each brace and before the
    // backslash.
    m_Rows =
        MakeRowTable({ResultRow{L"R{1}\\P", L"50", L"30"}}, ResultRow{L"TOTAL:", L"50", L"30"});
    const std::unique_ptr<AcDbTable> table = Build();
    EXPECT_EQ(L"R\\{1\\}\\\\P", table->textString(1, 0));
    EXPECT_EQ(3, table->numRows());
}

TEST_F(ResultsTableTest, ADrawingWithTheTableAndLabelsReadsBackInEzdxf)
{
    std::unique_ptr<AcDbTable> table = Build();
    table->setPosition(AcGePoint3d(20, 10, 0));
    // The table is released after the append has succeeded, so a failed append still leaves it to
    // the unique_ptr, and a good one does not delete it twice. The labels follow the same order.
    ASSERT_FALSE(dbtest::appendToModelSpace(*db, table.get()).isNull());
    table.release();  // the drawing's now
    const LabelTexts texts{L"Area_{1}", L"50 m2", L"30 m"};
    for (MarkingMode mode : {MARK_INDEX, MARK_INDEX_AREA, MARK_ALL}) {
        // The mode also serves as the offset in y, which keeps the labels apart.
        std::unique_ptr<AcDbEntity> label =
            MakeLabel(mode, texts, AcGePoint3d(5, 2.5 + mode, 0), db->textstyle(), 0.5);
        ASSERT_FALSE(dbtest::appendToModelSpace(*db, label.get()).isNull());
        label.release();
    }
    const std::string path = dbtest::scratchDir("results_table") + "/table.dxf";
    ASSERT_EQ(Acad::eOk, db->dxfOut(dbtest::widen(path).c_str()));
    EXPECT_EQ("", dbtest::auditWithEzdxf(path));

    std::string out;
    ASSERT_EQ(0, dbtest::runPython(
                     "import ezdxf\n"
                     "doc = ezdxf.readfile(r'''" +
                         path +
                         "''')\n"
                         "msp = doc.modelspace()\n"
                         "print(len(msp.query('ACAD_TABLE')), len(msp.query('TEXT')),"
                         " len(msp.query('MTEXT')))\n"
                         "for t in msp.query('MTEXT'): print(t.plain_text().replace('\\n', '|'))\n"
                         "print(msp.query('TEXT')[0].dxf.text)\n"
                         "table = msp.query('ACAD_TABLE')[0]\n"
                         "print(sorted(e.plain_text() for e in table.virtual_entities()"
                         " if e.dxftype() == 'MTEXT'))\n",
                     out))
        << out;
    // The index alone becomes a TEXT, the two longer labels MTEXT whose line breaks the script
    // prints as |. The table gives 13 texts, the title and four rows of three, sorted as strings;
    // 30 stands there twice, as the perimeter of Area_1 and the area of Area_2.
    EXPECT_EQ("1 1 2\n"
              "Area_{1}|50 m2\n"
              "Area_{1}|50 m2|30 m\n"
              "Area_{1}\n"
              "['12', '14', '22', '30', '30', '50', '66', '92', 'Area_1', 'Area_2', "
              "'Room_Area_3', 'TABLE', 'TOTAL:']\n",
              out);
}

}  // namespace
