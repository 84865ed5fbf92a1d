/*
 * Turns solid-modeller text into the curves of a flat outline, and rewrites that text when the
 * model is moved. Drawing groups are joined and decoded into plain lines, which are parsed into
 * records that point at one another by position. A reader then walks from each body down through
 * lumps, shells, faces, loops and coedges to the edges, and builds a curve from each edge that has
 * length. Moving a model appends transform records and redirects the bodies to them; the lines are
 * then encoded back into groups. Trouble in the text travels as an internal exception, which the
 * two entry points turn into false and a reason.
 */
#include "database/dbsat.h"

#include "database/dbarc.h"
#include "database/dbcurve.h"
#include "database/dbellipse.h"
#include "database/dbline.h"
#include "database/dbocs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace dbsat {

namespace {

// The first version whose records carry an id and a pattern pointer, and the first whose edges
// carry their parameters and convexity.
const int kVersionWithIds = 700;
const int kVersionWithEdgeParams = 500;
// Longest piece of encoded text put into one group; groupsWithText carries a longer line on in
// further groups.
const size_t kFileLineLength = 255;
// How far faces may stand apart and still be on one plane, relative to the model's size.
const double kPlaneTolerance = 1e-6;

const char* const kEndMarkers[] = {"End-of-ACIS-data", "End-of-ASM-data",
                                   "Begin-of-ACIS-History-Data"};

// Carries the reason for giving up from deep inside the parsing; readPlanarBoundary and
// transformText catch it, so it stays within this namespace.
struct SatError {
    std::wstring reason;
};

[[noreturn]] void fail(const std::wstring& reason)
{
    throw SatError{reason};
}

std::wstring wide(const std::string& s)
{
    return dxf::toWide(s);
}

struct Record {
    bool numbered = false;            // written with its "-n" sequence number in front
    std::vector<std::string> tokens;  // the name first, without the closing '#'
};

// The text split into its three header lines, its records and what follows the last record.
struct Model {
    // Decides the record layout: Fields, readBody and addEdge compare it with the two version
    // constants above.
    int version = 0;
    std::vector<std::string> header;
    // A pointer "$n" means the record at position n here, so records may be added at the end but
    // not removed or reordered.
    std::vector<Record> records;
    // Starts with the end marker line itself and is printed back unchanged.
    std::vector<std::string> trailer;
};

// Compares the start of the line only, so a marker followed by more text still counts.
bool isEndMarker(const std::string& line)
{
    for (const char* marker : kEndMarkers)
        if (line.compare(0, std::strlen(marker), marker) == 0)
            return true;
    return false;
}

std::vector<std::string> splitTokens(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;)
        tokens.push_back(t);
    return tokens;
}

// Splits the text on '#' rather than on line ends, because a record may run over several lines.
// Fails on a missing header, version or end marker, and on a record that is too short or not
// closed.
Model parseModel(const std::vector<std::string>& lines)
{
    if (lines.size() < 3)
        fail(L"the modeller text has no header");
    Model model;
    model.header.assign(lines.begin(), lines.begin() + 3);
    long long version = 0;
    const std::vector<std::string> first = splitTokens(lines[0]);
    if (first.empty() || !dxf::parseInt(first[0], version) || version <= 0)
        fail(L"the modeller text does not start with its version");
    model.version = static_cast<int>(version);
    std::string body;
    size_t i = 3;
    // The added blank keeps the last token of one line apart from the first token of the next.
    for (; i < lines.size() && !isEndMarker(lines[i]); ++i)
        body += lines[i] + ' ';
    if (i == lines.size())
        fail(L"the modeller text has no end marker");
    model.trailer.assign(lines.begin() + static_cast<long>(i), lines.end());
    size_t start = 0;
    for (size_t hash = body.find('#'); hash != std::string::npos; hash = body.find('#', start)) {
        Record record;
        record.tokens = splitTokens(body.substr(start, hash - start));
        start = hash + 1;
        // Nothing but blanks before a '#' makes no record and takes up no position.
        if (record.tokens.empty())
            continue;
        long long seq = 0;
        // The sequence number is dropped and only its presence is remembered. Pointers go by
        // position, and printModel writes the position back as the number.
        if (record.tokens[0].size() > 1 && record.tokens[0][0] == '-' &&
            dxf::parseInt(record.tokens[0], seq)) {
            record.numbered = true;
            record.tokens.erase(record.tokens.begin());
        }
        // Callers read tokens[0] without checking, and each record is expected to have at least
        // its attribute pointer after the name.
        if (record.tokens.size() < 2)
            fail(L"a record of the modeller text is cut short");
        model.records.push_back(std::move(record));
    }
    if (!splitTokens(body.substr(start)).empty())
        fail(L"the last record of the modeller text is not closed");
    return model;
}

std::vector<std::string> printModel(const Model& model)
{
    std::vector<std::string> lines = model.header;
    for (size_t i = 0; i < model.records.size(); ++i) {
        const Record& r = model.records[i];
        // The number is made from the position, so a record appended as the 41st is printed with
        // "-40" in front.
        std::string line = r.numbered ? "-" + std::to_string(i) + " " : std::string();
        for (const std::string& t : r.tokens)
            line += t + ' ';
        lines.push_back(line + "#");
    }
    lines.insert(lines.end(), model.trailer.begin(), model.trailer.end());
    return lines;
}

// Reads the fields of one record in order, past its name, attribute pointer, id and pattern.
class Fields {
public:
    // Checks the index, and the name unless expected is null, which lets the caller branch on
    // name(). Reading starts at token 4 from version 700 on (name, attribute, id, pattern), at
    // token 3 for a record without a pattern pointer, and at token 2 in older versions, where
    // hasPattern makes no difference.
    Fields(const Model& model, int index, const char* expected, bool hasPattern = true)
        : m_model(model)
    {
        if (index < 0 || index >= static_cast<int>(model.records.size()))
            fail(L"a pointer of the modeller text leads nowhere");
        m_record = &model.records[static_cast<size_t>(index)];
        const std::string& name = m_record->tokens[0];
        if (expected && name != expected)
            fail(L"a " + wide(name) + L" record stands where a " + wide(expected) + L" belongs");
        m_pos = model.version >= kVersionWithIds ? 3 : 2;
        if (hasPattern && model.version >= kVersionWithIds)
            ++m_pos;
    }

    const std::string& name() const { return m_record->tokens[0]; }

    // Hands out the next field and moves on, so callers must read the fields in file order and
    // also consume those they do not need.
    const std::string& token()
    {
        if (m_pos >= m_record->tokens.size())
            fail(L"a " + wide(name()) + L" record of the modeller text is cut short");
        return m_record->tokens[m_pos++];
    }
    // The index of the record pointed to; -1 for none.
    int pointer()
    {
        const std::string& t = token();
        long long n = 0;
        // The range is checked here, so a caller has only -1 left to handle. With 40 records,
        // "$-1" to "$39" are accepted.
        if (t.size() < 2 || t[0] != '$' || !dxf::parseInt(t.substr(1), n) || n < -1 ||
            n >= static_cast<long long>(m_model.records.size()))
            fail(L"a pointer of a " + wide(name()) + L" record is not valid");
        return static_cast<int>(n);
    }
    double number()
    {
        const std::string& t = token();
        double v = 0.0;
        if (!dxf::parseDouble(t, v) || !std::isfinite(v))
            fail(L"a number of a " + wide(name()) + L" record is not valid");
        return v;
    }
    AcGePoint3d point()
    {
        // x and y are read in their own statement because the order in which function arguments
        // are evaluated is not fixed; only z may be read inside the call.
        const double x = number(), y = number();
        return AcGePoint3d(x, y, number());
    }
    AcGeVector3d vector() { return point() - AcGePoint3d::kOrigin; }
    // True for the first word, false for the second; other words fail instead of being taken for a
    // default.
    bool flag(const char* yes, const char* no)
    {
        const std::string& t = token();
        if (t != yes && t != no)
            fail(L"a " + wide(name()) + L" record has \"" + wide(t) + L"\" where a sense belongs");
        return t == yes;
    }
    void skip(size_t n = 1)
    {
        for (size_t i = 0; i < n; ++i)
            token();
    }

private:
    const Model& m_model;
    const Record* m_record = nullptr;
    size_t m_pos = 0;
};

// The next record of a chain; walking more steps than there are records means a loop.
class ChainGuard {
public:
    explicit ChainGuard(const Model& model) : m_left(model.records.size()) {}
    void step()
    {
        // Allows as many steps as there are records. A chain that runs into a ring not containing
        // its first record would otherwise be walked forever.
        if (m_left-- == 0)
            fail(L"a chain of the modeller text never ends");
    }

private:
    size_t m_left;
};

// The matrix of a transform record: the rows of the rotation, the translation and the scale.
AcGeMatrix3d readTransform(const Model& model, int index)
{
    AcGeMatrix3d m;
    // A body without a transform pointer stays where it is: the default matrix is the identity.
    if (index < 0)
        return m;
    // Transform records have no pattern pointer, hence the false; with it the first rotation
    // number would be skipped from version 700 on.
    Fields f(model, index, "transform", false);
    double r[9];
    for (double& v : r)
        v = f.number();
    const AcGeVector3d t = f.vector();
    const double scale = f.number();
    // The rotation rows are unit vectors and the scale stands apart; some writers put the scale
    // into the rows as well, which shows in their length.
    const double rowLength = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // Only the first row is measured. Rows of length 1 with scale 25.4 give factor 25.4; rows
    // already 25.4 long give factor 1, so the scale is not applied twice.
    const double factor = (std::fabs(rowLength - 1.0) < 1e-6 && scale > 0.0) ? scale : 1.0;
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            m(i, j) = r[j * 3 + i] * factor;
    }
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
}

// The reverse of readTransform: writes unit rows with the scale apart, in the same transposed
// order, and leaves out the pattern pointer. The matrix must have a uniform, nonzero scale,
// because the entries are divided by it.
std::vector<std::string> transformTokens(const Model& model, const AcGeMatrix3d& m)
{
    const double scale = m.scale();
    std::vector<std::string> tokens{"transform", "$-1"};
    if (model.version >= kVersionWithIds)
        tokens.push_back("-1");
    for (unsigned j = 0; j < 3; ++j)
        for (unsigned i = 0; i < 3; ++i)
            tokens.push_back(dxf::formatDouble(m(i, j) / scale));
    for (unsigned i = 0; i < 3; ++i)
        tokens.push_back(dxf::formatDouble(m(i, 3)));
    tokens.push_back(dxf::formatDouble(scale));
    // Scale and translation are taken out first, so that a model which is merely moved or enlarged
    // is still marked as not rotated.
    AcGeMatrix3d rotation = m * AcGeMatrix3d::scaling(1.0 / scale);
    rotation.setTranslation(AcGeVector3d());
    tokens.push_back(rotation.isEqualTo(AcGeMatrix3d()) ? "no_rotate" : "rotate");
    tokens.push_back(m.det() < 0.0 ? "reflect" : "no_reflect");
    tokens.push_back("no_shear");
    return tokens;
}

struct BodyLinks {
    int lump = -1;
    int transform = -1;
    size_t transformToken = 0;  // where the transform pointer stands among the body's tokens
};

BodyLinks readBody(const Model& model, int index)
{
    Fields f(model, index, "body");
    BodyLinks links;
    links.lump = f.pointer();
    f.pointer();  // wire
    links.transform = f.pointer();
    // The transform is the third pointer after the leading fields: token 4 + 2 = 6 from version
    // 700 on, 2 + 2 = 4 before. This must stay in step with the start position in Fields.
    const size_t fixed = model.version >= kVersionWithIds ? 6 : 4;
    links.transformToken = fixed;
    return links;
}

// The parameter of a point on an ellipse about its centre: the eccentric anomaly.
double ellipseParam(const AcGePoint3d& p, const AcGePoint3d& c, const AcGeVector3d& u,
                    const AcGeVector3d& v, double major, double minor)
{
    // Dividing each component by its half axis maps the ellipse to a unit circle. With half axes 4
    // and 2, the point (0, 2) gives atan2(1, 0), a quarter turn. The result lies between -pi and
    // pi.
    const AcGeVector3d d = p - c;
    return std::atan2(d.dotProduct(v) / minor, d.dotProduct(u) / major);
}

class BoundaryReader {
public:
    BoundaryReader(const Model& model, std::vector<std::unique_ptr<AcDbCurve>>& curves)
        : m_model(model), m_curves(curves)
    {}

    void read()
    {
        int bodies = 0;
        for (size_t i = 0; i < m_model.records.size(); ++i) {
            if (m_model.records[i].tokens[0] != "body")
                continue;
            ++bodies;
            const BodyLinks body = readBody(m_model, static_cast<int>(i));
            // Set before the walk, because checkPlane and addEdge apply it to what they read from
            // this body.
            m_transform = readTransform(m_model, body.transform);
            if (!m_transform.isUniScaledOrtho())
                fail(L"a body of the model is not moved rigidly");
            walkLumps(body.lump);
        }
        if (bodies == 0)
            fail(L"the modeller text holds no body");
        if (m_faces == 0)
            fail(L"the model has no face");
    }

    // Meaningful only after read() has returned; gives the plane of the first face met, with the
    // body's transform applied.
    void plane(AcGePoint3d& origin, AcGeVector3d& normal) const
    {
        origin = m_origin;
        normal = m_normal;
    }

private:
    // Visits the records of a chain of the given kind, each linked to the next by its first
    // pointer; a ring ends where it began.
    template <class Visit>
    void walkChain(int first, const char* kind, Visit visit)
    {
        ChainGuard guard(m_model);
        for (int index = first; index >= 0; guard.step()) {
            Fields f(m_model, index, kind);
            const int next = f.pointer();
            visit(f);
            index = next == first ? -1 : next;
        }
    }

    void walkLumps(int lump)
    {
        walkChain(lump, "lump", [this](Fields& f) { walkShells(f.pointer()); });
    }

    void walkShells(int shell)
    {
        walkChain(shell, "shell", [this](Fields& f) {
            f.pointer();  // subshell
            walkFaces(f.pointer());
            if (f.pointer() >= 0)
                fail(L"a shell of the model holds wires");
        });
    }

    void walkFaces(int face)
    {
        walkChain(face, "face", [this](Fields& f) {
            const int loop = f.pointer();
            f.pointer();  // shell
            f.pointer();  // subshell
            // The plane is checked before the loops are walked, so a face on another surface or
            // plane stops the reading before its edges are added.
            checkPlane(f.pointer());
            ++m_faces;
            walkLoops(loop);
        });
    }

    // Every face lies on a plane, and all of them on the same one.
    void checkPlane(int surface)
    {
        if (surface < 0)
            fail(L"a face of the model has no surface");
        Fields f(m_model, surface, nullptr);
        if (f.name() != "plane-surface")
            fail(L"a face of the model lies on a " + wide(f.name()) + L", not on a plane");
        AcGePoint3d origin = f.point();
        AcGeVector3d normal = f.vector();
        if (normal.isZeroLength())
            fail(L"a plane of the model has no normal");
        // Compared after the transform, because the faces of different bodies must also share one
        // plane.
        origin.transformBy(m_transform);
        normal.transformBy(m_transform);
        normal.normalize();
        if (!m_hasPlane) {
            m_hasPlane = true;
            m_origin = origin;
            m_normal = normal;
            return;
        }
        // Writers keep about six significant digits of each number.
        const double size =
            std::max({1.0, origin.asVector().length(), m_origin.asVector().length()});
        // The cross product is zero for opposite normals too, so faces turned either way on the
        // plane pass. The offset is measured along the normal and grows with the size: 1000 units
        // from the origin, 0.001 is allowed.
        if (normal.crossProduct(m_normal).length() > kPlaneTolerance ||
            std::fabs((origin - m_origin).dotProduct(m_normal)) > kPlaneTolerance * size)
            fail(L"the faces of the model lie on more than one plane");
    }

    void walkLoops(int loop)
    {
        walkChain(loop, "loop", [this](Fields& f) { walkCoedges(f.pointer()); });
    }

    void walkCoedges(int first)
    {
        walkChain(first, "coedge", [this](Fields& f) {
            f.pointer();  // previous
            f.pointer();  // partner
            addEdge(f.pointer());
        });
    }

    AcGePoint3d vertexPoint(int vertex)
    {
        if (vertex < 0)
            fail(L"an edge of the model has no vertex");
        Fields v(m_model, vertex, "vertex");
        v.pointer();  // edge
        Fields p(m_model, v.pointer(), "point");
        return p.point();
    }

    // Adds the curve of one edge. Straight edges need just their two vertices, elliptical ones
    // also the curve record, and other kinds of curve fail the whole reading.
    void addEdge(int edge)
    {
        if (edge < 0)
            fail(L"a coedge of the model has no edge");
        Fields f(m_model, edge, "edge");
        const int startVertex = f.pointer();
        // The parameters are read to get past them; the ends of the piece come from the vertices
        // instead.
        if (m_model.version >= kVersionWithEdgeParams)
            f.number();
        const int endVertex = f.pointer();
        if (m_model.version >= kVersionWithEdgeParams)
            f.number();
        f.pointer();  // coedge
        const int curve = f.pointer();
        const bool reversed = f.flag("reversed", "forward");
        const AcGePoint3d start = vertexPoint(startVertex);
        const AcGePoint3d end = vertexPoint(endVertex);
        if (curve < 0)
            fail(L"an edge of the model has no curve");
        Fields c(m_model, curve, nullptr);
        std::unique_ptr<AcDbCurve> piece;
        if (c.name() == "straight-curve")
            piece = straightEdge(start, end);
        else if (c.name() == "ellipse-curve")
            piece = ellipticalEdge(c, start, end, startVertex == endVertex, reversed);
        else
            fail(L"an edge of the model runs along a " + wide(c.name()));
        // A straight edge whose ends coincide adds no curve, and the reading goes on.
        if (!piece)
            return;
        // The piece is built in the body's own coordinates and moved as a whole, so centre, axes
        // and radius follow together.
        piece->transformBy(m_transform);
        m_curves.push_back(std::move(piece));
    }

    static std::unique_ptr<AcDbCurve> straightEdge(const AcGePoint3d& start, const AcGePoint3d& end)
    {
        if (start.isEqualTo(end))
            return nullptr;
        return std::make_unique<AcDbLine>(start, end);
    }

    // The part of the ellipse that the edge covers, in the ellipse's own direction.
    static std::unique_ptr<AcDbCurve> ellipticalEdge(Fields& c, const AcGePoint3d& start,
                                                     const AcGePoint3d& end, bool sameVertex,
                                                     bool reversed)
    {
        const AcGePoint3d center = c.point();
        AcGeVector3d normal = c.vector();
        const AcGeVector3d majorAxis = c.vector();
        const double ratio = c.number();
        const double major = majorAxis.length();
        if (normal.isZeroLength() || major <= 0.0 || !(ratio > 0.0) || ratio > 1.0 + 1e-9)
            fail(L"an ellipse of the model is degenerate");
        normal.normalize();
        const AcGeVector3d u = majorAxis / major;
        const AcGeVector3d v = normal.crossProduct(u).normal();
        const double minor = major * ratio;
        // One vertex at both ends, or two in the same place, means the whole ellipse and not an
        // empty piece.
        const bool full = sameVertex || start.isEqualTo(end);
        // A reversed edge runs against its curve, so its end vertex is where the piece begins in
        // the curve's direction.
        double from = ellipseParam(reversed ? end : start, center, u, v, major, minor);
        double to = ellipseParam(reversed ? start : end, center, u, v, major, minor);
        if (full)
            to = from + dbmath::kTwoPi;
        else if (to <= from)
            to += dbmath::kTwoPi;
        // With equal axes the parameter is a true angle, so a circle or an arc can stand for the
        // piece.
        if (std::fabs(ratio - 1.0) < 1e-9) {
            if (full)
                return std::make_unique<AcDbCircle>(center, normal, major);
            // The parameters count from the major axis, while an arc's angles count from the x
            // axis belonging to its normal; the two end directions are converted for that.
            const AcGeVector3d a = u * std::cos(from) + v * std::sin(from);
            const AcGeVector3d b = u * std::cos(to) + v * std::sin(to);
            return std::make_unique<AcDbArc>(center, normal, major, dbocs::angleInOcs(normal, a),
                                             dbocs::angleInOcs(normal, b));
        }
        return std::unique_ptr<AcDbCurve>(
            AcDbEllipse::fromConjugateAxes(center, u * major, v * minor, from, to, full));
    }

    const Model& m_model;
    std::vector<std::unique_ptr<AcDbCurve>>& m_curves;
    AcGeMatrix3d m_transform;
    bool m_hasPlane = false;
    AcGePoint3d m_origin;
    AcGeVector3d m_normal;
    int m_faces = 0;
};

}  // namespace

// Maps letters and the signs up to '^' by mirroring their range, and most other characters by an
// exclusive or with 0x5F: 'h' gives '7' and 'o' gives '0'. Blank, '@' and '_' are handled apart,
// and bytes from 0x80 up pass through.
std::string decodeLine(const std::string& line)
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == 0x20)
            out += ' ';
        else if (c == 0x40)
            out += '_';
        else if (c == 0x5F)
            out += '@';
        else if (c >= 0x41 && c <= 0x5E) {
            out += static_cast<char>(0x9F - c);
            // An 'A' is written with a blank after it.
            if (c == 0x5E && i + 1 < line.size() && line[i + 1] == ' ')
                ++i;
        } else if (c >= 0x80)
            out += static_cast<char>(c);
        else
            out += static_cast<char>(c ^ 0x5F);
    }
    return out;
}

// The counterpart of decodeLine. Blank, '_' and '@' need their own cases because the exclusive or
// would turn them into control characters.
std::string encodeLine(const std::string& line)
{
    std::string out;
    out.reserve(line.size() + line.size() / 8);
    for (char ch : line) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ')
            out += ' ';
        else if (c == '_')
            out += '@';
        else if (c == '@')
            out += '_';
        else if (c >= 0x41 && c <= 0x5E) {
            out += static_cast<char>(0x9F - c);
            // decodeLine drops exactly one blank after '^', so a real blank following an 'A'
            // survives: "A B" becomes '^', two blanks and ']'.
            if (c == 'A')
                out += ' ';
        } else if (c >= 0x80)
            out += static_cast<char>(c);
        else
            out += static_cast<char>(c ^ 0x5F);
    }
    return out;
}

// Code 1 starts a line and code 3 continues it. Pieces are joined before decoding, since a cut may
// fall between a '^' and its blank.
std::vector<std::string> textOfGroups(const DxfGroupList& groups)
{
    std::vector<std::string> raw;
    for (const DxfGroup& g : groups) {
        if (g.code == 1)
            raw.push_back(g.value);
        else if (g.code == 3 && !raw.empty())
            raw.back() += g.value;
    }
    std::vector<std::string> lines;
    for (const std::string& r : raw)
        lines.push_back(decodeLine(r));
    // A writer that left the text plain is told by its first line.
    long long version = 0;
    const std::vector<std::string> first =
        raw.empty() ? std::vector<std::string>() : splitTokens(raw.front());
    // Encoded digits are no longer digits: "700" is stored as "hoo". A first token that reads as a
    // number therefore means plain text.
    if (!first.empty() && dxf::parseInt(first[0], version))
        return raw;
    return lines;
}

// Puts new text in place of the old: it goes where the first text group stood, or at the end if
// there was none, and the other groups keep their order. The text is written encoded even if it
// was plain before.
DxfGroupList groupsWithText(const DxfGroupList& groups, const std::vector<std::string>& lines)
{
    DxfGroupList text;
    for (const std::string& line : lines) {
        const std::string encoded = encodeLine(line);
        // The test for at == 0 gives an empty line its group as well. 600 encoded characters
        // become groups of 255, 255 and 90 with codes 1, 3 and 3.
        for (size_t at = 0; at == 0 || at < encoded.size(); at += kFileLineLength)
            text.push_back({at == 0 ? 1 : 3, encoded.substr(at, kFileLineLength)});
    }
    DxfGroupList out;
    bool placed = false;
    for (const DxfGroup& g : groups) {
        if (g.code == 1 || g.code == 3) {
            if (!placed)
                out.insert(out.end(), text.begin(), text.end());
            placed = true;
            continue;
        }
        out.push_back(g);
    }
    if (!placed)
        out.insert(out.end(), text.begin(), text.end());
    return out;
}

bool readPlanarBoundary(const std::vector<std::string>& lines,
                        std::vector<std::unique_ptr<AcDbCurve>>& curves, AcGePoint3d& planeOrigin,
                        AcGeVector3d& planeNormal, std::wstring& reason)
{
    // Curves are gathered here first, so a failure halfway leaves the caller's list, origin and
    // normal as they were.
    std::vector<std::unique_ptr<AcDbCurve>> read;
    try {
        const Model model = parseModel(lines);
        BoundaryReader reader(model, read);
        reader.read();
        reader.plane(planeOrigin, planeNormal);
    } catch (const SatError& e) {
        reason = e.reason;
        return false;
    }
    for (auto& c : read)
        curves.push_back(std::move(c));
    return true;
}

// Moves the model by changing its bodies' transforms; the geometry records stay as they are. On
// failure the lines are left unchanged, because they are assigned only after the last step that
// can fail.
bool transformText(std::vector<std::string>& lines, const AcGeMatrix3d& transform,
                   std::wstring& reason)
{
    if (!transform.isUniScaledOrtho()) {
        reason =
            L"the model can only be moved, turned, mirrored and scaled alike in every direction";
        return false;
    }
    try {
        Model model = parseModel(lines);
        // Taken before the loop, which appends records of its own.
        const size_t count = model.records.size();
        for (size_t i = 0; i < count; ++i) {
            if (model.records[i].tokens[0] != "body")
                continue;
            const BodyLinks body = readBody(model, static_cast<int>(i));
            // The existing transform acts first and the new one after it, on the already placed
            // model.
            const AcGeMatrix3d moved = transform * readTransform(model, body.transform);
            Record record;
            record.numbered = model.records[i].numbered;
            record.tokens = transformTokens(model, moved);
            // The pointer is set before the append, when the size equals the position the new
            // record will get: with 40 records it becomes "$40". The former transform record stays
            // in the list, so the other pointers remain valid.
            model.records[i].tokens[body.transformToken] =
                "$" + std::to_string(model.records.size());
            model.records.push_back(std::move(record));
        }
        std::vector<std::string> head = splitTokens(model.header[0]);
        long long recorded = 0;
        // The second header token is brought up to the new record count if it is positive; a zero
        // is left as it is.
        if (head.size() > 1 && dxf::parseInt(head[1], recorded) && recorded > 0) {
            head[1] = std::to_string(model.records.size());
            std::string line;
            for (const std::string& t : head)
                line += t + ' ';
            model.header[0] = line;
        }
        lines = printModel(model);
    } catch (const SatError& e) {
        reason = e.reason;
        return false;
    }
    return true;
}

}  // namespace dbsat
