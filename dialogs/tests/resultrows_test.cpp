// The rows of the results: the total row in the output units, the widest row of each column,
// the alignment with tabs and the CSV fields.
#include "dialogs/resultrows.h"
#include "run/tests/runenvironment.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Texts are taken as given, in the order index, area, perimeter, so tests with hand-made rows
// check layout and not number formatting.
ResultRow Row(const std::wstring& index, const std::wstring& area, const std::wstring& perimeter)
{
    return ResultRow{index, area, perimeter};
}

// Runs WriteAlignedRows into a string. The plain "\n" default keeps the expected texts short; the
// clipboard test passes "\r\n" instead.
std::wstring Aligned(const RowTable& table, const std::wstring& separator = L"\n")
{
    std::wostringstream out;
    WriteAlignedRows(out, table, separator);
    return out.str();
}

// The arguments are sums in drawing units. From millimetres to centimetres an area shrinks by 100
// and a length by 10, so 92 becomes 0.92 and 66 becomes 6.6. A second scaling of the area would
// give 0.0092.
TEST(ResultRows, TheTotalRowIsScaledOnceAfterSumming)
{
    RunEnvironment run;
    const ResultRow plain = MakeTotalRow(92.0, 66.0);
    EXPECT_EQ(L"TOTAL:", plain.m_IndexText);
    EXPECT_EQ(L"92", plain.m_AreaText);
    EXPECT_EQ(L"66", plain.m_PerimeterText);

    // A millimetre drawing shown in centimetres.
    const int savedUnits = g_DrawingUnits;
    // Both globals outlive this test, so their values are kept here and put back as soon as the
    // scaled row is made.
    const double savedFactor = g_DrawingUnitsFactor;
    g_DrawingUnits = 4;
    g_DrawingUnitsFactor = 1.0;
    // With the drawing's own units switched off, m_Units decides the output unit.
    run.m_Settings.m_UseDrawingUnits = 0;
    run.m_Settings.m_Units = 5;
    const ResultRow scaled = MakeTotalRow(92.0, 66.0);
    g_DrawingUnits = savedUnits;
    g_DrawingUnitsFactor = savedFactor;
    EXPECT_EQ(L"0.92", scaled.m_AreaText);
    EXPECT_EQ(L"6.6", scaled.m_PerimeterText);
}

// Index texts have 6, 7, 7 and 6 characters, so row 1 wins its tie with row 2. Area texts have 4,
// 4, 1 and 6, so the total in row 3 wins. Perimeter texts have 1, 2, 3 and 3, so row 2 wins over
// the total that ties with it.
TEST(ResultRows, TheWidestRowOfAColumnIsTheFirstOfTheLongestAndTheTotalTakesPart)
{
    const RowTable table =
        MakeRowTable({Row(L"Area_1", L"12.5", L"1"), Row(L"Area_22", L"99.5", L"22"),
                      Row(L"Area_33", L"7", L"333")},
                     Row(L"TOTAL:", L"119.25", L"356"));
    EXPECT_EQ(1, table.m_Widest[0]);
    EXPECT_EQ(3, table.m_Widest[1]);
    EXPECT_EQ(2, table.m_Widest[2]);
    EXPECT_EQ(L"119.25", table.WidestText(1));
    // Three given rows plus the total, which is stored as the last row.
    EXPECT_EQ(4u, table.m_Rows.size());
}

struct AlignmentCase {
    const char* name;
    std::vector<std::wstring> indexTexts;  // the last is the total row's
    std::wstring expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Messages then show the case name instead of the raw bytes.
void PrintTo(const AlignmentCase& c, std::ostream* out)
{
    *out << c.name;
}

class AlignmentTest : public ::testing::TestWithParam<AlignmentCase> {};

// Tab stops lie 8 characters apart. The longest index text takes one tab, and shorter ones take as
// many as they need to reach the same stop: beside a text of 12, which tabs to 16, "Area_1" needs
// two.
TEST_P(AlignmentTest, SecondColumnsShareOneTabStop)
{
    std::deque<ResultRow> rows;
    const std::vector<std::wstring>& texts = GetParam().indexTexts;
    // Stops one short because the last text belongs to the total row. Each case needs at least one
    // text, since back() is undefined on an empty vector.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
        rows.push_back(Row(texts[i], L"1", L"2"));
    EXPECT_EQ(GetParam().expected, Aligned(MakeRowTable(rows, Row(texts.back(), L"3", L"4"))));
}

// A text of exactly 8 already fills the first stop, so its tab leads to 16. The last case counts
// UTF-16 units: 5 plus two surrogate pairs make 9, which passes the first stop and gives "TOTAL:"
// two tabs.
INSTANTIATE_TEST_SUITE_P(
    IndexLengths, AlignmentTest,
    ::testing::Values(
        AlignmentCase{"AllShorterThanATab", {L"Area_1", L"TOTAL:"}, L"Area_1\t1\t2\nTOTAL:\t3\t4"},
        AlignmentCase{"OneTextOfTwelve",
                      {L"Area_1", L"Room_Area_12", L"TOTAL:"},
                      L"Area_1\t\t1\t2\nRoom_Area_12\t1\t2\nTOTAL:\t\t3\t4"},
        AlignmentCase{"OneTextOfExactlyEight",
                      {L"Area_123", L"A", L"TOTAL:"},
                      L"Area_123\t1\t2\nA\t\t1\t2\nTOTAL:\t\t3\t4"},
        AlignmentCase{"CyrillicCountsOneUnitPerLetter",
                      {L"Участок_1", L"СУММА:"},
                      L"Участок_1\t1\t2\nСУММА:\t\t3\t4"},
        AlignmentCase{"ACharacterBeyondTheBasicPlaneCountsTwo",
                      {L"Area_\U0001D7D9\U0001D7D9", L"TOTAL:"},
                      L"Area_\U0001D7D9\U0001D7D9\t1\t2\nTOTAL:\t\t3\t4"}),
    [](const ::testing::TestParamInfo<AlignmentCase>& info) {
        return std::string(info.param.name);
    });

// The separator stands between rows only, so a paste gets no empty row at the end.
TEST(ResultRows, TheClipboardRowsOfTheFourRectanglesEndWithoutALineEnd)
{
    const RowTable table = MakeRowTable(
        {Row(L"Area_1", L"50", L"30"), Row(L"Area_2", L"30", L"22"), Row(L"Area_3", L"12", L"14")},
        Row(L"TOTAL:", L"92", L"66"));
    EXPECT_EQ(L"Area_1\t50\t30\r\nArea_2\t30\t22\r\nArea_3\t12\t14\r\nTOTAL:\t92\t66",
              Aligned(table, L"\r\n"));
}

struct CsvCase {
    const char* name;
    std::wstring text;
    std::wstring field;
};

void PrintTo(const CsvCase& c, std::ostream* out)
{
    *out << c.name;
}

class CsvFieldTest : public ::testing::TestWithParam<CsvCase> {};

// A comma, quote or line break puts the field in quotes, with inner quotes doubled. A leading =,
// +, - or @ gets an apostrophe, unless the whole text is a number such as -12.5 or +3.
TEST_P(CsvFieldTest, FieldIsSafeInASpreadsheet)
{
    EXPECT_EQ(GetParam().field, CsvField(GetParam().text));
}

// FormulaWithSeparator needs both rules and fixes their order: the apostrophe comes first and ends
// up inside the quotes.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFieldTest,
    ::testing::Values(
        CsvCase{"PlainText", L"Area_1", L"Area_1"}, CsvCase{"Empty", L"", L""},
        CsvCase{"Number", L"50.125", L"50.125"}, CsvCase{"NegativeNumber", L"-12.5", L"-12.5"},
        CsvCase{"SignedNumber", L"+3", L"+3"}, CsvCase{"NumberWithExponent", L"1e-05", L"1e-05"},
        CsvCase{"Separator", L"Room,1", L"\"Room,1\""},
        CsvCase{"Quote", L"the \"big\" room", L"\"the \"\"big\"\" room\""},
        CsvCase{"LineFeed", L"two\nlines", L"\"two\nlines\""},
        CsvCase{"CarriageReturn", L"two\rlines", L"\"two\rlines\""},
        CsvCase{"Formula", L"=SUM(A1:A9)", L"'=SUM(A1:A9)"},
        CsvCase{"PlusFormula", L"+A1", L"'+A1"}, CsvCase{"MinusText", L"-Room", L"'-Room"},
        CsvCase{"AtCommand", L"@cmd", L"'@cmd"},
        CsvCase{"FormulaWithSeparator", L"=HYPERLINK(\"x\",\"y\")",
                L"\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        CsvCase{"FormulaSignInside", L"Area=1", L"Area=1"}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

// Fields are escaped one by one, so the comma in "Room,A" does not split the row, and -2 stays a
// number beside the escaped '=1+1.
TEST(ResultRows, CsvRowsHaveThreeFieldsEachAndNoLineEndAfterTheTotal)
{
    const RowTable table = MakeRowTable({Row(L"Room,A", L"50", L"30"), Row(L"=1+1", L"-2", L"22")},
                                        Row(L"TOTAL:", L"48", L"52"));
    std::wostringstream out;
    WriteCsvRows(out, table, L"\r\n");
    EXPECT_EQ(L"\"Room,A\",50,30\r\n'=1+1,-2,22\r\nTOTAL:,48,52", out.str());
}

}  // namespace
