// Text output and measurement: TextOut, ExtTextOut and DrawText with prefixes, alignment, word
// breaks and end ellipses.
#include "windows/gdiinternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace plv::gdi;

namespace {

// Measures strings and paints them into a device context through cairo. The public calls read the
// context's text state and give up with zero when there is none; ExtTextOutW and DrawTextW then
// pass finished runs to DrawRun. DrawTextW first builds its lines in a fixed order, line breaks,
// word wrap, prefix removal, then ellipsis, so that the ellipsis is fitted to the text as shown.
// Extents and drawing share TextWidth and MetricsOf, which keeps them in step.
struct Line {
    std::wstring text;
    int underline = -1;  // index of the character after a prefix ampersand
};

// A negative count reads up to the terminator; otherwise exactly count characters are taken,
// embedded nulls included, so the buffer must hold that many. Null text gives an empty string.
std::wstring Slice(LPCWSTR text, int count)
{
    if (!text)
        return L"";
    if (count < 0)
        return std::wstring(text);
    return std::wstring(text, text + count);
}

// Removes prefix ampersands: "&&" stands for "&", "&x" underlines x.
Line StripPrefix(const std::wstring& s)
{
    Line l;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'&' && i + 1 < s.size()) {
            ++i;
            // Taken before the character is appended, so the index refers to the stripped text,
            // and only the first prefix counts: "E&xit" becomes "Exit" with underline 1.
            if (s[i] != L'&' && l.underline < 0)
                l.underline = (int)l.text.size();
        } else if (s[i] == L'&') {
            continue;
        }
        l.text += s[i];
    }
    return l;
}

// Paints clip, background, glyphs and rules in that order, so the background cannot cover the
// text. opaqueRect replaces the run's own box as the filled area.
void DrawRun(HDC dc, int x, int y, const std::wstring& text, const TextState& ts, const RECT* clip,
             bool opaque, const RECT* opaqueRect, int underline)
{
    cairo_t* cr = ContextOf(dc);
    if (!cr)
        return;
    FontMetrics fm = MetricsOf(ts.font);
    int width = TextWidth(ts.font, text);
    // TA_CENTER (6) includes the TA_RIGHT bit (2), so only the remaining bit 4 tells the two
    // apart. A run 40 wide at x 100 starts at 80 when centred and at 60 when right-aligned.
    if (ts.textAlign & TA_CENTER & ~TA_RIGHT)
        x -= width / 2;
    else if (ts.textAlign & TA_RIGHT)
        x -= width;
    int top = y;
    // TA_BASELINE (24) includes the TA_BOTTOM bit (8), so all of its bits are compared, and it is
    // tested first.
    if ((ts.textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - fm.ascent;
    else if (ts.textAlign & TA_BOTTOM)
        top = y - fm.height;
    if (clip) {
        cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left,
                        clip->bottom - clip->top);
        cairo_clip(cr);
    }
    if (opaque) {
        SetSourceColor(cr, ts.bkColor);
        RECT r = opaqueRect ? *opaqueRect : RECT{x, top, x + width, top + fm.height};
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
    }
    if (!text.empty()) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        cairo_set_scaled_font(cr, ScaledFontOf(ts.font));
        SetSourceColor(cr, ts.textColor);
        cairo_move_to(cr, x, top + fm.ascent);
        std::string utf8 = ToUtf8(text);
        cairo_show_text(cr, utf8.c_str());
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        LOGFONTW lf{};
        GetObjectW(ts.font, sizeof lf, &lf);
        auto rule = [&](int from, int to) {
            int ux0 = x + TextWidth(ts.font, text.substr(0, from));
            int ux1 = x + TextWidth(ts.font, text.substr(0, to));
            cairo_rectangle(cr, ux0, top + fm.ascent + 1, ux1 - ux0, 1);
            cairo_fill(cr);
        };
        if (lf.lfUnderline)
            rule(0, (int)text.size());
        else if (underline >= 0 && underline < (int)text.size())
            rule(underline, underline + 1);
        if (lf.lfStrikeOut) {
            cairo_rectangle(cr, x, top + fm.ascent - fm.ascent / 3, width, 1);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
}

// "\r\n" counts as one break. At least one line comes back, and a trailing break adds an empty
// one: "a\n" gives "a" and "".
std::vector<std::wstring> SplitLines(const std::wstring& s)
{
    std::vector<std::wstring> out(1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') {
            out.emplace_back();
            ++i;
        } else if (s[i] == L'\n' || s[i] == L'\r') {
            out.emplace_back();
        } else {
            out.back() += s[i];
        }
    }
    return out;
}

// Fills each line with words until the next would exceed width. A word wider than that is not cut
// but gets a line alone. Empty words between adjacent spaces are joined back, so inner runs of
// spaces survive.
std::vector<std::wstring> WrapLine(HFONT font, const std::wstring& s, int width)
{
    std::vector<std::wstring> out;
    std::wstring cur;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && s[j] != L' ')
            ++j;
        std::wstring word = s.substr(i, j - i);
        std::wstring candidate = cur.empty() ? word : cur + L" " + word;
        if (!cur.empty() && TextWidth(font, candidate) > width) {
            out.push_back(cur);
            cur = word;
        } else {
            cur = candidate;
        }
        i = j < s.size() ? j + 1 : j;
    }
    // Pushed even when empty, so a blank line keeps its height.
    out.push_back(cur);
    return out;
}

// If not even the dots fit, they are returned alone and are wider than width.
std::wstring WithEllipsis(HFONT font, const std::wstring& s, int width)
{
    if (TextWidth(font, s) <= width)
        return s;
    std::wstring base = s;
    while (!base.empty() && TextWidth(font, base + L"...") > width)
        base.pop_back();
    return base + L"...";
}

}  // namespace

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT*)
{
    TextState ts;
    if (!TextStateOf(dc, ts))
        return FALSE;
    std::wstring s = Slice(text, (int)count);
    // The passed x and y are replaced by the current point, which then advances by the run's width
    // so that the next call continues there.
    if (ts.textAlign & TA_UPDATECP) {
        x = ts.current.x;
        y = ts.current.y;
        SetCurrentPosition(dc, POINT{x + TextWidth(ts.font, s), y});
    }
    // ETO_OPAQUE fills the whole rectangle in any background mode, even for empty text; otherwise
    // OPAQUE mode fills just the text's box.
    bool opaqueRect = (options & ETO_OPAQUE) && rect;
    DrawRun(dc, x, y, s, ts, (options & ETO_CLIPPED) ? rect : nullptr,
            opaqueRect || (ts.bkMode == OPAQUE && !s.empty()), opaqueRect ? rect : nullptr, -1);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    // Clamped because Slice would take a negative count as terminated text.
    return ExtTextOutW(dc, x, y, 0, nullptr, text, (UINT)std::max(0, count), nullptr);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    TextState ts;
    if (!TextStateOf(dc, ts) || !rect)
        return 0;
    FontMetrics fm = MetricsOf(ts.font);
    std::wstring s = Slice(text, count);
    int width = rect->right - rect->left;
    std::vector<Line> lines;
    auto addLine = [&](const std::wstring& raw) {
        Line l = (format & DT_NOPREFIX) ? Line{raw, -1} : StripPrefix(raw);
        if (format & DT_HIDEPREFIX)
            l.underline = -1;
        lines.push_back(l);
    };
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : s)
            if (c != L'\r' && c != L'\n')
                one += c;
        addLine(one);
    } else {
        for (auto& raw : SplitLines(s)) {
            if (format & DT_WORDBREAK) {
                for (auto& piece : WrapLine(ts.font, raw, width))
                    addLine(piece);
            } else {
                addLine(raw);
            }
        }
    }
    if (format & DT_END_ELLIPSIS)
        for (auto& l : lines) {
            std::wstring e = WithEllipsis(ts.font, l.text, width);
            if (e != l.text) {
                l.text = e;
                // The marked character may have been cut off, so the mark goes too.
                l.underline = -1;
            }
        }
    int total = fm.height * (int)lines.size();
    // Stops before drawing: rect takes the widest line and the total height, after wrapping and
    // ellipsis, as a drawing call would lay them out.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (auto& l : lines)
            widest = std::max(widest, TextWidth(ts.font, l.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    // Vertical alignment applies to single lines only. Text 16 high in a rectangle 30 high starts
    // 7 rows down.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - fm.height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - fm.height;
    }
    TextState draw = ts;
    // x and y are already the line's top-left corner; the context's own alignment would shift it
    // again.
    draw.textAlign = 0;
    for (auto& l : lines) {
        int w = TextWidth(ts.font, l.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        DrawRun(dc, x, y, l.text, draw, (format & DT_NOCLIP) ? nullptr : rect,
                ts.bkMode == OPAQUE && !l.text.empty(), nullptr, l.underline);
        y += fm.height;
    }
    return total;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    TextState ts;
    if (!TextStateOf(dc, ts) || !size)
        return FALSE;
    size->cx = TextWidth(ts.font, Slice(text, std::max(0, count)));
    size->cy = MetricsOf(ts.font).height;
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                           LPSIZE size)
{
    TextState ts;
    if (!TextStateOf(dc, ts))
        return FALSE;
    std::wstring s = Slice(text, std::max(0, count));
    int fitted = 0;
    // Measures each prefix from the start, so dx holds running widths, also past maxExtent. Widths
    // 7, 14 and 21 with maxExtent 15 give a fit of 2.
    for (int i = 1; i <= (int)s.size(); ++i) {
        int w = TextWidth(ts.font, s.substr(0, i));
        if (dx)
            dx[i - 1] = w;
        if (w <= maxExtent)
            fitted = i;
    }
    if (fit)
        *fit = fitted;
    if (size) {
        size->cx = TextWidth(ts.font, s);
        size->cy = MetricsOf(ts.font).height;
    }
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm)
{
    TextState ts;
    if (!TextStateOf(dc, ts) || !tm)
        return FALSE;
    FontMetrics fm = MetricsOf(ts.font);
    LOGFONTW lf{};
    GetObjectW(ts.font, sizeof lf, &lf);
    memset(tm, 0, sizeof *tm);
    tm->tmHeight = fm.height;
    tm->tmAscent = fm.ascent;
    tm->tmDescent = fm.descent;
    tm->tmInternalLeading = fm.internalLeading;
    tm->tmAveCharWidth = fm.aveCharWidth;
    tm->tmMaxCharWidth = fm.maxCharWidth;
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmPitchAndFamily = FF_SWISS | 0x06;
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

// A null name asks for the size with terminator, 13 for "MS Shell Dlg". Otherwise the result
// leaves the terminator out: a count of 6 copies "MS Sh" and returns 5, and a count of 0 writes
// nothing.
int GetTextFaceW(HDC dc, int count, LPWSTR name)
{
    TextState ts;
    if (!TextStateOf(dc, ts))
        return 0;
    LOGFONTW lf{};
    GetObjectW(ts.font, sizeof lf, &lf);
    std::wstring face = lf.lfFaceName[0] ? lf.lfFaceName : L"MS Shell Dlg";
    if (!name)
        return (int)face.size() + 1;
    int n = std::min<int>((int)face.size(), count - 1);
    if (n < 0)
        return 0;
    wmemcpy(name, face.c_str(), n);
    name[n] = 0;
    return n;
}
