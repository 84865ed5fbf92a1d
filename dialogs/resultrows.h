// The rows in which the results dialog hands its list on: one row per listed area with the
// texts its list shows (index, area, perimeter), in the order shown, then the total row. The
// clipboard, the text and CSV files and the table all start from them.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>

// The length of the text in UTF-16 code units, the unit in which rows and labels are compared.
std::size_t Utf16Length(const std::wstring& text);

struct ResultRow {
    std::wstring m_IndexText;
    std::wstring m_AreaText;
    std::wstring m_PerimeterText;

    // Column 0, 1 or 2.
    const std::wstring& Column(int column) const;
};

const int kResultColumns = 3;

struct RowTable {
    std::deque<ResultRow> m_Rows;
    // For each column, the position of the row whose text there is the longest in UTF-16 code
    // units; the first of equally long rows.
    int m_Widest[kResultColumns] = {0, 0, 0};

    const std::wstring& WidestText(int column) const;
};

// The total row: "TOTAL:" with the sums, given in drawing units, scaled and formatted once.
ResultRow MakeTotalRow(double areaSum, double perimeterSum);

// The rows of the listed areas followed by the total row, with the widest row of each column.
RowTable MakeRowTable(std::deque<ResultRow> areaRows, const ResultRow& totalRow);

// The rows aligned with tabs (stops every 8 characters) for the second and third columns, the
// separator between rows and none after the last; nothing follows the third column.
void WriteAlignedRows(std::wostream& out, const RowTable& table, const std::wstring& separator);

// One CSV field: quoted (inner quotes doubled) when it holds a comma, a quote or a line break;
// a text a spreadsheet would run as a formula (=, +, - or @ in front, and no number) starts
// with an apostrophe, which keeps it text. Numbers pass unchanged.
std::wstring CsvField(const std::wstring& text);

// The rows as comma-separated fields, the line end between rows and none after the last.
void WriteCsvRows(std::wostream& out, const RowTable& table, const std::wstring& lineEnd);
