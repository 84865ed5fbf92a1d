// The combo box: a list of strings with a current selection, and for the drop-down style an
// edit field of its own (an Edit child, so typing works as in any edit control).
#include "windows/comctl.h"

#include "windows/gdiapi.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>
#include <vector>

ATOM PlvRegisterSystemClass(const WNDCLASSEXW* wc);

namespace {

// Only an id for the child window; WM_COMMAND recognises the edit field by its handle instead.
const int kEditId = 1001;

// The state of one combo box. items and data run in parallel, so each insertion or removal must
// touch both at the same index. current is a valid index or CB_ERR, an itemHeight of 0 means none
// was set, and edit stays null for a drop-down list. dropped is only a flag: no list window goes
// with it.
struct ComboData {
    HFONT font = nullptr;
    std::vector<std::wstring> items;
    std::vector<LPARAM> data;
    int current = CB_ERR;
    int itemHeight = 0;
    HWND edit = nullptr;
    bool dropped = false;
};

// The pointer sits in the window's extra bytes, which mean something else in windows of other
// classes. PlvChooseComboItem therefore asks IsCombo first.
ComboData* DataOf(HWND h)
{
    return (ComboData*)GetWindowLongPtrW(h, 0);
}

// The combo boxes alive, superclassed ones included, whatever their class is named.
std::mutex g_combosMutex;
// Use only with g_combosMutex held. ComboProc adds a window at WM_NCCREATE and removes it at
// WM_NCDESTROY.
std::set<HWND>& Combos()
{
    static std::set<HWND> combos;
    return combos;
}

bool IsCombo(HWND h)
{
    std::lock_guard<std::mutex> g(g_combosMutex);
    return Combos().count(h) != 0;
}
// The low two style bits hold the kind: a style ending in 0x0103, a sorted drop-down list, gives
// 3, CBS_DROPDOWNLIST.
DWORD Kind(HWND h)
{
    return (DWORD)GetWindowLongW(h, GWL_STYLE) & 0x3;
}

// Sent, not posted: the parent's handler runs before this returns and may query the combo box, so
// state has to be up to date before the call.
void Notify(HWND h, int code)
{
    HWND parent = GetParent(h);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

// Where one string is the start of the other, the shorter comes first: "ab" sorts before "ABC".
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::wstring& s, const std::wstring& prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(s[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

int Find(ComboData* d, int after, const std::wstring& text, bool exact)
{
    int n = (int)d->items.size();
    if (!n)
        return CB_ERR;
    // The search begins after the given item, wraps round and looks at that item last: with 4
    // items and after = 2 the order is 3, 0, 1, 2. Passing -1, or an index out of range, starts at
    // item 0.
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        if (exact ? plv::wnd::SameTextNoCase(d->items[i], text)
                  : StartsWithNoCase(d->items[i], text))
            return i;
    }
    return CB_ERR;
}

void ShowSelection(HWND h, ComboData* d)
{
    std::wstring text = d->current >= 0 ? d->items[d->current] : L"";
    // Goes straight to DefWindowProcW because ComboProc would pass WM_SETTEXT on to the edit field
    // and leave the window's own text unchanged. With no selection both texts become empty.
    DefWindowProcW(h, WM_SETTEXT, 0, (LPARAM)text.c_str());
    if (d->edit)
        SendMessageW(d->edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
    InvalidateRect(h, nullptr, TRUE);
}

// The strip at the right edge, as wide as a vertical scroll bar. Paint, the edit field's width and
// GetComboBoxInfo all rest on this width.
RECT ButtonRect(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return RECT{rc.right - GetSystemMetrics(SM_CXVSCROLL), rc.top, rc.right, rc.bottom};
}

void Paint(HWND h, HDC dc)
{
    ComboData* d = DataOf(h);
    if (!d)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    bool disabled = !IsWindowEnabled(h);
    // The parent may supply the background brush, as it does for an edit control; without one the
    // system window colour is used.
    HBRUSH bg = (HBRUSH)SendMessageW(GetParent(h), WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)h);
    FillRect(dc, &rc, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT button = ButtonRect(h);
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (disabled ? DFCS_INACTIVE : 0));
    // With an edit field the child window shows the text, so only a drop-down list draws it here.
    if (!d->edit) {
        HGDIOBJ old = d->font ? SelectObject(dc, d->font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        RECT text{rc.left + 3, rc.top, button.left - 1, rc.bottom};
        if (d->current >= 0)
            DrawTextW(dc, d->items[d->current].c_str(), -1, &text,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The control's font must not stay selected in a device context that outlives this call.
        if (old)
            SelectObject(dc, old);
    }
}

// A drop-down combo box is as high as its closed field, whatever height it was made with (a
// dialog template gives the height of the open list): the field's item height when one was
// set, else a line of its font; its edit field fills the field.
void FitClosedHeight(HWND h, ComboData* d)
{
    // A simple combo box keeps the height it was created with.
    if (!d || Kind(h) == CBS_SIMPLE)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    // An item height of 16 gives a field 22 high, and the edit field inside it, 2 from the top, is
    // 18 high.
    const int height =
        d->itemHeight > 0 ? d->itemHeight + 6 : plv::wnd::ControlFontHeight(d->font) + 8;
    SetWindowPos(h, nullptr, 0, 0, rc.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (d->edit)
        SetWindowPos(d->edit, nullptr, 2, 2,
                     std::max(0, (int)rc.right - GetSystemMetrics(SM_CXVSCROLL) - 3),
                     std::max(0, height - 4), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window procedure. It keeps the set of live combo boxes first, then lets HandleControlState
// take its messages, and only what is left reaches the switch. Most cases test d, since a message
// can arrive while no ComboData is attached.
LRESULT ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    // Forwards the current message's own wParam and lParam as WM_SETFONT, so it is only right
    // while a font is being set. The closed height is refitted afterwards because it can depend on
    // the font.
    auto passFontToEdit = [&](ComboData* c) {
        if (c && c->edit)
            SendMessageW(c->edit, WM_SETFONT, wParam, lParam);
        FitClosedHeight(h, c);
    };
    // This must come before HandleControlState, whose early return would otherwise skip it. The
    // lock is released before any further handling.
    if (msg == WM_NCCREATE || msg == WM_NCDESTROY) {
        std::lock_guard<std::mutex> g(g_combosMutex);
        if (msg == WM_NCCREATE)
            Combos().insert(h);
        else
            Combos().erase(h);
    }
    if (plv::wnd::HandleControlState<ComboData>(h, msg, wParam, lParam, handled, passFontToEdit))
        return handled;
    ComboData* d = DataOf(h);
    DWORD style = (DWORD)GetWindowLongW(h, GWL_STYLE);
    switch (msg) {
    case WM_CREATE:
        // Simple and drop-down boxes get an edit field; a drop-down list has none, and the null
        // edit is what the later cases go by.
        if (Kind(h) != CBS_DROPDOWNLIST) {
            RECT rc;
            GetClientRect(h, &rc);
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL |
                              ((style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) |
                              ((style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
            // In a client area 100 wide with a 17 wide button the field is 80 wide from x = 2,
            // ending just short of the button at 83. The max keeps tiny boxes from giving negative
            // sizes.
            d->edit = CreateWindowExW(
                0, L"Edit", L"", editStyle, 2, 2,
                std::max(0, (int)rc.right - GetSystemMetrics(SM_CXVSCROLL) - 3),
                std::max(0, (int)rc.bottom - 4), h, (HMENU)(INT_PTR)kEditId, nullptr, nullptr);
        }
        FitClosedHeight(h, d);
        return 0;
    // When there is an edit field it holds the text, so setting, reading and measuring all go
    // there and typed text is seen at once.
    case WM_SETTEXT:
        if (d && d->edit)
            return SendMessageW(d->edit, WM_SETTEXT, wParam, lParam);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (d && d->edit)
            return SendMessageW(d->edit, msg, wParam, lParam);
        return DefWindowProcW(h, msg, wParam, lParam);
    case WM_COMMAND:
        // Changes of the own edit field are the combo box's edit notifications.
        if (d && (HWND)lParam == d->edit && d->edit) {
            if (HIWORD(wParam) == EN_CHANGE)
                Notify(h, CBN_EDITCHANGE);
            if (HIWORD(wParam) == EN_UPDATE)
                Notify(h, CBN_EDITUPDATE);
            if (HIWORD(wParam) == EN_KILLFOCUS)
                Notify(h, CBN_KILLFOCUS);
            if (HIWORD(wParam) == EN_SETFOCUS)
                Notify(h, CBN_SETFOCUS);
        }
        return 0;
    // With an edit field the focus moves on to it, and its EN_SETFOCUS comes back through
    // WM_COMMAND as CBN_SETFOCUS. Notifying here as well would tell the parent twice.
    case WM_SETFOCUS:
        if (d && d->edit)
            SetFocus(d->edit);
        else
            Notify(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // With an edit field this is merely the focus passing to the child; the parent hears of
        // the real loss through EN_KILLFOCUS.
        if (d && !d->edit)
            Notify(h, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (d && d->edit)
            EnableWindow(d->edit, (BOOL)wParam);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (d && (wParam == VK_DOWN || wParam == VK_UP) && !d->items.empty()) {
            // With nothing selected either key picks item 0. Otherwise the index moves by one and
            // is clamped: with 3 items, Down on item 2 gives 3, cut back to 2.
            int next = d->current < 0 ? 0 : d->current + (wParam == VK_DOWN ? 1 : -1);
            PlvChooseComboItem(h, std::clamp(next, 0, (int)d->items.size() - 1));
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A click on the combo box leaves the focus in its own edit field.
        if (!d || !d->edit || GetFocus() != d->edit)
            SetFocus(h);
        return 0;
    // Claims the erase as done, because Paint fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { Paint(h, dc); });
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        if (!d || !lParam)
            return CB_ERR;
        std::wstring s = (LPCWSTR)lParam;
        int at = (int)d->items.size();
        // A negative index appends, and one past the end is cut to the count: index 7 in a list of
        // 3 becomes 3.
        if (msg == CB_INSERTSTRING && (int)wParam >= 0)
            at = std::min<int>((int)wParam, at);
        // Only CB_ADDSTRING sorts; CB_INSERTSTRING keeps the place asked for. Equal strings go
        // after those already there: "pear" added to "apple", "Pear" lands at 2.
        if (msg == CB_ADDSTRING && (style & CBS_SORT)) {
            at = 0;
            while (at < (int)d->items.size() && CompareNoCase(d->items[at], s) <= 0)
                ++at;
        }
        d->items.insert(d->items.begin() + at, s);
        d->data.insert(d->data.begin() + at, 0);
        // Keeps the same item selected: if item 1 is current and a string goes in at 1, current
        // becomes 2. CB_ERR is negative and so never moves.
        if (d->current >= at)
            ++d->current;
        return at;
    }
    case CB_DELETESTRING: {
        if (!d || (int)wParam < 0 || (int)wParam >= (int)d->items.size())
            return CB_ERR;
        d->items.erase(d->items.begin() + wParam);
        d->data.erase(d->data.begin() + wParam);
        // Deleting the current item leaves no selection. Deleting an earlier one shifts the index:
        // current 3 becomes 2 when item 1 goes.
        if (d->current == (int)wParam)
            d->current = CB_ERR;
        else if (d->current > (int)wParam)
            --d->current;
        return (LRESULT)d->items.size();
    }
    case CB_RESETCONTENT:
        if (d) {
            d->items.clear();
            d->data.clear();
            d->current = CB_ERR;
            ShowSelection(h, d);
        }
        return 0;
    case CB_GETCOUNT:
        return d ? (LRESULT)d->items.size() : CB_ERR;
    case CB_GETCURSEL:
        return d ? d->current : CB_ERR;
    case CB_SETCURSEL:
        if (!d)
            return CB_ERR;
        // An index of -1 is the usual way to clear the selection, and it returns CB_ERR too, so
        // that result alone does not mean failure. Neither path notifies the parent, unlike
        // PlvChooseComboItem.
        if ((int)wParam < 0 || (int)wParam >= (int)d->items.size()) {
            d->current = CB_ERR;
            ShowSelection(h, d);
            return CB_ERR;
        }
        d->current = (int)wParam;
        ShowSelection(h, d);
        return d->current;
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        if (!d || (int)wParam < 0 || (int)wParam >= (int)d->items.size())
            return CB_ERR;
        const std::wstring& s = d->items[wParam];
        // The caller's buffer needs room for the length plus one, as the returned length leaves
        // out the terminating zero.
        if (msg == CB_GETLBTEXT && lParam) {
            std::copy(s.begin(), s.end(), (LPWSTR)lParam);
            ((LPWSTR)lParam)[s.size()] = 0;
        }
        return (LRESULT)s.size();
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return d && lParam
                   ? Find(d, (int)(INT_PTR)wParam, (LPCWSTR)lParam, msg == CB_FINDSTRINGEXACT)
                   : CB_ERR;
    case CB_SELECTSTRING: {
        // Matches by prefix, like CB_FINDSTRING, and changes the selection only when something is
        // found. The parent is not notified.
        int i = d && lParam ? Find(d, (int)(INT_PTR)wParam, (LPCWSTR)lParam, false) : CB_ERR;
        if (i != CB_ERR) {
            d->current = i;
            ShowSelection(h, d);
        }
        return i;
    }
    case CB_GETITEMDATA:
        if (!d || (int)wParam < 0 || (int)wParam >= (int)d->data.size())
            return CB_ERR;
        return d->data[wParam];
    case CB_SETITEMDATA:
        if (!d || (int)wParam < 0 || (int)wParam >= (int)d->data.size())
            return CB_ERR;
        d->data[wParam] = lParam;
        return TRUE;
    case CB_SETITEMHEIGHT:
        if (!d)
            return CB_ERR;
        d->itemHeight = (int)lParam;
        if ((int)(INT_PTR)wParam == -1) {
            // The selection field's height sets the height of the combo box itself.
            RECT wr;
            GetWindowRect(h, &wr);
            // Adds the same 6 as FitClosedHeight, so a field height of 18 makes the window 24 high
            // by either route.
            SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, (int)lParam + 6,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (d->edit) {
                RECT rc;
                GetClientRect(h, &rc);
                MoveWindow(d->edit, 2, 2,
                           std::max(0, (int)rc.right - GetSystemMetrics(SM_CXVSCROLL) - 3),
                           std::max(0, (int)rc.bottom - 4), TRUE);
            }
        }
        return 0;
    case CB_GETITEMHEIGHT:
        return d ? d->itemHeight : CB_ERR;
    case CB_SHOWDROPDOWN:
        // Notifies only on a real change: showing twice in a row sends one CBN_DROPDOWN.
        if (d && d->dropped != (wParam != 0)) {
            d->dropped = wParam != 0;
            Notify(h, d->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return d && d->dropped;
    case CB_SETEDITSEL:
        // The cast to short keeps the sign, so a word of 0xFFFF arrives as -1: an lParam of
        // 0xFFFF0000 means start 0, end -1, which selects all the text.
        if (d && d->edit)
            SendMessageW(d->edit, EM_SETSEL, (WPARAM)(short)LOWORD(lParam),
                         (LPARAM)(short)HIWORD(lParam));
        return d && d->edit ? TRUE : CB_ERR;
    case CB_GETEDITSEL:
        return d && d->edit ? SendMessageW(d->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_LIMITTEXT:
        if (d && d->edit)
            SendMessageW(d->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

}  // namespace

// Chooses an item as a user would, so a disabled box or a bad index is refused and the parent is
// notified. The new selection is stored and shown before the notifications go out, so a handler
// asking for CB_GETCURSEL gets the new index.
bool PlvChooseComboItem(HWND combo, int index)
{
    ComboData* d = IsCombo(combo) ? DataOf(combo) : nullptr;
    if (!d)
        return false;
    if (index < 0 || index >= (int)d->items.size() || !IsWindowEnabled(combo))
        return false;
    d->current = index;
    ShowSelection(combo, d);
    Notify(combo, CBN_SELENDOK);
    Notify(combo, CBN_SELCHANGE);
    return true;
}

BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info)
{
    ComboData* d = DataOf(combo);
    if (!d || !info)
        return FALSE;
    GetClientRect(combo, &info->rcItem);
    info->rcButton = ButtonRect(combo);
    // The item area ends where the button begins, so the two rectangles do not overlap.
    info->rcItem.right = info->rcButton.left;
    info->stateButton = 0;
    info->hwndCombo = combo;
    info->hwndItem = d->edit;
    // There is no separate list window to report.
    info->hwndList = nullptr;
    return TRUE;
}

// May be called repeatedly and from several threads; call_once lets the registration run a single
// time.
void PlvRegisterComboBoxClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // The redraw styles repaint the whole box on a size change, which moves the button at its
        // right edge.
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ComboProc;
        // Room for the one pointer that DataOf reads at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = L"ComboBox";
        PlvRegisterSystemClass(&wc);
    });
}
