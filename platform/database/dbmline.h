// Multilines: parallel elements along one vertex path, drawn with the offsets of their style.
#pragma once

#include "database/dbentity.h"

#include <vector>

// A multiline style of the drawing's named objects: the element offsets and the caps.
class AcDbMlineStyle : public AcDbObject {
    ACDB_DECLARE_COPY(AcDbMlineStyle)
public:
    ACRX_DECLARE_MEMBERS(AcDbMlineStyle);
    // Style flags of the file.
    enum Flags {
        kFillOn = 1,
        kShowMiters = 2,
        kStartSquareCap = 16,
        kStartInnerArcs = 32,
        kStartRoundCap = 64,
        kEndSquareCap = 256,
        kEndInnerArcs = 512,
        kEndRoundCap = 1024
    };
    AcDbMlineStyle() = default;

    const std::wstring& name() const { return m_name; }
    Acad::ErrorStatus setName(const std::wstring& name);
    int numElements() const { return static_cast<int>(m_offsets.size()); }
    double elementOffset(int index) const { return m_offsets.at(static_cast<size_t>(index)); }
    // Adds an element; its index is returned through the argument.
    Acad::ErrorStatus addElement(int& index, double offset);
    int flags() const { return m_flags; }
    Acad::ErrorStatus setFlags(int flags);
    bool showMiters() const { return (m_flags & kShowMiters) != 0; }

    const char* dxfRecordName() const override { return "MLINESTYLE"; }
    Acad::ErrorStatus dxfInFields(DxfInFiler& filer) override;
    void dxfOutFields(DxfOutFiler& filer) const override;

protected:
    AcDbMlineStyle(const AcDbMlineStyle&) = default;

private:
    std::wstring m_name = L"Standard";
    std::wstring m_description;
    int m_flags = 0;
    int m_fillColor = 256;
    double m_startAngle = 90.0, m_endAngle = 90.0;
    std::vector<double> m_offsets;
    std::vector<int> m_colors;
    std::vector<std::wstring> m_linetypes;
};

namespace Mline {
enum MlineJustification { kTop = 0, kZero = 1, kBottom = 2 };
}

class AcDbMline : public AcDbEntity {
    ACDB_DECLARE_COPY(AcDbMline)
public:
    ACRX_DECLARE_MEMBERS(AcDbMline);
    AcDbMline() = default;

    // The style gives the element offsets; the vertices take them whenever it is set.
    Acad::ErrorStatus setStyle(const AcDbObjectId& styleId);
    AcDbObjectId style() const;
    Acad::ErrorStatus setJustification(Mline::MlineJustification just);
    Mline::MlineJustification justification() const { return m_justification; }
    Acad::ErrorStatus setScale(double scale);
    double scale() const { return m_scale; }
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    AcGeVector3d normal() const { return m_normal; }
    Acad::ErrorStatus setClosedMline(bool closed);
    bool closedMline() const { return (m_flags & 2) != 0; }
    // Suppression of the style's caps at either end.
    Acad::ErrorStatus setSupressStartCaps(bool on);
    Acad::ErrorStatus setSupressEndCaps(bool on);

    Acad::ErrorStatus appendSeg(const AcGePoint3d& newVertex);
    int numVertices() const { return static_cast<int>(m_vertices.size()); }
    AcGePoint3d vertexAt(int index) const;
    int numElements() const { return m_elementCount; }
    // The point of one element at one vertex.
    AcGePoint3d elementPointAt(int vertex, int element) const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    // Lines along every element (their breaks left out), the style's square caps and miters
    // as lines, its round caps as arcs.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dxfInClassFields(DxfInFiler& filer) override;
    void dxfOutClassFields(DxfOutFiler& filer) const override;

protected:
    AcDbMline(const AcDbMline& other);

private:
    struct Vertex {
        AcGePoint3d point;
        AcGeVector3d direction, miter;
        std::vector<std::vector<double>> params;      // per element: miter offset, then breaks
        std::vector<std::vector<double>> fillParams;  // per element, kept for writing back
    };
    // The style object, or null when it cannot be opened.
    int styleFlags() const;
    std::vector<double> styleOffsets() const;
    // Directions and miters of every vertex and the elements' miter offsets from the style.
    void recompute();
    void explodeElement(int element, AcDbVoidPtrArray& entitySet) const;
    void addCap(int vertex, bool atStart, int flags, AcDbVoidPtrArray& entitySet) const;
    int outerElement(int vertex, bool highest) const;

    AcDbObjectId m_styleId;
    mutable Adesk::UInt64 m_styleHandle = 0;
    std::wstring m_styleName = L"Standard";
    double m_scale = 1.0;
    Mline::MlineJustification m_justification = Mline::kTop;
    int m_flags = 1;
    int m_elementCount = 0;
    AcGeVector3d m_normal{0.0, 0.0, 1.0};
    std::vector<Vertex> m_vertices;
};
