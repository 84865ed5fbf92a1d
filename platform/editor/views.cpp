/*
 * Converts points between world, display and object coordinates and moves the view of the drawing
 * window. The view is not stored here: it lives in the system variables, which are read afresh for
 * each conversion and written when the view changes. DisplaySystem turns them into an origin and
 * three axes, and Screen adds the window's pixels and scale. Setting a view and zooming both end
 * in showDisplayBox, which stores centre and height and counts the change. Direction, target and
 * twist must be stored before that step, since the centre is worked out from them.
 */
#include "editor/views.h"

#include "database/dbdatabase.h"
#include "database/dbocs.h"
#include "editor/docman.h"
#include "editor/sysvars.h"
#include "windows/wndapi.h"

#include <atomic>
#include <cmath>

namespace {

// Atomic, so the count can be read from another thread than the one that changes the view.
std::atomic<unsigned> g_viewChanges{0};

// Gives the origin when the variable cannot be read or holds no point; a 2D point gets z 0.
AcGePoint3d pointVar(const wchar_t* name)
{
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM || (rb.restype != RTPOINT && rb.restype != RT3DPOINT))
        return AcGePoint3d();
    return AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1],
                       rb.restype == RT3DPOINT ? rb.resval.rpoint[2] : 0.0);
}

// Accepts a short as well as a real, and gives 0 for other types or a failed read, so callers that
// divide by the value must check it.
double realVar(const wchar_t* name)
{
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM)
        return 0.0;
    return rb.restype == RTREAL ? rb.resval.rreal : rb.restype == RTSHORT ? rb.resval.rint : 0.0;
}

void setPoint(const wchar_t* name, const AcGePoint3d& p)
{
    resbuf rb{};
    rb.restype = RT3DPOINT;
    rb.resval.rpoint[0] = p.x;
    rb.resval.rpoint[1] = p.y;
    rb.resval.rpoint[2] = p.z;
    PlvSetSysVarInternal(name, &rb);
}

void setReal(const wchar_t* name, double v)
{
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = v;
    PlvSetSysVarInternal(name, &rb);
}

void setShort(const wchar_t* name, short v)
{
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = v;
    PlvSetSysVarInternal(name, &rb);
}

// The display system of a view: its origin is the target, its z axis the view direction and
// its x axis the arbitrary axis of that direction, turned back by the twist.
struct DisplaySystem {
    AcGePoint3d origin;
    AcGeVector3d x, y, z;

    DisplaySystem(const AcGeVector3d& direction, const AcGePoint3d& target, double twist)
        : origin(target)
    {
        // Unit length is needed because fromWorld projects with plain dot products.
        z = dbocs::unitNormal(direction);
        AcGeVector3d ax, ay;
        dbocs::axes(z, ax, ay);
        const double c = std::cos(twist), s = std::sin(twist);
        // With a twist of 90 degrees and ax, ay along world X, Y, x becomes -Y and y becomes X.
        // World +X then has display coordinates (0, 1): the picture turns counter-clockwise by the
        // twist.
        x = ax * c - ay * s;
        y = ax * s + ay * c;
    }
    static DisplaySystem current()
    {
        return DisplaySystem(pointVar(L"VIEWDIR").asVector(), pointVar(L"TARGET"),
                             realVar(L"VIEWTWIST"));
    }
    // The inverse of toWorld, as the axes are perpendicular unit vectors. A displacement skips the
    // origin and is only turned.
    AcGePoint3d fromWorld(const AcGePoint3d& p, bool displacement = false) const
    {
        const AcGeVector3d d = displacement ? p.asVector() : p - origin;
        return AcGePoint3d(d.dotProduct(x), d.dotProduct(y), d.dotProduct(z));
    }
    AcGePoint3d toWorld(const AcGePoint3d& p, bool displacement = false) const
    {
        const AcGeVector3d d = x * p.x + y * p.y + z * p.z;
        return displacement ? AcGePoint3d::kOrigin + d : origin + d;
    }
};

// The pixels of the drawing window and the drawing units per pixel.
struct Screen {
    POINT origin{0, 0};
    double width = 1.0, height = 1.0, unitsPerPixel = 1.0;

    static Screen current()
    {
        Screen s;
        const AcGePoint3d size = pointVar(L"SCREENSIZE");
        // Sizes that are missing or not positive become 1, so the divisions by width and height
        // stay defined.
        s.width = size.x > 0.0 ? size.x : 1.0;
        s.height = size.y > 0.0 ? size.y : 1.0;
        const double viewSize = realVar(L"VIEWSIZE");
        // A VIEWSIZE of 100 over 800 pixels of height gives 0.125 units per pixel; the same scale
        // serves both directions.
        s.unitsPerPixel = (viewSize > 0.0 ? viewSize : 1.0) / s.height;
        // ClientToScreen turns the client corner (0, 0) into screen coordinates in place. Without
        // a window the origin stays at (0, 0).
        if (HWND doc = adsw_acadDocWnd(); doc && IsWindow(doc))
            ClientToScreen(doc, &s.origin);
        return s;
    }
};

// A system named by a result buffer, as a way to and from world coordinates.
bool systemOf(const resbuf* rb, int& kind, AcGeVector3d& normal)
{
    if (!rb)
        return false;
    if (rb->restype == RTSHORT) {
        // 0 and 1 both pass and are later treated as world coordinates; 2 is the display system.
        kind = rb->resval.rint;
        return kind >= 0 && kind <= 2;
    }
    if (rb->restype == RT3DPOINT) {
        normal = AcGeVector3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        // A marker used only inside this file for an object system, kept apart from the codes 0 to
        // 2 that a caller may pass.
        kind = 10;
        // A zero vector names no direction and is refused.
        return normal.length() > 0.0;
    }
    return false;
}

AcGePoint3d toWorld(int kind, const AcGeVector3d& normal, const AcGePoint3d& p, bool disp)
{
    if (kind == 2)
        return DisplaySystem::current().toWorld(p, disp);
    if (kind == 10) {
        // A twist of 0 leaves the arbitrary axes of the normal as they are.
        DisplaySystem ocs(normal, AcGePoint3d::kOrigin, 0.0);
        // This system's origin is the world origin, so points and displacements convert alike and
        // disp need not be looked at.
        return ocs.toWorld(p, true);
    }
    return p;
}

AcGePoint3d fromWorld(int kind, const AcGeVector3d& normal, const AcGePoint3d& p, bool disp)
{
    if (kind == 2)
        return DisplaySystem::current().fromWorld(p, disp);
    if (kind == 10) {
        DisplaySystem ocs(normal, AcGePoint3d::kOrigin, 0.0);
        return ocs.fromWorld(p, true);
    }
    return p;
}

// Centres the view on a display point and shows at least the height and width given.
void showDisplayBox(const DisplaySystem& view, double cx, double cy, double height, double width)
{
    const Screen screen = Screen::current();
    // VIEWSIZE is a height, so the width is converted by the window's proportions. A box 200 wide
    // and 50 high in an 800 by 400 window needs 200 * 400 / 800 = 100.
    const double needed = std::max(height, width * screen.height / screen.width);
    // The centre is stored in world coordinates, on the plane through the target facing the
    // viewer.
    setPoint(L"VIEWCTR", view.toWorld(AcGePoint3d(cx, cy, 0.0)));
    // A box without size, such as a single point, moves the centre but keeps the zoom.
    if (needed > 0.0 && std::isfinite(needed))
        setReal(L"VIEWSIZE", needed);
    ++g_viewChanges;
}

}  // namespace

int acedTrans(const ads_point pt, const struct resbuf* from, const struct resbuf* to, int disp,
              ads_point result)
{
    int fromKind = 0, toKind = 0;
    AcGeVector3d fromNormal, toNormal;
    // On an error the result array is left untouched.
    if (!pt || !result || !systemOf(from, fromKind, fromNormal) || !systemOf(to, toKind, toNormal))
        return RTERROR;
    // Every conversion goes through world coordinates. The input is read completely before the
    // result is written, so both may be the same array.
    const AcGePoint3d world =
        toWorld(fromKind, fromNormal, AcGePoint3d(pt[0], pt[1], pt[2]), disp != 0);
    const AcGePoint3d out = fromWorld(toKind, toNormal, world, disp != 0);
    result[0] = out.x;
    result[1] = out.y;
    result[2] = out.z;
    return RTNORM;
}

Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* pVwRec, AcDbViewport* pVP)
{
    if (!pVwRec)
        return Acad::eNullObjectPointer;
    if (pVP)
        return Acad::eNotApplicable;
    const AcGeVector3d direction = pVwRec->viewDirection();
    // Written as a negation so that a height that is not a number is refused too. All checks come
    // before the first variable is set, so a refused record leaves the view alone.
    if (direction.length() == 0.0 || !(pVwRec->height() > 0.0))
        return Acad::eInvalidInput;
    // Direction, target and twist come first because DisplaySystem::current() below reads them
    // back to place the centre.
    setPoint(L"VIEWDIR", AcGePoint3d::kOrigin + direction);
    setPoint(L"TARGET", pVwRec->target());
    setReal(L"VIEWTWIST", pVwRec->viewTwist());
    setReal(L"LENSLENGTH", pVwRec->lensLength());
    setReal(L"FRONTZ", pVwRec->frontClipDistance());
    setReal(L"BACKZ", pVwRec->backClipDistance());
    short mode = 0;
    if (pVwRec->perspectiveEnabled())
        mode |= 1;
    if (pVwRec->frontClipEnabled())
        mode |= 2;
    if (pVwRec->backClipEnabled())
        mode |= 4;
    // This bit is inverted: it is set when the front clip is not at the eye. With both clips on
    // and the front one away from the eye the mode is 2 + 4 + 16 = 22.
    if (!pVwRec->frontClipAtEye())
        mode |= 16;
    setShort(L"VIEWMODE", mode);
    const AcGePoint2d centre = pVwRec->centerPoint();
    showDisplayBox(DisplaySystem::current(), centre.x, centre.y, pVwRec->height(), pVwRec->width());
    return Acad::eOk;
}

unsigned PlvViewChangeCount()
{
    return g_viewChanges.load();
}

bool PlvModelSpaceExtents(AcDbDatabase* db, AcDbExtents& extents)
{
    // Reset before the first return, so the caller does not keep old extents on failure.
    extents = AcDbExtents();
    AcDbBlockTableRecord* space = nullptr;
    if (!db || acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return false;
    for (const AcDbObjectId& id : space->entityIds()) {
        AcDbEntity* entity = nullptr;
        // Entities that cannot be opened are left out and do not fail the whole call; the same
        // goes for those without extents below.
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbExtents box;
        if (entity->getGeomExtents(box) == Acad::eOk && !box.isEmpty())
            extents.addExt(box);
        // Reached for each entity that was opened, whether or not it had extents.
        entity->close();
    }
    space->close();
    return !extents.isEmpty();
}

void PlvZoomWindow(const AcGePoint3d& corner1, const AcGePoint3d& corner2)
{
    const DisplaySystem view = DisplaySystem::current();
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    // In a slanted view two opposite corners do not bound the box's outline, so all eight are
    // projected. The bits of i pick the corner: 5 takes x and z from corner2 and y from corner1.
    // The two corners may be given in any order.
    for (int i = 0; i < 8; ++i) {
        const AcGePoint3d corner((i & 1) ? corner2.x : corner1.x, (i & 2) ? corner2.y : corner1.y,
                                 (i & 4) ? corner2.z : corner1.z);
        const AcGePoint3d d = view.fromWorld(corner);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], d[k]);
            hi[k] = std::max(hi[k], d[k]);
        }
    }
    showDisplayBox(view, (lo[0] + hi[0]) / 2.0, (lo[1] + hi[1]) / 2.0, hi[1] - lo[1],
                   hi[0] - lo[0]);
}

bool PlvZoomExtents()
{
    AcDbExtents extents;
    // Returns before anything is set, so an empty drawing keeps its view.
    if (!PlvModelSpaceExtents(acdbHostApplicationServices()->workingDatabase(), extents))
        return false;
    PlvZoomWindow(extents.minPoint(), extents.maxPoint());
    return true;
}

bool PlvDrawingPointAt(POINT screenPoint, AcGePoint3d& point)
{
    const Screen screen = Screen::current();
    // Pixels relative to the window's upper left corner, with y growing downwards.
    const double px = screenPoint.x - screen.origin.x, py = screenPoint.y - screen.origin.y;
    if (px < 0 || py < 0 || px >= screen.width || py >= screen.height)
        return false;
    const DisplaySystem view = DisplaySystem::current();
    // Offsets are taken from the centre in display coordinates. In a window 800 wide at 0.125
    // units per pixel, column 400 lies (400.5 - 400) * 0.125 = 0.0625 right of it.
    const AcGePoint3d centre = view.fromWorld(pointVar(L"VIEWCTR"));
    // The middle of the pixel, so that a point shown by a pixel maps back into that pixel.
    const AcGePoint3d onView(centre.x + (px + 0.5 - screen.width / 2.0) * screen.unitsPerPixel,
                             centre.y + (screen.height / 2.0 - py - 0.5) * screen.unitsPerPixel,
                             0.0);
    AcGePoint3d world = view.toWorld(onView);
    // Along the line of sight onto the XY plane, where the cursor's points lie.
    if (std::fabs(view.z.z) > 1e-12)
        world -= view.z * (world.z / view.z.z);
    // In a view edge-on to the XY plane the line of sight does not meet it at one point, so the
    // point stays on the plane through the target.
    point = world;
    return true;
}

bool PlvScreenPointOf(const AcGePoint3d& point, POINT& screenPoint)
{
    const Screen screen = Screen::current();
    const DisplaySystem view = DisplaySystem::current();
    const AcGePoint3d centre = view.fromWorld(pointVar(L"VIEWCTR"));
    const AcGePoint3d d = view.fromWorld(point);
    // Floor gives the pixel whose area holds the point: 0.0625 units right of the centre at 0.125
    // per pixel is 400.5, so column 400, matching PlvDrawingPointAt.
    const double px = std::floor(screen.width / 2.0 + (d.x - centre.x) / screen.unitsPerPixel);
    const double py = std::floor(screen.height / 2.0 - (d.y - centre.y) / screen.unitsPerPixel);
    // The negated test also refuses values that are not numbers, and it precedes the casts to long
    // so that they stay in range.
    if (!(px >= 0 && py >= 0 && px < screen.width && py < screen.height))
        return false;
    screenPoint.x = screen.origin.x + static_cast<long>(px);
    screenPoint.y = screen.origin.y + static_cast<long>(py);
    return true;
}
