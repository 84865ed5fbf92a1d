#include "windowverbs.h"

#include "editor/cmdline.h"
#include "editor/docman.h"
#include "runtime/wformat.h"
#include "windows/win.h"

#include <chrono>
#include <cwchar>
#include <cwctype>
#include <thread>

namespace {

const wchar_t* const kVerbs[] = {L"click", L"key", L"wait", L"shot", L"menu", L"move"};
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
    point = POINT{x, y};
    return true;
}

// Serves the calling thread's messages for a moment.
void ServeFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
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
    POINT point{};
    if (ParsePoint(what, point)) {
        PlvMoveCursor(point);
        PlvMouseButton(WM_LBUTTONDOWN, point);
        PlvMouseButton(WM_LBUTTONUP, point);
        return true;
    }
    long id = 0;
    if (!ParseInt(what, id))
        return Fail(L"click needs a control id, a point x,y or CLOSE.");
    HWND control = GetDlgItem(target, static_cast<int>(id));
    PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    return true;
}

bool Key(const std::wstring& args)
{
    const std::wstring name = PlvToUpper(PlvTrim(args));
    int key = 0;
    if (name == L"ESC" || name == L"ESCAPE")
        key = VK_ESCAPE;
    else if (name == L"ENTER" || name == L"RETURN")
        key = VK_RETURN;
    else if (name == L"TAB")
        key = VK_TAB;
    else if (name == L"SPACE")
        key = VK_SPACE;
    else if (name.size() == 1 && (std::iswalnum(name[0])))
        key = name[0];
    if (key == 0)
        return Fail(L"Unknown key \"" + PlvTrim(args) + L"\".");
    PlvKeyStroke(key);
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

bool Shot(const std::wstring& args)
{
    const std::wstring path = PlvTrim(args);
    HWND target = TargetWindow();
    if (path.empty() || !target)
        return Fail(L"shot needs a file name and a window.");
    if (!PlvSaveWindowPng(target, path))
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

bool Move(const std::wstring& args)
{
    POINT point{};
    if (!ParsePoint(args, point))
        return Fail(L"move needs a point x,y.");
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
