#include "database/dbtable.h"

#include "database/dbline.h"
#include "database/dbtext.h"
#include "database/dxf/dxffiler.h"

#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbTable, AcDbBlockReference, L"ACAD_TABLE");

AcDbTable::Cell* AcDbTable::cellAt(int row, int column)
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return nullptr;
    return &m_cells[static_cast<size_t>(row * m_columns + column)];
}

const AcDbTable::Cell* AcDbTable::cellAt(int row, int column) const
{
    return const_cast<AcDbTable*>(this)->cellAt(row, column);
}

Acad::ErrorStatus AcDbTable::setSize(int rows, int columns)
{
    if (rows < 1 || columns < 1)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    std::vector<Cell> cells(static_cast<size_t>(rows * columns));
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(columns, m_columns); ++c)
            cells[static_cast<size_t>(r * columns + c)] = *cellAt(r, c);
    m_cells = std::move(cells);
    m_rowHeights.resize(static_cast<size_t>(rows),
                        m_rowHeights.empty() ? 1.0 : m_rowHeights.back());
    m_columnWidths.resize(static_cast<size_t>(columns),
                          m_columnWidths.empty() ? 5.0 : m_columnWidths.back());
    m_rows = rows;
    m_columns = columns;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setColumnWidth(double width)
{
    for (int c = 0; c < m_columns; ++c)
        if (Acad::ErrorStatus es = setColumnWidth(c, width); es != Acad::eOk)
            return es;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setColumnWidth(int column, double width)
{
    if (column < 0 || column >= m_columns || !(width > 0.0) || !std::isfinite(width))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_columnWidths[static_cast<size_t>(column)] = width;
    return Acad::eOk;
}

double AcDbTable::columnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_columnWidths[static_cast<size_t>(column)] : 0.0;
}

Acad::ErrorStatus AcDbTable::setRowHeight(double height)
{
    for (int r = 0; r < m_rows; ++r)
        if (Acad::ErrorStatus es = setRowHeight(r, height); es != Acad::eOk)
            return es;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setRowHeight(int row, double height)
{
    if (row < 0 || row >= m_rows || !(height > 0.0) || !std::isfinite(height))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_rowHeights[static_cast<size_t>(row)] = height;
    return Acad::eOk;
}

double AcDbTable::rowHeight(int row) const
{
    return row >= 0 && row < m_rows ? m_rowHeights[static_cast<size_t>(row)] : 0.0;
}

Acad::ErrorStatus AcDbTable::setTextString(int row, int column, const ACHAR* text)
{
    Cell* cell = cellAt(row, column);
    if (!cell)
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    cell->text = text ? text : L"";
    return Acad::eOk;
}

std::wstring AcDbTable::textString(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    return cell ? cell->text : std::wstring();
}

Acad::ErrorStatus AcDbTable::setTextHeight(double height)
{
    if (!(height > 0.0) || !std::isfinite(height))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_textHeight = height;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setTextHeight(int row, int column, double height)
{
    Cell* cell = cellAt(row, column);
    if (!cell)
        return Acad::eInvalidIndex;
    if (!(height > 0.0) || !std::isfinite(height))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    cell->textHeight = height;
    return Acad::eOk;
}

double AcDbTable::textHeight(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    return cell && cell->textHeight > 0.0 ? cell->textHeight : m_textHeight;
}

Acad::ErrorStatus AcDbTable::setAlignment(int row, int column, AcDb::CellAlignment align)
{
    Cell* cell = cellAt(row, column);
    if (!cell)
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    cell->align = align;
    return Acad::eOk;
}

AcDb::CellAlignment AcDbTable::alignment(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    return cell ? cell->align : AcDb::kMiddleCenter;
}

Acad::ErrorStatus AcDbTable::setTableStyle(const AcDbObjectId& id)
{
    assertWriteEnabled();
    m_tableStyle = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::setTextStyle(const AcDbObjectId& id)
{
    assertWriteEnabled();
    m_textStyle = id;
    return Acad::eOk;
}

double AcDbTable::width() const
{
    double w = 0.0;
    for (double x : m_columnWidths)
        w += x;
    return w;
}

double AcDbTable::height() const
{
    double h = 0.0;
    for (double x : m_rowHeights)
        h += x;
    return h;
}

void AcDbTable::explodeLayout(AcDbVoidPtrArray& entitySet) const
{
    // The table hangs down and to the right of its position, as the host draws it.
    const AcGeMatrix3d xform = blockTransform();
    auto add = [&](AcDbEntity* piece) {
        piece->setPropertiesFrom(this);
        piece->transformBy(xform);
        entitySet.append(piece);
    };
    const double w = width(), h = height();
    double y = 0.0;
    for (int r = 0; r <= m_rows; ++r) {
        add(new AcDbLine(AcGePoint3d(0.0, -y, 0.0), AcGePoint3d(w, -y, 0.0)));
        if (r < m_rows)
            y += m_rowHeights[static_cast<size_t>(r)];
    }
    double x = 0.0;
    for (int c = 0; c <= m_columns; ++c) {
        add(new AcDbLine(AcGePoint3d(x, 0.0, 0.0), AcGePoint3d(x, -h, 0.0)));
        if (c < m_columns)
            x += m_columnWidths[static_cast<size_t>(c)];
    }
    y = 0.0;
    for (int r = 0; r < m_rows; ++r) {
        x = 0.0;
        const double rh = m_rowHeights[static_cast<size_t>(r)];
        for (int c = 0; c < m_columns; ++c) {
            const double cw = m_columnWidths[static_cast<size_t>(c)];
            const Cell* cell = cellAt(r, c);
            if (!cell->text.empty()) {
                auto* text = new AcDbMText;
                text->setContents(cell->text.c_str());
                text->setTextHeight(textHeight(r, c));
                text->setAttachment(static_cast<AcDbMText::AttachmentPoint>(cell->align));
                const int col = (static_cast<int>(cell->align) - 1) % 3,
                          line = (static_cast<int>(cell->align) - 1) / 3;
                text->setLocation(AcGePoint3d(x + cw * col / 2.0, -y - rh * line / 2.0, 0.0));
                if (!m_textStyle.isNull())
                    text->setTextStyle(m_textStyle);
                add(text);
            }
            x += cw;
        }
        y += rh;
    }
}

Acad::ErrorStatus AcDbTable::explode(AcDbVoidPtrArray& entitySet) const
{
    if (!blockTableRecord().isNull())
        return AcDbBlockReference::explode(entitySet);
    if (m_rows == 0 || m_columns == 0)
        return Acad::eOk;
    explodeLayout(entitySet);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTable::dxfInClassFields(DxfInFiler& filer)
{
    DxfGroupList reference;
    while (!filer.atEnd() && !(filer.peek().code == 100 && filer.peek().value == "AcDbTable"))
        reference.push_back(filer.next());
    DxfInFiler referenceFiler(reference, 0, reference.size());
    AcDbBlockReference::dxfInClassFields(referenceFiler);
    m_tableGroups.clear();
    int rows = 0, columns = 0;
    std::vector<double> heights, widths;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        m_tableGroups.push_back(g);
        switch (g.code) {
        case 91:
            rows = DxfInFiler::asInt(g);
            break;
        case 92:
            columns = DxfInFiler::asInt(g);
            break;
        case 141:
            heights.push_back(DxfInFiler::asDouble(g));
            break;
        case 142:
            widths.push_back(DxfInFiler::asDouble(g));
            break;
        default:
            break;
        }
    }
    // The cells' contents stay in the kept groups; the grid is what callers ask for.
    if (rows > 0 && columns > 0 && rows < 100000 && columns < 100000) {
        m_rows = rows;
        m_columns = columns;
        m_cells.assign(static_cast<size_t>(rows * columns), Cell());
        heights.resize(static_cast<size_t>(rows), heights.empty() ? 1.0 : heights.back());
        widths.resize(static_cast<size_t>(columns), widths.empty() ? 5.0 : widths.back());
        m_rowHeights = heights;
        m_columnWidths = widths;
    }
    return Acad::eOk;
}

void AcDbTable::dxfOutClassFields(DxfOutFiler& filer) const
{
    AcDbBlockReference::dxfOutClassFields(filer);
    if (!m_tableGroups.empty()) {
        filer.writeRaw(m_tableGroups);
        return;
    }
    filer.writeSubclass("AcDbTable");
    filer.writeInt(280, 0);
    if (!m_tableStyle.isNull())
        filer.writeObjectId(342, m_tableStyle);
    if (!blockTableRecord().isNull())
        filer.writeObjectId(343, blockTableRecord());
    filer.writeVector3d(11, AcGeVector3d::kXAxis);
    filer.writeInt(90, 22);
    filer.writeInt(91, m_rows);
    filer.writeInt(92, m_columns);
    for (double h : m_rowHeights)
        filer.writeDouble(141, h);
    for (double w : m_columnWidths)
        filer.writeDouble(142, w);
    for (const Cell& cell : m_cells) {
        filer.writeInt(171, 1);
        filer.writeString(1, cell.text);
    }
}
