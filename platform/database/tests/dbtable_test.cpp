// Tables built in code as the results table is: their block and table style made when they
// join a drawing, merged title, rows as high as their text, written so that another program
// reads them, and read back.
#include "dxftestutil.h"

#include "database/acdb.h"
#include "database/dbline.h"
#include "database/dbtable.h"
#include "database/dbtablestyle.h"
#include "database/dbtext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace dbtest;

namespace {

// Builds one small results table in code and follows it through a drawing: joined to model space,
// written to DXF, read back, cloned and changed. The table starts outside any drawing; once
// appended it is reached again by its id, and the block that draws it is inspected separately
// through contentsOf. Files written here are also judged by ezdxf in a Python process, so the
// checks do not rest on this program's own reader alone. The expected numbers in the tests follow
// from the sizes and texts set in resultsTable.
const wchar_t* const kRows[][3] = {{L"Area_1", L"50", L"30"},
                                   {L"Area_2", L"30", L"22"},
                                   {L"Area_3", L"12", L"14"},
                                   {L"TOTAL:", L"92", L"66"}};

// A drawing of another program: its dictionary of table styles is empty.
std::string emptyDrawing(const std::string& dir)
{
    // The path goes into a raw Python string, so backslashes in it are not read as escapes. A
    // failing script is reported here but does not stop the caller, which meets the missing file
    // when it reads it.
    const std::string path = dir + "/in.dxf";
    std::string out;
    EXPECT_EQ(runPython("import ezdxf\nezdxf.new('R2010').saveas(r'''" + path + "''')\n", out), 0)
        << out;
    return path;
}

// The results table of three areas: a merged title over the rows and their total.
AcDbTable* resultsTable(AcDbDatabase& db)
{
    // The caller owns the returned table until it is appended to a drawing.
    auto* table = new AcDbTable;
    // In a drawing without table styles this id is null, so the table has to manage without a
    // style until it is appended.
    table->setTableStyle(db.tablestyle());
    table->setSize(5, 3);
    table->setTextString(0, 0, L"TABLE");
    // Row 0 is the title, so kRows[r] lands in table row r + 1: the "12" of kRows[2][1] becomes
    // cell (3, 1).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table->setTextString(r + 1, c, kRows[r][c]);
    // The widths add up to 4, so from x = 20 the table reaches x = 24 and its merged title is
    // centred at x = 22. The Python checks rely on these numbers.
    table->setColumnWidth(0, 2.0);
    table->setColumnWidth(1, 1.0);
    table->setColumnWidth(2, 1.0);
    // Column -1 stands for the whole of row 0.
    table->enableMergeAll(0, -1, true);
    table->recomputeTableBlock(true);
    table->generateLayout();
    table->setPosition(AcGePoint3d(20.0, 30.0, 0.0));
    return table;
}

struct BlockContents {
    std::wstring name;
    int lines = 0;
    std::vector<std::wstring> texts;
};

BlockContents contentsOf(const AcDbObjectId& blockId)
{
    // If the block does not open, the caller gets an empty name, no lines and no texts, besides
    // the failed expectation.
    BlockContents out;
    AcDbBlockTableRecord* block = nullptr;
    EXPECT_EQ(acdbOpenObject(block, blockId, AcDb::kForRead), Acad::eOk);
    if (!block)
        return out;
    block->getName(out.name);
    for (const AcDbObjectId& id : block->entityIds()) {
        AcDbEntity* ent = nullptr;
        if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk)
            continue;
        // Texts keep the order of the entities in the block, which lets a caller ask for the first
        // one drawn.
        if (AcDbLine::cast(ent))
            ++out.lines;
        else if (auto* t = AcDbMText::cast(ent))
            out.texts.push_back(t->contentsString());
        ent->close();
    }
    block->close();
    return out;
}

std::string runChecks(const std::string& path, const std::string& body)
{
    // The body is pasted in at the left margin, so its statements must start in column 0. A failed
    // assert ends Python with a nonzero code, and its output is returned for the caller's
    // comparison with "" to print.
    std::string script =
        "import ezdxf\ndoc = ezdxf.readfile(r'''" + path + "''')\n" + body + "\nprint('ok')\n";
    std::string out;
    return runPython(script, out) == 0 ? std::string() : out;
}

}  // namespace

TEST(TableOut, ResultsTableGetsItsBlockAndStyleAndAnotherProgramReadsIt)
{
    const std::string dir = scratchDir("table_out");
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(emptyDrawing(dir)).c_str()), Acad::eOk);
    // Secures the premise: if the drawing already had a style, finding one later would not show
    // that appending the table made it.
    ASSERT_TRUE(db.tablestyle().isNull());
    AcDbTable* table = resultsTable(db);
    // Before it joins the drawing the data rows take the standard look.
    EXPECT_EQ(table->rowType(0), AcDb::kTitleRow);
    EXPECT_EQ(table->rowType(2), AcDb::kDataRow);
    EXPECT_DOUBLE_EQ(table->textHeight(2, 0), 0.18);
    EXPECT_EQ(std::wstring(table->cellStyle(2, -1)), L"_DATA");
    // Started at -1 so that a call leaving them untouched cannot pass for column 0. The range
    // found is inclusive: 0 to 2 for three columns.
    int minCol = -1, maxCol = -1;
    EXPECT_TRUE(table->isMergedCell(0, 1, nullptr, nullptr, &minCol, &maxCol));
    EXPECT_EQ(minCol, 0);
    EXPECT_EQ(maxCol, 2);
    EXPECT_TRUE(table->isMergeAllEnabled(0, -1));
    const AcDbObjectId tableId = appendToModelSpace(db, table);

    // Closed in the drawing, the table has its block and the drawing's new standard style.
    AcDbTable* placed = nullptr;
    ASSERT_EQ(acdbOpenObject(placed, tableId, AcDb::kForRead), Acad::eOk);
    const AcDbObjectId blockId = placed->blockTableRecord();
    const AcDbObjectId styleId = placed->tableStyle();
    // One line of text 0.18 high with a margin of 0.06 above and below gives 0.30.
    EXPECT_NEAR(placed->rowHeight(1), 0.18 + 2 * 0.06, 1e-9) << "rows as high as their text";
    placed->close();
    ASSERT_FALSE(styleId.isNull());
    EXPECT_EQ(db.tablestyle(), styleId);
    const BlockContents block = contentsOf(blockId);
    EXPECT_EQ(block.name, L"*T1");
    // One title and 4 x 3 cells make 13; the two cells merged into the title add no text of their
    // own.
    EXPECT_EQ(block.texts.size(), 13u);
    EXPECT_EQ(block.texts.front(), L"TABLE");
    // Six row borders and four column borders, the two inner ones stopping under the title.
    EXPECT_EQ(block.lines, 10);

    const std::string out = dir + "/out.dxf";
    ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(out), "");
    // The title must sit at x = 20 + 4 / 2 = 22. Vertical lines strictly between x = 20 and x = 24
    // are the inner column borders, and their upper ends must lie below the topmost line.
    EXPECT_EQ(runChecks(out, R"PY(
tables = doc.modelspace().query('ACAD_TABLE')
assert len(tables) == 1, len(tables)
t = tables[0]
pieces = list(t.virtual_entities())
texts = sorted(e.text for e in pieces if e.dxftype() == 'MTEXT')
assert texts == sorted(['TABLE', 'Area_1', '50', '30', 'Area_2', '30', '22', 'Area_3', '12', '14', 'TOTAL:', '92', '66']), texts
title = [e for e in pieces if e.dxftype() == 'MTEXT' and e.text == 'TABLE'][0]
assert abs(title.dxf.insert.x - 22.0) < 1e-9, title.dxf.insert
lines = [e for e in pieces if e.dxftype() == 'LINE']
top = max(max(l.dxf.start.y, l.dxf.end.y) for l in lines)
inner = [l for l in lines if l.dxf.start.x == l.dxf.end.x and 20 < l.dxf.start.x < 24]
assert all(max(l.dxf.start.y, l.dxf.end.y) < top for l in inner), 'a column border crosses the title'
assert 'ACAD_TABLE' in [c.dxf.name for c in doc.classes]
styles = doc.rootdict['ACAD_TABLESTYLE']
assert 'Standard' in styles, list(styles.keys())
)PY"),
              "");
}

TEST(TableOut, TableReadBackKeepsItsCellsAndMergesAndFollowsAChange)
{
    const std::string dir = scratchDir("table_back");
    {
        // This database ends with the block, so what is checked afterwards can come from the file
        // alone.
        AcDbDatabase db(false);
        ASSERT_EQ(db.readDxfFile(widen(emptyDrawing(dir)).c_str()), Acad::eOk);
        AcDbTable* table = resultsTable(db);
        // Every row in the data look, the title too, with its own height and centred.
        for (int r = 0; r < 5; ++r) {
            table->setCellStyle(r, -1, L"_DATA");
            for (int c = 0; c < 3; ++c) {
                table->setTextHeight(r, c, 2.5);
                table->setAlignment(r, c, AcDb::kMiddleCenter);
            }
        }
        // One line of text needs 2.5 + 2 x 0.06 = 2.62, less than 4.25, so the given height
        // stands.
        table->setRowHeight(4.25);
        appendToModelSpace(db, table);
        ASSERT_EQ(db.dxfOut(widen(dir + "/first.dxf").c_str()), Acad::eOk);
    }
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDxfFile(widen(dir + "/first.dxf").c_str()), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // The id from the first database means nothing here, so the table is searched for by its
    // class. If none is found the id stays null and the open below stops the test.
    AcDbObjectId tableId;
    for (const AcDbObjectId& id : space->entityIds())
        if (id.stub()->object && AcDbTable::cast(id.stub()->object.get()))
            tableId = id;
    space->close();
    AcDbTable* table = nullptr;
    ASSERT_EQ(acdbOpenObject(table, tableId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(table->numRows(), 5);
    EXPECT_EQ(table->numColumns(), 3);
    EXPECT_EQ(table->textString(3, 1), L"12");
    EXPECT_EQ(table->textString(0, 0), L"TABLE");
    EXPECT_TRUE(table->isMergedCell(0, 2));
    EXPECT_DOUBLE_EQ(table->textHeight(0, 0), 2.5);
    EXPECT_EQ(table->alignment(4, 2), AcDb::kMiddleCenter);
    EXPECT_DOUBLE_EQ(table->rowHeight(2), 4.25);
    EXPECT_EQ(table->tableStyle(), db.tablestyle());
    // Without this, two null ids would satisfy the comparison above.
    EXPECT_FALSE(table->tableStyle().isNull());
    EXPECT_EQ(table->position(), AcGePoint3d(20.0, 30.0, 0.0));
    // A change rebuilds the block that came from the file.
    table->setTextString(3, 1, L"12.5");
    const AcDbObjectId blockId = table->blockTableRecord();
    table->close();
    const BlockContents block = contentsOf(blockId);
    // Whole strings are compared, so "12.5" does not count as "12". Together the two counts show
    // that the new text replaced the old one and was not drawn beside it.
    EXPECT_EQ(std::count(block.texts.begin(), block.texts.end(), L"12.5"), 1);
    EXPECT_EQ(std::count(block.texts.begin(), block.texts.end(), L"12"), 0);
    const std::string out = dir + "/second.dxf";
    ASSERT_EQ(db.dxfOut(widen(out).c_str()), Acad::eOk);
    EXPECT_EQ(auditWithEzdxf(out), "");
    EXPECT_EQ(runChecks(out, R"PY(
t = doc.modelspace().query('ACAD_TABLE')[0]
texts = [e.text for e in t.virtual_entities() if e.dxftype() == 'MTEXT']
assert '12.5' in texts and '12' not in texts, texts
assert all(abs(e.dxf.char_height - 2.5) < 1e-9 for e in t.virtual_entities() if e.dxftype() == 'MTEXT')
)PY"),
              "");
}

TEST(TableOut, ACopyGetsABlockOfItsOwnWhenItChanges)
{
    AcDbDatabase db;
    AcDbTable* table = resultsTable(db);
    const AcDbObjectId originalId = appendToModelSpace(db, table);
    AcDbTable* original = nullptr;
    ASSERT_EQ(acdbOpenObject(original, originalId, AcDb::kForRead), Acad::eOk);
    auto* copy = AcDbTable::cast(original->clone());
    // Taken while the original is open, to compare with the copy's block before and after the
    // change.
    const AcDbObjectId originalBlock = original->blockTableRecord();
    original->close();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->blockTableRecord(), originalBlock) << "an unchanged copy shows the same block";
    // If the copy went on sharing the block, this text would appear in the original table as well.
    copy->setTextString(1, 0, L"Room_Area_1");
    const AcDbObjectId copyId = appendToModelSpace(db, copy);
    AcDbTable* placed = nullptr;
    ASSERT_EQ(acdbOpenObject(placed, copyId, AcDb::kForRead), Acad::eOk);
    const AcDbObjectId copyBlock = placed->blockTableRecord();
    placed->close();
    EXPECT_NE(copyBlock, originalBlock);
    const BlockContents before = contentsOf(originalBlock), after = contentsOf(copyBlock);
    EXPECT_EQ(std::count(before.texts.begin(), before.texts.end(), L"Area_1"), 1);
    EXPECT_EQ(std::count(after.texts.begin(), after.texts.end(), L"Room_Area_1"), 1);
}

TEST(TableOut, RowsGrowWithTheirTextAndKeepTheHeightTheyWereGiven)
{
    // This table joins no drawing, so its heights must come out without a drawing's table style.
    AcDbTable table;
    table.setSize(3, 1);
    table.setColumnWidth(10.0);
    table.setTextString(1, 0, L"one");
    // \P is the paragraph break of multiline text, so this cell has two lines.
    table.setTextString(2, 0, L"one\\Ptwo");
    table.setRowHeight(0, 3.0);
    struct Case {
        int row;
        double height;
    } cases[] = {
        {0, 3.0},                           // given more than the title needs
        {1, 0.18 + 2 * 0.06},               // the header's text and its margins
        {2, 0.18 * (1 + 5.0 / 3.0) + 0.12}  // two lines 5/3 of the height apart
    };
    for (const Case& c : cases)
        EXPECT_NEAR(table.rowHeight(c.row), c.height, 1e-9) << c.row;
    // The rows add up to 3.0 + 0.30 + 0.60 = 3.90; the last is 0.18 x 8/3 = 0.48 of text plus 0.12
    // of margins.
    EXPECT_NEAR(table.height(), 3.0 + 0.30 + 0.18 * (8.0 / 3.0) + 0.12, 1e-9);
}
