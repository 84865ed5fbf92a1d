// Visual styles: theme handles of the known classes and the drawing of their parts.
#include "windows/uxtheme.h"

#include "windows/gdiapi.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

// Atomic because it is read without taking g_mutex.
std::atomic<bool> g_available{false};

// One opened theme. Its address serves as the HTHEME, and cls holds the upper-case name that
// DrawThemeBackground compares.
struct Theme {
    std::wstring cls;
};

std::mutex g_mutex;

// The handles now open. Callers hold g_mutex while they use the set; being a local static, it is
// built on first use.
std::set<Theme*>& Themes()
{
    static std::set<Theme*> themes;
    return themes;
}

// Looks the handle up by address without dereferencing it, so null, foreign and closed handles
// give null. The lock ends with the call, so the handle must stay open while the result is in use.
Theme* Find(HTHEME h)
{
    std::lock_guard<std::mutex> g(g_mutex);
    return Themes().count((Theme*)h) ? (Theme*)h : nullptr;
}

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = (wchar_t)std::towupper(c);
    return s;
}

// The first class of a semicolon-separated list that the stand-in draws.
std::wstring KnownClass(LPCWSTR list)
{
    std::wstring all = list ? Upper(list) : L"";
    size_t start = 0;
    // The test is <= so that an empty piece at the very end is still examined and then ends the
    // loop. For "Button;Header" the first piece ends at 6, the search resumes at 7 and HEADER is
    // returned. Blanks around a name are not trimmed.
    while (start <= all.size()) {
        size_t end = all.find(L';', start);
        std::wstring one = all.substr(start, end == std::wstring::npos ? end : end - start);
        if (one == L"HEADER" || one == L"PROGRESS" || one == L"COMBOBOX")
            return one;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return L"";
}

void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // TRIVERTEX channels are 16 bits wide, so each 8-bit value moves to the high byte: 242 becomes
    // 0xF200.
    TRIVERTEX v[2] = {{r.left, r.top, (COLOR16)(GetRValue(top) << 8),
                       (COLOR16)(GetGValue(top) << 8), (COLOR16)(GetBValue(top) << 8), 0},
                      {r.right, r.bottom, (COLOR16)(GetRValue(bottom) << 8),
                       (COLOR16)(GetGValue(bottom) << 8), (COLOR16)(GetBValue(bottom) << 8), 0}};
    GRADIENT_RECT g{0, 1};
    GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

// LineTo leaves out the end point, so callers pass an end one past the last pixel they want.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Frame(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void HeaderItem(HDC dc, RECT r, int state)
{
    COLORREF top = RGB(255, 255, 255), bottom = RGB(242, 243, 245);
    if (state == HIS_HOT)
        top = RGB(227, 247, 255), bottom = RGB(189, 237, 255);
    else if (state == HIS_PRESSED)
        top = RGB(188, 228, 249), bottom = RGB(141, 214, 247);
    VerticalGradient(dc, r, top, bottom);
    Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, RGB(213, 213, 213));
    // Any state but HIS_NORMAL gets the blue divider and also a left edge, even one that matches
    // neither colour pair above.
    COLORREF divider = state == HIS_NORMAL ? RGB(228, 229, 232) : RGB(147, 201, 227);
    // Stops above the bottom row, which keeps the grey line drawn there.
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, divider);
    if (state != HIS_NORMAL)
        Line(dc, r.left, r.top, r.left, r.bottom - 1, divider);
}

void ProgressBar(HDC dc, RECT r)
{
    HBRUSH fill = CreateSolidBrush(RGB(230, 230, 230));
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    // Drawn after the fill, which would otherwise cover the border.
    Frame(dc, r, RGB(188, 188, 188));
}

void ProgressChunk(HDC dc, RECT r)
{
    VerticalGradient(dc, r, RGB(50, 205, 70), RGB(6, 176, 37));
}

void DropDownButton(HDC dc, RECT r, int state)
{
    // The normal colours, which also serve a state not listed below.
    COLORREF top = RGB(242, 242, 242), bottom = RGB(221, 221, 221), edge = RGB(172, 172, 172);
    if (state == CBXS_HOT)
        top = RGB(234, 246, 253), bottom = RGB(190, 230, 253), edge = RGB(60, 127, 177);
    else if (state == CBXS_PRESSED)
        top = RGB(194, 228, 246), bottom = RGB(146, 202, 235), edge = RGB(44, 98, 139);
    else if (state == CBXS_DISABLED)
        top = bottom = RGB(244, 244, 244), edge = RGB(214, 214, 214);
    VerticalGradient(dc, r, top, bottom);
    Frame(dc, r, edge);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A downward triangle about the centre: in a 17 by 20 button the centre is 8,10 and the
    // corners are 4,8, 12,8 and 8,12.
    POINT arrow[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    COLORREF glyph = state == CBXS_DISABLED ? RGB(160, 160, 160) : RGB(0, 0, 0);
    HBRUSH b = CreateSolidBrush(glyph);
    HPEN p = CreatePen(PS_SOLID, 1, glyph);
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
    Polygon(dc, arrow, 3);
    // Brush and pen are put back before deletion, as a selected object must not be deleted.
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(p);
}

}  // namespace

// Governs opening and the two active queries. Handles already open go on drawing after it is
// switched off.
void PlvSetThemesAvailable(bool available)
{
    g_available = available;
}

bool PlvThemesAvailable()
{
    return g_available;
}

std::wstring PlvThemeClass(HTHEME theme)
{
    Theme* t = Find(theme);
    return t ? t->cls : L"";
}

HTHEME OpenThemeData(HWND, LPCWSTR classList)
{
    if (!g_available)
        return nullptr;
    std::wstring cls = KnownClass(classList);
    if (cls.empty())
        return nullptr;
    // A new object for each call, even for the same class, so each handle needs its own
    // CloseThemeData.
    auto* t = new Theme{cls};
    std::lock_guard<std::mutex> g(g_mutex);
    Themes().insert(t);
    return (HTHEME)t;
}

HRESULT CloseThemeData(HTHEME theme)
{
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = Themes().find((Theme*)theme);
    // A handle that is not in the set is refused before anything is deleted.
    if (it == Themes().end())
        return E_INVALIDARG;
    delete *it;
    Themes().erase(it);
    return S_OK;
}

BOOL IsThemeActive()
{
    return g_available ? TRUE : FALSE;
}

BOOL IsAppThemed()
{
    return g_available ? TRUE : FALSE;
}

HRESULT SetWindowTheme(HWND, LPCWSTR, LPCWSTR)
{
    return S_OK;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                            const RECT* clip)
{
    Theme* t = Find(theme);
    if (!t || !dc || !rect)
        return E_INVALIDARG;
    // Saved so that the clip below, and whatever the part's drawing changes, is undone on the way
    // out, for an unknown part as well.
    int saved = SaveDC(dc);
    if (clip)
        IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    HRESULT hr = S_OK;
    // The class has to be tested with the part, because HP_HEADERITEM, PP_BAR and
    // CP_DROPDOWNBUTTON are all 1.
    if (t->cls == L"HEADER" && part == HP_HEADERITEM)
        HeaderItem(dc, *rect, state);
    else if (t->cls == L"PROGRESS" && part == PP_BAR)
        ProgressBar(dc, *rect);
    else if (t->cls == L"PROGRESS" && part == PP_CHUNK)
        ProgressChunk(dc, *rect);
    else if (t->cls == L"COMBOBOX" && part == CP_DROPDOWNBUTTON)
        DropDownButton(dc, *rect, state);
    else
        hr = E_INVALIDARG;
    RestoreDC(dc, saved);
    return hr;
}

HRESULT DrawThemeParentBackground(HWND, HDC, const RECT*)
{
    // Nothing is drawn, so a caller has to paint its own background.
    return E_NOTIMPL;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME, int, int)
{
    // The parts drawn above fill their whole rectangle, so no parent background shows through.
    return FALSE;
}
