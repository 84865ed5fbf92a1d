// The dialog manager: dialogs from templates, the default dialog procedure, modal loops and
// dialog keys.
#include "windows/dlgapi.h"

#include "windows/gdiapi.h"
#include "windows/menuapi.h"
#include "windows/resource.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <cstring>

using namespace plv::wnd;

namespace {

struct BaseUnits {
    int x;
    int y;
};

// Measures the pixel size that dialog units scale by: the average width of the 52 letters,
// rounded, and the font's height. A text 338 pixels wide gives 338 / 26 = 13, then (13 + 1) / 2 =
// 7.
BaseUnits UnitsOfFont(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32W(dc, kAlphabet, 52, &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return BaseUnits{(size.cx / 26 + 1) / 2, tm.tmHeight};
}

HFONT FontOfTemplate(const DLGTEMPLATE& t)
{
    LOGFONTW lf{};
    // The minus sign asks for a character height instead of a cell height. 8 points become
    // MulDiv(8, 96, 72) = 11 pixels, so -11.
    lf.lfHeight = -MulDiv(t.fontPoints, 96, 72);
    lf.lfWeight = t.fontWeight;
    lf.lfItalic = t.fontItalic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most 31 characters are copied into the zeroed structure, which leaves the last one as the
    // terminator.
    wcsncpy(lf.lfFaceName, t.fontFace.c_str(), 31);
    return CreateFontIndirectW(&lf);
}

// Scales the edges and not the sizes, so that items touching in dialog units still touch in
// pixels. With u.x = 6, x = 3 and cx = 3 give left 5 and right 9, a width of 4, where 3 units
// scaled alone would round to 5.
RECT ToPixels(BaseUnits u, int x, int y, int cx, int cy)
{
    return RECT{MulDiv(x, u.x, 4), MulDiv(y, u.y, 8), MulDiv(x + cx, u.x, 4),
                MulDiv(y + cy, u.y, 8)};
}

// A window that no longer exists counts as ended, which stops a modal loop whose dialog was
// destroyed directly. In that case code keeps the value the caller last had.
bool IsDialogEnded(HWND dialog, INT_PTR& code)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    Window* w = Find(dialog);
    if (!w)
        return true;
    code = w->endCode;
    return w->dialogEnded;
}

// Tests the control's own WS_VISIBLE bit, because the dialog around it is still hidden when this
// runs.
HWND FirstTabStop(HWND dialog)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG style = GetWindowLongW(c, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            return c;
    }
    return nullptr;
}

// Children in z-order, which is their creation order.
std::vector<HWND> ChildrenInOrder(HWND dialog)
{
    std::vector<HWND> v;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        v.push_back(c);
    return v;
}

}  // namespace

// Answers false for a missing, empty or unparsable resource; the parser's message is dropped. The
// text's length comes from SizeofResource, so the resource needs no terminating zero.
bool PlvLoadDialogTemplate(HINSTANCE instance, LPCWSTR templateName, DLGTEMPLATE& out)
{
    HRSRC res = FindResourceW(instance, templateName, RT_DIALOG);
    if (!res)
        return false;
    HGLOBAL data = LoadResource(instance, res);
    const char* bytes = (const char*)LockResource(data);
    DWORD size = SizeofResource(instance, res);
    if (!bytes || !size)
        return false;
    std::wstring error;
    if (!PlvParseDialogTemplate(std::string(bytes, bytes + size), out, &error)) {
        return false;
    }
    return true;
}

// Builds the dialog hidden: window, menu, font, position, controls, then WM_INITDIALOG, and shows
// it last if the template is WS_VISIBLE. The dialog procedure therefore sees all controls in place
// before the user sees any of them. Answers null on failure, and also when the dialog is destroyed
// during its own initialization.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc,
                                LPARAM initParam)
{
    if (!t)
        return nullptr;
    HFONT font = FontOfTemplate(*t);
    BaseUnits units = UnitsOfFont(font);
    RECT client = ToPixels(units, t->x, t->y, t->cx, t->cy);
    DWORD style = t->style & ~WS_VISIBLE;
    if (!(style & WS_CHILD) && !(style & WS_POPUP))
        style |= WS_POPUP;
    RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
    {
        // The template's size is the client area; the frame comes on top of it.
        Window probe;
        probe.style = style;
        probe.exStyle = t->exStyle;
        probe.isDialog = true;
        // The menu is loaded only after the window exists, so a nonzero id stands in for it while
        // the frame is measured.
        probe.id = (t->menuId || !t->menuName.empty()) ? 1 : 0;
        RECT in = NonClientInsets(probe);
        frame.right += in.left + in.right;
        frame.bottom += in.top + in.bottom;
    }
    // An owned popup's position is relative to the parent's client area, unless DS_ABSALIGN makes
    // it a screen position.
    POINT at{client.left, client.top};
    if (parent && !(style & WS_CHILD) && !(t->style & DS_ABSALIGN))
        ClientToScreen(parent, &at);
    const wchar_t* cls = t->className.empty() ? L"#32770" : t->className.c_str();
    SetCreatingDialog(true);
    HWND hwnd = CreateWindowExW(t->exStyle, cls, t->caption.c_str(), style, at.x, at.y, frame.right,
                                frame.bottom, parent, nullptr, instance, nullptr);
    SetCreatingDialog(false);
    if (!hwnd) {
        // The window takes over the font only further down, so here it must still be deleted by
        // hand.
        DeleteObject(font);
        return nullptr;
    }
    if (t->menuId || !t->menuName.empty()) {
        HMENU menu =
            LoadMenuW(instance, t->menuId ? MAKEINTRESOURCEW(t->menuId) : t->menuName.c_str());
        if (menu)
            SetMenu(hwnd, menu);
    }
    {
        // The procedure is attached after CreateWindowExW returns, so it is not called for the
        // messages sent during creation. From here on the window record owns the font.
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(hwnd);
        w->isDialog = true;
        w->dlgProc = proc;
        w->dialogFont = font;
        w->ownsDialogFont = true;
    }
    if (t->style & DS_CENTER) {
        RECT wr, pr;
        GetWindowRect(hwnd, &wr);
        // Centers over the parent's top-level window, or over the screen without one. A dialog 300
        // wide over a window from 0 to 800 starts at x = 250.
        if (!parent || !GetWindowRect(GetAncestor(parent, GA_ROOT), &pr))
            pr = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        int x = pr.left + ((pr.right - pr.left) - (wr.right - wr.left)) / 2;
        int y = pr.top + ((pr.bottom - pr.top) - (wr.bottom - wr.top)) / 2;
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageW(hwnd, WM_SETFONT, (WPARAM)font, FALSE);
    for (const PlvDialogItem& item : t->items) {
        RECT r = ToPixels(units, item.x, item.y, item.cx, item.cy);
        // WS_CHILD is forced whatever the template says, and the control's id travels in the menu
        // argument, as is usual for child windows.
        HWND c = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(),
                                 item.text.c_str(), item.style | WS_CHILD, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, hwnd, (HMENU)(INT_PTR)item.id,
                                 instance, nullptr);
        if (!c) {
            // With DS_NOFAILCREATE a control that cannot be created is left out; otherwise one
            // failure takes down the whole dialog.
            if (t->style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(hwnd);
            return nullptr;
        }
        SendMessageW(c, WM_SETFONT, (WPARAM)font, FALSE);
    }
    HWND focus = FirstTabStop(hwnd);
    // A nonzero answer to WM_INITDIALOG asks for the default focus; zero means the procedure has
    // placed it itself. The procedure may also have destroyed the control or the dialog, hence the
    // IsWindow checks.
    if (SendMessageW(hwnd, WM_INITDIALOG, (WPARAM)focus, initParam) && focus && IsWindow(focus))
        SetFocus(focus);
    if (!IsWindow(hwnd))
        return nullptr;
    if (t->style & WS_VISIBLE) {
        // A dialog that called EndDialog while initializing is never shown.
        INT_PTR code;
        if (!IsDialogEnded(hwnd, code)) {
            ShowWindow(hwnd, SW_SHOWNORMAL);
            UpdateWindow(hwnd);
        }
    }
    return hwnd;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam)
{
    DLGTEMPLATE t;
    if (!PlvLoadDialogTemplate(instance, templateName, t))
        return nullptr;
    return CreateDialogIndirectParamW(instance, &t, parent, proc, initParam);
}

// Runs a dialog until EndDialog marks it, then destroys it and answers the stored result. Answers
// -1 when the dialog cannot be created, after enabling the owner again.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW t, HWND parent, DLGPROC proc,
                                LPARAM initParam)
{
    if (!t)
        return -1;
    // The top-level window is taken as owner, since disabling just a child would leave the rest of
    // that window usable.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    DLGTEMPLATE modal = *t;
    modal.style &= ~WS_VISIBLE;  // shown below
    // The owner is disabled before the dialog exists, so WM_INITDIALOG already sees it so.
    bool reenable = owner && IsWindowEnabled(owner);
    // An owner that was already disabled, for example by an outer modal dialog, is left so at the
    // end.
    if (reenable)
        EnableWindow(owner, FALSE);
    HWND dialog = CreateDialogIndirectParamW(instance, &modal, owner, proc, initParam);
    if (!dialog) {
        if (reenable)
            EnableWindow(owner, TRUE);
        return -1;
    }
    INT_PTR code = 0;
    if (!IsDialogEnded(dialog, code)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
        // A modal dialog without a control to focus holds the focus itself, so that the keys
        // the user presses reach it: Esc then cancels it as its close box does.
        HWND focus = GetFocus();
        if (focus != dialog && !IsChild(dialog, focus))
            SetFocus(dialog);
    }
    // Each modal loop watches its own dialog, so loops nest: an inner dialog's end leaves the
    // outer loop running.
    while (!IsDialogEnded(dialog, code)) {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // WM_QUIT is posted again so that the loop outside this one ends too.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner is enabled before the dialog goes away; a disabled owner could not be activated,
    // and the activation could pass to another application's window.
    if (reenable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (owner && IsWindow(owner) && IsWindowVisible(owner))
        SetActiveWindow(owner);
    return code;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam)
{
    DLGTEMPLATE t;
    if (!PlvLoadDialogTemplate(instance, templateName, t))
        return -1;
    return DialogBoxIndirectParamW(instance, &t, parent, proc, initParam);
}

// Only marks and hides the dialog; the modal loop destroys it later, so a procedure can call this
// and still use its window handle. A modeless dialog has no such loop and needs its own
// DestroyWindow.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(dialog);
        if (!w)
            return FALSE;
        w->dialogEnded = true;
        w->endCode = result;
        // The shared pointer keeps the queue alive after the lock is released, since hiding the
        // window sends messages that may destroy it.
        q = w->queue;
    }
    ShowWindow(dialog, SW_HIDE);
    // The modal loop looks at the mark only between messages, so its queue is woken.
    WakeQueue(q);
    return TRUE;
}

// Offers each message to the dialog procedure first and handles it here only if that answers zero.
// The procedure runs without the lock held.
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DLGPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(dialog);
        if (!w)
            return 0;
        proc = w->dlgProc;
        // Cleared before each call so that a result left by an earlier message is not returned for
        // this one.
        w->dlgResult = 0;
    }
    if (proc) {
        INT_PTR r = proc(dialog, msg, wParam, lParam);
        if (r) {
            // For these messages the procedure's return value is itself the result, such as a
            // brush. For others a nonzero return only means "handled", and the result is read from
            // dlgResult, after a new lookup because the procedure may have destroyed the window.
            switch (msg) {
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_INITDIALOG:
                return r;
            default: {
                std::lock_guard<std::recursive_mutex> g(Lock());
                Window* w = Find(dialog);
                return w ? w->dlgResult : 0;
            }
            }
        }
    }
    switch (msg) {
    case WM_INITDIALOG:
        return FALSE;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(dialog, &r);
        // Asking through WM_CTLCOLORDLG lets the dialog procedure choose the background brush;
        // without one the button face color is used.
        HBRUSH brush = (HBRUSH)SendMessageW(dialog, WM_CTLCOLORDLG, wParam, (LPARAM)dialog);
        FillRect((HDC)wParam, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CLOSE:
        // Closing is turned into a Cancel command, so the procedure decides how the dialog ends.
        // The control handle is null when there is no Cancel button.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     (LPARAM)GetDlgItem(dialog, IDCANCEL));
        return 0;
    case WM_KEYDOWN:
        // Esc that reaches the dialog itself without passing the dialog manager (a loop that
        // only dispatches, as a host serving its windows does) still cancels it.
        if (wParam == VK_ESCAPE) {
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         (LPARAM)GetDlgItem(dialog, IDCANCEL));
            return 0;
        }
        return DefWindowProcW(dialog, msg, wParam, lParam);
    case WM_GETFONT: {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Window* w = Find(dialog);
        return w ? (LRESULT)w->dialogFont : 0;
    }
    case WM_SETFONT:
        // Swallowed because the dialog's font is kept in its window record, which also answers
        // WM_GETFONT.
        return 0;
    case WM_NEXTDLGCTL: {
        // With lParam nonzero, wParam is the control to focus; otherwise it is a direction,
        // nonzero meaning the previous tab stop.
        HWND next = lParam ? (HWND)wParam : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (next)
            SetFocus(next);
        return 0;
    }
    case DM_GETDEFID: {
        // The first child that reports itself as default push button wins; with none, Enter falls
        // to IDOK.
        for (HWND c : ChildrenInOrder(dialog))
            if ((SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
        return MAKELRESULT(IDOK, DC_HASDEFID);
    }
    default:
        return DefWindowProcW(dialog, msg, wParam, lParam);
    }
}

// TRUE means the message was used up here, whether as a dialog key or by dispatching it, so the
// caller must not dispatch it again. FALSE is for messages of windows outside the dialog.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // The control that gets the key says which keys it wants itself. Breaking out of the
        // switch sends the key on to it as ordinary input.
        LRESULT code =
            msg->hwnd ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg) : 0;
        bool wantsAll = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (wantsAll || (code & DLGC_WANTTAB))
                break;
            {
                HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0);
                if (next)
                    SetFocus(next);
            }
            return TRUE;
        case VK_RETURN:
            if (wantsAll)
                break;
            {
                LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                HWND focus = GetFocus();
                // A focused push button answers Enter itself; anything else leaves it to the
                // default button.
                if (focus && IsChild(dialog, focus) &&
                    (SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
                     (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                    id = GetDlgCtrlID(focus);
                // Posted and not sent, so the command runs from the message loop after this call
                // has returned.
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             (LPARAM)GetDlgItem(dialog, id));
            }
            return TRUE;
        case VK_ESCAPE:
            if (wantsAll)
                break;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         (LPARAM)GetDlgItem(dialog, IDCANCEL));
            return TRUE;
        default:
            break;
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect)
        return FALSE;
    HFONT font = (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0);
    if (!font)
        return FALSE;
    BaseUnits u = UnitsOfFont(font);
    *rect = RECT{MulDiv(rect->left, u.x, 4), MulDiv(rect->top, u.y, 8), MulDiv(rect->right, u.x, 4),
                 MulDiv(rect->bottom, u.y, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    BaseUnits u = UnitsOfFont((HFONT)GetStockObject(SYSTEM_FONT));
    // The horizontal unit is in the low word and the vertical one in the high word, both measured
    // on the system font and not on that of any dialog.
    return MAKELONG(u.x, u.y);
}

// Walks the visible, enabled tab stops among the dialog's direct children and wraps at both ends.
// Of three stops, the one before index 0 is (0 + 3 - 1) % 3 = 2. A control that is not a stop
// itself, or null, gives the first stop, or the last when going back.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> order = ChildrenInOrder(dialog);
    std::vector<HWND> stops;
    for (HWND c : order) {
        LONG style = GetWindowLongW(c, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            stops.push_back(c);
    }
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    size_t i = (size_t)(it - stops.begin());
    return previous ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> order = ChildrenInOrder(dialog);
    auto it = std::find(order.begin(), order.end(), control);
    if (it == order.end())
        return nullptr;
    // The group runs from the last WS_GROUP at or before the control to the next WS_GROUP.
    auto start = it;
    // With no WS_GROUP before the control, the group starts at the dialog's first child.
    while (start != order.begin() && !(GetWindowLongW(*start, GWL_STYLE) & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != order.end() && !(GetWindowLongW(*end, GWL_STYLE) & WS_GROUP))
        ++end;
    std::vector<HWND> group(start, end);
    auto at = std::find(group.begin(), group.end(), control);
    size_t i = (size_t)(at - group.begin());
    // Hidden and disabled members are skipped. The last step comes back to the control itself, so
    // a group without another usable member answers the control it was given.
    for (size_t step = 1; step <= group.size(); ++step) {
        size_t k = previous ? (i + group.size() - step) % group.size() : (i + step) % group.size();
        LONG style = GetWindowLongW(group[k], GWL_STYLE);
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED))
            return group[k];
    }
    return control;
}

// Both ends of the id range are included and ids without a control are skipped. A checkId outside
// the range unchecks the whole group.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        if (HWND c = GetDlgItem(dialog, id))
            SendMessageW(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
