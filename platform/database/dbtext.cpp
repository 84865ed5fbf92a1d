/*
 * Implements the two text entities: editing, finding their text style, transforming, estimating
 * extents, and reading and writing DXF groups. The single-line text stores a rotation angle
 * measured in the plane of its normal, while the multi-line text stores a direction vector and
 * derives the angle from it. For transforms and extents both build a frame from the normal and the
 * text direction, with up as normal cross direction. Readers settle what depends on the normal
 * after the last group, since the groups may come in any order. Reading fills in only the style's
 * name, and the id is looked up when textStyle is called.
 */
#include "database/dbtext.h"

#include "database/dbdatabase.h"
#include "database/dbocs.h"
#include "database/dbsetfield.h"
#include "database/dxf/dxffiler.h"
#include "geometry/gematrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

ACRX_DXF_DEFINE_MEMBERS(AcDbText, AcDbEntity, L"TEXT");
ACRX_DXF_DEFINE_MEMBERS(AcDbMText, AcDbEntity, L"MTEXT");

namespace {

constexpr double kCharWidth = 0.6;

// The buffer comes from malloc because the caller releases it with free(). The extra element
// carries the terminating null, and a failed allocation gives null.
ACHAR* copyString(const std::wstring& s)
{
    auto* out = static_cast<ACHAR*>(std::malloc((s.size() + 1) * sizeof(ACHAR)));
    if (out)
        std::wmemcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Picks the drawing to search for a style: the entity's own, then the one the style id belongs to,
// and failing both, the host's working database.
AcDbDatabase* dbOf(const AcDbEntity* ent, const AcDbObjectId& style)
{
    if (ent->database())
        return ent->database();
    if (style.database())
        return style.database();
    return acdbHostApplicationServices()->workingDatabase();
}

// Prefers the stored id and otherwise searches the text style table by name, which is the route
// for a text just read from DXF. Without a database the result is a null id.
AcDbObjectId resolveStyle(const AcDbEntity* ent, const AcDbObjectId& style,
                          const std::wstring& name)
{
    if (!style.isNull() && style.isValid())
        return style;
    AcDbDatabase* db = dbOf(ent, style);
    if (!db)
        return AcDbObjectId();
    AcDbObjectId tableId = db->textStyleTableId();
    auto* table = (tableId.stub() && tableId.stub()->object)
                      ? AcDbSymbolTable::cast(tableId.stub()->object.get())
                      : nullptr;
    AcDbObjectId id;
    if (table)
        table->getAt(name.c_str(), id);
    return id;
}

// The name on the record wins over the stored one, so a style renamed after it was assigned is
// written under its present name.
std::wstring styleNameOf(const AcDbObjectId& id, const std::wstring& fallback)
{
    if (id.stub() && id.stub()->object)
        if (auto* rec = AcDbSymbolTableRecord::cast(id.stub()->object.get()))
            return rec->name();
    return fallback;
}

// Both texts keep the style's id and, for when the id cannot be resolved, its name.
Acad::ErrorStatus setStyle(AcDbEntity& ent, AcDbObjectId style, AcDbObjectId& id,
                           std::wstring& name)
{
    // Refused before the write check, so a null id leaves the style and its name as they were.
    if (style.isNull())
        return Acad::eNullObjectId;
    ent.assertWriteEnabled();
    id = style;
    name = styleNameOf(style, name);
    return Acad::eOk;
}

AcGeVector3d readVector(DxfInFiler& filer, const DxfGroup& g)
{
    AcGePoint3d p = filer.readPoint(g);
    return AcGeVector3d(p.x, p.y, p.z);
}

}  // namespace

// ---- Text ----------------------------------------------------------------------------------------

AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style,
                   double height, double rotation)
    : m_position(position), m_alignment(position), m_text(text ? text : L""), m_height(height),
      m_rotation(rotation), m_style(style)
{
    m_styleName = styleNameOf(style, L"Standard");
}

// With left and baseline modes the alignment point follows the position. In the other modes it is
// a point of its own and stays where it is.
Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& p)
{
    assertWriteEnabled();
    m_position = p;
    if (isDefaultAlignment())
        m_alignment = p;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& p)
{
    return acdbSetField(*this, m_alignment, p);
}

ACHAR* AcDbText::textString() const
{
    return copyString(m_text);
}

// As in the other setters built on acdbSetField, the last argument is the condition a new value
// has to meet; here it rules out a null pointer.
Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text)
{
    return acdbSetField(*this, m_text, text, text != nullptr);
}

// A NaN fails the comparison as well, so it is refused along with zero and negative heights.
Acad::ErrorStatus AcDbText::setHeight(double h)
{
    return acdbSetField(*this, m_height, h, h > 0.0);
}

Acad::ErrorStatus AcDbText::setRotation(double r)
{
    return acdbSetField(*this, m_rotation, r, std::isfinite(r));
}

Acad::ErrorStatus AcDbText::setWidthFactor(double f)
{
    return acdbSetField(*this, m_widthFactor, f, f > 0.0);
}

Acad::ErrorStatus AcDbText::setOblique(double a)
{
    return acdbSetField(*this, m_oblique, a);
}

AcDbObjectId AcDbText::textStyle() const
{
    return resolveStyle(this, m_style, m_styleName);
}

Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style)
{
    return setStyle(*this, style, m_style, m_styleName);
}

Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode)
{
    return acdbSetField(*this, m_horz, mode);
}

Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode)
{
    return acdbSetField(*this, m_vert, mode);
}

// The rotation keeps its number but is now measured from the axes of the new plane. The normal is
// stored at unit length, which the cross products in transformBy and getGeomExtents count on.
Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& n)
{
    return acdbSetField(*this, m_normal, dbocs::unitNormal(n), !n.isZeroLength());
}

// Transforms the unit direction and up vectors and reads the new normal, rotation and size off the
// results. A uniform scale by 2 doubles the height and leaves the width factor alone. Stretching
// by 3 along the direction gives dir length 3 and up length 1, so the height stays and the width
// factor triples.
Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform)
{
    assertWriteEnabled();
    AcGeVector3d ax, ay;
    dbocs::axes(m_normal, ax, ay);
    AcGeVector3d dir = ax * std::cos(m_rotation) + ay * std::sin(m_rotation);
    AcGeVector3d up = m_normal.crossProduct(dir);
    dir.transformBy(xform);
    up.transformBy(xform);
    // Taking the normal from the transformed pair lets a mirror flip it: dir (-1,0,0) and up
    // (0,1,0) give (0,0,-1), and that normal crossed with dir gives up again.
    AcGeVector3d n = dir.crossProduct(up);
    // The matrix has flattened the text to a line or a point, so no plane is left. Nothing has
    // been changed at this stage.
    if (n.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    m_position.transformBy(xform);
    m_alignment.transformBy(xform);
    // Set before the rotation, because the angle is measured in the plane of the new normal.
    m_normal = dbocs::unitNormal(n);
    m_rotation = dbocs::angleInOcs(m_normal, dir);
    m_height *= up.length();
    if (up.length() > 0.0)
        m_widthFactor *= dir.length() / up.length();
    return Acad::eOk;
}

// Spans a rectangle from m_position along the text direction and up. Five characters of height 2
// and width factor 1 give a width of 2 * 1 * 0.6 * 5 = 6. An empty string gives zero width, and
// the box shrinks to a vertical line.
Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    AcGeVector3d ax, ay;
    dbocs::axes(m_normal, ax, ay);
    const AcGeVector3d dir = ax * std::cos(m_rotation) + ay * std::sin(m_rotation);
    const AcGeVector3d up = m_normal.crossProduct(dir);
    const double w = m_height * m_widthFactor * kCharWidth * static_cast<double>(m_text.size());
    const AcGePoint3d o = m_position;
    extents.addPoint(o);
    extents.addPoint(o + dir * w);
    extents.addPoint(o + up * m_height);
    extents.addPoint(o + dir * w + up * m_height);
    return Acad::eOk;
}

// Fields whose group is absent keep their present values, which suits a new object because
// dxfOutClassFields leaves out several groups that hold defaults. Angles are in degrees in the
// file and in radians in memory, so 90 becomes pi / 2.
Acad::ErrorStatus AcDbText::dxfInClassFields(DxfInFiler& filer)
{
    AcGePoint3d pos, align;
    bool hasAlign = false;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        switch (g.code) {
        case 10:
            pos = filer.readPoint(g);
            break;
        case 11:
            align = filer.readPoint(g);
            hasAlign = true;
            break;
        case 40:
            m_height = DxfInFiler::asDouble(g);
            break;
        case 1:
            m_text = DxfInFiler::asString(g);
            break;
        case 50:
            m_rotation = DxfInFiler::asDouble(g) * dbmath::kPi / 180.0;
            break;
        case 41:
            m_widthFactor = DxfInFiler::asDouble(g);
            break;
        case 51:
            m_oblique = DxfInFiler::asDouble(g) * dbmath::kPi / 180.0;
            break;
        case 7:
            m_styleName = DxfInFiler::asString(g);
            break;
        case 71:
            m_generation = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            break;
        case 72:
            m_horz = static_cast<AcDb::TextHorzMode>(DxfInFiler::asInt(g));
            break;
        case 73:
            m_vert = static_cast<AcDb::TextVertMode>(DxfInFiler::asInt(g));
            break;
        case 39:
            m_thickness = DxfInFiler::asDouble(g);
            break;
        case 210:
            m_normal = dbocs::unitNormal(readVector(filer, g));
            break;
        default:
            break;
        }
    }
    // The points are in the coordinate system of the normal. They wait in locals until here
    // because group 210 may follow groups 10 and 11.
    m_position = dbocs::toWorld(m_normal, pos);
    m_alignment = hasAlign ? dbocs::toWorld(m_normal, align) : m_position;
    return Acad::eOk;
}

// The counterpart of dxfInClassFields: points go back to the normal's coordinate system and angles
// back to degrees.
void AcDbText::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbText");
    if (m_thickness != 0.0)
        filer.writeDouble(39, m_thickness);
    filer.writePoint3d(10, dbocs::toOcs(m_normal, m_position));
    filer.writeDouble(40, m_height);
    filer.writeString(1, m_text);
    if (m_rotation != 0.0)
        filer.writeDouble(50, m_rotation * 180.0 / dbmath::kPi);
    if (m_widthFactor != 1.0)
        filer.writeDouble(41, m_widthFactor);
    if (m_oblique != 0.0)
        filer.writeDouble(51, m_oblique * 180.0 / dbmath::kPi);
    filer.writeString(7, styleNameOf(m_style, m_styleName));
    if (m_generation != 0)
        filer.writeInt(71, m_generation);
    if (m_horz != AcDb::kTextLeft)
        filer.writeInt(72, m_horz);
    // Either mode being non-default is enough to need the alignment point. Without group 11 the
    // reader takes the position instead.
    if (!isDefaultAlignment())
        filer.writePoint3d(11, dbocs::toOcs(m_normal, m_alignment));
    if (m_normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_normal);
    // The TEXT record carries its subclass marker twice, with the vertical mode after the second
    // one. The marker is written even when group 73 is left out.
    filer.writeSubclass("AcDbText");
    if (m_vert != AcDb::kTextBase)
        filer.writeInt(73, m_vert);
}

// ---- MText ----------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& p)
{
    return acdbSetField(*this, m_location, p);
}

Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& n)
{
    if (n.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    // Read before the normal changes, since rotation() measures the direction against the current
    // normal. The direction is then rebuilt at the same angle in the new plane.
    const double rot = rotation();
    m_normal = dbocs::unitNormal(n);
    AcGeVector3d ax, ay;
    dbocs::axes(m_normal, ax, ay);
    m_direction = ax * std::cos(rot) + ay * std::sin(rot);
    return Acad::eOk;
}

// Drops the part of the vector along the normal, so the direction stays in the text plane. With
// normal (0,0,1), (3,0,4) becomes (3,0,0) and is stored as (1,0,0); a vector parallel to the
// normal leaves nothing and is refused.
Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& d)
{
    AcGeVector3d inPlane = d - m_normal * d.dotProduct(m_normal);
    if (inPlane.isZeroLength())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    m_direction = inPlane.normal();
    return Acad::eOk;
}

double AcDbMText::rotation() const
{
    return dbocs::angleInOcs(m_normal, m_direction);
}

Acad::ErrorStatus AcDbMText::setRotation(double angle)
{
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    AcGeVector3d ax, ay;
    dbocs::axes(m_normal, ax, ay);
    m_direction = ax * std::cos(angle) + ay * std::sin(angle);
    return Acad::eOk;
}

// Zero is accepted here, unlike for the height, and is also the default.
Acad::ErrorStatus AcDbMText::setWidth(double w)
{
    return acdbSetField(*this, m_width, w, w >= 0.0);
}

Acad::ErrorStatus AcDbMText::setTextHeight(double h)
{
    return acdbSetField(*this, m_height, h, h > 0.0);
}

// The range matters to getGeomExtents, which computes row and column from the number.
Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a)
{
    return acdbSetField(*this, m_attachment, a, !(a < kTopLeft || a > kBottomRight));
}

AcDbObjectId AcDbMText::textStyle() const
{
    return resolveStyle(this, m_style, m_styleName);
}

Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style)
{
    return setStyle(*this, style, m_style, m_styleName);
}

ACHAR* AcDbMText::contents() const
{
    return copyString(m_contents);
}

Acad::ErrorStatus AcDbMText::setContents(const ACHAR* text)
{
    return acdbSetField(*this, m_contents, text, text != nullptr);
}

Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double f)
{
    return acdbSetField(*this, m_lineSpacing, f, f >= 0.25 && f <= 4.0);
}

// Walks the contents once, with i moving past each code it consumes. For example {\H2;AB}\PC gives
// AB, a line feed and C. Codes are case-sensitive: \P breaks the line, while \p falls to the
// default case and is skipped up to its semicolon.
std::wstring AcDbMText::text() const
{
    // Strips the common format codes: \P paragraphs, \~ spaces, \X;..; and {} groups.
    std::wstring out;
    const std::wstring& s = m_contents;
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c == L'{' || c == L'}')
            continue;
        // A backslash that ends the string has no code after it and is kept as an ordinary
        // character.
        if (c != L'\\' || i + 1 >= s.size()) {
            out.push_back(c);
            continue;
        }
        const wchar_t code = s[++i];
        switch (code) {
        case L'P':
        case L'X':
            out.push_back(L'\n');
            break;
        case L'~':
            out.push_back(L' ');
            break;
        case L'\\':
        case L'{':
        case L'}':
            out.push_back(code);
            break;
        // These switches take no argument, so only the letter is dropped. In the default case they
        // would swallow the text up to the next semicolon.
        case L'L':
        case L'l':
        case L'O':
        case L'o':
        case L'K':
        case L'k':
            break;
        case L'S': {
            // Stacked text a^b, a/b or a#b: keep both parts with the separator.
            size_t end = s.find(L';', i + 1);
            std::wstring stack =
                s.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
            // All separators become a slash, so \S1^2; reads 1/2.
            for (wchar_t& ch : stack)
                if (ch == L'^' || ch == L'#')
                    ch = L'/';
            out += stack;
            // Leaves i on the semicolon, which the loop then steps over. With no semicolon, i goes
            // to the end and the loop stops.
            i = end == std::wstring::npos ? s.size() : end;
            break;
        }
        default: {
            // Codes with an argument up to ';' (\A, \C, \F, \H, \Q, \T, \W, \p ...).
            size_t end = s.find(L';', i + 1);
            i = end == std::wstring::npos ? s.size() : end;
            break;
        }
        }
    }
    return out;
}

namespace {

// An empty string counts as one line of length 0. "ab", a line feed and "cdef" give 2 lines with a
// longest of 4; the line after the last feed is counted by the final max.
void lineStats(const std::wstring& plain, size_t& lines, size_t& longest)
{
    lines = 1;
    longest = 0;
    size_t current = 0;
    for (wchar_t c : plain) {
        if (c == L'\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    longest = std::max(longest, current);
}

}  // namespace

// Estimated from the longest line of the plain text. Only breaks in the contents count, as m_width
// is not consulted.
double AcDbMText::actualWidth() const
{
    size_t lines, longest;
    lineStats(text(), lines, longest);
    return m_height * kCharWidth * static_cast<double>(longest);
}

// One height for the first line plus one step for each further line: three lines of height 2.5 at
// factor 1 give 2.5 + 2 * 2.5 * 5/3, about 10.83.
double AcDbMText::actualHeight() const
{
    size_t lines, longest;
    lineStats(text(), lines, longest);
    // Lines are 5/3 of the height apart, times the spacing factor.
    return m_height + (static_cast<double>(lines) - 1.0) * m_height * (5.0 / 3.0) * m_lineSpacing;
}

// The frame is transformed in locals first, so a matrix that flattens the text returns before the
// write check or any change. Height follows the stretch along up and width the stretch along the
// direction; there is no width factor to take up the difference.
Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& xform)
{
    AcGeVector3d dir = m_direction;
    AcGeVector3d up = m_normal.crossProduct(m_direction);
    dir.transformBy(xform);
    up.transformBy(xform);
    const AcGeVector3d n = dir.crossProduct(up);
    if (n.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    assertWriteEnabled();
    m_location.transformBy(xform);
    m_normal = dbocs::unitNormal(n);
    const double scale = up.length();
    m_direction = dir.normal();
    m_height *= scale;
    m_width *= dir.length();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& extents) const
{
    extents = AcDbExtents();
    const double w = actualWidth(), h = actualHeight();
    const AcGeVector3d dir = m_direction;
    const AcGeVector3d up = m_normal.crossProduct(m_direction);
    // Turns the attachment into a zero-based index whose remainder by 3 is the column and whose
    // quotient is the row. kMiddleCenter is 5, so a is 4 and both fractions are 0.5; kTopLeft
    // gives 0 and 1, placing the box's lower left corner one height below the location.
    const int a = static_cast<int>(m_attachment) - 1;
    const double fx = (a % 3) * 0.5;        // left 0, centre 0.5, right 1
    const double fy = 1.0 - (a / 3) * 0.5;  // top 1, middle 0.5, bottom 0
    const AcGePoint3d origin = m_location - dir * (w * fx) - up * (h * fy);
    extents.addPoint(origin);
    extents.addPoint(origin + dir * w);
    extents.addPoint(origin + up * h);
    extents.addPoint(origin + dir * w + up * h);
    return Acad::eOk;
}

// Contents and kept groups are emptied first because the loop appends to both; a second read would
// otherwise add to the first.
Acad::ErrorStatus AcDbMText::dxfInClassFields(DxfInFiler& filer)
{
    m_contents.clear();
    m_kept.clear();
    std::string chunks;
    bool hasDirection = false;
    double rotationDeg = 0.0;
    bool hasRotation = false;
    while (!filer.atEnd()) {
        const DxfGroup& g = filer.next();
        // Groups after this marker reuse codes such as 10 and 40, which must not overwrite the
        // text's own fields.
        if (g.code == 101) {
            // Embedded objects (columns and the like) run to the end: keep them as they are.
            m_kept.push_back(g);
            while (!filer.atEnd())
                m_kept.push_back(filer.next());
            break;
        }
        switch (g.code) {
        case 10:
            m_location = filer.readPoint(g);
            break;
        case 40:
            m_height = DxfInFiler::asDouble(g);
            break;
        case 41:
            m_width = DxfInFiler::asDouble(g);
            break;
        case 71:
            // Clamped because getGeomExtents does arithmetic on the value: a 0 would give a column
            // of -1 and shift the box sideways.
            m_attachment = static_cast<AttachmentPoint>(std::clamp(DxfInFiler::asInt(g), 1, 9));
            break;
        case 72:
            m_flow = static_cast<FlowDirection>(DxfInFiler::asInt(g));
            break;
        case 3:
            chunks += g.value;
            break;
        case 1:
            chunks += g.value;
            break;
        case 7:
            m_styleName = DxfInFiler::asString(g);
            break;
        case 210:
            m_normal = dbocs::unitNormal(readVector(filer, g));
            break;
        case 11:
            m_direction = readVector(filer, g);
            hasDirection = true;
            break;
        case 50:
            rotationDeg = DxfInFiler::asDouble(g);
            hasRotation = true;
            break;
        case 73:
            m_lineSpacingStyle = static_cast<Adesk::Int16>(DxfInFiler::asInt(g));
            break;
        case 44:
            m_lineSpacing = DxfInFiler::asDouble(g);
            break;
        case 42:
        case 43:
            break;  // measured extents, recomputed by readers
        // Groups without a field here are kept in file order and written back by
        // dxfOutClassFields.
        default:
            m_kept.push_back(g);
            break;
        }
    }
    // Converted only once all chunks are joined, so a multi-byte character split between two
    // groups still decodes.
    m_contents = dxf::toWide(chunks);
    // A usable direction vector wins over group 50, whichever came first. The angle is turned into
    // a vector only now, when the normal is known, and with neither group the text runs along the
    // plane's x axis.
    if (!hasDirection || m_direction.isZeroLength()) {
        AcGeVector3d ax, ay;
        dbocs::axes(m_normal, ax, ay);
        const double r = hasRotation ? rotationDeg * dbmath::kPi / 180.0 : 0.0;
        m_direction = ax * std::cos(r) + ay * std::sin(r);
    } else {
        m_direction = m_direction.normal();
    }
    return Acad::eOk;
}

void AcDbMText::dxfOutClassFields(DxfOutFiler& filer) const
{
    filer.writeSubclass("AcDbMText");
    // Written without conversion, and read back the same way: unlike the single-line text, this
    // location is not in the normal's coordinate system.
    filer.writePoint3d(10, m_location);
    filer.writeDouble(40, m_height);
    filer.writeDouble(41, m_width);
    filer.writeInt(71, m_attachment);
    filer.writeInt(72, m_flow);
    // Long contents go in chunks of 250 bytes, the last one in group 1; a chunk never ends
    // inside a UTF-8 sequence.
    std::string utf8 = dxf::toUtf8(m_contents);
    size_t pos = 0;
    // 600 ASCII bytes give two chunks of 250 and a last one of 100; exactly 250 bytes go straight
    // to group 1. The condition also keeps the byte at pos + len inside the string.
    while (utf8.size() - pos > 250) {
        size_t len = 250;
        // Steps back while the next chunk would begin with a continuation byte. A three-byte
        // character starting at offset 249 shortens the chunk to 249 bytes and moves whole to the
        // next.
        while (len > 0 && (static_cast<unsigned char>(utf8[pos + len]) & 0xC0) == 0x80)
            --len;
        filer.writeUtf8(3, utf8.substr(pos, len));
        pos += len;
    }
    filer.writeUtf8(1, utf8.substr(pos));
    filer.writeString(7, styleNameOf(m_style, m_styleName));
    if (m_normal != AcGeVector3d::kZAxis)
        filer.writeVector3d(210, m_normal);
    filer.writeVector3d(11, m_direction);
    filer.writeInt(73, m_lineSpacingStyle);
    filer.writeDouble(44, m_lineSpacing);
    filer.writeRaw(m_kept);
}
