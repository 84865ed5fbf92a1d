/*
 * Builds and stores multilines: a vertex path plus parallel elements whose offsets come from a
 * separate style object. Setters that shape the geometry end in recompute, which turns path,
 * offsets, justification and scale into a direction, a unit miter and parameter lists for each
 * vertex. Explode and the extents read those stored vertices, explode also asking the style for
 * its flags. DXF reading fills the same vertex data directly, without recomputing.
 */
#include "database/dbmline.h"

#include "database/dbarc.h"
#include "database/dbdatabase.h"
#include "database/dbline.h"
#include "database/dbocs.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"

#include <algorithm>
#include <cmath>

ACRX_DXF_DEFINE_MEMBERS(AcDbMlineStyle, AcDbObject, L"MLINESTYLE");
ACRX_DXF_DEFINE_MEMBERS(AcDbMline, AcDbEntity, L"MLINE");

Acad::ErrorStatus AcDbMlineStyle::setName(const std::wstring& name)
{
    // Checks come before assertWriteEnabled, so a rejected value leaves the object untouched.
    if (name.empty())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_name = name;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMlineStyle::addElement(int& index, double offset)
{
    if (!std::isfinite(offset))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    // Offsets, colors and linetypes are parallel lists and must grow together, because
    // dxfOutFields indexes all three by the number of offsets.
    m_offsets.push_back(offset);
    m_colors.push_back(256);
    m_linetypes.push_back(L"BYLAYER");
    index = static_cast<int>(m_offsets.size()) - 1;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMlineStyle::setFlags(int flags)
{
    assertWriteEnabled();
    m_flags = flags;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMlineStyle::dxfInFields(DxfInFiler& filer)
{
    m_offsets.clear();
    m_colors.clear();
    m_linetypes.clear();
    bool elementsBegun = false;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 2:
            m_name = DxfInFiler::asString(g);
            break;
        case 3:
            m_description = DxfInFiler::asString(g);
            break;
        case 70:
            m_flags = DxfInFiler::asInt(g);
            break;
        case 51:
            m_startAngle = DxfInFiler::asDouble(g);
            break;
        case 52:
            m_endAngle = DxfInFiler::asDouble(g);
            break;
        case 71:
            elementsBegun = true;
            break;
        case 62:
            // Group 62 is the fill color until 71 or 49 has been seen, then the current element's
            // color. In the sequence 62=5, 71=2, 49=0.5, 62=1 the fill becomes 5 and the first
            // element's color 1.
            if (elementsBegun && !m_colors.empty())
                m_colors.back() = DxfInFiler::asInt(g);
            else if (!elementsBegun)
                m_fillColor = DxfInFiler::asInt(g);
            break;
        case 49:
            elementsBegun = true;
            m_offsets.push_back(DxfInFiler::asDouble(g));
            m_colors.push_back(256);
            m_linetypes.push_back(L"BYLAYER");
            break;
        case 6:
            if (!m_linetypes.empty())
                m_linetypes.back() = DxfInFiler::asString(g);
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

// The fill color must precede group 71, and each 49 its own 62 and 6, because dxfInFields assigns
// them by that order.
void AcDbMlineStyle::dxfOutFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbMlineStyle");
    filer.writeString(2, m_name);
    filer.writeInt(70, m_flags);
    filer.writeString(3, m_description);
    filer.writeInt(62, m_fillColor);
    filer.writeDouble(51, m_startAngle);
    filer.writeDouble(52, m_endAngle);
    filer.writeInt(71, static_cast<long long>(m_offsets.size()));
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        filer.writeDouble(49, m_offsets[i]);
        filer.writeInt(62, m_colors[i]);
        filer.writeString(6, m_linetypes[i]);
    }
}

// Calling style() on the source resolves a pending handle in the source's database, so the copy
// does not need one of its own for that.
AcDbMline::AcDbMline(const AcDbMline& other)
    : AcDbEntity(other), m_styleId(other.style()), m_styleHandle(other.m_styleHandle),
      m_styleName(other.m_styleName), m_scale(other.m_scale),
      m_justification(other.m_justification), m_flags(other.m_flags),
      m_elementCount(other.m_elementCount), m_normal(other.m_normal), m_vertices(other.m_vertices)
{}

AcDbObjectId AcDbMline::style() const
{
    if (!m_styleId.isNull() || m_styleHandle == 0 || !database())
        return m_styleId;
    return database()->lookUpHandle(m_styleHandle);
}

// Copies what it needs from the style and closes it before changing anything, so a style that
// cannot be opened leaves the multiline as it was. The id must be set before recompute, which
// reaches the style through style().
Acad::ErrorStatus AcDbMline::setStyle(const AcDbObjectId& styleId)
{
    AcDbMlineStyle* st = nullptr;
    if (acdbOpenObject(st, styleId, AcDb::kForRead) != Acad::eOk)
        return Acad::eInvalidInput;
    const std::wstring name = st->name();
    const int count = st->numElements();
    st->close();
    assertWriteEnabled();
    m_styleId = styleId;
    m_styleHandle = styleId.handle().value();
    m_styleName = name;
    m_elementCount = count;
    recompute();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::setJustification(Mline::MlineJustification just)
{
    assertWriteEnabled();
    m_justification = just;
    recompute();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::setScale(double scale)
{
    if (!std::isfinite(scale) || scale == 0.0)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_scale = scale;
    recompute();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::setNormal(const AcGeVector3d& normal)
{
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_normal = normal / normal.length();
    recompute();
    return Acad::eOk;
}

// The flag changes the corners at both ends of the path, hence the recompute. Below three vertices
// it is stored, but the path is still treated as open.
Acad::ErrorStatus AcDbMline::setClosedMline(bool closed)
{
    assertWriteEnabled();
    m_flags = closed ? (m_flags | 2) : (m_flags & ~2);
    recompute();
    return Acad::eOk;
}

// No recompute is needed here or for the end caps: explode tests these bits itself and no vertex
// data depends on them.
Acad::ErrorStatus AcDbMline::setSupressStartCaps(bool on)
{
    assertWriteEnabled();
    m_flags = on ? (m_flags | 4) : (m_flags & ~4);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::setSupressEndCaps(bool on)
{
    assertWriteEnabled();
    m_flags = on ? (m_flags | 8) : (m_flags & ~8);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::appendSeg(const AcGePoint3d& newVertex)
{
    // A repeated point would make a segment without direction.
    if (!m_vertices.empty() && m_vertices.back().point.isEqualTo(newVertex))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    Vertex v;
    v.point = newVertex;
    m_vertices.push_back(v);
    // The previous vertex turns from an end into a corner, so its miter changes too.
    recompute();
    return Acad::eOk;
}

AcGePoint3d AcDbMline::vertexAt(int index) const
{
    if (index < 0 || index >= numVertices())
        return AcGePoint3d();
    return m_vertices[static_cast<size_t>(index)].point;
}

// Steps from the vertex along its unit miter by the element's first parameter, which already
// includes justification, scale and stretch. An element without parameters falls back to the
// vertex itself.
AcGePoint3d AcDbMline::elementPointAt(int vertex, int element) const
{
    if (vertex < 0 || vertex >= numVertices())
        return AcGePoint3d();
    const Vertex& v = m_vertices[static_cast<size_t>(vertex)];
    if (element < 0 || element >= static_cast<int>(v.params.size()) ||
        v.params[static_cast<size_t>(element)].empty())
        return v.point;
    return v.point + v.miter * v.params[static_cast<size_t>(element)][0];
}

// Returns 0 when the style cannot be opened, so explode then draws neither miter lines nor caps.
int AcDbMline::styleFlags() const
{
    AcDbMlineStyle* st = nullptr;
    if (acdbOpenObject(st, style(), AcDb::kForRead) != Acad::eOk)
        return 0;
    const int flags = st->flags();
    st->close();
    return flags;
}

std::vector<double> AcDbMline::styleOffsets() const
{
    std::vector<double> offsets;
    AcDbMlineStyle* st = nullptr;
    if (acdbOpenObject(st, style(), AcDb::kForRead) != Acad::eOk)
        return offsets;
    for (int i = 0; i < st->numElements(); ++i)
        offsets.push_back(st->elementOffset(i));
    st->close();
    return offsets;
}

// Derives directions and miters from the path first, then turns the style offsets into distances
// along them. The second pass replaces the parameters of each vertex, including breaks read from a
// file.
void AcDbMline::recompute()
{
    const size_t n = m_vertices.size();
    if (n == 0)
        return;
    const bool closed = closedMline() && n > 2;
    const AcGeVector3d normal = m_normal;
    auto segDir = [&](size_t i) {
        const size_t j = (i + 1) % n;
        AcGeVector3d d = m_vertices[j].point - m_vertices[i].point;
        return d.isZeroLength() ? AcGeVector3d() : d / d.length();
    };
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = m_vertices[i];
        // An open path's last vertex reuses the segment before it, and its first takes the
        // outgoing segment as incoming too. For a single vertex i - 1 wraps around and the added 1
        // brings it back to 0.
        AcGeVector3d out = (i + 1 < n || closed) ? segDir(i) : segDir(i - 1 + (n == 1 ? 1 : 0));
        AcGeVector3d in = (i > 0 || closed) ? segDir((i + n - 1) % n) : out;
        if (n == 1)
            out = in = AcGeVector3d::kXAxis;
        v.direction = out;
        AcGeVector3d leftIn = normal.crossProduct(in), leftOut = normal.crossProduct(out);
        // The two left-hand normals add up to the bisector of the corner. Where the path doubles
        // back they cancel, and the outgoing one is used.
        AcGeVector3d miter = leftIn + leftOut;
        v.miter = miter.isZeroLength() ? leftOut : miter / miter.length();
    }
    std::vector<double> offsets = styleOffsets();
    // A style that is empty or cannot be opened keeps the old parameters; lo and hi below also
    // need a non-empty range to be dereferenced.
    if (offsets.empty())
        return;
    m_elementCount = static_cast<int>(offsets.size());
    const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
    // Puts the chosen edge on the path: offsets 0.5 and -0.5 become 0 and -1 for kTop, 1 and 0 for
    // kBottom.
    const double shift = m_justification == Mline::kTop      ? -*hi
                         : m_justification == Mline::kBottom ? -*lo
                                                             : 0.0;
    for (Vertex& v : m_vertices) {
        // Distance along a slanted miter must grow to keep the element's perpendicular distance.
        // At a right-angle turn the cosine is 0.7071 and the stretch 1.4142, so offset 0.5 becomes
        // 0.7071 along the miter.
        const double cosine = v.miter.dotProduct(normal.crossProduct(v.direction));
        const double stretch = std::fabs(cosine) > 1e-9 ? 1.0 / cosine : 1.0;
        v.params.assign(offsets.size(), {});
        v.fillParams.assign(offsets.size(), {});
        // The trailing 0.0 starts a dash without an end, which explodeElement draws over the whole
        // segment.
        for (size_t e = 0; e < offsets.size(); ++e)
            v.params[e] = {(offsets[e] + shift) * m_scale * stretch, 0.0};
    }
}

// Scales the stored parameters in place, so breaks survive and the style need not be opened.
Acad::ErrorStatus AcDbMline::transformBy(const AcGeMatrix3d& xform)
{
    assertWriteEnabled();
    const double s = xform.scale();
    for (Vertex& v : m_vertices) {
        v.point.transformBy(xform);
        v.direction.transformBy(xform);
        v.miter.transformBy(xform);
        // The parameters carry the length, so both vectors return to unit size; otherwise a scale
        // of 2 would count twice in the element points.
        if (!v.direction.isZeroLength())
            v.direction = v.direction / v.direction.length();
        if (!v.miter.isZeroLength())
            v.miter = v.miter / v.miter.length();
        for (auto& p : v.params)
            for (double& x : p)
                x *= s;
    }
    AcGeVector3d n = m_normal;
    n.transformBy(xform);
    if (!n.isZeroLength())
        m_normal = n / n.length();
    // Keeps a later recompute in agreement with the parameters scaled above.
    m_scale *= s;
    return Acad::eOk;
}

// Needs at least two vertices, which explode ensures; with none, n - 1 would wrap.
void AcDbMline::explodeElement(int element, AcDbVoidPtrArray& entitySet) const
{
    const size_t n = m_vertices.size();
    const size_t segments = closedMline() && n > 2 ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Vertex& v = m_vertices[i];
        const AcGePoint3d a = elementPointAt(static_cast<int>(i), element);
        const AcGePoint3d b = elementPointAt(static_cast<int>((i + 1) % n), element);
        const double length = a.distanceTo(b);
        if (length == 0.0)
            continue;
        const AcGeVector3d dir = (b - a) / length;
        // After the miter offset the parameters come in pairs: where a dash starts and ends
        // along the segment; an unpaired start runs to the segment's end.
        std::vector<double> cuts;
        const auto& params = v.params[static_cast<size_t>(element)];
        for (size_t k = 1; k < params.size(); ++k)
            cuts.push_back(params[k]);
        if (cuts.empty())
            cuts.push_back(0.0);
        // Cuts are distances from a. Parameters 0.5, 0, 3, 5 on a segment of length 10 give cuts
        // 0, 3 and 5, drawn as 0 to 3 and 5 to 10.
        for (size_t k = 0; k < cuts.size(); k += 2) {
            const double from = std::clamp(cuts[k], 0.0, length);
            const double to = k + 1 < cuts.size() ? std::clamp(cuts[k + 1], 0.0, length) : length;
            if (to <= from)
                continue;
            auto* line = new AcDbLine(a + dir * from, a + dir * to);
            line->setPropertiesFrom(this);
            entitySet.append(line);
        }
    }
}

int AcDbMline::outerElement(int vertex, bool highest) const
{
    const Vertex& v = m_vertices[static_cast<size_t>(vertex)];
    int best = 0;
    for (int e = 1; e < static_cast<int>(v.params.size()); ++e) {
        const double x =
            v.params[static_cast<size_t>(e)].empty() ? 0.0 : v.params[static_cast<size_t>(e)][0];
        const double b = v.params[static_cast<size_t>(best)].empty()
                             ? 0.0
                             : v.params[static_cast<size_t>(best)][0];
        if (highest ? x > b : x < b)
            best = e;
    }
    return best;
}

// A round cap wins if the style sets both kinds. Outer elements that coincide, as with a single
// element, leave no width to close.
void AcDbMline::addCap(int vertex, bool atStart, int flags, AcDbVoidPtrArray& entitySet) const
{
    const int square = atStart ? AcDbMlineStyle::kStartSquareCap : AcDbMlineStyle::kEndSquareCap;
    const int round = atStart ? AcDbMlineStyle::kStartRoundCap : AcDbMlineStyle::kEndRoundCap;
    const AcGePoint3d hi = elementPointAt(vertex, outerElement(vertex, true));
    const AcGePoint3d lo = elementPointAt(vertex, outerElement(vertex, false));
    if (hi.isEqualTo(lo))
        return;
    AcDbEntity* piece = nullptr;
    if (flags & round) {
        const AcGePoint3d center = lo + (hi - lo) * 0.5;
        const double radius = hi.distanceTo(lo) * 0.5;
        // The half circle bulges away from the multiline: backwards at its start.
        const AcGeVector3d toHi = hi - center;
        // The arc runs counterclockwise about the normal. For a path along +x with normal +z, hi
        // is at 90 degrees and lo at 270: the start cap passes through 180, the end cap through 0.
        const double aHi = dbocs::angleInOcs(m_normal, toHi);
        const double aLo = dbocs::angleInOcs(m_normal, lo - center);
        piece = atStart ? new AcDbArc(center, m_normal, radius, aHi, aLo)
                        : new AcDbArc(center, m_normal, radius, aLo, aHi);
    } else if (flags & square) {
        piece = new AcDbLine(hi, lo);
    }
    if (piece) {
        piece->setPropertiesFrom(this);
        entitySet.append(piece);
    }
}

Acad::ErrorStatus AcDbMline::explode(AcDbVoidPtrArray& entitySet) const
{
    const int n = numVertices();
    if (n < 2)
        return Acad::eOk;
    int elements = 0;
    for (const Vertex& v : m_vertices)
        elements = std::max(elements, static_cast<int>(v.params.size()));
    for (int e = 0; e < elements; ++e)
        explodeElement(e, entitySet);
    const int flags = styleFlags();
    const bool closed = closedMline() && n > 2;
    if (flags & AcDbMlineStyle::kShowMiters) {
        // Ends of an open path are left to the caps: with four vertices only 1 and 2 get a miter
        // line.
        for (int i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
            const AcGePoint3d hi = elementPointAt(i, outerElement(i, true));
            const AcGePoint3d lo = elementPointAt(i, outerElement(i, false));
            if (hi.isEqualTo(lo))
                continue;
            auto* line = new AcDbLine(hi, lo);
            line->setPropertiesFrom(this);
            entitySet.append(line);
        }
    }
    if (!closed) {
        if (!(m_flags & 4))
            addCap(0, true, flags, entitySet);
        if (!(m_flags & 8))
            addCap(n - 1, false, flags, entitySet);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMline::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    // Path points count too, so a multiline without parameters still has extents.
    for (int i = 0; i < numVertices(); ++i) {
        extents.addPoint(vertexAt(i));
        for (size_t e = 0; e < m_vertices[static_cast<size_t>(i)].params.size(); ++e)
            extents.addPoint(elementPointAt(i, static_cast<int>(e)));
    }
    return extents.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

// The vertex opened by 11 receives the 12, 13 and 74 groups after it, and the element opened by 74
// the 41 and 42 values. The counts in 72, 74 and 75 are not used.
Acad::ErrorStatus AcDbMline::dxfInClassFields(DxfInFiler& filer)
{
    m_vertices.clear();
    Vertex* v = nullptr;
    std::vector<double>* params = nullptr;
    std::vector<double>* fill = nullptr;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 2:
            m_styleName = DxfInFiler::asString(g);
            break;
        case 340:
            m_styleHandle = DxfInFiler::asHandle(g);
            // An old id would win over the new handle in style().
            m_styleId = AcDbObjectId();
            break;
        case 40:
            m_scale = DxfInFiler::asDouble(g);
            break;
        case 70:
            m_justification =
                static_cast<Mline::MlineJustification>(std::clamp(DxfInFiler::asInt(g), 0, 2));
            break;
        case 71:
            m_flags = DxfInFiler::asInt(g);
            break;
        case 73:
            m_elementCount = DxfInFiler::asInt(g);
            break;
        case 210: {
            const AcGePoint3d p = filer.readPoint(g);
            m_normal = AcGeVector3d(p.x, p.y, p.z);
            break;
        }
        case 11:
            m_vertices.emplace_back();
            // Growing the vector can move the vertices, so v is taken afresh. Clearing the element
            // pointers keeps values before the next 74 off the previous vertex.
            v = &m_vertices.back();
            v->point = filer.readPoint(g);
            params = fill = nullptr;
            break;
        case 12:
            if (v) {
                const AcGePoint3d p = filer.readPoint(g);
                v->direction = AcGeVector3d(p.x, p.y, p.z);
            }
            break;
        case 13:
            if (v) {
                const AcGePoint3d p = filer.readPoint(g);
                v->miter = AcGeVector3d(p.x, p.y, p.z);
            }
            break;
        case 74:
            if (v) {
                // Both lists grow together to share the element index, and the pointers are taken
                // only after that growth.
                v->params.emplace_back();
                v->fillParams.emplace_back();
                params = &v->params.back();
                fill = &v->fillParams.back();
            }
            break;
        case 41:
            if (params)
                params->push_back(DxfInFiler::asDouble(g));
            break;
        case 42:
            if (fill)
                fill->push_back(DxfInFiler::asDouble(g));
            break;
        default:
            break;
        }
    }
    return Acad::eOk;
}

void AcDbMline::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbMline");
    filer.writeString(2, m_styleName);
    const AcDbObjectId sid = style();
    // An unresolved handle goes out as read, so the style reference is not lost.
    if (!sid.isNull())
        filer.writeObjectId(340, sid);
    else if (m_styleHandle)
        filer.writeHandle(340, AcDbHandle(m_styleHandle));
    filer.writeDouble(40, m_scale);
    filer.writeInt(70, m_justification);
    filer.writeInt(71, m_flags);
    filer.writeInt(72, numVertices());
    // Group 73 holds for each vertex, so the largest count is used and shorter vertices are padded
    // with empty lists, written as 74=0 and 75=0.
    int elements = m_elementCount;
    for (const Vertex& v : m_vertices)
        elements = std::max(elements, static_cast<int>(v.params.size()));
    filer.writeInt(73, elements);
    filer.writePoint3d(10, m_vertices.empty() ? AcGePoint3d() : m_vertices.front().point);
    filer.writeVector3d(210, m_normal);
    for (const Vertex& v : m_vertices) {
        filer.writePoint3d(11, v.point);
        filer.writeVector3d(12, v.direction);
        filer.writeVector3d(13, v.miter);
        for (int e = 0; e < elements; ++e) {
            const std::vector<double> none;
            const auto& p =
                e < static_cast<int>(v.params.size()) ? v.params[static_cast<size_t>(e)] : none;
            const auto& f = e < static_cast<int>(v.fillParams.size())
                                ? v.fillParams[static_cast<size_t>(e)]
                                : none;
            filer.writeInt(74, static_cast<long long>(p.size()));
            for (double x : p)
                filer.writeDouble(41, x);
            filer.writeInt(75, static_cast<long long>(f.size()));
            for (double x : f)
                filer.writeDouble(42, x);
        }
    }
}
