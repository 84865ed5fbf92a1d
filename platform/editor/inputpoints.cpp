/*
 * Turns cursor moves and points given at prompts into input points, and hands them to the current
 * document's monitors first and to a running drag second. Moves and prompt points meet in
 * deliver(). A click takes a longer way: it becomes a "pick" line at the front of the input, and
 * the waiting prompt that reads the line then reports the point. The last point, the pending exact
 * point, the prompt count and the drag listener are shared under one mutex, which is released
 * before monitors and listeners run.
 */
#include "editor/inputpoints.h"

#include "editor/cmdline.h"
#include "editor/editorinternal.h"
#include "editor/views.h"
#include "runtime/wformat.h"
#include "windows/wndapi.h"
#include "windows/wndinput.h"

#include <algorithm>
#include <mutex>

ACRX_NO_CONS_DEFINE_MEMBERS(AcEdInputPointMonitor, AcRxObject);

namespace {

struct CursorState {
    std::mutex mutex;
    AcGePoint3d last;
    // The exact drawing point that a "move drawing" sent the cursor to, by its pixel.
    bool exactPending = false;
    POINT exactPixel{0, 0};
    AcGePoint3d exactPoint;
    int pointPrompts = 0;
    std::function<void(const AcGePoint3d&)> dragListener;
};

CursorState& cursor()
{
    // Allocated once and not deleted, so the state is still valid for code that runs while static
    // objects are being destroyed.
    static CursorState* s_state = new CursorState;
    return *s_state;
}

// Swaps in the new point and copies the listener under the lock, then calls out without it. The
// mutex is not recursive, so a monitor or drag that calls PlvLastInputPoint() would otherwise
// hang. During the calls the input carries the previous point as lastPoint(), while
// PlvLastInputPoint() already returns the new one.
void deliver(const AcGePoint3d& point, int history)
{
    AcGePoint3d last;
    std::function<void(const AcGePoint3d&)> drag;
    {
        CursorState& c = cursor();
        std::lock_guard<std::mutex> lock(c.mutex);
        last = c.last;
        c.last = point;
        drag = c.dragListener;
    }
    AcApDocument* doc = acDocManager->curDocument();
    if (doc && doc->inputPointManager()) {
        const AcEdInputPoint input(doc, true, history, last, point, point);
        doc->inputPointManager()->monitorPoint(input);
    }
    if (drag)
        drag(point);
}

}  // namespace

AcEdInputPoint::AcEdInputPoint(AcApDocument* document, bool computed, int history,
                               const AcGePoint3d& lastPoint, const AcGePoint3d& rawPoint,
                               const AcGePoint3d& computedPoint)
    : m_document(document), m_computed(computed), m_history(history), m_last(lastPoint),
      m_raw(rawPoint), m_point(computedPoint)
{}

Acad::ErrorStatus AcEdInputPointManager::addPointMonitor(AcEdInputPointMonitor* pMonitor)
{
    if (!pMonitor || std::find(m_monitors.begin(), m_monitors.end(), pMonitor) != m_monitors.end())
        return Acad::eInvalidInput;
    // Only the bare pointer is kept and it is not deleted here, so the owner has to remove a
    // monitor before destroying it.
    m_monitors.push_back(pMonitor);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::removePointMonitor(AcEdInputPointMonitor* pMonitor)
{
    auto it = std::find(m_monitors.begin(), m_monitors.end(), pMonitor);
    if (!pMonitor || it == m_monitors.end())
        return Acad::eInvalidInput;
    m_monitors.erase(it);
    return Acad::eOk;
}

void AcEdInputPointManager::monitorPoint(const AcEdInputPoint& input)
{
    const auto registered = [this](AcEdInputPointMonitor* monitor) {
        return std::find(m_monitors.begin(), m_monitors.end(), monitor) != m_monitors.end();
    };
    // The loop runs over a copy because a callback may add or remove monitors. One added meanwhile
    // first hears the next point; one removed fails the registered() check and its pointer is not
    // used again.
    const std::vector<AcEdInputPointMonitor*> monitors = m_monitors;
    for (AcEdInputPointMonitor* monitor : monitors) {
        if (!registered(monitor))
            continue;
#if PLANIVO_HOST_RELEASE >= 24
        if (!(input.history() & Acad::eFromKeyboard)) {
            monitor->mouseHasMoved(input);
            // The monitor may have removed itself in the call just made, so it is looked up again
            // before the second call.
            if (!registered(monitor))
                continue;
        }
#endif
        AcEdInputPointMonitorResult result;
        monitor->monitorInputPoint(input, result);
    }
}

LRESULT PlvDrawingWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN) {
        // The message holds signed client coordinates, while both functions below expect screen
        // coordinates.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &at);
        if (msg == WM_MOUSEMOVE)
            PlvDrawingCursorMoved(at);
        else
            PlvDrawingClicked(at);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void PlvDrawingCursorMoved(POINT screen)
{
    AcGePoint3d point;
    {
        CursorState& c = cursor();
        std::lock_guard<std::mutex> lock(c.mutex);
        // A pixel covers a patch of the drawing, so converting it back would usually miss the
        // exact point. The stored point is used once, for the move that arrives at its pixel;
        // moves to other pixels are converted and leave it pending.
        if (c.exactPending && c.exactPixel.x == screen.x && c.exactPixel.y == screen.y) {
            c.exactPending = false;
            point = c.exactPoint;
        } else if (!PlvDrawingPointAt(screen, point)) {
            return;
        }
    }
    deliver(point, 0);
}

void PlvDrawingClicked(POINT screen)
{
    AcGePoint3d point;
    {
        CursorState& c = cursor();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.pointPrompts == 0 || !PlvDrawingPointAt(screen, point))
            return;
    }
    // Seventeen significant digits bring a double back unchanged. Only X and Y are written, so a
    // click at 12.5,3 becomes "pick 12.5,3" and is parsed with Z 0.
    PlvInputPushFront(PlvFormat(L"pick %.17g,%.17g", point.x, point.y));
}

bool PlvMoveCursorToDrawingPoint(const AcGePoint3d& point)
{
    POINT pixel{};
    if (!PlvScreenPointOf(point, pixel))
        return false;
    {
        CursorState& c = cursor();
        std::lock_guard<std::mutex> lock(c.mutex);
        // The exact point has to be in place before the cursor moves, as the move looks for it.
        // The lock ends first because PlvDrawingCursorMoved takes the same mutex.
        c.exactPending = true;
        c.exactPixel = pixel;
        c.exactPoint = point;
    }
    PlvMoveCursor(pixel);
    return true;
}

void PlvPointGivenAtPrompt(const AcGePoint3d& point, bool typed)
{
    if (!typed) {
        POINT pixel{};
        // A point that has no pixel in the window leaves the cursor where it is but is still
        // delivered.
        if (PlvScreenPointOf(point, pixel))
            SetCursorPos(pixel.x, pixel.y);
    }
    deliver(point, typed ? Acad::eFromKeyboard : 0);
}

AcGePoint3d PlvLastInputPoint()
{
    CursorState& c = cursor();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.last;
}

PlvPointPromptScope::PlvPointPromptScope()
{
    CursorState& c = cursor();
    std::lock_guard<std::mutex> lock(c.mutex);
    // A count rather than a flag, so the end of an inner prompt does not stop clicks from
    // answering the outer one.
    ++c.pointPrompts;
}

PlvPointPromptScope::~PlvPointPromptScope()
{
    CursorState& c = cursor();
    std::lock_guard<std::mutex> lock(c.mutex);
    --c.pointPrompts;
}

namespace plv::editor {

void setDragListener(std::function<void(const AcGePoint3d&)> listener)
{
    CursorState& c = cursor();
    std::lock_guard<std::mutex> lock(c.mutex);
    // There is one slot: a new listener replaces the one before it.
    c.dragListener = std::move(listener);
}

}  // namespace plv::editor
