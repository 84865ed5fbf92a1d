// Tables: a grid of cells drawn through an anonymous block ("*T..."). Read from a drawing, the
// table explodes into that block's lines and texts; built in code before the host has made
// its block, it explodes into the grid lines and cell texts of its own layout.
#pragma once

#include "database/dbblockref.h"

#include <vector>

namespace AcDb {
enum CellAlignment {
    kTopLeft = 1,
    kTopCenter,
    kTopRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
};
}

class AcDbTable : public AcDbBlockReference {
    ACDB_DECLARE_COPY(AcDbTable)
public:
    ACRX_DECLARE_MEMBERS(AcDbTable);
    AcDbTable() = default;

    Acad::ErrorStatus setSize(int rows, int columns);
    int numRows() const { return m_rows; }
    int numColumns() const { return m_columns; }
    Acad::ErrorStatus setColumnWidth(double width);
    Acad::ErrorStatus setColumnWidth(int column, double width);
    double columnWidth(int column) const;
    Acad::ErrorStatus setRowHeight(double height);
    Acad::ErrorStatus setRowHeight(int row, double height);
    double rowHeight(int row) const;
    Acad::ErrorStatus setTextString(int row, int column, const ACHAR* text);
    std::wstring textString(int row, int column) const;
    Acad::ErrorStatus setTextHeight(double height);
    Acad::ErrorStatus setTextHeight(int row, int column, double height);
    double textHeight(int row, int column) const;
    Acad::ErrorStatus setAlignment(int row, int column, AcDb::CellAlignment align);
    AcDb::CellAlignment alignment(int row, int column) const;
    Acad::ErrorStatus setTableStyle(const AcDbObjectId& id);
    AcDbObjectId tableStyle() const { return m_tableStyle; }
    Acad::ErrorStatus setTextStyle(const AcDbObjectId& id);
    AcDbObjectId textStyle() const { return m_textStyle; }
    double width() const;
    double height() const;
    // The stand-in lays the grid out when it explodes; these only confirm the layout.
    Acad::ErrorStatus generateLayout() { return Acad::eOk; }
    Acad::ErrorStatus recomputeTableBlock(bool forceUpdate = true) { return Acad::eOk; }

    // The lines and texts of the table's block moved to the table; without a block, the grid
    // lines (one per row and column border) and one text per filled cell.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    const char* dxfRecordName() const override { return "ACAD_TABLE"; }
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbTable(const AcDbTable&) = default;

private:
    struct Cell {
        std::wstring text;
        double textHeight = -1.0;
        AcDb::CellAlignment align = AcDb::kMiddleCenter;
    };
    Cell* cellAt(int row, int column);
    const Cell* cellAt(int row, int column) const;
    void explodeLayout(AcDbVoidPtrArray& entitySet) const;

    int m_rows = 0, m_columns = 0;
    std::vector<double> m_rowHeights, m_columnWidths;
    std::vector<Cell> m_cells;
    double m_textHeight = 0.18;
    AcDbObjectId m_tableStyle, m_textStyle;
    DxfGroupList m_tableGroups;  // the table's own groups as the file had them
};
