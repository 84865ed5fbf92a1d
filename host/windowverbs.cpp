#include "windowverbs.h"

#include "database/dbdatabase.h"
#include "editor/cmdline.h"
#include "editor/docman.h"
#include "editor/drawingpicture.h"
#include "editor/inputpoints.h"
#include "editor/prompts.h"
#include "editor/sysvars.h"
#include "editor/winmsgfilter.h"
#include "runtime/wformat.h"
#include "windows/win.h"

#include <chrono>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <thread>
#include <vector>

namespace {

const wchar_t* const kVerbs[] = {L"click", L"key", L"type", L"wait", L"shot", L"menu", L"move"};
// A "wait until" gives up after this long, so that a script waiting for a text that never
// comes ends with an error instead of hanging.
const int kWaitUntilLimitMs = 60000;
const int kWaitStepMs = 5;

// The window a user would act on: the active dialog, else the host's main window.
HWND TargetWindow()
{
    HWND active = GetActiveWindow();
    return active && IsWindow(active) ? active : adsw_acadMainWnd();
}

bool ParseInt(const std::wstring& text, long& value)
{
    const std::wstring word = PlvTrim(text);
    if (word.empty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstol(word.c_str(), &end, 10);
    return end && *end == L'\0';
}

bool ParsePoint(const std::wstring& text, POINT& point)
{
    const std::wstring word = PlvTrim(text);
    const std::size_t comma = word.find(L',');
    long x = 0, y = 0;
    if (comma == std::wstring::npos || !ParseInt(word.substr(0, comma), x) ||
        !ParseInt(word.substr(comma + 1), y))
        return false;
    point = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

// A point of a script line in screen coordinates: "x,y" on the screen, or "ID x,y" in the client
// area of the control ID of the window a user would act on (so that a script needs no layout).
bool ParseWindowPoint(HWND target, const std::wstring& text, POINT& point)
{
    if (ParsePoint(text, point))
        return true;
    std::wstring rest;
    long id = 0;
    if (!target || !ParseInt(PlvFirstWord(PlvTrim(text), &rest), id) || !ParsePoint(rest, point))
        return false;
    HWND control = GetDlgItem(target, static_cast<int>(id));
    return control && ClientToScreen(control, &point);
}

// Serves the calling thread's messages for a moment, as the host's message loop does.
void ServeFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT || PlvFilterWinMsg(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
    } while (std::chrono::steady_clock::now() < until);
}

bool ShowsText(HWND window, const std::wstring& text)
{
    wchar_t buffer[600] = {};
    GetWindowTextW(window, buffer, 599);
    if (std::wstring(buffer).find(text) != std::wstring::npos)
        return true;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ShowsText(child, text))
            return true;
    return false;
}

bool Fail(const std::wstring& message)
{
    PlvCmdLineWrite(L"\n" + message);
    return false;
}

// A control shown inside a child dialog of the window (a page of a property sheet).
HWND FindShownControl(HWND window, int id)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        if (GetDlgCtrlID(child) == id)
            return child;
        if (HWND inner = FindShownControl(child, id))
            return inner;
    }
    return nullptr;
}

void ClickAt(POINT point)
{
    PlvMoveCursor(point);
    PlvMouseButton(WM_LBUTTONDOWN, point);
    PlvMouseButton(WM_LBUTTONUP, point);
}

POINT CentreOf(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The n-th tab (from 1) of the window's tab control, clicked as a user would.
bool ClickTab(HWND window, const std::wstring& number)
{
    long n = 0;
    HWND tabs = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr);
    RECT rect{};
    if (!ParseInt(number, n) || n < 1 || !tabs ||
        !SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(n - 1),
                      reinterpret_cast<LPARAM>(&rect)))
        return Fail(L"click tab needs the number of a tab of the active window.");
    MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    ClickAt(CentreOf(rect));
    return true;
}

bool Click(const std::wstring& args)
{
    const std::wstring what = PlvTrim(args);
    HWND target = TargetWindow();
    if (!target)
        return Fail(L"No window to click.");
    if (PlvToUpper(what) == L"CLOSE") {
        PostMessageW(target, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    std::wstring rest;
    const std::wstring how = PlvToUpper(PlvFirstWord(what, &rest));
    if (how == L"TAB")
        return ClickTab(target, rest);
    POINT point{};
    if (ParseWindowPoint(target, what, point)) {
        ClickAt(point);
        return true;
    }
    // "click down x,y" ... "click up x,y" hold the left button across the lines between (a
    // drag); "click double x,y" is a double click.
    if ((how == L"DOWN" || how == L"UP" || how == L"DOUBLE") &&
        ParseWindowPoint(target, rest, point)) {
        PlvMoveCursor(point);
        if (how != L"UP")
            PlvMouseButton(WM_LBUTTONDOWN, point);
        if (how == L"DOUBLE") {
            PlvMouseButton(WM_LBUTTONUP, point);
            PlvMouseButton(WM_LBUTTONDBLCLK, point);
        }
        if (how != L"DOWN")
            PlvMouseButton(WM_LBUTTONUP, point);
        return true;
    }
    long id = 0;
    if (!ParseInt(what, id))
        return Fail(L"click needs a control id, a point x,y or ID x,y (after DOWN, UP or DOUBLE), "
                    L"tab N or CLOSE.");
    HWND control = GetDlgItem(target, static_cast<int>(id));
    if (!control) {
        // A control on a page of the dialog gets the mouse click a user would give it.
        if (HWND shown = FindShownControl(target, static_cast<int>(id))) {
            RECT rect{};
            GetWindowRect(shown, &rect);
            ClickAt(CentreOf(rect));
            return true;
        }
    }
    PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    return true;
}

int KeyCode(const std::wstring& upperName)
{
    struct Named {
        const wchar_t* name;
        int key;
    };
    static const Named kNames[] = {
        {L"ESC", VK_ESCAPE},    {L"ESCAPE", VK_ESCAPE}, {L"ENTER", VK_RETURN},
        {L"RETURN", VK_RETURN}, {L"TAB", VK_TAB},       {L"SPACE", VK_SPACE},
        {L"DELETE", VK_DELETE}, {L"DEL", VK_DELETE},    {L"CTRL", VK_CONTROL},
        {L"SHIFT", VK_SHIFT},   {L"ALT", VK_MENU},      {L"MBUTTON", VK_MBUTTON},
        {L"UP", VK_UP},         {L"DOWN", VK_DOWN},     {L"LEFT", VK_LEFT},
        {L"RIGHT", VK_RIGHT},   {L"HOME", VK_HOME},     {L"END", VK_END},
        {L"PGUP", VK_PRIOR},    {L"PAGEUP", VK_PRIOR},  {L"PGDN", VK_NEXT},
        {L"PAGEDOWN", VK_NEXT}, {L"BACK", VK_BACK},     {L"BACKSPACE", VK_BACK},
    };
    for (const Named& n : kNames)
        if (upperName == n.name)
            return n.key;
    if (upperName.size() == 1 && std::iswalnum(upperName[0]))
        return upperName[0];
    return 0;
}

// "key NAME", "key CTRL+NAME" (modifiers CTRL, SHIFT, ALT held during the stroke), or
// "key down NAME" / "key up NAME" to hold a key or the middle mouse button across lines
// ("key down" alone is the Down arrow).
bool Key(const std::wstring& args)
{
    std::wstring rest;
    const std::wstring first = PlvToUpper(PlvFirstWord(args, &rest));
    // "key DOWN" alone is the arrow key; with a key after it, the key is held.
    if ((first == L"DOWN" || first == L"UP") && !PlvTrim(rest).empty()) {
        const int key = KeyCode(PlvToUpper(PlvTrim(rest)));
        if (key == 0)
            return Fail(L"Unknown key \"" + PlvTrim(rest) + L"\".");
        PlvSetKeyDown(key, first == L"DOWN");
        return true;
    }
    std::wstring name = PlvToUpper(PlvTrim(args));
    std::vector<int> modifiers;
    for (size_t plus = name.find(L'+'); plus != std::wstring::npos && plus + 1 < name.size();
         plus = name.find(L'+')) {
        const int modifier = KeyCode(name.substr(0, plus));
        if (modifier != VK_CONTROL && modifier != VK_SHIFT && modifier != VK_MENU)
            return Fail(L"Unknown modifier in \"" + PlvTrim(args) + L"\".");
        modifiers.push_back(modifier);
        name.erase(0, plus + 1);
    }
    const int key = KeyCode(name);
    if (key == 0)
        return Fail(L"Unknown key \"" + PlvTrim(args) + L"\".");
    for (int m : modifiers)
        PlvSetKeyDown(m, true);
    PlvKeyStroke(key);
    if (!modifiers.empty()) {
        // The window reads the modifiers when it handles the key: serve it before letting go.
        ServeFor(0);
        for (int m : modifiers)
            PlvSetKeyDown(m, false);
    }
    return true;
}

// Characters typed into the window with the focus, as a keyboard (or an input method) would
// deliver them.
bool Type(const std::wstring& args)
{
    HWND focus = GetFocus();
    if (!focus)
        return Fail(L"No window has the focus to type into.");
    for (wchar_t c : args)
        PostMessageW(focus, WM_CHAR, static_cast<WPARAM>(c), 1);
    return true;
}

bool Wait(const std::wstring& args)
{
    std::wstring rest;
    const std::wstring first = PlvFirstWord(args, &rest);
    if (PlvToUpper(first) == L"UNTIL") {
        const std::wstring text = PlvTrim(rest);
        for (int waited = 0; waited < kWaitUntilLimitMs; waited += kWaitStepMs) {
            HWND target = TargetWindow();
            if (target && ShowsText(target, text))
                return true;
            ServeFor(kWaitStepMs);
        }
        return Fail(L"\"" + text + L"\" was not shown.");
    }
    long ms = 0;
    if (!ParseInt(args, ms) || ms < 0)
        return Fail(L"wait needs milliseconds or UNTIL text.");
    ServeFor(static_cast<int>(ms));
    return true;
}

// "drawing FILE.png [x1,y1 x2,y2]": model space with the transient graphics, fitted to what
// there is or to the window given, in the size of the drawing window.
bool ShotDrawing(const std::wstring& args)
{
    const std::wstring line = PlvTrim(args);
    const size_t blank = line.find_first_of(L" \t");
    const std::wstring path = line.substr(0, blank);
    const std::wstring rest = blank == std::wstring::npos ? L"" : PlvTrim(line.substr(blank));
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (path.empty() || !db)
        return Fail(L"shot drawing needs a file name and an open drawing.");
    resbuf size{};
    int width = 1280, height = 720;
    if (acedGetVar(L"SCREENSIZE", &size) == RTNORM && size.resval.rpoint[0] >= 1 &&
        size.resval.rpoint[1] >= 1) {
        width = static_cast<int>(size.resval.rpoint[0]);
        height = static_cast<int>(size.resval.rpoint[1]);
    }
    std::unique_ptr<PlvDrawingPicture> picture;
    if (rest.empty()) {
        picture = PlvDrawingPicture::render(db, width, height);
    } else {
        std::wstring second;
        const std::wstring first = PlvFirstWord(rest, &second);
        ads_point a, b;
        if (!PlvParsePoint(first, a) || !PlvParsePoint(second, b))
            return Fail(L"shot drawing takes a window as two points x1,y1 x2,y2.");
        picture = PlvDrawingPicture::render(db, width, height, AcGePoint2d(a[0], a[1]),
                                            AcGePoint2d(b[0], b[1]));
    }
    if (!picture || !picture->savePng(path))
        return Fail(L"Cannot save the picture " + path + L".");
    return true;
}

// A drop-down that is open over the window: a popup holding the mouse capture.
HWND OpenDropDown(HWND target)
{
    HWND capture = GetCapture();
    if (!capture || capture == target || !IsWindowVisible(capture) ||
        !(GetWindowLongW(capture, GWL_STYLE) & WS_POPUP))
        return nullptr;
    return capture;
}

// The window and its open drop-down as the screen shows them: one picture of both.
bool SaveWithDropDown(HWND target, HWND dropDown, const std::wstring& path)
{
    RECT window{}, drop{}, both{};
    GetWindowRect(target, &window);
    GetWindowRect(dropDown, &drop);
    UnionRect(&both, &window, &drop);
    HDC screen = GetDC(nullptr);
    HDC canvas = CreateCompatibleDC(screen);
    HDC source = CreateCompatibleDC(screen);
    HBITMAP picture =
        CreateCompatibleBitmap(screen, both.right - both.left, both.bottom - both.top);
    HGDIOBJ oldPicture = SelectObject(canvas, picture);
    const RECT area{0, 0, both.right - both.left, both.bottom - both.top};
    FillRect(canvas, &area, GetSysColorBrush(COLOR_APPWORKSPACE));
    for (HWND shown : {target, dropDown}) {
        RECT at{};
        GetWindowRect(shown, &at);
        HBITMAP capture = PlvCaptureWindow(shown);
        HGDIOBJ oldSource = SelectObject(source, capture);
        BitBlt(canvas, at.left - both.left, at.top - both.top, at.right - at.left,
               at.bottom - at.top, source, 0, 0, SRCCOPY);
        SelectObject(source, oldSource);
        DeleteObject(capture);
    }
    SelectObject(canvas, oldPicture);
    DeleteDC(source);
    DeleteDC(canvas);
    ReleaseDC(nullptr, screen);
    const bool saved = PlvSaveBitmapPng(picture, path);
    DeleteObject(picture);
    return saved;
}

bool Shot(const std::wstring& args)
{
    std::wstring rest;
    if (PlvFirstWord(args, &rest) == L"drawing")
        return ShotDrawing(rest);
    const std::wstring path = PlvTrim(args);
    HWND target = TargetWindow();
    if (path.empty() || !target)
        return Fail(L"shot needs a file name and a window.");
    HWND dropDown = OpenDropDown(target);
    const bool saved =
        dropDown ? SaveWithDropDown(target, dropDown, path) : PlvSaveWindowPng(target, path);
    if (!saved)
        return Fail(L"Cannot save the screenshot " + path + L".");
    return true;
}

bool Menu(const std::wstring& args)
{
    long id = 0;
    if (!ParseInt(args, id))
        return Fail(L"menu needs a command id.");
    HWND target = TargetWindow();
    if (!target || !PlvChooseMenuCommand(target, static_cast<UINT>(id)))
        return Fail(L"Menu command " + std::to_wstring(id) + L" is not available.");
    return true;
}

// "move x,y" (a screen point) or "move drawing x,y" (a point of the drawing, which the drawing
// window must show).
bool Move(const std::wstring& args)
{
    std::wstring rest;
    if (PlvFirstWord(args, &rest) == L"drawing") {
        ads_point p;
        if (!PlvParsePoint(rest, p))
            return Fail(L"move drawing needs a point x,y.");
        if (!PlvMoveCursorToDrawingPoint(AcGePoint3d(p[0], p[1], 0.0)))
            return Fail(L"The point " + PlvTrim(rest) + L" is not in the drawing window.");
        return true;
    }
    POINT point{};
    if (!ParseWindowPoint(TargetWindow(), args, point))
        return Fail(L"move needs a point x,y or ID x,y.");
    PlvMoveCursor(point);
    return true;
}

bool Report(bool ok, const wchar_t* verb)
{
    if (!ok)
        PlvReportScriptError(std::wstring(verb) + L" failed.");
    return ok;
}

}  // namespace

void RegisterWindowVerbs()
{
    PlvRegisterScriptVerb(L"click",
                          [](const std::wstring& a) { return Report(Click(a), L"click"); });
    PlvRegisterScriptVerb(L"key", [](const std::wstring& a) { return Report(Key(a), L"key"); });
    PlvRegisterScriptVerb(L"type", [](const std::wstring& a) { return Report(Type(a), L"type"); });
    PlvRegisterScriptVerb(L"wait", [](const std::wstring& a) { return Report(Wait(a), L"wait"); });
    PlvRegisterScriptVerb(L"shot", [](const std::wstring& a) { return Report(Shot(a), L"shot"); });
    PlvRegisterScriptVerb(L"menu", [](const std::wstring& a) { return Report(Menu(a), L"menu"); });
    PlvRegisterScriptVerb(L"move", [](const std::wstring& a) { return Report(Move(a), L"move"); });
}

bool IsWindowVerbLine(const std::wstring& line)
{
    const std::wstring word = PlvFirstWord(PlvTrim(line));
    for (const wchar_t* verb : kVerbs)
        if (word == verb)
            return true;
    return false;
}
