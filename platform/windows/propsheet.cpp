// Property sheets and the tab control.
#include "windows/propsheet.h"

#include "windows/gdiapi.h"
#include "windows/wndinternal.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Paints and runs a tab strip, and builds a property sheet dialog around it. PropertySheetW
// measures the page templates, lays out one dialog in memory and creates it; SheetProc then fills
// the tab strip and makes the start page. A tab click travels from TabProc to SheetProc as
// WM_NOTIFY, first to ask the current page, then to switch through Select. The Sheet object ties
// these together: it hangs on the window as a property, and its ended flag stops the modal loop.
ATOM PlvRegisterSystemClass(const WNDCLASSEXW* wc);

struct _PSP {
    // A flat copy of the caller's structure. A template named by string stays the caller's memory,
    // and it is read again when the sheet is measured and when the page is made.
    PROPSHEETPAGEW psp{};
    std::wstring title;
};

namespace {

const int kTabId = 0x3020;

// ---- tab control ----

struct TabData {
    HFONT font = nullptr;
    // items and params run in parallel, one entry per tab, so an insert or erase in one needs the
    // same in the other.
    std::vector<std::wstring> items;
    std::vector<LPARAM> params;
    // Index of the selected tab, or -1 while there are no tabs.
    int current = -1;
};

TabData* TabOf(HWND h)
{
    return (TabData*)GetWindowLongPtrW(h, 0);
}

int TabHeight(TabData* d)
{
    // The strip is the font height plus 6 pixels; painting, hit testing and TCM_ADJUSTRECT all
    // take it from here, so they agree.
    return plv::wnd::ControlFontHeight(d ? d->font : nullptr) + 6;
}

RECT TabRect(HWND /*h*/, TabData* d, int index)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, d->font ? d->font : GetStockObject(DEFAULT_GUI_FONT));
    int x = 2;
    RECT r{};
    // Tabs have no stored positions: each call measures the texts from the left up to index. Texts
    // 30 and 40 pixels wide give tabs from 2 to 44 and from 44 to 96.
    for (int i = 0; i <= index && i < (int)d->items.size(); ++i) {
        SIZE s{};
        GetTextExtentPoint32W(dc, d->items[i].c_str(), (int)d->items[i].size(), &s);
        r = RECT{x, 0, x + s.cx + 12, TabHeight(d)};
        x = r.right;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r;
}

LRESULT NotifyParent(HWND tab, UINT code)
{
    NMHDR n{tab, (UINT_PTR)GetDlgCtrlID(tab), code};
    // Sent, not posted, because the header lives on this stack frame and the caller needs the
    // parent's answer at once.
    return SendMessageW(GetParent(tab), WM_NOTIFY, n.idFrom, (LPARAM)&n);
}

void PaintTab(HWND h, HDC dc)
{
    TabData* d = TabOf(h);
    if (!d)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    int th = TabHeight(d);
    // The body starts one pixel above the bottom of the strip, so its top border shares a row with
    // the bottom border of the tabs. With a height of 20, both are row 19.
    RECT body{0, th - 1, rc.right, rc.bottom};
    FillRect(dc, &body, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &body, GetSysColorBrush(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, d->font ? d->font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < (int)d->items.size(); ++i) {
        RECT t = TabRect(h, d, i);
        // Unselected tabs start two pixels lower, which makes the selected one stand out.
        if (i != d->current)
            t.top += 2;
        FillRect(dc, &t, GetSysColorBrush(i == d->current ? COLOR_WINDOW : COLOR_BTNFACE));
        FrameRect(dc, &t, GetSysColorBrush(COLOR_BTNSHADOW));
        if (i == d->current) {
            // Paints over the shared border row under the selected tab, between its side borders,
            // so that the tab and the body look like one surface.
            RECT gap{t.left + 1, t.bottom - 1, t.right - 1, t.bottom};
            FillRect(dc, &gap, GetSysColorBrush(COLOR_WINDOW));
        }
        DrawTextW(dc, d->items[i].c_str(), -1, &t,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

LRESULT TabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    // The shared control code sees each message first, and what it reports as handled never
    // reaches the switch below.
    if (plv::wnd::HandleControlState<TabData>(h, msg, wParam, lParam, handled))
        return handled;
    TabData* d = TabOf(h);
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TCM_INSERTITEMW: {
        auto* item = (TCITEMW*)lParam;
        if (!d || !item)
            return -1;
        // An index beyond the end appends, and a negative one inserts at the front.
        int at = std::clamp((int)wParam, 0, (int)d->items.size());
        d->items.insert(d->items.begin() + at,
                        (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : L"");
        d->params.insert(d->params.begin() + at, (item->mask & TCIF_PARAM) ? item->lParam : 0);
        // A tab inserted at or before the selection pushes it right, so the same tab stays
        // selected: with tab 1 selected, an insert at 0 makes it 2. The first tab of an empty
        // control becomes selected without a notification.
        if (d->current >= at)
            ++d->current;
        if (d->current < 0)
            d->current = 0;
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case TCM_GETITEMCOUNT:
        return d ? (LRESULT)d->items.size() : 0;
    case TCM_GETITEMW: {
        auto* item = (TCITEMW*)lParam;
        if (!d || !item || (int)wParam < 0 || (int)wParam >= (int)d->items.size())
            return FALSE;
        if ((item->mask & TCIF_TEXT) && item->pszText)
            plv::wnd::CopyText(d->items[wParam], item->pszText, item->cchTextMax);
        if (item->mask & TCIF_PARAM)
            item->lParam = d->params[wParam];
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (!d || (int)wParam < 0 || (int)wParam >= (int)d->items.size())
            return FALSE;
        d->items.erase(d->items.begin() + wParam);
        d->params.erase(d->params.begin() + wParam);
        // Keeps the selection inside the list: with three tabs and the last one selected, deleting
        // that one moves current from 2 to 1. Deleting the only tab leaves -1.
        if (d->current >= (int)d->items.size())
            d->current = (int)d->items.size() - 1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        if (d) {
            d->items.clear();
            d->params.clear();
            d->current = -1;
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
        return d ? d->current : -1;
    case TCM_SETCURSEL: {
        if (!d || (int)wParam < 0 || (int)wParam >= (int)d->items.size())
            return -1;
        // Returns the previous selection and sends no notification, so Select can call this
        // without being called back.
        int old = d->current;
        d->current = (int)wParam;
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_GETITEMRECT:
        if (!d || !lParam || (int)wParam < 0 || (int)wParam >= (int)d->items.size())
            return FALSE;
        *(RECT*)lParam = TabRect(h, d, (int)wParam);
        return TRUE;
    case TCM_ADJUSTRECT: {
        auto* r = (RECT*)lParam;
        if (!r)
            return 0;
        int th = d ? TabHeight(d) : 20;
        // Nonzero wParam turns a page area into the control's rectangle, zero does the reverse.
        // With a height of 20, a control of (0, 0, 200, 150) yields the page area (4, 26, 196,
        // 146), and the other direction restores it.
        if (wParam) {
            r->top -= th + 2;
            InflateRect(r, 4, 4);
        } else {
            r->top += th + 2;
            InflateRect(r, -4, -4);
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (!d)
            return 0;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (int i = 0; i < (int)d->items.size(); ++i) {
            RECT t = TabRect(h, d, i);
            // A click on the selected tab sends nothing to the parent.
            if (!PtInRect(&t, p) || i == d->current)
                continue;
            if (NotifyParent(h, TCN_SELCHANGING))
                return 0;  // the parent keeps the current tab
            // The selection changes before TCN_SELCHANGE goes out, since the parent reads the new
            // index back with TCM_GETCURSEL.
            d->current = i;
            InvalidateRect(h, nullptr, TRUE);
            NotifyParent(h, TCN_SELCHANGE);
            return 0;
        }
        return 0;
    }
    case WM_ERASEBKGND:
        // PaintTab fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return plv::wnd::PaintControl(h, wParam, [&](HDC dc) { PaintTab(h, dc); });
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

// ---- the sheet ----

struct Sheet {
    PROPSHEETHEADERW header{};
    std::wstring caption;
    // pages, windows and changed share one index, the tab's position, and PropertySheetW gives
    // them equal length.
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<HWND> windows;  // page windows, null until a page is first shown
    std::vector<bool> changed;
    int current = -1;
    HWND hwnd = nullptr;
    // Set by End and watched by the modal loop; result has the sheet's outcome once this is true.
    bool ended = false;
    INT_PTR result = 0;
};

Sheet* SheetOf(HWND h)
{
    // Null before WM_INITDIALOG sets the property and after PropertySheetW removes it, which is
    // why handlers test the result.
    return (Sheet*)GetPropW(h, L"PlvPropertySheet");
}

LRESULT NotifyPage(Sheet* s, int index, UINT code, LPARAM lParam)
{
    HWND page = s->windows[index];
    // A page that was never shown has no window and answers 0, which callers read as no objection,
    // or as PSNRET_NOERROR for PSN_APPLY.
    if (!page)
        return 0;
    PSHNOTIFY n{{s->hwnd, 0, code}, lParam};
    SendMessageW(page, WM_NOTIFY, 0, (LPARAM)&n);
    // A page is a dialog, so its answer is taken from DWLP_MSGRESULT and not from the return value
    // of SendMessageW.
    return GetWindowLongPtrW(page, DWLP_MSGRESULT);
}

RECT PageArea(Sheet* s)
{
    HWND tab = GetDlgItem(s->hwnd, kTabId);
    RECT r;
    GetClientRect(tab, &r);
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&r);
    // Pages are children of the sheet and not of the tab control, so the area has to move into the
    // sheet's coordinates. The count of 2 maps both corners.
    MapWindowPoints(tab, s->hwnd, (LPPOINT)&r, 2);
    return r;
}

HWND CreatePage(Sheet* s, int index)
{
    // A page is made once and then kept, so what the user typed survives a switch to another tab.
    if (s->windows[index])
        return s->windows[index];
    _PSP* p = s->pages[index];
    if ((p->psp.dwFlags & PSP_USECALLBACK) && p->psp.pfnCallback)
        p->psp.pfnCallback(nullptr, PSPCB_CREATE, &p->psp);
    DLGTEMPLATE t;
    if (!PlvLoadDialogTemplate(p->psp.hInstance, p->psp.pszTemplate, t))
        return nullptr;
    // Turns a template written as a top-level dialog into a child. WS_VISIBLE goes too, so the
    // page stays hidden until Select has sent PSN_SETACTIVE.
    t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME |
                           WS_VISIBLE | WS_BORDER)) |
              WS_CHILD | DS_CONTROL;
    t.x = t.y = 0;
    // The page's WM_INITDIALOG receives the sheet's own copy of the PROPSHEETPAGEW, which lives as
    // long as the page handle.
    HWND page = CreateDialogIndirectParamW(p->psp.hInstance, &t, s->hwnd, p->psp.pfnDlgProc,
                                           (LPARAM)&p->psp);
    if (!page)
        return nullptr;
    RECT area = PageArea(s);
    // The page and the tab control are siblings over the same area, so the page has to be on top
    // to be seen.
    SetWindowPos(page, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOACTIVATE);
    // From here on NotifyPage and PageIndexOf know the page by its window; while its WM_INITDIALOG
    // runs they do not.
    s->windows[index] = page;
    return page;
}

bool Select(Sheet* s, int index, bool askCurrent)
{
    if (index < 0 || index >= (int)s->pages.size())
        return false;
    if (index == s->current)
        return true;
    // askCurrent is false where the current page has already been asked, as after TCN_SELCHANGING,
    // or where there is none yet. A nonzero answer to PSN_KILLACTIVE stops the switch.
    if (askCurrent && s->current >= 0 && NotifyPage(s, s->current, PSN_KILLACTIVE, 0))
        return false;
    // The new page is made before the old one is hidden, so a failure here leaves the old page on
    // screen.
    HWND page = CreatePage(s, index);
    if (!page)
        return false;
    if (s->current >= 0 && s->windows[s->current])
        ShowWindow(s->windows[s->current], SW_HIDE);
    s->current = index;
    SendMessageW(GetDlgItem(s->hwnd, kTabId), TCM_SETCURSEL, index, 0);
    // The page hears PSN_SETACTIVE while still hidden and can refresh its controls before the user
    // sees them.
    NotifyPage(s, index, PSN_SETACTIVE, 0);
    ShowWindow(page, SW_SHOWNA);
    return true;
}

// Applies every page that exists; a page that refuses is shown and the sheet stays.
bool Apply(Sheet* s, bool closing)
{
    // The current page validates its input first; if it refuses, no page is asked to apply.
    if (s->current >= 0 && NotifyPage(s, s->current, PSN_KILLACTIVE, 0))
        return false;
    for (int i = 0; i < (int)s->pages.size(); ++i) {
        LRESULT r = NotifyPage(s, i, PSN_APPLY, closing);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            // PSNRET_INVALID brings the refusing page forward, while PSNRET_INVALID_NOCHANGEPAGE
            // leaves the view alone. Pages earlier in the order have already applied by then.
            if (r == PSNRET_INVALID)
                Select(s, i, false);
            return false;
        }
    }
    std::fill(s->changed.begin(), s->changed.end(), false);
    // The button is missing under PSH_NOAPPLYNOW, hence the test.
    if (HWND apply = GetDlgItem(s->hwnd, ID_APPLY_NOW))
        EnableWindow(apply, FALSE);
    return true;
}

void End(Sheet* s, INT_PTR result)
{
    // Only hides the window: a modal sheet is destroyed by PropertySheetW once its loop sees the
    // flag. The flag and result are set before the queue is woken, so the loop finds both ready.
    s->ended = true;
    s->result = result;
    ShowWindow(s->hwnd, SW_HIDE);
    plv::wnd::WakeQueue(plv::wnd::CurrentQueue());
}

void Cancel(Sheet* s)
{
    // Only the current page can veto with PSN_QUERYCANCEL; after that each page that has a window
    // hears PSN_RESET.
    if (s->current >= 0 && NotifyPage(s, s->current, PSN_QUERYCANCEL, 0))
        return;
    for (int i = 0; i < (int)s->pages.size(); ++i)
        NotifyPage(s, i, PSN_RESET, 0);
    End(s, 0);
}

int PageIndexOf(Sheet* s, LPARAM page)
{
    for (int i = 0; i < (int)s->pages.size(); ++i)
        if ((LPARAM)s->windows[i] == page || (LPARAM)s->pages[i] == page)
            return i;
    return -1;
}

INT_PTR SheetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Sheet* s = SheetOf(h);
    // A dialog procedure returns only whether it handled the message, so the real answer goes into
    // DWLP_MSGRESULT.
    auto answer = [&](LRESULT r) {
        SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
        return (INT_PTR)TRUE;
    };
    switch (msg) {
    case WM_INITDIALOG: {
        s = (Sheet*)lParam;
        s->hwnd = h;
        SetPropW(h, L"PlvPropertySheet", (HANDLE)s);
        // As on the platform, the sheet's callback hears of the sheet before its start page is
        // made, so a sheet subclassed there already sees what that page's WM_INITDIALOG sends.
        if ((s->header.dwFlags & PSH_USECALLBACK) && s->header.pfnCallback)
            s->header.pfnCallback(h, PSCB_INITIALIZED, 0);
        HWND tab = GetDlgItem(h, kTabId);
        for (size_t i = 0; i < s->pages.size(); ++i) {
            _PSP* p = s->pages[i];
            TCITEMW item{TCIF_TEXT, 0, 0, (LPWSTR)p->title.c_str(), 0, -1, 0};
            SendMessageW(tab, TCM_INSERTITEMW, i, (LPARAM)&item);
        }
        // The start page is forced into range: with three pages, a request for 7 opens page 2.
        int start = std::min<int>((int)s->header.nStartPage, (int)s->pages.size() - 1);
        Select(s, std::max(0, start), false);
        return FALSE;
    }
    case WM_COMMAND:
        if (!s)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            if (Apply(s, true))
                End(s, 1);
            return TRUE;
        case IDCANCEL:
            Cancel(s);
            return TRUE;
        case ID_APPLY_NOW:
            Apply(s, false);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        auto* n = (NMHDR*)lParam;
        if (!s || !n || n->idFrom != (UINT_PTR)kTabId)
            return FALSE;
        // TRUE tells the tab control to keep its current tab. This is the only question put to the
        // page on a click, so the TCN_SELCHANGE branch selects without asking again.
        if (n->code == TCN_SELCHANGING)
            return answer(s->current >= 0 && NotifyPage(s, s->current, PSN_KILLACTIVE, 0) ? TRUE
                                                                                          : FALSE);
        if (n->code == TCN_SELCHANGE) {
            int sel = (int)SendMessageW(n->hwndFrom, TCM_GETCURSEL, 0, 0);
            Select(s, sel, false);
            return answer(0);
        }
        return FALSE;
    }
    case PSM_SETCURSEL: {
        // A page handle in lParam wins over the index in wParam. Nobody has asked the current page
        // on this path, so Select does.
        int index = lParam ? PageIndexOf(s, lParam) : (int)wParam;
        return answer(s && Select(s, index, true));
    }
    case PSM_GETTABCONTROL:
        return answer((LRESULT)GetDlgItem(h, kTabId));
    case PSM_GETCURRENTPAGEHWND:
        return answer(s && s->current >= 0 ? (LRESULT)s->windows[s->current] : 0);
    case PSM_INDEXTOHWND:
        // A page not shown yet has no window and gives 0, the same as an index out of range.
        return answer(s && (int)wParam >= 0 && (int)wParam < (int)s->windows.size()
                          ? (LRESULT)s->windows[wParam]
                          : 0);
    case PSM_HWNDTOINDEX:
        return answer(s ? PageIndexOf(s, (LPARAM)wParam) : -1);
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        if (!s)
            return FALSE;
        int i = PageIndexOf(s, (LPARAM)wParam);
        if (i >= 0)
            s->changed[i] = msg == PSM_CHANGED;
        // Apply stays enabled while at least one page is changed: if pages 0 and 2 are marked,
        // clearing 0 leaves it on because of 2.
        bool any = std::find(s->changed.begin(), s->changed.end(), true) != s->changed.end();
        if (HWND apply = GetDlgItem(h, ID_APPLY_NOW))
            EnableWindow(apply, any);
        return answer(0);
    }
    case PSM_PRESSBUTTON:
        // Posted, so a page may press a button from inside its own handler: the handler returns
        // before the sheet acts, and the press takes the same path as a click.
        if (wParam == PSBTN_OK)
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        else if (wParam == PSBTN_CANCEL)
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        else if (wParam == PSBTN_APPLYNOW)
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
        return answer(0);
    case PSM_SETTITLEW:
        SetWindowTextW(h, (LPCWSTR)lParam);
        return answer(0);
    case PSM_GETRESULT:
        return answer(s ? s->result : -1);
    default:
        return FALSE;
    }
}

void RegisterTab()
{
    static std::once_flag once;
    // Reached both from PlvRegisterTabControlClass and from each PropertySheetW call, so the class
    // is registered just once, whichever comes first.
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = TabProc;
        // Room for the TabData pointer that TabOf reads at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = WC_TABCONTROLW;
        PlvRegisterSystemClass(&wc);
    });
}

}  // namespace

void PlvRegisterTabControlClass()
{
    RegisterTab();
}

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page)
{
    if (!page || !page->pszTemplate)
        return nullptr;
    auto* p = new _PSP;
    p->psp = *page;
    // The sheet keeps its own copy of the title: the caller's text need not outlive this call.
    if ((page->dwFlags & PSP_USETITLE) && page->pszTitle) {
        p->title = IS_INTRESOURCE(page->pszTitle) ? L"" : page->pszTitle;
    } else {
        // Without a title of its own, the page takes the caption of its dialog template; if that
        // cannot be loaded, the title stays empty.
        DLGTEMPLATE t;
        if (PlvLoadDialogTemplate(page->hInstance, page->pszTemplate, t))
            p->title = t.caption;
    }
    // Points the copy at the string owned by this object, so title must not change while the page
    // is in use.
    p->psp.pszTitle = p->title.c_str();
    if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback)
        page->pfnCallback(nullptr, PSPCB_ADDREF, &p->psp);
    return p;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    if (!page)
        return FALSE;
    // The release callback runs before the delete because it is handed a pointer into the page.
    if ((page->psp.dwFlags & PSP_USECALLBACK) && page->psp.pfnCallback)
        page->psp.pfnCallback(nullptr, PSPCB_RELEASE, &page->psp);
    delete page;
    return TRUE;
}

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header)
{
    // The returns of -1 and the modeless return do not destroy the pages; that happens only after
    // the modal loop.
    if (!header || !header->phpage || header->nPages == 0)
        return -1;
    // The dialog template names the tab class, so the class must exist before the dialog is
    // created.
    RegisterTab();
    auto sheet = std::make_unique<Sheet>();
    Sheet* s = sheet.get();
    s->header = *header;
    s->pages.assign(header->phpage, header->phpage + header->nPages);
    s->windows.assign(s->pages.size(), nullptr);
    s->changed.assign(s->pages.size(), false);
    // The sheet is as large as its largest page, in the dialog units of its first page's font.
    DLGTEMPLATE t, first;
    int cx = 0, cy = 0;
    for (size_t i = 0; i < s->pages.size(); ++i) {
        DLGTEMPLATE pt;
        // Each template is loaded up front for its size, so a missing one fails the call before a
        // window exists or the owner is disabled.
        if (!PlvLoadDialogTemplate(s->pages[i]->psp.hInstance, s->pages[i]->psp.pszTemplate, pt))
            return -1;
        if (i == 0)
            first = pt;
        cx = std::max(cx, pt.cx);
        cy = std::max(cy, pt.cy);
    }
    t.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU |
              ((header->dwFlags & PSH_NOCONTEXTHELP) ? 0 : DS_CONTEXTHELP);
    t.fontFace = first.fontFace;
    t.fontPoints = first.fontPoints;
    t.fontWeight = first.fontWeight;
    t.caption =
        header->pszCaption && !IS_INTRESOURCE(header->pszCaption) ? header->pszCaption : L"";
    if (header->dwFlags & PSH_PROPTITLE)
        t.caption = L"Properties for " + t.caption;
    const int margin = 7, buttonW = 50, buttonH = 14, gap = 4, tabHeader = 14;
    // The three vertical margins lie above the tab control, between it and the buttons, and below
    // the buttons. A largest page of 200 by 100 gives a sheet of 222 by 157 dialog units.
    t.cx = cx + 2 * margin + 8;
    t.cy = cy + tabHeader + 8 + 3 * margin + buttonH;
    PlvDialogItem tab{WC_TABCONTROLW,
                      L"",
                      kTabId,
                      margin,
                      margin,
                      cx + 8,
                      cy + tabHeader + 8,
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                      0};
    t.items.push_back(tab);
    bool apply = !(header->dwFlags & PSH_NOAPPLYNOW);
    std::vector<std::pair<int, std::wstring>> buttons{{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
    if (apply)
        buttons.emplace_back(ID_APPLY_NOW, L"&Apply");
    // Right-aligns the row of buttons. In a sheet 222 wide, three buttons start at 57, 111 and
    // 165, and the last ends at 215, one margin from the edge.
    int x = t.cx - margin - (int)buttons.size() * buttonW - ((int)buttons.size() - 1) * gap;
    int y = t.cy - margin - buttonH;
    for (auto& [id, text] : buttons) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                      (id == ID_APPLY_NOW ? WS_DISABLED : 0);
        t.items.push_back(PlvDialogItem{L"Button", text, id, x, y, buttonW, buttonH, style, 0});
        x += buttonW + gap;
    }
    // No window exists yet, so the callback gets null and the address of the template, which is
    // used for the creation below.
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
        header->pfnCallback(nullptr, PSCB_PRECREATE, (LPARAM)&t);
    HWND owner = header->hwndParent ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
    bool modal = !(header->dwFlags & PSH_MODELESS);
    // An owner that was already disabled is left so at the end, since someone else disabled it.
    bool reenable = modal && owner && IsWindowEnabled(owner);
    if (reenable)
        EnableWindow(owner, FALSE);
    // WM_INITDIALOG runs inside this call, so the start page is already selected when it returns.
    HWND hwnd = CreateDialogIndirectParamW(header->hInstance, &t, owner, SheetProc, (LPARAM)s);
    if (!hwnd) {
        if (reenable)
            EnableWindow(owner, TRUE);
        return -1;
    }
    if (!modal) {
        sheet.release();  // lives with its window; a modeless sheet is destroyed by its owner
        ShowWindow(hwnd, SW_SHOWNORMAL);
        return (INT_PTR)hwnd;
    }
    if (!s->ended) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    while (!s->ended && IsWindow(hwnd)) {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // WM_QUIT is meant for the program's outer loop, so it is posted again before this
            // loop gives up.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (!IsDialogMessageW(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    INT_PTR result = s->ended ? s->result : 0;
    // The owner is enabled before the sheet is destroyed; otherwise activation could pass to
    // another program's window.
    if (reenable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(hwnd)) {
        // Messages sent during destruction then find no Sheet and are not acted on.
        RemovePropW(hwnd, L"PlvPropertySheet");
        DestroyWindow(hwnd);
    }
    // Comes after the windows are gone, because page dialogs were given pointers into these
    // objects.
    for (HPROPSHEETPAGE p : s->pages)
        DestroyPropertySheetPage(p);
    return result;
}
