// Table styles: what a table's rows look like by their kind (title, header, data) — text style,
// text height, alignment, colour — and the margins inside the cells. The standard style has
// the values of the host's template drawing: text 0.25 high in the title, 0.18 elsewhere,
// margins of 0.06, title and header centred in the middle, data centred at the top.
#pragma once

#include "database/dbobject.h"
#include "database/dbtable.h"

class AcDbTableStyle : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbTableStyle)
public:
    ACRX_DECLARE_MEMBERS(AcDbTableStyle);
    AcDbTableStyle();

    const std::wstring& description() const { return m_description; }
    Acad::ErrorStatus setDescription(const ACHAR* text);
    AcDb::FlowDirection flowDirection() const { return m_flow; }
    Acad::ErrorStatus setFlowDirection(AcDb::FlowDirection flow);
    double horzCellMargin() const { return m_horzMargin; }
    Acad::ErrorStatus setHorzCellMargin(double margin);
    double vertCellMargin() const { return m_vertMargin; }
    Acad::ErrorStatus setVertCellMargin(double margin);
    bool isTitleSuppressed() const { return m_titleSuppressed; }
    Acad::ErrorStatus suppressTitleRow(bool suppress);
    bool isHeaderSuppressed() const { return m_headerSuppressed; }
    Acad::ErrorStatus suppressHeaderRow(bool suppress);

    // Values by row type; the setters take a mask of row types (kAllRows for all three).
    AcDbObjectId textStyle(AcDb::RowType rowType = AcDb::kDataRow) const;
    Acad::ErrorStatus setTextStyle(const AcDbObjectId& id, int rowTypes = AcDb::kAllRows);
    double textHeight(AcDb::RowType rowType = AcDb::kDataRow) const;
    Acad::ErrorStatus setTextHeight(double height, int rowTypes = AcDb::kAllRows);
    AcDb::CellAlignment alignment(AcDb::RowType rowType = AcDb::kDataRow) const;
    Acad::ErrorStatus setAlignment(AcDb::CellAlignment alignment, int rowTypes = AcDb::kAllRows);
    AcCmColor color(AcDb::RowType rowType = AcDb::kDataRow) const;
    Acad::ErrorStatus setColor(const AcCmColor& color, int rowTypes = AcDb::kAllRows);

    // Adds the style to the table styles of the database under the name (replacing nothing:
    // eDuplicateKey when the name is taken) and closes it.
    Acad::ErrorStatus postTableStyleToDb(AcDbDatabase* pDb, const ACHAR* styleName,
                                         AcDbObjectId& tableStyleId);

    const char* dxfRecordName() const override { return "TABLESTYLE"; }
    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;

protected:
    AcDbTableStyle(const AcDbTableStyle&) = default;

private:
    struct RowLook {
        AcDbObjectId textStyle;
        Adesk::UInt64 textStyleHandle = 0;
        std::wstring textStyleName = L"Standard";
        double textHeight = 0.18;
        AcDb::CellAlignment alignment = AcDb::kTopCenter;
        AcCmColor color;
    };
    // Data, header and title, in the order of the file.
    static int slotOf(AcDb::RowType rowType);
    template <class Fn>
    Acad::ErrorStatus setRows(int rowTypes, Fn fn);

    std::wstring m_description = L"Standard";
    AcDb::FlowDirection m_flow = AcDb::kTtoB;
    double m_horzMargin = 0.06, m_vertMargin = 0.06;
    bool m_titleSuppressed = false, m_headerSuppressed = false;
    RowLook m_rows[3];
};

// The table style the database uses for new tables: its current one, or, in a drawing without
// any, a standard style made and posted as "Standard".
AcDbObjectId PlvTableStyleForNewTables(AcDbDatabase* db);
