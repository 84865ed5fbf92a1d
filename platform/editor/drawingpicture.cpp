/*
 * Renders model space and the transient graphics into a cairo image in memory, which can then be
 * asked for pixels or saved as PNG. The shorter render finds the box to show and hands it to the
 * longer one, which sets up the matrix from drawing units to pixels and runs a Painter over the
 * entities. Painter works out colour and transparency, turns geometry into point lists in world
 * coordinates and strokes or fills them; what it has no own method for is exploded and painted
 * piece by piece. The same matrix is kept with the image, so later questions in drawing
 * coordinates land on the pixels that were painted.
 */
#include "editor/drawingpicture.h"

#include "database/dbarc.h"
#include "database/dbcurve.h"
#include "database/dbdatabase.h"
#include "database/dbhatch.h"
#include "database/dbline.h"
#include "database/dbocs.h"
#include "database/dbpoint.h"
#include "database/dbpolyline.h"
#include "database/dbtext.h"
#include "editor/sysvars.h"
#include "editor/transients.h"
#include "editor/views.h"
#include "runtime/wformat.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

// Laid out as 0xRRGGBB, the form in which pixel returns colours; it is also the answer for places
// outside the picture.
const uint32_t PlvDrawingPicture::kBackground = 0x212830;

namespace {

// Cap height of the typeface over its size: a text of height h is set in h / this.
constexpr double kCapHeightRatio = 0.73;
// MText lines stand 5/3 of the text height apart.
constexpr double kLineSpacing = 5.0 / 3.0;
// Blocks inside blocks are painted this deep, no deeper (a block that holds itself ends).
constexpr int kMaxNesting = 16;
// Counts of segments, not points: the ellipse and curve loops run from 0 to the count inclusive.
// They are the same at every zoom.
constexpr int kSamplesPerArc = 48;
constexpr int kSamplesPerCurve = 256;
// The part of the picture left empty around what it shows.
constexpr double kMargin = 0.05;

// Colour and opacity after layers and blocks are resolved. The defaults, opaque white, are what
// top-level entities inherit.
struct Style {
    uint32_t rgb = 0xFFFFFF;
    double alpha = 1.0;
};

// The fallback also serves when the variable exists but is not a short.
int shortVar(const wchar_t* name, int fallback)
{
    resbuf rb{};
    return acedGetVar(name, &rb) == RTNORM && rb.restype == RTSHORT ? rb.resval.rint : fallback;
}

uint32_t rgbOfIndex(int index)
{
    // Index 7 is white on the dark background of the drawing window.
    if (index == 7 || index <= 0 || index > 255)
        return 0xFFFFFF;
    return AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(index)) & 0xFFFFFF;
}

// Leaves out p0, so that segments can be chained without doubling the shared vertex; the caller
// puts the very first point in. A straight segment gives just p1.
std::vector<AcGePoint2d> bulgePoints(const AcGePoint2d& p0, const AcGePoint2d& p1, double bulge)
{
    std::vector<AcGePoint2d> out;
    const BulgeSegment seg(p0, p1, bulge);
    if (!seg.isArc()) {
        out.push_back(p1);
        return out;
    }
    for (int i = 1; i <= kSamplesPerArc; ++i)
        out.push_back(seg.pointAt(static_cast<double>(i) / kSamplesPerArc));
    return out;
}

// Points of an arc of an ellipse (a circle when ratio is 1) from a to b, counter-clockwise.
void appendEllipseArc(std::vector<AcGePoint2d>& out, const AcGePoint2d& centre,
                      const AcGeVector2d& major, double ratio, double a, double b)
{
    // Brings the end past the start: from 5 to 1 radians becomes 5 to about 7.28. Equal angles
    // become a full turn.
    while (b <= a)
        b += dbmath::kTwoPi;
    // The major axis turned a quarter counter-clockwise and shortened by ratio: major (4, 0) with
    // ratio 0.5 gives minor (0, 2).
    const AcGeVector2d minor(-major.y * ratio, major.x * ratio);
    for (int i = 0; i <= kSamplesPerArc; ++i) {
        const double t = a + (b - a) * i / kSamplesPerArc;
        out.push_back(centre + major * std::cos(t) + minor * std::sin(t));
    }
}

// One loop of a hatch in its own plane.
std::vector<AcGePoint2d> hatchLoop(const AcDbHatch& hatch, int index)
{
    std::vector<AcGePoint2d> out;
    const AcDbHatchLoop* loop = hatch.loopAt(index);
    if (!loop)
        return out;
    if (loop->isPolyline()) {
        const size_t n = loop->vertices.size();
        if (n == 0)
            return out;
        out.push_back(loop->vertices[0]);
        for (size_t i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            if (last && !loop->closed)
                break;
            // A bulge list shorter than the vertex list is allowed; the vertices beyond it start
            // straight segments.
            const double bulge = i < loop->bulges.size() ? loop->bulges[i] : 0.0;
            for (const AcGePoint2d& p :
                 bulgePoints(loop->vertices[i], loop->vertices[last ? 0 : i + 1], bulge))
                out.push_back(p);
        }
        return out;
    }
    for (const AcDbHatchEdge& e : loop->edges) {
        switch (e.type) {
        case AcDbHatch::kLine:
            out.push_back(e.p0);
            out.push_back(e.p1);
            break;
        case AcDbHatch::kCirArc:
        case AcDbHatch::kEllArc: {
            const bool circle = e.type == AcDbHatch::kCirArc;
            AcGeVector2d major = circle ? AcGeVector2d(e.radius, 0.0) : e.p1.asVector();
            const double ratio = circle ? 1.0 : e.ratio;
            std::vector<AcGePoint2d> arc;
            if (e.ccw) {
                appendEllipseArc(arc, e.p0, major, ratio, e.startAngle, e.endAngle);
            } else {
                // Clockwise edges store their angles mirrored: walk them back to front.
                const AcGeVector2d mirrored(major.x, -major.y);
                // Reflecting in the horizontal line through the centre turns the counter-clockwise
                // arc clockwise. For a unit circle at the origin, 0 to a quarter turn is built
                // from (1, 0) to (0, 1) and comes out from (1, 0) to (0, -1). The major axis is
                // reflected beforehand so that the second reflection puts a tilted ellipse back in
                // place.
                appendEllipseArc(arc, e.p0, mirrored, ratio, e.startAngle, e.endAngle);
                for (AcGePoint2d& p : arc)
                    p = AcGePoint2d(p.x, 2.0 * e.p0.y - p.y);
            }
            out.insert(out.end(), arc.begin(), arc.end());
            break;
        }
        case AcDbHatch::kSpline: {
            // Fit points are preferred to control points; either way they are joined by straight
            // lines.
            const std::vector<AcGePoint2d>& pts =
                e.fitPoints.empty() ? e.controlPoints : e.fitPoints;
            out.insert(out.end(), pts.begin(), pts.end());
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// Draws on a context whose matrix already maps drawing units to pixels, so coordinates and line
// widths are given in drawing units. It borrows the context, which has to outlive it, and reads
// FILLMODE once, when it is made.
class Painter {
public:
    Painter(cairo_t* cr, double unitsPerPixel)
        : m_cr(cr), m_pixel(unitsPerPixel), m_fill(shortVar(L"FILLMODE", 1) != 0)
    {}

    // The inherited style supplies what the entity takes from its block. Depth is 0 for top-level
    // entities and grows by one with each explode, which ends endless nesting. With checkLayer
    // false, a layer that is off or frozen does not hide the entity.
    void paint(const AcDbEntity* e, const Style& inherited, int depth, bool checkLayer)
    {
        if (!e || depth > kMaxNesting || e->visibility() == AcDb::kInvisible)
            return;
        if (checkLayer && !layerShown(e))
            return;
        const Style style = styleOf(e, inherited);
        // The first cast that fits wins, so the general AcDbCurve comes after the polylines and
        // lines; ahead of them it would sample them as plain curves and lose the polyline widths.
        if (auto* pl = AcDbPolyline::cast(e))
            polyline(*pl, style);
        else if (auto* line = AcDbLine::cast(e))
            path({line->startPoint().convert2d(), line->endPoint().convert2d()}, style, false);
        else if (auto* hatch = AcDbHatch::cast(e))
            this->hatch(*hatch, style);
        else if (auto* text = AcDbText::cast(e))
            this->text(*text, style);
        else if (auto* mtext = AcDbMText::cast(e))
            this->mtext(*mtext, style);
        else if (auto* point = AcDbPoint::cast(e))
            this->point(point->position(), style);
        else if (auto* curve = AcDbCurve::cast(e))
            this->curve(*curve, style);
        else
            exploded(*e, style, depth);
    }

private:
    bool layerShown(const AcDbEntity* e) const
    {
        AcDbLayerTableRecord* layer = nullptr;
        // An entity whose layer cannot be opened is shown rather than dropped.
        if (acdbOpenObject(layer, e->layerId(), AcDb::kForRead) != Acad::eOk)
            return true;
        const bool shown = !layer->isOff() && !layer->isFrozen();
        layer->close();
        return shown;
    }

    Style styleOf(const AcDbEntity* e, const Style& inherited) const
    {
        // Starting from the inherited style means that a ByBlock colour or transparency needs no
        // branch of its own: the value is simply left as it is.
        Style s = inherited;
        const AcCmColor c = e->color();
        if (c.isByLayer()) {
            AcDbLayerTableRecord* layer = nullptr;
            if (acdbOpenObject(layer, e->layerId(), AcDb::kForRead) == Acad::eOk) {
                const AcCmColor lc = layer->color();
                // A layer may hold a true colour or an index. The mask drops the high byte,
                // leaving 0xRRGGBB.
                s.rgb = lc.isByColor() ? (lc.rgb() & 0xFFFFFF) : rgbOfIndex(lc.colorIndex());
                layer->close();
            } else {
                s.rgb = 0xFFFFFF;
            }
        } else if (c.isByColor()) {
            s.rgb = c.rgb() & 0xFFFFFF;
        } else if (!c.isByBlock()) {
            s.rgb = rgbOfIndex(c.colorIndex());
        }
        const AcCmTransparency t = e->transparency();
        if (t.isByAlpha())
            s.alpha = t.alphaPercent();
        else if (t.isByLayer())
            s.alpha = 1.0;
        return s;
    }

    void source(const Style& s)
    {
        cairo_set_source_rgba(m_cr, ((s.rgb >> 16) & 0xFF) / 255.0, ((s.rgb >> 8) & 0xFF) / 255.0,
                              (s.rgb & 0xFF) / 255.0, s.alpha);
    }

    // Only adds to the current path, so several loops can be gathered before one fill or stroke.
    // All points are checked before the first is added, so a rejected list leaves no half outline
    // behind. The check matters because a cairo context that has met an error ignores further
    // drawing.
    void trace(const std::vector<AcGePoint2d>& pts, bool closed)
    {
        // A damaged entity's point that is no number would stop the whole picture.
        for (const AcGePoint2d& p : pts)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
        if (pts.empty())
            return;
        cairo_move_to(m_cr, pts[0].x, pts[0].y);
        for (size_t i = 1; i < pts.size(); ++i)
            cairo_line_to(m_cr, pts[i].x, pts[i].y);
        if (closed)
            cairo_close_path(m_cr);
    }

    void path(const std::vector<AcGePoint2d>& pts, const Style& s, bool closed, double width = 0.0)
    {
        if (pts.size() < 2)
            return;
        trace(pts, closed);
        source(s);
        // Widths are in drawing units, so the floor of m_pixel keeps thin lines one pixel wide at
        // any scale.
        cairo_set_line_width(m_cr, std::max(width, m_pixel));
        cairo_stroke(m_cr);
    }

    void curve(const AcDbCurve& c, const Style& s)
    {
        double a = 0.0, b = 0.0;
        // Written as !(b > a) so that a parameter that is not a number is turned away too.
        if (c.getStartParam(a) != Acad::eOk || c.getEndParam(b) != Acad::eOk || !(b > a))
            return;
        std::vector<AcGePoint2d> pts;
        for (int i = 0; i <= kSamplesPerCurve; ++i) {
            AcGePoint3d p;
            // A sample that fails is left out, and its neighbours are joined by a straight line.
            if (c.getPointAtParam(a + (b - a) * i / kSamplesPerCurve, p) == Acad::eOk)
                pts.push_back(p.convert2d());
        }
        path(pts, s, false);
    }

    void polyline(const AcDbPolyline& pl, const Style& s)
    {
        const unsigned n = pl.numVerts();
        if (n < 2)
            return;
        std::vector<AcGePoint2d> plane;
        AcGePoint2d first;
        pl.getPointAt(0u, first);
        plane.push_back(first);
        double width = 0.0;
        // A closed polyline has one segment more, from the last vertex back to the first; the
        // index modulo n below serves it.
        const unsigned segments = pl.closed() ? n : n - 1;
        for (unsigned i = 0; i < segments; ++i) {
            AcGePoint2d p0, p1;
            double bulge = 0.0, w0 = 0.0, w1 = 0.0;
            pl.getPointAt(i, p0);
            pl.getPointAt((i + 1) % n, p1);
            pl.getBulgeAt(i, bulge);
            pl.getWidthsAt(i, w0, w1);
            // One stroke width serves the whole polyline, the greatest found: a segment running
            // from 1 to 3 makes all of it 3 wide.
            width = std::max(width, std::max(w0, w1));
            for (const AcGePoint2d& p : bulgePoints(p0, p1, bulge))
                plane.push_back(p);
        }
        std::vector<AcGePoint2d> world;
        // The vertices lie in the plane given by the normal and elevation; they are taken to world
        // coordinates before z is dropped.
        for (const AcGePoint2d& p : plane)
            world.push_back(
                dbocs::toWorld(pl.normal(), AcGePoint3d(p.x, p.y, pl.elevation())).convert2d());
        // Mitred joins give wide polylines sharp corners. The round join that render sets is put
        // back afterwards for the other entities.
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
        // With FILLMODE off the width is passed as 0, which path raises to one pixel.
        path(world, s, pl.closed(), m_fill ? width : 0.0);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    }

    void hatch(const AcDbHatch& h, const Style& s)
    {
        const bool solid = h.isSolidFill() && m_fill;
        // All loops go into one path before anything is drawn, since the even-odd rule can only
        // cut holes among loops filled together: a point inside both an outer and an inner loop is
        // crossed twice and stays empty.
        for (int i = 0; i < h.numLoops(); ++i) {
            std::vector<AcGePoint2d> world;
            for (const AcGePoint2d& p : hatchLoop(h, i))
                world.push_back(
                    dbocs::toWorld(h.normal(), AcGePoint3d(p.x, p.y, h.elevation())).convert2d());
            trace(world, true);
        }
        source(s);
        if (solid) {
            cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(m_cr);
        } else {
            // Without a solid fill, or with FILLMODE off, only the outlines of the loops are
            // drawn.
            cairo_set_line_width(m_cr, m_pixel);
            cairo_stroke(m_cr);
        }
    }

    // Sets one line with its baseline starting at the given point; the angle is in radians,
    // counter-clockwise in the drawing.
    void textLine(const std::wstring& text, const AcGePoint3d& at, double angle, double height,
                  const Style& s)
    {
        if (text.empty() || !(height > 0.0) || !std::isfinite(height) || !std::isfinite(at.x) ||
            !std::isfinite(at.y) || !std::isfinite(angle))
            return;
        cairo_save(m_cr);
        cairo_translate(m_cr, at.x, at.y);
        cairo_rotate(m_cr, angle);
        // The picture's matrix has y pointing up, which would stand the letters on their heads;
        // this turns them back. It has to follow the rotation, or the text would turn the wrong
        // way.
        cairo_scale(m_cr, 1.0, -1.0);
        // A text height of 7.3 gives a font size of 10.
        cairo_set_font_size(m_cr, height / kCapHeightRatio);
        cairo_move_to(m_cr, 0.0, 0.0);
        source(s);
        cairo_show_text(m_cr, PlvToUtf8(text).c_str());
        cairo_restore(m_cr);
    }

    // Returns the advance in drawing units, using the same font size as textLine, so that measured
    // and drawn widths agree.
    double textWidth(const std::wstring& text, double height)
    {
        cairo_save(m_cr);
        cairo_set_font_size(m_cr, height / kCapHeightRatio);
        cairo_text_extents_t ext;
        cairo_text_extents(m_cr, PlvToUtf8(text).c_str(), &ext);
        cairo_restore(m_cr);
        return ext.x_advance;
    }

    void text(const AcDbText& t, const Style& s)
    {
        AcGeVector3d ax, ay;
        dbocs::axes(t.normal(), ax, ay);
        // The rotation is measured in the text's own plane, so the direction is built from that
        // plane's axes and its angle in the world is taken afterwards.
        const AcGeVector3d dir = ax * std::cos(t.rotation()) + ay * std::sin(t.rotation());
        textLine(t.textStringConst(), t.position(), std::atan2(dir.y, dir.x), t.height(), s);
    }

    // Lays the lines out by hand: measures the widest, finds the top left corner of the block from
    // the attachment, then places each line below it.
    void mtext(const AcDbMText& m, const Style& s)
    {
        std::vector<std::wstring> lines;
        std::wstringstream in(m.text());
        // An empty line in the middle keeps its place in the spacing, though textLine draws
        // nothing for it.
        for (std::wstring line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.empty())
            return;
        const double h = m.textHeight();
        double w = 0.0;
        for (const std::wstring& line : lines)
            w = std::max(w, textWidth(line, h));
        const double spacing = h * kLineSpacing * m.lineSpacingFactor();
        // From the top of the first line to the baseline of the last: two lines of height 3 with
        // factor 1 stand 5 apart and make 8.
        const double total = h + (lines.size() - 1) * spacing;
        // Attachments count by rows from the top left. Number 5 gives a = 4, so fx and fy are both
        // 0.5 and the location is the middle of the block; 9 gives fx = 1 and fy = 0, the bottom
        // right.
        const int a = static_cast<int>(m.attachment()) - 1;
        const double fx = (a % 3) * 0.5, fy = 1.0 - (a / 3) * 0.5;
        const AcGeVector3d dir = m.direction().normal();
        const AcGeVector3d up = m.normal().crossProduct(dir).normal();
        const AcGePoint3d topLeft = m.location() - dir * (w * fx) + up * (total * (1.0 - fy));
        for (size_t i = 0; i < lines.size(); ++i) {
            // Moves shorter lines in by the same fraction: none at the left, half the slack when
            // centred, all of it at the right.
            const double indent = (w - textWidth(lines[i], h)) * fx;
            // Baselines lie one text height below the top, then one spacing further for each line:
            // 3 and 8 in the example above.
            const AcGePoint3d base = topLeft + dir * indent - up * (h + i * spacing);
            textLine(lines[i], base, std::atan2(dir.y, dir.x), h, s);
        }
    }

    void point(const AcGePoint3d& p, const Style& s)
    {
        // The cross is four pixels across at any scale, since its arms are measured in pixels.
        const double r = 2.0 * m_pixel;
        path({AcGePoint2d(p.x - r, p.y), AcGePoint2d(p.x + r, p.y)}, s, false);
        path({AcGePoint2d(p.x, p.y - r), AcGePoint2d(p.x, p.y + r)}, s, false);
    }

    void exploded(const AcDbEntity& e, const Style& s, int depth)
    {
        AcDbVoidPtrArray pieces;
        if (e.explode(pieces) != Acad::eOk)
            return;
        for (int i = 0; i < pieces.length(); ++i) {
            auto* piece = static_cast<AcDbEntity*>(pieces[i]);
            // The pieces inherit the style of the entity they came from, which resolves their
            // ByBlock values, and their own layers are not checked.
            paint(piece, s, depth + 1, false);
            // The caller of explode owns the pieces, so each is freed once painted.
            delete piece;
        }
    }

    cairo_t* m_cr;
    // The size of one pixel in drawing units: at 9 pixels per unit, one ninth.
    double m_pixel;
    bool m_fill;
};

// An empty viewport list means that the graphic shows in every viewport.
bool transientInCurrentViewport(const PlvTransientRecord& r, int viewport)
{
    return r.viewports.empty() ||
           std::find(r.viewports.begin(), r.viewports.end(), viewport) != r.viewports.end();
}

void addTransientExtents(AcDbExtents& extents)
{
    for (const PlvTransientRecord& r : PlvTransientRecords()) {
        AcDbExtents box;
        // Records with nothing drawn, or with no usable box, leave the extents as they were.
        if (r.drawn && r.drawn->getGeomExtents(box) == Acad::eOk && !box.isEmpty())
            extents.addExt(box);
    }
}

}  // namespace

// Owns the cairo surface, so every early return from render frees it. toPixels holds nothing
// useful until render fills it in.
struct PlvDrawingPicture::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_matrix_t toPixels;

    ~Impl()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
};

PlvDrawingPicture::PlvDrawingPicture(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs to delete it.
PlvDrawingPicture::~PlvDrawingPicture() = default;

std::unique_ptr<PlvDrawingPicture> PlvDrawingPicture::render(AcDbDatabase* db, int width,
                                                             int height)
{
    AcDbExtents extents;
    PlvModelSpaceExtents(db, extents);
    addTransientExtents(extents);
    const AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    // With nothing to show, or extents that are not finite, the unit square is shown, which still
    // gives a valid picture.
    if (extents.isEmpty() || !std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.y))
        return render(db, width, height, AcGePoint2d(0.0, 0.0), AcGePoint2d(1.0, 1.0));
    return render(db, width, height, extents.minPoint().convert2d(),
                  extents.maxPoint().convert2d());
}

std::unique_ptr<PlvDrawingPicture> PlvDrawingPicture::render(AcDbDatabase* db, int width,
                                                             int height, const AcGePoint2d& corner1,
                                                             const AcGePoint2d& corner2)
{
    // A size below one pixel or a corner that is not finite gives null; the corners may come in
    // any order.
    if (width < 1 || height < 1 || !std::isfinite(corner1.x) || !std::isfinite(corner1.y) ||
        !std::isfinite(corner2.x) || !std::isfinite(corner2.y))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports a failed creation through the status of the surface, not by a null pointer.
    if (cairo_surface_status(impl->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    const double x0 = std::min(corner1.x, corner2.x), x1 = std::max(corner1.x, corner2.x);
    const double y0 = std::min(corner1.y, corner2.y), y1 = std::max(corner1.y, corner2.y);
    // The floor avoids a division by zero when the box is a single point or a level or upright
    // line.
    const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
    // The smaller ratio fits the whole box without distortion. A box of 10 by 10 in 100 by 100
    // pixels gives 10, and 9 after the margins.
    const double scale = std::min(width / w, height / h) * (1.0 - 2.0 * kMargin);
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    // Drawing x to the right, y up; the centre of the box in the middle of the picture.
    cairo_matrix_init(&impl->toPixels, scale, 0.0, 0.0, -scale, width / 2.0 - cx * scale,
                      height / 2.0 + cy * scale);

    cairo_t* cr = cairo_create(impl->surface);
    cairo_set_source_rgb(cr, ((kBackground >> 16) & 0xFF) / 255.0,
                         ((kBackground >> 8) & 0xFF) / 255.0, (kBackground & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_set_matrix(cr, &impl->toPixels);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Painter painter(cr, 1.0 / scale);
    const Style white;
    AcDbBlockTableRecord* space = nullptr;
    // A null database is allowed; the picture then holds only the transients.
    if (db && acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) == Acad::eOk) {
        for (const AcDbObjectId& id : space->entityIds()) {
            AcDbEntity* entity = nullptr;
            // One entity that cannot be opened is passed over without stopping the rest.
            if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
                continue;
            painter.paint(entity, white, 0, true);
            entity->close();
        }
        space->close();
    }
    const int viewport = shortVar(L"CVPORT", 2);
    // Painted after model space, so transients lie on top of the entities; their layers are not
    // checked.
    for (const PlvTransientRecord& r : PlvTransientRecords())
        if (r.drawn && transientInCurrentViewport(r, viewport))
            painter.paint(r.drawn.get(), white, 0, false);
    cairo_destroy(cr);
    // Cairo asks for a flush before the image memory is read directly, as pixel does.
    cairo_surface_flush(impl->surface);
    return std::unique_ptr<PlvDrawingPicture>(new PlvDrawingPicture(std::move(impl)));
}

int PlvDrawingPicture::width() const
{
    return cairo_image_surface_get_width(m_impl->surface);
}

int PlvDrawingPicture::height() const
{
    return cairo_image_surface_get_height(m_impl->surface);
}

uint32_t PlvDrawingPicture::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return kBackground;
    // Rows are stepped by the stride in bytes, which cairo may make larger than the width needs.
    const unsigned char* row =
        cairo_image_surface_get_data(m_impl->surface) +
        static_cast<size_t>(y) * cairo_image_surface_get_stride(m_impl->surface);
    // ARGB32 pixels are 32-bit words in native byte order with alpha on top, so the mask leaves
    // 0xRRGGBB.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

// Sets x and y even when the point lies outside and the result is false; countPixels relies on
// this.
bool PlvDrawingPicture::pixelOf(const AcGePoint2d& point, int& x, int& y) const
{
    double px = point.x, py = point.y;
    cairo_matrix_transform_point(&m_impl->toPixels, &px, &py);
    // Rounds down rather than towards zero: -0.5 becomes -1 and counts as outside, where a plain
    // cast would give column 0.
    x = static_cast<int>(std::floor(px));
    y = static_cast<int>(std::floor(py));
    return x >= 0 && y >= 0 && x < width() && y < height();
}

uint32_t PlvDrawingPicture::colorAt(const AcGePoint2d& point) const
{
    int x = 0, y = 0;
    return pixelOf(point, x, y) ? pixel(x, y) : kBackground;
}

// Counts the pixels of the rectangle, both edge rows and columns included, that pass the test.
size_t PlvDrawingPicture::countPixels(const AcGePoint2d& corner1, const AcGePoint2d& corner2,
                                      const std::function<bool(uint32_t)>& test) const
{
    int xa = 0, ya = 0, xb = 0, yb = 0;
    pixelOf(corner1, xa, ya);
    pixelOf(corner2, xb, yb);
    size_t count = 0;
    // The corners may come in any order, and y is turned over on the way to pixels, hence the min
    // and max. Clipping to the picture also leaves a rectangle wholly outside with nothing to
    // count.
    for (int y = std::max(0, std::min(ya, yb)); y <= std::min(height() - 1, std::max(ya, yb)); ++y)
        for (int x = std::max(0, std::min(xa, xb)); x <= std::min(width() - 1, std::max(xa, xb));
             ++x)
            if (test(pixel(x, y)))
                ++count;
    return count;
}

bool PlvDrawingPicture::savePng(const std::wstring& path) const
{
    // False when cairo cannot write the file; the path is handed over as UTF-8.
    return cairo_surface_write_to_png(m_impl->surface, PlvToUtf8(path).c_str()) ==
           CAIRO_STATUS_SUCCESS;
}
