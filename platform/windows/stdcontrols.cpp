// The standard controls that dialog templates name: Static, Button and Edit.
#include "windows/comctl.h"
#include "windows/dlgapi.h"
#include "windows/gdiapi.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

ATOM PlvRegisterSystemClass(const WNDCLASSEXW* wc);

// Measures on the screen DC, so it needs no window; null stands for the default GUI font. The old
// font goes back in before the DC is released.
int plv::wnd::ControlFontHeight(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}
void PlvRegisterToolTipClass();
void PlvRegisterComboBoxClass();
void PlvRegisterDateTimePickClass();
void PlvRegisterTabControlClass();

namespace {

// Each control keeps its state behind the first slot of its window extra bytes.
template <class T>
T* DataOf(HWND h)
{
    return (T*)GetWindowLongPtrW(h, 0);
}

// Sends the notification synchronously: the parent's handler runs before this returns and may
// query the control, so callers store their new state first. A control without a parent sends
// nothing.
void Notify(HWND h, WORD code)
{
    HWND parent = GetParent(h);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

std::wstring TextOf(HWND h)
{
    int n = GetWindowTextLengthW(h);
    std::wstring s(n + 1, L'\0');
    GetWindowTextW(h, s.data(), n + 1);
    s.resize(n);
    return s;
}

// Asks the parent first, as it may pick a brush and also set colours on dc; DefWindowProcW
// supplies the brush if there is no parent or it returns null. Call this before setting text
// colours, or the parent's handler could override them.
HBRUSH CtlColor(HWND h, HDC dc, UINT msg)
{
    HWND parent = GetParent(h);
    HBRUSH b = parent ? (HBRUSH)SendMessageW(parent, msg, (WPARAM)dc, (LPARAM)h) : nullptr;
    if (!b)
        b = (HBRUSH)DefWindowProcW(h, msg, (WPARAM)dc, (LPARAM)h);
    return b;
}

// A control that shows its window text as its label paints when the text or its enabled state
// changes, background and all.
bool HandleLabelRepaint(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // A true return means that result already holds the answer, so StaticProc and ButtonProc
    // return it without reaching their own switch.
    switch (msg) {
    case WM_SETTEXT:
        result = DefWindowProcW(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE);
        return true;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        result = 0;
        return true;
    case WM_ERASEBKGND:
        result = 1;
        return true;
    default:
        return false;
    }
}

// ---- Static ----

struct StaticData {
    HFONT font = nullptr;
    // Set through STM_SETIMAGE or STM_SETICON. Replacing it hands the old handle back to the
    // sender instead of deleting it.
    HANDLE image = nullptr;
};

// Rectangles, frames, etched lines and owner-drawn controls finish in the first switch and do not
// ask the parent for a brush. The remaining types get a filled background before any content.
void PaintStatic(HWND h, HDC dc)
{
    StaticData* d = DataOf<StaticData>(h);
    RECT rc;
    GetClientRect(h, &rc);
    DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
    DWORD type = style & SS_TYPEMASK;
    switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        int color = (type == SS_BLACKRECT || type == SS_BLACKFRAME) ? COLOR_WINDOWFRAME
                    : (type == SS_GRAYRECT || type == SS_GRAYFRAME) ? COLOR_BTNSHADOW
                                                                    : COLOR_BTNHIGHLIGHT;
        // Relies on the order of the SS_ values: the three filled types, 4 to 6, come before the
        // three frame types, 7 to 9.
        if (type <= SS_WHITERECT)
            FillRect(dc, &rc, GetSysColorBrush(color));
        else
            FrameRect(dc, &rc, GetSysColorBrush(color));
        return;
    }
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &rc, EDGE_ETCHED,
                 type == SS_ETCHEDHORZ   ? BF_TOP
                 : type == SS_ETCHEDVERT ? BF_LEFT
                                         : BF_RECT);
        return;
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis{ODT_STATIC, (UINT)GetDlgCtrlID(h), 0, ODA_DRAWENTIRE, 0, h, dc, rc, 0};
        SendMessageW(GetParent(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
        return;
    }
    default:
        break;
    }
    HBRUSH brush = CtlColor(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, brush);
    if (type == SS_BITMAP) {
        if (d && d->image) {
            BITMAP bm{};
            GetObjectW(d->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, d->image);
            // A 40 pixel bitmap in a control 100 wide starts at x = 30. A bitmap wider than the
            // control gets a negative x, which crops both sides evenly.
            int x = (style & SS_CENTERIMAGE) ? (rc.right - bm.bmWidth) / 2 : 0;
            int y = (style & SS_CENTERIMAGE) ? (rc.bottom - bm.bmHeight) / 2 : 0;
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, bm.bmWidth, bm.bmHeight, bf);
            // The bitmap must leave the memory DC before the DC is deleted, so that it can be
            // selected again at the next paint.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    if (type == SS_ICON)
        return;
    UINT format = DT_EXPANDTABS;
    switch (type) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        format |= DT_SINGLELINE;
        break;
    case SS_LEFTNOWORDWRAP:
        break;
    default:
        format |= DT_WORDBREAK;
        break;
    }
    // DT_VCENTER works only together with DT_SINGLELINE, so a centred label gives up word
    // wrapping.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (style & SS_ENDELLIPSIS)
        format |= DT_END_ELLIPSIS;
    HGDIOBJ oldFont = d && d->font ? SelectObject(dc, d->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // Only a disabled control forces its own text colour; otherwise a colour set by the parent
    // during CtlColor stays in force.
    if (style & WS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    std::wstring text = TextOf(h);
    DrawTextW(dc, text.c_str(), (int)text.size(), &rc, format);
    if (oldFont)
        SelectObject(dc, oldFont);
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    if (plv::wnd::HandleControlState<StaticData>(h, msg, wParam, lParam, handled) ||
        HandleLabelRepaint(h, msg, wParam, lParam, handled))
        return handled;
    StaticData* d = DataOf<StaticData>(h);
    switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { PaintStatic(h, dc); });
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONUP:
        if (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY)
            Notify(h, STN_CLICKED);
        return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
        HANDLE old = d ? d->image : nullptr;
        // The icon message carries its handle in wParam, while the image message carries it in
        // lParam and uses wParam for the image type, which is not looked at here.
        if (d)
            d->image = (HANDLE)(msg == STM_SETICON ? wParam : lParam);
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return d ? (LRESULT)d->image : 0;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

// ---- Button ----

struct ButtonData {
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    // Drawn pressed, and the condition for a click on release. A mouse press sets it together with
    // captured; dragging off the button clears pushed while captured stays, so coming back arms it
    // again. The space key sets pushed alone.
    bool pushed = false;
    bool captured = false;
    bool focused = false;
};

DWORD ButtonType(HWND h)
{
    return (DWORD)GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
}

void PaintButton(HWND h, HDC dc)
{
    ButtonData* d = DataOf<ButtonData>(h);
    if (!d)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
    DWORD type = style & BS_TYPEMASK;
    bool disabled = (style & WS_DISABLED) != 0;
    if (type == BS_OWNERDRAW) {
        UINT state = (d->pushed ? ODS_SELECTED : 0) | (d->focused ? ODS_FOCUS : 0) |
                     (disabled ? ODS_DISABLED : 0);
        DRAWITEMSTRUCT dis{ODT_BUTTON, (UINT)GetDlgCtrlID(h), 0, ODA_DRAWENTIRE, state, h, dc, rc,
                           0};
        SendMessageW(GetParent(h), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
        return;
    }
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    HBRUSH brush = CtlColor(h, dc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    // A group box paints its frame and label only: the controls inside it show through.
    if (type != BS_GROUPBOX)
        FillRect(dc, &rc, brush);
    HGDIOBJ oldFont = d->font ? SelectObject(dc, d->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    std::wstring text = TextOf(h);
    if (push) {
        RECT face = rc;
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (d->pushed ? DFCS_PUSHED : 0));
        RECT t = face;
        if (d->pushed)
            OffsetRect(&t, 1, 1);
        DrawTextW(dc, text.c_str(), (int)text.size(), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (d->focused) {
            RECT f = face;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    } else if (type == BS_GROUPBOX) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        RECT frame = rc;
        // The top line runs through the middle of the label: with text 16 high the frame starts at
        // y = 8. The label's background is filled later to cut a gap in that line, so the frame
        // must be drawn first.
        frame.top += tm.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        SIZE sz{};
        GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &sz);
        // Leaves two pixels on either side of the text. A text 50 wide gives a gap from 8 to 62,
        // with the text starting at 10.
        RECT label{8, 0, 8 + sz.cx + 4, tm.tmHeight};
        if (!text.empty()) {
            FillRect(dc, &label, brush);
            label.left += 2;
            DrawTextW(dc, text.c_str(), (int)text.size(), &label, DT_SINGLELINE | DT_LEFT);
        }
    } else {
        const int box = 13;
        int top = (rc.bottom - box) / 2;
        RECT b{0, top, box, top + box};
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        UINT state = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) |
                     (d->check == BST_CHECKED ? DFCS_CHECKED : 0) | (disabled ? DFCS_INACTIVE : 0) |
                     (d->pushed ? DFCS_PUSHED : 0);
        DrawFrameControl(dc, &b, DFC_BUTTON, state);
        // The third state is a 7 by 7 grey square inside an unchecked box, as DFCS_CHECKED is set
        // just for BST_CHECKED.
        if (d->check == BST_INDETERMINATE) {
            RECT in = b;
            InflateRect(&in, -3, -3);
            FillRect(dc, &in, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        RECT t = rc;
        t.left = box + 4;
        DrawTextW(dc, text.c_str(), (int)text.size(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (d->focused) {
            RECT f = t;
            // DT_CALCRECT draws nothing and shrinks f to the text size at the top of the client
            // area. The offset then centres it: text 13 high in a client area 21 high moves down
            // by 4, matching the DT_VCENTER text.
            DrawTextW(dc, text.c_str(), (int)text.size(), &f,
                      DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
            OffsetRect(&f, 0, (rc.bottom - (f.bottom - f.top)) / 2 - f.top);
            InflateRect(&f, 1, 1);
            DrawFocusRect(dc, &f);
        }
    }
    if (oldFont)
        SelectObject(dc, oldFont);
}

// Common end of a mouse click, the space key and BM_CLICK. The automatic types change their check
// state here; the others only notify, leaving the state to the parent.
void Click(HWND h)
{
    ButtonData* d = DataOf<ButtonData>(h);
    if (!d)
        return;
    switch (ButtonType(h)) {
    case BS_AUTOCHECKBOX:
        d->check = d->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        // Cycles from 0, unchecked, to 1, checked, to 2, indeterminate, and back to 0.
        d->check = (d->check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON: {
        HWND parent = GetParent(h);
        d->check = BST_CHECKED;
        // GetNextDlgGroupItem wraps around within the group, so the walk ends when it comes back
        // to h.
        for (HWND o = GetNextDlgGroupItem(parent, h, FALSE); o && o != h;
             o = GetNextDlgGroupItem(parent, o, FALSE)) {
            wchar_t cls[16];
            GetClassNameW(o, cls, 16);
            DWORD t = (DWORD)GetWindowLongW(o, GWL_STYLE) & BS_TYPEMASK;
            // The class is compared as well, because the same style bits mean something else in
            // other classes. BM_SETCHECK sends no BN_CLICKED, so unchecking the siblings does not
            // notify the parent.
            if (plv::wnd::SameTextNoCase(cls, L"Button") && t == BS_AUTORADIOBUTTON)
                SendMessageW(o, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        break;
    }
    default:
        break;
    }
    InvalidateRect(h, nullptr, TRUE);
    // Comes last: the parent can already read the new check state, and its handler may destroy the
    // button, so d must not be used afterwards.
    Notify(h, BN_CLICKED);
}

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    if (plv::wnd::HandleControlState<ButtonData>(h, msg, wParam, lParam, handled) ||
        HandleLabelRepaint(h, msg, wParam, lParam, handled))
        return handled;
    ButtonData* d = DataOf<ButtonData>(h);
    switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { PaintButton(h, dc); });
    case WM_GETDLGCODE: {
        DWORD t = ButtonType(h);
        if (t == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // must act as a press too.
    case WM_LBUTTONDBLCLK:
        if (!d || ButtonType(h) == BS_GROUPBOX)
            return 0;
        SetCapture(h);
        SetFocus(h);
        d->captured = true;
        d->pushed = true;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (d && d->captured) {
            RECT rc;
            GetClientRect(h, &rc);
            // Capture delivers moves outside the button as well. The signed GET_X_LPARAM keeps a
            // position left of it negative, such as -5, instead of turning it into a large
            // positive value.
            bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (inside != d->pushed) {
                d->pushed = inside;
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (d && d->captured) {
            // ReleaseCapture sends WM_CAPTURECHANGED at once, so captured is cleared first to keep
            // that case from treating the release as a cancelled press. The pushed state is saved
            // before it is reset.
            d->captured = false;
            bool click = d->pushed;
            d->pushed = false;
            ReleaseCapture();
            InvalidateRect(h, nullptr, TRUE);
            if (click)
                Click(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (d && d->captured && (HWND)lParam != h) {
            d->captured = false;
            d->pushed = false;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && d) {
            d->pushed = true;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_KEYUP:
        // Clicks on release, so a held key that repeats WM_KEYDOWN yields one click. The pushed
        // flag is cleared first so that the repaint from Click shows the button raised.
        if (wParam == VK_SPACE && d && d->pushed) {
            d->pushed = false;
            Click(h);
        }
        return 0;
    case WM_SETFOCUS:
        if (d)
            d->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY)
            Notify(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (d)
            d->focused = false;
        InvalidateRect(h, nullptr, TRUE);
        if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY)
            Notify(h, BN_KILLFOCUS);
        return 0;
    case BM_CLICK:
        Click(h);
        return 0;
    case BM_GETCHECK:
        return d ? d->check : 0;
    case BM_SETCHECK:
        if (d && d->check != (UINT)wParam) {
            d->check = (UINT)wParam;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // The check state fills the low two bits and the flags go above it: a checked button with
        // focus returns 1 | 8 = 9.
        return d ? (d->check | (d->pushed ? BST_PUSHED : 0) | (d->focused ? BST_FOCUS : 0)) : 0;
    case BM_SETSTATE:
        if (d)
            d->pushed = wParam != 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongW(h, GWL_STYLE);
        SetWindowLongW(h, GWL_STYLE, (style & ~BS_TYPEMASK) | ((LONG)wParam & BS_TYPEMASK));
        if (LOWORD(lParam))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

// ---- Edit ----

struct EditData {
    HFONT font = nullptr;
    // The fixed end of the selection; selEnd is the end that moves and also the caret. After
    // selecting leftwards selStart is the larger, so users of the range order the two first. Equal
    // values mean no selection.
    int selStart = 0;
    int selEnd = 0;
    // Most characters that typing may reach, checked in ReplaceSelection; WM_SETTEXT can store a
    // longer text.
    int limit = 30000;
    bool modified = false;
    bool focused = false;
    int leftMargin = 1;
    int rightMargin = 1;
};

// One star per character keeps positions in the shown and the real text equal, so measuring the
// stars gives valid selection indexes.
std::wstring Shown(HWND h, const std::wstring& text)
{
    return (GetWindowLongW(h, GWL_STYLE) & ES_PASSWORD) ? std::wstring(text.size(), L'*') : text;
}

void PaintEdit(HWND h, HDC dc)
{
    EditData* d = DataOf<EditData>(h);
    if (!d)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
    bool inert = (style & (ES_READONLY | WS_DISABLED)) != 0;
    HBRUSH brush = CtlColor(h, dc, inert ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &rc, brush);
    HGDIOBJ oldFont = d->font ? SelectObject(dc, d->font) : nullptr;
    std::wstring text = Shown(h, TextOf(h));
    SIZE full{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &full);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int x = rc.left + d->leftMargin;
    if (style & ES_CENTER)
        x = (rc.right - full.cx) / 2;
    else if (style & ES_RIGHT)
        x = rc.right - d->rightMargin - full.cx;
    int y = (style & ES_MULTILINE) ? rc.top + 1 : rc.top + (rc.bottom - tm.tmHeight) / 2;
    SetBkMode(dc, TRANSPARENT);
    if (style & WS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    TextOutW(dc, x, y, text.c_str(), (int)text.size());
    int a = std::min(d->selStart, d->selEnd), b = std::max(d->selStart, d->selEnd);
    auto xAt = [&](int i) {
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), i, &s);
        return x + s.cx;
    };
    // Paints the selected part a second time, highlighted, over the text already drawn. Without
    // focus the selection stays hidden unless ES_NOHIDESEL is set.
    if (a != b && (d->focused || (style & ES_NOHIDESEL))) {
        RECT sel{xAt(a), y, xAt(b), y + tm.tmHeight};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        std::wstring part = text.substr(a, b - a);
        TextOutW(dc, sel.left, y, part.c_str(), (int)part.size());
    }
    if (d->focused && a == b) {
        // The caret is an ordinary one pixel bar drawn with the text, so code that moves it must
        // invalidate the window.
        RECT caret{xAt(d->selEnd), y, xAt(d->selEnd) + 1, y + tm.tmHeight};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    if (oldFont)
        SelectObject(dc, oldFont);
}

// Shared path for typing, Backspace and Delete; an empty insert deletes the selection. It does not
// check ES_READONLY, so its callers do.
void ReplaceSelection(HWND h, EditData* d, const std::wstring& insert, bool notify)
{
    std::wstring text = TextOf(h);
    int a = std::clamp(std::min(d->selStart, d->selEnd), 0, (int)text.size());
    int b = std::clamp(std::max(d->selStart, d->selEnd), 0, (int)text.size());
    std::wstring add = insert;
    // The selected characters make room for new ones: a limit of 10 and a text of 8 with 3
    // selected leave 10 - (8 - 3) = 5. A text already over the limit can make this negative, and
    // then nothing is inserted.
    int room = d->limit - ((int)text.size() - (b - a));
    if ((int)add.size() > room)
        add.resize(std::max(0, room));
    // Nothing to insert or remove: modified stays as it is and the parent gets no notification.
    if (add.empty() && a == b)
        return;
    text = text.substr(0, a) + add + text.substr(b);
    // Goes straight to DefWindowProcW, because the WM_SETTEXT case of EditProc would reset the
    // selection and the modified flag and send its own notifications.
    DefWindowProcW(h, WM_SETTEXT, 0, (LPARAM)text.c_str());
    d->selStart = d->selEnd = a + (int)add.size();
    d->modified = true;
    InvalidateRect(h, nullptr, TRUE);
    if (notify) {
        Notify(h, EN_UPDATE);
        Notify(h, EN_CHANGE);
    }
}

LRESULT EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    if (plv::wnd::HandleControlState<EditData>(h, msg, wParam, lParam, handled))
        return handled;
    EditData* d = DataOf<EditData>(h);
    switch (msg) {
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(h, msg, wParam, lParam);
        if (d) {
            // Text set by message counts as unmodified and puts the caret at the start.
            d->selStart = d->selEnd = 0;
            d->modified = false;
        }
        InvalidateRect(h, nullptr, TRUE);
        if (!(GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE)) {
            Notify(h, EN_UPDATE);
            Notify(h, EN_CHANGE);
        }
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { PaintEdit(h, dc); });
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit asks for all keys, so the dialog does not act on Enter or Tab itself.
        if (GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        if (d)
            d->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (d)
            d->focused = false;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        if (!d)
            return 0;
        std::wstring text = Shown(h, TextOf(h));
        HDC dc = GetDC(h);
        HGDIOBJ old = d->font ? SelectObject(dc, d->font) : nullptr;
        int x = GET_X_LPARAM(lParam) - d->leftMargin, best = 0;
        // Picks the last position whose preceding text is no wider than x. With characters 10
        // wide, x = 24 gives index 2. A click inside the left margin makes x negative, so nothing
        // matches and best stays 0.
        for (int i = 0; i <= (int)text.size(); ++i) {
            SIZE s{};
            GetTextExtentPoint32W(dc, text.c_str(), i, &s);
            if (s.cx <= x)
                best = i;
        }
        if (old)
            SelectObject(dc, old);
        ReleaseDC(h, dc);
        d->selStart = d->selEnd = best;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_CHAR: {
        if (!d)
            return 0;
        DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
        wchar_t c = (wchar_t)wParam;
        // Stands before the read-only check, so selecting everything also works in a read-only
        // control.
        if (c == 1) {  // Ctrl+A
            d->selStart = 0;
            d->selEnd = GetWindowTextLengthW(h);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        if (style & ES_READONLY)
            return 0;
        if (c == 8) {
            // With no selection, the character before the caret is selected and then removed: a
            // caret at 3 selects 2 to 3. At position 0 the range stays empty and ReplaceSelection
            // returns early.
            if (d->selStart == d->selEnd && d->selEnd > 0)
                d->selStart = d->selEnd - 1;
            ReplaceSelection(h, d, L"", true);
            return 0;
        }
        if (c == L'\r') {
            if ((style & ES_MULTILINE) && (style & ES_WANTRETURN))
                ReplaceSelection(h, d, L"\r\n", true);
            return 0;
        }
        // The remaining control characters, such as Tab or Ctrl+C, are dropped instead of being
        // inserted.
        if (c < 32)
            return 0;
        if ((style & ES_NUMBER) && !std::iswdigit(c))
            return 0;
        if (style & ES_UPPERCASE)
            c = (wchar_t)std::towupper(c);
        if (style & ES_LOWERCASE)
            c = (wchar_t)std::towlower(c);
        ReplaceSelection(h, d, std::wstring(1, c), true);
        return 0;
    }
    case WM_KEYDOWN: {
        if (!d)
            return 0;
        int len = GetWindowTextLengthW(h);
        bool shift = GetKeyState(VK_SHIFT) < 0;
        // Keys move selEnd from where it is; with Shift, selStart stays behind as the anchor. From
        // a caret at 3, Shift+Left gives selStart 3 and selEnd 2, while plain Left gives 2 for
        // both.
        int caret = d->selEnd;
        switch (wParam) {
        case VK_LEFT:
            caret = std::max(0, caret - 1);
            break;
        case VK_RIGHT:
            caret = std::min(len, caret + 1);
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = len;
            break;
        case VK_DELETE:
            if (GetWindowLongW(h, GWL_STYLE) & ES_READONLY)
                return 0;
            if (d->selStart == d->selEnd && d->selEnd < len)
                d->selEnd = d->selEnd + 1;
            ReplaceSelection(h, d, L"", true);
            return 0;
        default:
            return 0;
        }
        d->selEnd = caret;
        if (!shift)
            d->selStart = caret;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_SETSEL: {
        if (!d)
            return 0;
        int len = GetWindowTextLengthW(h);
        int a = (int)(INT_PTR)wParam, b = (int)lParam;
        // A start of -1 only drops the selection, leaving the caret in place. An end of -1 means
        // the end of the text, so 0 and -1 select everything.
        if (a == -1) {
            d->selStart = d->selEnd;
        } else {
            if (b == -1 || b > len)
                b = len;
            if (a > len)
                a = len;
            d->selStart = std::max(0, a);
            d->selEnd = std::max(0, b);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_GETSEL: {
        if (!d)
            return 0;
        DWORD a = (DWORD)std::min(d->selStart, d->selEnd),
              b = (DWORD)std::max(d->selStart, d->selEnd);
        if (wParam)
            *(DWORD*)wParam = a;
        if (lParam)
            *(DWORD*)lParam = b;
        // Each half holds 16 bits, so positions above 65535 come through only by way of the two
        // pointers.
        return MAKELRESULT(a, b);
    }
    case EM_LIMITTEXT:
        // Zero lifts the limit to just below the largest int.
        if (d)
            d->limit = wParam ? (int)wParam : 0x7FFFFFFE;
        return 0;
    case EM_GETMODIFY:
        return d && d->modified;
    case EM_SETMODIFY:
        if (d)
            d->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        LONG style = GetWindowLongW(h, GWL_STYLE);
        SetWindowLongW(h, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETMARGINS:
        if (d) {
            if (wParam & EC_LEFTMARGIN)
                d->leftMargin = LOWORD(lParam);
            if (wParam & EC_RIGHTMARGIN)
                d->rightMargin = HIWORD(lParam);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case EM_SCROLLCARET:
        return TRUE;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

void Register(const wchar_t* name, WNDPROC proc, UINT style)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = name;
    PlvRegisterSystemClass(&wc);
}

}  // namespace

void PlvRegisterStandardControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Register(L"Static", StaticProc, 0);
        Register(L"Button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
        Register(L"Edit", EditProc, CS_DBLCLKS);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
        wc.lpfnWndProc = DefDlgProcW;
        // DefDlgProcW keeps its dialog data in these extra bytes, so the size must be
        // DLGWINDOWEXTRA rather than one pointer.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = L"#32770";
        PlvRegisterSystemClass(&wc);
        // The common controls register with the process, as the platform's current library
        // does when it is loaded.
        InitCommonControlsEx(nullptr);
        PlvRegisterToolTipClass();
        PlvRegisterComboBoxClass();
        PlvRegisterDateTimePickClass();
        PlvRegisterTabControlClass();
    });
}
