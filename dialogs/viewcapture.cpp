/*
 * Copies the current view from the editor's system variables into a view record, and makes such a
 * record current again, either at once or at intervals during a long operation. Each variable is
 * read on its own and sets its field only if it could be read with the expected type; otherwise
 * the record keeps what it had. The refresh counter holds a reference to the caller's record,
 * which must outlive it.
 */
#include "dialogs/viewcapture.h"

#include "editor/sysvars.h"
#include "editor/views.h"

namespace {

const int kViewModePerspective = 1;
const int kViewModeFrontClip = 2;
const int kViewModeBackClip = 4;
const int kViewModeFrontClipNotAtEye = 16;

// The output is written only on success, so a caller can reuse one variable for several reads as
// long as it checks the result.
bool ReadReal(const ACHAR* name, double& value)
{
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTREAL)
        return false;
    value = rb.resval.rreal;
    return true;
}

bool ReadPoint(const ACHAR* name, ads_point point)
{
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM || (rb.restype != RT3DPOINT && rb.restype != RTPOINT))
        return false;
    point[X] = rb.resval.rpoint[X];
    point[Y] = rb.resval.rpoint[Y];
    // A 2D point carries no Z, so zero is used and the caller gets a full point either way.
    point[Z] = rb.restype == RT3DPOINT ? rb.resval.rpoint[Z] : 0.0;
    return true;
}

// A point of the UCS in another coordinate system (0 world, 2 display).
bool TranslateFromUcs(const ads_point point, short to, bool displacement, ads_point result)
{
    resbuf from{};
    from.restype = RTSHORT;
    from.resval.rint = 1;
    resbuf target{};
    target.restype = RTSHORT;
    target.resval.rint = to;
    return acedTrans(point, &from, &target, displacement ? 1 : 0, result) == RTNORM;
}

}  // namespace

void CaptureCurrentView(AcDbViewTableRecord& record)
{
    resbuf rb{};
    if (acedGetVar(L"VIEWMODE", &rb) == RTNORM && rb.restype == RTSHORT) {
        const int mode = rb.resval.rint;
        record.setPerspectiveEnabled((mode & kViewModePerspective) != 0);
        record.setFrontClipEnabled((mode & kViewModeFrontClip) != 0);
        record.setBackClipEnabled((mode & kViewModeBackClip) != 0);
        // This bit says the plane is not at the eye, so the test is reversed: mode 2 clips at the
        // eye, mode 18 (16 + 2) at the front clip distance.
        record.setFrontClipAtEye((mode & kViewModeFrontClipNotAtEye) == 0);
    }
    double value = 0.0;
    if (ReadReal(L"BACKZ", value))
        record.setBackClipDistance(value);
    ads_point point = {0.0, 0.0, 0.0};
    ads_point translated = {0.0, 0.0, 0.0};
    if (ReadPoint(L"VIEWCTR", point) && TranslateFromUcs(point, 2, false, translated))
        record.setCenterPoint(AcGePoint2d(translated[X], translated[Y]));
    if (ReadReal(L"FRONTZ", value))
        record.setFrontClipDistance(value);
    if (ReadReal(L"LENSLENGTH", value))
        record.setLensLength(value);
    if (ReadPoint(L"TARGET", point) && TranslateFromUcs(point, 0, false, translated))
        record.setTarget(AcGePoint3d(translated[X], translated[Y], translated[Z]));
    // Translated as a displacement, so only the axes' rotation counts. As a point, a direction of
    // 0,0,1 would also be shifted by the UCS origin.
    if (ReadPoint(L"VIEWDIR", point) && TranslateFromUcs(point, 0, true, translated))
        record.setViewDirection(AcGeVector3d(translated[X], translated[Y], translated[Z]));
    if (ReadReal(L"VIEWSIZE", value)) {
        record.setHeight(value);
        record.setWidth(1.0);
    }
    if (ReadReal(L"VIEWTWIST", value))
        record.setViewTwist(value);
}

void RestoreView(AcDbViewTableRecord& record)
{
    acedSetCurrentView(&record, nullptr);
}

ViewRefreshCounter::ViewRefreshCounter(AcDbViewTableRecord& view, int every)
    : m_View(view), m_Every(every)
{}

void ViewRefreshCounter::Step()
{
    // The call that reaches the limit refreshes and starts counting from zero again; a limit of 1
    // or less refreshes on every step.
    if (++m_Count < m_Every)
        return;
    m_Count = 0;
    RestoreView(m_View);
}

void ViewRefreshCounter::Finish()
{
    RestoreView(m_View);
}
