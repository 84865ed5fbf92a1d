// Input points: every point the cursor gives over the drawing window and every point given at
// a point prompt reaches the input point monitors of the current document's input point
// manager, as the host calls them while the user moves the mouse.
//
// Sources (the host's script lines in brackets):
//  - the cursor moving over the drawing window [move x,y; move drawing x,y]: the point under
//    the cursor (the exact drawing point for "move drawing");
//  - a point picked at a prompt [pick x,y] or with a click on the drawing window [click x,y]:
//    the cursor goes to it;
//  - a point typed at a prompt [x,y]: history eFromKeyboard; the cursor stays.
// The monitors are called on the thread that serves the drawing window (the main thread).
#pragma once

#include "editor/docman.h"
#include "geometry/gebasics.h"
#include "runtime/acarray.h"
#include "runtime/rxrelease.h"

#include <string>
#include <vector>

namespace Acad {
// Bits of AcEdInputPoint::history.
enum PointHistory {
    eTablet = 0x1,
    eNotDigitizer = 0x2,
    eLastPt = 0x4,
    eGripped = 0x8,
    eCartSnapped = 0x10,
    eOrthoed = 0x20,
    eCyclingPt = 0x40,
    eOsnapped = 0x80,
    eFromKeyboard = 0x200000,
    eNotInteractive = 0x400000,
};
}  // namespace Acad

class AcEdInputPoint {
public:
    AcEdInputPoint(AcApDocument* document, bool computed, int history, const AcGePoint3d& lastPoint,
                   const AcGePoint3d& rawPoint, const AcGePoint3d& computedPoint);

    AcApDocument* document() const { return m_document; }
    bool pointComputed() const { return m_computed; }
    int history() const { return m_history; }
    const AcGePoint3d& lastPoint() const { return m_last; }
    const AcGePoint3d& rawPoint() const { return m_raw; }
    // Without grips, snap or object snap these are the raw point.
    const AcGePoint3d& grippedPoint() const { return m_raw; }
    const AcGePoint3d& cartesianSnappedPoint() const { return m_raw; }
    const AcGePoint3d& osnappedPoint() const { return m_computed ? m_point : m_raw; }
    const AcGePoint3d& computedPoint() const { return m_point; }

private:
    AcApDocument* m_document;
    bool m_computed;
    int m_history;
    AcGePoint3d m_last, m_raw, m_point;
};

class AcEdInputPointMonitorResult {
public:
    const std::wstring& additionalTooltipString() const { return m_tooltip; }
    void setAdditionalTooltipString(const ACHAR* text) { m_tooltip = text ? text : L""; }
    void appendToTooltipStr(const ACHAR* text) { m_tooltip += text ? text : L""; }

private:
    std::wstring m_tooltip;
};

class AcEdInputPointMonitor : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcEdInputPointMonitor);
    ~AcEdInputPointMonitor() override = default;
    virtual Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                                AcEdInputPointMonitorResult& output) = 0;
    virtual bool excludeFromOsnapCalculation(const AcArray<AcDbObjectId>& /*nestedEntity*/,
                                             Adesk::IntPtr /*gsSelectionMark*/)
    {
        return false;
    }
#if PLANIVO_HOST_RELEASE >= 24
    // Releases 24 and 25 tell a monitor that the mouse moved, before the monitor gets the input
    // point of the move: for every point the cursor gives over the drawing and every point
    // picked with it, never for a typed point. Monitors of older releases cannot see it.
    virtual void mouseHasMoved(const AcEdInputPoint&) {}
#endif
};

class AcEdInputPointManager {
public:
    // eInvalidInput for a null monitor or one that is registered already.
    Acad::ErrorStatus addPointMonitor(AcEdInputPointMonitor* pMonitor);
    // eInvalidInput when it is not registered.
    Acad::ErrorStatus removePointMonitor(AcEdInputPointMonitor* pMonitor);
    int numMonitors() const { return static_cast<int>(m_monitors.size()); }

    // Calls every monitor, in the order they were added, with one input point (in releases 24
    // and 25 telling it first that the mouse moved, unless the point was typed). A monitor that
    // a monitor removes is not called any more.
    void monitorPoint(const AcEdInputPoint& input);

private:
    std::vector<AcEdInputPointMonitor*> m_monitors;
};

// ---- for the host and the stand-in

// The window procedure of a drawing window (the host's, a test's): the cursor's moves and left
// clicks go to the two functions below, everything goes on to DefWindowProcW.
LRESULT PlvDrawingWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The drawing window's cursor moved to a screen point: the monitors and a running drag get
// the point under it.
void PlvDrawingCursorMoved(POINT screen);
// A left click on the drawing window: while a point prompt waits, the point under it answers
// the prompt as a pick; otherwise it does nothing.
void PlvDrawingClicked(POINT screen);
// Moves the cursor onto a drawing point (posting the mouse move the window under it gets);
// the monitors then get that exact point. False when the point is not in the drawing window.
bool PlvMoveCursorToDrawingPoint(const AcGePoint3d& point);
// A point given at a prompt reaches the monitors before the prompt returns it; a picked point
// (not typed) also takes the cursor there.
void PlvPointGivenAtPrompt(const AcGePoint3d& point, bool typed);
// The last point the cursor had over the drawing, or the last point given at a prompt.
AcGePoint3d PlvLastInputPoint();
// While an object of this class lives, a point prompt waits: clicks on the drawing answer it.
class PlvPointPromptScope {
public:
    PlvPointPromptScope();
    ~PlvPointPromptScope();
    PlvPointPromptScope(const PlvPointPromptScope&) = delete;
    PlvPointPromptScope& operator=(const PlvPointPromptScope&) = delete;
};
