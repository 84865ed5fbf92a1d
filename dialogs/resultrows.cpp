/*
 * Collects the listed rows and the total row into one table, then writes it as tab-aligned text or
 * as CSV. MakeRowTable records the widest row of each column, and WriteAlignedRows derives its tab
 * counts from that, so rows changed afterwards would leave the alignment wrong.
 */
#include "dialogs/resultrows.h"

#include "shell/appdata.h"
#include "shell/numberformat.h"

#include <ostream>
#include <regex>

namespace {

const int kTotalLabelTextId = 12010;
const std::size_t kTabStop = 8;

// Counts the tabs that bring a text to the first stop past the column's longest one. With a
// longest of 10, a text of 3 gets 1 + 1 - 0 = 2 tabs and the longest itself 1 + 1 - 1 = 1; both
// end at 16. The own length must not exceed the longest, as the subtraction is unsigned.
std::wstring Tabs(std::size_t longest, std::size_t own)
{
    return std::wstring(1 + longest / kTabStop - own / kTabStop, L'\t');
}

bool IsNumber(const std::wstring& text)
{
    // The whole text must match, so "-12.5" is a number but "-12.5 m" is not.
    static const std::wregex number(L"[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?");
    return std::regex_match(text, number);
}

bool StartsLikeFormula(const std::wstring& text)
{
    return !text.empty() && std::wstring(L"=+-@").find(text[0]) != std::wstring::npos;
}

}  // namespace

std::size_t Utf16Length(const std::wstring& text)
{
    std::size_t units = 0;
    // Where wchar_t is 16 bits wide, a surrogate pair already counts as two elements; the test
    // matters for wider ones.
    for (wchar_t c : text)
        units += static_cast<unsigned long>(c) > 0xFFFF ? 2 : 1;
    return units;
}

const std::wstring& ResultRow::Column(int column) const
{
    return column == 0 ? m_IndexText : column == 1 ? m_AreaText : m_PerimeterText;
}

const std::wstring& RowTable::WidestText(int column) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::wstring none;
    return m_Rows.empty() ? none : m_Rows[m_Widest[column]].Column(column);
}

ResultRow MakeTotalRow(double areaSum, double perimeterSum)
{
    ResultRow total;
    total.m_IndexText = g_AppData ? g_AppData->GetText(kTotalLabelTextId) : std::wstring();
    total.m_AreaText = FormatByPrecision(areaSum * GetUnitScale(2.0));
    total.m_PerimeterText = FormatByPrecision(perimeterSum * GetUnitScale(1.0));
    return total;
}

RowTable MakeRowTable(std::deque<ResultRow> areaRows, const ResultRow& totalRow)
{
    RowTable table;
    table.m_Rows = std::move(areaRows);
    table.m_Rows.push_back(totalRow);
    for (int column = 0; column < kResultColumns; ++column) {
        int& widest = table.m_Widest[column];
        // Starts at 1 since row 0 is the initial widest; the total row guarantees that it exists.
        for (int row = 1; row < static_cast<int>(table.m_Rows.size()); ++row)
            if (Utf16Length(table.m_Rows[row].Column(column)) >
                Utf16Length(table.m_Rows[widest].Column(column)))
                widest = row;
    }
    return table;
}

void WriteAlignedRows(std::wostream& out, const RowTable& table, const std::wstring& separator)
{
    const std::size_t longestIndex = Utf16Length(table.WidestText(0));
    const std::size_t longestArea = Utf16Length(table.WidestText(1));
    for (std::size_t row = 0; row < table.m_Rows.size(); ++row) {
        const ResultRow& r = table.m_Rows[row];
        if (row != 0)
            out << separator;
        out << r.m_IndexText << Tabs(longestIndex, Utf16Length(r.m_IndexText)) << r.m_AreaText
            << Tabs(longestArea, Utf16Length(r.m_AreaText)) << r.m_PerimeterText;
    }
}

std::wstring CsvField(const std::wstring& text)
{
    std::wstring field = text;
    // The apostrophe goes in before quoting, so it ends up inside the quotes: =A,1 becomes
    // "'=A,1".
    if (StartsLikeFormula(text) && !IsNumber(text))
        field.insert(0, 1, L'\'');
    if (field.find_first_of(L",\"\r\n") == std::wstring::npos)
        return field;
    std::wstring quoted = L"\"";
    for (wchar_t c : field) {
        if (c == L'"')
            quoted += L'"';
        quoted += c;
    }
    return quoted + L'"';
}

void WriteCsvRows(std::wostream& out, const RowTable& table, const std::wstring& lineEnd)
{
    for (std::size_t row = 0; row < table.m_Rows.size(); ++row) {
        const ResultRow& r = table.m_Rows[row];
        if (row != 0)
            out << lineEnd;
        out << CsvField(r.m_IndexText) << L',' << CsvField(r.m_AreaText) << L','
            << CsvField(r.m_PerimeterText);
    }
}
