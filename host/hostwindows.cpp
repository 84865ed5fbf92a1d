#include "hostwindows.h"

#include "windowverbs.h"

#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/inputpoints.h"
#include "editor/sysvars.h"
#include "editor/views.h"
#include "editor/winmsgfilter.h"
#include "windows/oleidl.h"
#include "windows/wndapi.h"

#include <memory>

namespace {

const wchar_t* const kFrameClass = L"PlanivoHostFrame";
const wchar_t* const kViewClass = L"PlanivoHostView";

// While a modal dialog disables the frame, or a drag's loop takes the mouse and the keys, that
// loop is the only one the main thread runs; the frame's timer lets it take the script's window
// lines.
const UINT_PTR kScriptPumpTimer = 0x504C;
const UINT kScriptPumpIntervalMs = 10;
std::unique_ptr<PlvInputPump> g_ScriptPump;

void serveScriptLines()
{
    static bool serving = false;
    if (serving || !g_ScriptPump)
        return;
    serving = true;
    // One line a tick: what a line posted (a release that ends a drag, a click that closes the
    // dialog) is handled before the next line runs, as the user's next action would be.
    std::wstring line;
    if (g_ScriptPump && g_ScriptPump->tryTake(line)) {
        PlvCmdLineWrite(L"\n" + PlvTrim(line));
        PlvDispatchScriptVerb(line);
    }
    serving = false;
}

LRESULT hostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kScriptPumpTimer) {
        serveScriptLines();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool registerClass(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

// The main thread's message loop between two inputs of the command line; applications see
// each message first through their filters.
void serveMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT || PlvFilterWinMsg(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

HostWindows::~HostWindows()
{
    destroy();
}

bool HostWindows::create(const std::wstring& drawingName)
{
    // The drawing view hands the cursor's moves and clicks to the editor.
    static const bool registered = registerClass(kFrameClass, hostWindowProc) &&
                                   registerClass(kViewClass, PlvDrawingWindowProc);
    if (!registered)
        return false;
    resbuf screen{};
    int viewWidth = 1280, viewHeight = 720;
    if (acedGetVar(L"SCREENSIZE", &screen) == RTNORM && screen.resval.rpoint[0] > 0 &&
        screen.resval.rpoint[1] > 0) {
        viewWidth = static_cast<int>(screen.resval.rpoint[0]);
        viewHeight = static_cast<int>(screen.resval.rpoint[1]);
    }
    HWND frame = CreateWindowExW(0, kFrameClass, (L"AutoCAD - [" + drawingName + L"]").c_str(),
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, viewWidth,
                                 viewHeight + 80, nullptr, nullptr, nullptr, nullptr);
    if (!frame)
        return false;
    HWND view = CreateWindowExW(0, kViewClass, drawingName.c_str(), WS_CHILD | WS_VISIBLE, 0, 40,
                                viewWidth, viewHeight, frame, nullptr, nullptr, nullptr);
    if (!view) {
        DestroyWindow(frame);
        return false;
    }
    ShowWindow(frame, SW_SHOW);
    PlvSetHostWindows(frame, view);
    // The drawing opens showing all of model space.
    PlvZoomExtents();
    PlvSetMessagePump(serveMessages);
    g_ScriptPump.reset(new PlvInputPump([frame](const std::wstring& line) {
        return (!IsWindowEnabled(frame) || PlvInDragLoop()) && IsWindowVerbLine(line);
    }));
    SetTimer(frame, kScriptPumpTimer, kScriptPumpIntervalMs, nullptr);
    m_created = true;
    return true;
}

void HostWindows::destroy()
{
    if (!m_created)
        return;
    m_created = false;
    PlvSetMessagePump(nullptr);
    HWND frame = adsw_acadMainWnd();
    if (frame)
        KillTimer(frame, kScriptPumpTimer);
    g_ScriptPump.reset();
    PlvSetHostWindows(nullptr, nullptr);
    if (frame && IsWindow(frame))
        DestroyWindow(frame);
}
