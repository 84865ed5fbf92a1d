// Single-line and multi-line texts. The stand-in has no fonts: a character is taken as
// 0.6 of the text height wide (times the width factor), which gives texts plausible extents.
#pragma once

#include "database/dbentity.h"

// A single line of text placed by m_position, with m_alignment as a second point that counts once
// a mode other than left and baseline is set. The rotation is relative to the axes that the normal
// defines, so normal and angle have to be read together.
class AcDbText : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbText)
public:
    ACRX_DECLARE_MEMBERS(AcDbText);
    AcDbText() = default;
    // A null text becomes an empty string. Height and rotation are stored as given, without the
    // checks of setHeight and setRotation.
    AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style = AcDbObjectId(),
             double height = 0.0, double rotation = 0.0);

    AcGePoint3d position() const { return m_position; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    AcGePoint3d alignmentPoint() const { return m_alignment; }
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& p);
    // Decides whether setPosition carries the alignment point along and whether group 11 is
    // written.
    bool isDefaultAlignment() const
    {
        return m_horz == AcDb::kTextLeft && m_vert == AcDb::kTextBase;
    }
    ACHAR* textString() const;  // a copy the caller frees with free()
    // Points into the entity's own string, so it must not be freed and ends with the next change
    // of text or with the entity.
    const ACHAR* textStringConst() const { return m_text.c_str(); }
    Acad::ErrorStatus setTextString(const ACHAR* text);
    double height() const { return m_height; }
    Acad::ErrorStatus setHeight(double h);
    double rotation() const { return m_rotation; }
    Acad::ErrorStatus setRotation(double r);
    double widthFactor() const { return m_widthFactor; }
    Acad::ErrorStatus setWidthFactor(double f);
    double oblique() const { return m_oblique; }
    Acad::ErrorStatus setOblique(double a);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    AcDb::TextHorzMode horizontalMode() const { return m_horz; }
    Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
    AcDb::TextVertMode verticalMode() const { return m_vert; }
    Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    double thickness() const { return m_thickness; }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbText(const AcDbText&) = default;

private:
    // World coordinates; the DXF methods convert them to and from the system of the normal.
    AcGePoint3d m_position, m_alignment;
    std::wstring m_text;
    // Both angles are in radians. The thickness has no setter and is filled from group 39.
    double m_height = 0.0, m_rotation = 0.0, m_widthFactor = 1.0, m_oblique = 0.0,
           m_thickness = 0.0;
    // Stays null after a DXF read, which sets only m_styleName; textStyle() then resolves the name
    // on each call without storing the id.
    AcDbObjectId m_style;
    std::wstring m_styleName = L"Standard";
    AcDb::TextHorzMode m_horz = AcDb::kTextLeft;
    AcDb::TextVertMode m_vert = AcDb::kTextBase;
    // Group 71, carried from reading to writing and not used in extents or transforms.
    Adesk::Int16 m_generation = 0;
    // Kept at unit length by setNormal, transformBy and the DXF reader.
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
};

// Paragraph text whose contents hold inline format codes. Its orientation is a direction vector,
// and rotation() is computed from it on request, so changing the normal means rebuilding the
// direction as well.
class AcDbMText : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbMText)
public:
    ACRX_DECLARE_MEMBERS(AcDbMText);
    // Numbered row by row from 1 to 9, as in DXF group 71. getGeomExtents derives row and column
    // from this order, so the values must not be rearranged.
    enum AttachmentPoint {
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
    enum FlowDirection { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };
    AcDbMText() = default;

    AcGePoint3d location() const { return m_location; }
    Acad::ErrorStatus setLocation(const AcGePoint3d& p);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& n);
    AcGeVector3d direction() const { return m_direction; }
    Acad::ErrorStatus setDirection(const AcGeVector3d& d);
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);
    double width() const { return m_width; }
    Acad::ErrorStatus setWidth(double w);
    double textHeight() const { return m_height; }
    Acad::ErrorStatus setTextHeight(double h);
    AttachmentPoint attachment() const { return m_attachment; }
    Acad::ErrorStatus setAttachment(AttachmentPoint a);
    FlowDirection flowDirection() const { return m_flow; }
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId style);
    // The contents with their format codes.
    ACHAR* contents() const;  // a copy the caller frees with free()
    // A reference to the member itself, so it shows later changes and is valid only as long as the
    // entity.
    const std::wstring& contentsString() const { return m_contents; }
    Acad::ErrorStatus setContents(const ACHAR* text);
    // The contents without format codes; paragraphs separated by line feeds.
    std::wstring text() const;
    double lineSpacingFactor() const { return m_lineSpacing; }
    Acad::ErrorStatus setLineSpacingFactor(double f);
    double actualHeight() const;
    double actualWidth() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbMText(const AcDbMText&) = default;

private:
    AcGePoint3d m_location;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    // Unit length and perpendicular to m_normal after the setters, which getGeomExtents relies on
    // when it multiplies by the box's width and height.
    AcGeVector3d m_direction{1.0, 0.0, 0.0};
    // m_height is the height of one character line, not of the whole text; actualHeight() works
    // that out from the lines and m_lineSpacing.
    double m_width = 0.0, m_height = 2.5, m_lineSpacing = 1.0;
    AttachmentPoint m_attachment = kTopLeft;
    FlowDirection m_flow = kLtoR;
    // Only read from and written to group 73; the height estimate uses the factor alone.
    Adesk::Int16 m_lineSpacingStyle = 1;
    AcDbObjectId m_style;
    std::wstring m_styleName = L"Standard";
    std::wstring m_contents;
    DxfGroupList m_kept;  // background fill, columns and other groups not modelled
};
