// The ATL window classes: CWindow, message maps, CWindowImpl (create, subclass, superclass),
// CContainedWindow, CDialogImpl (modal and modeless) and notification reflection.
//
// A window object is reached from its window through a thunk (atlthunk.h). The object that is
// being created is handed to the first message of its window through a per-thread slot, so
// windows may be created on any thread. Messages are handled on the thread that owns the
// window.
#pragma once

#include "windows/atlthunk.h"
#include "windows/dlgapi.h"
#include "windows/gdiapi.h"
#include "windows/wndapi.h"

#include <string>

namespace ATL {

// The module whose resources the dialog classes load their templates from. A module sets it
// when it is attached (the module's instance handle); null looks in the host program.
class CAtlBaseModule {
public:
    // Window creation and class registration use this handle, while dialog templates are looked up
    // through GetResourceInstance.
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInstResource; }
    // Returns the previous resource handle so that a caller can restore it. The handle also
    // becomes the module instance while none is set, so one call can set up both; after that only
    // the resource handle changes.
    HINSTANCE SetResourceInstance(HINSTANCE h)
    {
        HINSTANCE old = m_hInstResource;
        m_hInstResource = h;
        if (!m_hInst)
            m_hInst = h;
        return old;
    }
    void SetModuleInstance(HINSTANCE h) { m_hInst = h; }

private:
    HINSTANCE m_hInst = nullptr;
    HINSTANCE m_hInstResource = nullptr;
};
extern CAtlBaseModule _AtlBaseModule;

// The object whose window is being created on this thread.
void AtlSetCreatingObject(void* object);
// Returns the object and empties the slot, so a second call gives null. The start procedures rely
// on this: windows created while the first message is being handled find the slot free for their
// own object.
void* AtlTakeCreatingObject();

// Lets a rectangle be given as a pointer, a reference, nullptr or 0. Only the address is held, so
// the rectangle has to live until the call returns. A null pointer makes the Create methods use
// rcDefault, and the int constructor ignores its value.
class _U_RECT {
public:
    _U_RECT(LPRECT lpRect) : m_lpRect(lpRect) {}
    _U_RECT(RECT& rc) : m_lpRect(&rc) {}
    _U_RECT(std::nullptr_t) : m_lpRect(nullptr) {}
    _U_RECT(int) : m_lpRect(nullptr) {}
    LPRECT m_lpRect;
};

// Carries a menu handle or a child window's id, since CreateWindowExW takes both through one
// parameter. Defaults are written 0U because a plain 0 would convert equally well to HMENU and to
// UINT and be ambiguous.
class _U_MENUorID {
public:
    _U_MENUorID(HMENU hMenu) : m_hMenu(hMenu) {}
    _U_MENUorID(UINT nID) : m_hMenu((HMENU)(UINT_PTR)nID) {}
    HMENU m_hMenu;
};

// An id is stored in the pointer form of MAKEINTRESOURCEW. Such a value is a number and must not
// be read as text.
class _U_STRINGorID {
public:
    _U_STRINGorID(LPCWSTR lpString) : m_lpstr(lpString) {}
    _U_STRINGorID(UINT nID) : m_lpstr(MAKEINTRESOURCEW(nID)) {}
    LPCWSTR m_lpstr;
};

// A thin handle wrapper that does not own its window: there is no destructor, so copies share the
// handle and the window outlives the wrapper. Many methods only pass m_hWnd to the global function
// of the same name and keep its result and failure rules. The :: prefix is needed there, because
// the members hide the global functions.
class CWindow {
public:
    HWND m_hWnd;
    static RECT rcDefault;

    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd)
    {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hWndNew) { m_hWnd = hWndNew; }
    HWND Detach()
    {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    // Creates a window of an existing class and keeps its handle. The rectangle holds corners, so
    // the size is right - left by bottom - top: {10, 20, 110, 70} gives 100 by 50 at (10, 20).
    // m_hWnd is overwritten in either case and is null after a failure.
    HWND Create(LPCWSTR lpstrWndClass, HWND hWndParent, _U_RECT rect = nullptr,
                LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0, DWORD dwExStyle = 0,
                _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr)
    {
        RECT* r = rect.m_lpRect ? rect.m_lpRect : &rcDefault;
        m_hWnd =
            ::CreateWindowExW(dwExStyle, lpstrWndClass, szWindowName, dwStyle, r->left, r->top,
                              r->right - r->left, r->bottom - r->top, hWndParent, MenuOrID.m_hMenu,
                              _AtlBaseModule.GetModuleInstance(), lpCreateParam);
        return m_hWnd;
    }
    // The handle is cleared only after success, so after a failure the object still refers to the
    // window.
    BOOL DestroyWindow()
    {
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsChild(HWND hWnd) const { return ::IsChild(m_hWnd, hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL SendNotifyMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
    }

    BOOL SetWindowText(LPCWSTR lpszString) { return ::SetWindowTextW(m_hWnd, lpszString); }
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const
    {
        return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    // The buffer is one larger than the reported length for the null that GetWindowTextW writes,
    // and the final resize cuts it off. A caption of 5 characters uses a buffer of 6.
    std::wstring GetWindowTextString() const
    {
        int n = GetWindowTextLength();
        std::wstring s(n + 1, L'\0');
        GetWindowText(s.data(), n + 1);
        s.resize(n);
        return s;
    }
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE)
    {
        ::SendMessageW(m_hWnd, WM_SETFONT, (WPARAM)hFont, MAKELPARAM(bRedraw, 0));
    }
    HFONT GetFont() const { return (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0); }
    HICON SetIcon(HICON hIcon, BOOL bBigIcon = TRUE)
    {
        return (HICON)::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                     (LPARAM)hIcon);
    }
    HICON GetIcon(BOOL bBigIcon = TRUE) const
    {
        return (HICON)::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0);
    }

    LONG GetStyle() const { return ::GetWindowLongW(m_hWnd, GWL_STYLE); }
    LONG GetExStyle() const { return ::GetWindowLongW(m_hWnd, GWL_EXSTYLE); }
    // nFlags are SetWindowPos flags applied after a change. SWP_FRAMECHANGED is the usual one, as
    // a window keeps its old frame until it is told to recalculate it. The result is FALSE when
    // the style already had the wanted bits.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0)
    {
        return ModifyLong(GWL_STYLE, dwRemove, dwAdd, nFlags);
    }
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0)
    {
        return ModifyLong(GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
    }
    LONG_PTR GetWindowLongPtr(int nIndex) const { return ::GetWindowLongPtrW(m_hWnd, nIndex); }
    LONG_PTR SetWindowLongPtr(int nIndex, LONG_PTR dwNewLong)
    {
        return ::SetWindowLongPtrW(m_hWnd, nIndex, dwNewLong);
    }

    BOOL GetWindowRect(LPRECT lpRect) const { return ::GetWindowRect(m_hWnd, lpRect); }
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    BOOL ClientToScreen(LPPOINT lpPoint) const { return ::ClientToScreen(m_hWnd, lpPoint); }
    // A RECT is laid out as two POINTs, top-left and bottom-right, so each corner is converted as
    // a point. The second is converted only when the first succeeded.
    BOOL ClientToScreen(LPRECT lpRect) const
    {
        return ::ClientToScreen(m_hWnd, (LPPOINT)lpRect) &&
               ::ClientToScreen(m_hWnd, ((LPPOINT)lpRect) + 1);
    }
    BOOL ScreenToClient(LPPOINT lpPoint) const { return ::ScreenToClient(m_hWnd, lpPoint); }
    BOOL ScreenToClient(LPRECT lpRect) const
    {
        return ::ScreenToClient(m_hWnd, (LPPOINT)lpRect) &&
               ::ScreenToClient(m_hWnd, ((LPPOINT)lpRect) + 1);
    }
    int MapWindowPoints(HWND hWndTo, LPPOINT lpPoint, UINT nCount) const
    {
        return ::MapWindowPoints(m_hWnd, hWndTo, lpPoint, nCount);
    }
    int MapWindowPoints(HWND hWndTo, LPRECT lpRect) const
    {
        return ::MapWindowPoints(m_hWnd, hWndTo, (LPPOINT)lpRect, 2);
    }
    BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
    }
    // The rectangle gives corners while the API wants a size, hence the subtractions.
    BOOL SetWindowPos(HWND hWndInsertAfter, LPCRECT lpRect, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, lpRect->left, lpRect->top,
                              lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, nFlags);
    }
    BOOL MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    BOOL MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                            lpRect->bottom - lpRect->top, bRepaint);
    }
    // Centres over hWndCenter, or by default over the parent of a child window and the owner of
    // any other. The arithmetic is in screen coordinates: with an area from 100 to 500 and a
    // window 200 wide, x is 100 + (400 - 200) / 2 = 200.
    BOOL CenterWindow(HWND hWndCenter = nullptr)
    {
        RECT rc, rcCenter;
        ::GetWindowRect(m_hWnd, &rc);
        if (!hWndCenter)
            hWndCenter =
                (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
        // Without a parent or owner, or when its rectangle cannot be read, the work area of the
        // nearest monitor serves, which leaves out the taskbar.
        if (!hWndCenter || !::GetWindowRect(hWndCenter, &rcCenter)) {
            MONITORINFO mi{sizeof mi, {}, {}, 0};
            ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
            rcCenter = mi.rcWork;
        }
        int x = rcCenter.left + ((rcCenter.right - rcCenter.left) - (rc.right - rc.left)) / 2;
        int y = rcCenter.top + ((rcCenter.bottom - rcCenter.top) - (rc.bottom - rc.top)) / 2;
        // A child is positioned in its parent's client coordinates, so the screen point has to be
        // converted first.
        if (GetStyle() & WS_CHILD) {
            POINT p{x, y};
            ::ScreenToClient(::GetParent(m_hWnd), &p);
            x = p.x;
            y = p.y;
        }
        return ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HWND SetCapture() { return ::SetCapture(m_hWnd); }
    HWND SetActiveWindow() { return ::SetActiveWindow(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetParent(HWND hWndNewParent) { return ::SetParent(m_hWnd, hWndNewParent); }
    HWND GetWindow(UINT nCmd) const { return ::GetWindow(m_hWnd, nCmd); }
    // Climbs with GetParent, which gives the owner for an owned popup, so this can go past a
    // dialog to the frame that owns it. GetTopLevelWindow follows parents only and stops at the
    // dialog.
    HWND GetTopLevelParent() const
    {
        HWND h = m_hWnd, parent;
        while ((parent = ::GetParent(h)) != nullptr)
            h = parent;
        return h;
    }
    HWND GetTopLevelWindow() const { return ::GetAncestor(m_hWnd, GA_ROOT); }
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    BOOL SetDlgItemText(int nID, LPCWSTR lpszString)
    {
        return ::SetDlgItemTextW(m_hWnd, nID, lpszString);
    }
    UINT GetDlgItemText(int nID, LPWSTR lpStr, int nMaxCount) const
    {
        return ::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount);
    }
    BOOL SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE)
    {
        return ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
    }
    // A result of 0 can be a real zero or a failed conversion; only lpTrans tells the two apart.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const
    {
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    BOOL CheckDlgButton(int nIDButton, UINT nCheck)
    {
        return ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
    }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
    }
    // The lParam of 1 says that wParam is a window handle; with 0 the message would mean the next
    // or previous control.
    BOOL GotoDlgCtrl(HWND hWndCtrl) const
    {
        return (BOOL)::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)hWndCtrl, 1L) == 0;
    }

    BOOL Invalidate(BOOL bErase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, bErase); }
    BOOL InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE)
    {
        return ::InvalidateRect(m_hWnd, lpRect, bErase);
    }
    BOOL ValidateRect(LPCRECT lpRect) { return ::ValidateRect(m_hWnd, lpRect); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    // The default flags paint before the call returns, unlike Invalidate, which only marks the
    // area for a later WM_PAINT.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hRgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, hRgnUpdate, flags);
    }
    // A DC from GetDC or GetWindowDC has to go back through ReleaseDC.
    HDC GetDC() { return ::GetDC(m_hWnd); }
    HDC GetWindowDC() { return ::GetWindowDC(m_hWnd); }
    int ReleaseDC(HDC hDC) { return ::ReleaseDC(m_hWnd, hDC); }
    HDC BeginPaint(LPPAINTSTRUCT lpPaint) { return ::BeginPaint(m_hWnd, lpPaint); }
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
    // After a successful call the system owns the region, so the caller must neither use nor
    // delete it.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw = FALSE)
    {
        return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
    }

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr)
    {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE)
    {
        return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
    }
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo)
    {
        return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
    }
    int SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
    {
        return ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    }
    BOOL ShowScrollBar(UINT nBar, BOOL bShow = TRUE)
    {
        return ::ShowScrollBar(m_hWnd, nBar, bShow);
    }

    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
    {
        return ::GetWindowPlacement(m_hWnd, lpwndpl);
    }
    DWORD GetWindowThreadID() { return ::GetWindowThreadProcessId(m_hWnd, nullptr); }

private:
    // Removes bits and then adds bits, so a bit named in both ends up set: style 5 with remove 1
    // and add 2 gives (5 & ~1) | 2 = 6. Nothing is written when the style would not change.
    BOOL ModifyLong(int index, DWORD remove, DWORD add, UINT flags)
    {
        DWORD style = (DWORD)::GetWindowLongW(m_hWnd, index);
        DWORD next = (style & ~remove) | add;
        if (style == next)
            return FALSE;
        ::SetWindowLongW(m_hWnd, index, (LONG)next);
        if (flags)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
        return TRUE;
    }
};

// ---- message maps ----

class CMessageMap {
public:
    // Returns TRUE when the message was handled, with the answer in lResult; FALSE leaves default
    // processing to the caller. dwMsgMapID picks one of several maps in the same function, which
    // is how contained windows share their container's function.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD dwMsgMapID) = 0;
};

// Opens ProcessWindowMessage and a switch over the map id, with map 0 as the first case;
// END_MSG_MAP closes both, so the two must be used as a pair. The entries between them are plain
// if statements that run in the order written. The first handler that leaves bHandled TRUE ends
// the search, so a specific entry must stand before a general one. Access in the class stays
// public after the macro.
#define BEGIN_MSG_MAP(theClass)                                                                    \
public:                                                                                            \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,                  \
                              LRESULT& lResult, DWORD dwMsgMapID = 0)                              \
    {                                                                                              \
        BOOL bHandled = TRUE;                                                                      \
        (void)hWnd;                                                                                \
        (void)uMsg;                                                                                \
        (void)wParam;                                                                              \
        (void)lParam;                                                                              \
        (void)lResult;                                                                             \
        (void)bHandled;                                                                            \
        switch (dwMsgMapID) {                                                                      \
        case 0:

// Ends the previous map and starts the one with the given id. Its entries are reached only by
// callers that pass that id, such as CContainedWindowT with its m_dwMsgMapID.
#define ALT_MSG_MAP(msgMapID)                                                                      \
    break;                                                                                         \
    case msgMapID:

// bHandled is TRUE before the call, so a handler has to act only to decline. When it sets FALSE,
// the search goes on with the next entry, and a later answer can replace lResult.
#define MESSAGE_HANDLER(msg, func)                                                                 \
    if (uMsg == (UINT)(msg)) {                                                                     \
        bHandled = TRUE;                                                                           \
        lResult = func(uMsg, wParam, lParam, bHandled);                                            \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Both ends are included, and the handler gets the real message number to tell the messages apart.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                             \
    if (uMsg >= (UINT)(msgFirst) && uMsg <= (UINT)(msgLast)) {                                     \
        bHandled = TRUE;                                                                           \
        lResult = func(uMsg, wParam, lParam, bHandled);                                            \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// The low word of wParam is the id and the high word the code: 0x00010005 means id 5 with code 1.
// Menu commands arrive with code 0 and accelerators with code 1, both with a null lParam. The
// casts to WORD let an id of -1 match 0xFFFF.
#define COMMAND_HANDLER(id, code, func)                                                            \
    if (uMsg == WM_COMMAND && (WORD)(id) == LOWORD(wParam) && (WORD)(code) == HIWORD(wParam)) {    \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Matches the id whatever the code, so a control, a menu item and an accelerator with the same id
// reach one handler. A control may send several codes, which the handler can tell apart by its
// first argument.
#define COMMAND_ID_HANDLER(id, func)                                                               \
    if (uMsg == WM_COMMAND && (WORD)(id) == LOWORD(wParam)) {                                      \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Matches one code whatever the id, which is passed on to the handler. Code 0 also matches menu
// commands.
#define COMMAND_CODE_HANDLER(code, func)                                                           \
    if (uMsg == WM_COMMAND && (WORD)(code) == HIWORD(wParam)) {                                    \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Ids are compared as unsigned 16-bit values with both ends included: 100 to 103 covers four ids.
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                               \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (WORD)(idFirst) &&                                 \
        LOWORD(wParam) <= (WORD)(idLast)) {                                                        \
        bHandled = TRUE;                                                                           \
        lResult = func(HIWORD(wParam), LOWORD(wParam), (HWND)lParam, bHandled);                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Notification codes are often negative numbers; the cast brings them to the unsigned form of the
// code field, so -2 compares as 0xFFFFFFFE. lParam points to an NMHDR only for WM_NOTIFY, so the
// test of uMsg must stay first.
#define NOTIFY_HANDLER(id, cd, func)                                                               \
    if (uMsg == WM_NOTIFY && (UINT_PTR)(id) == ((LPNMHDR)lParam)->idFrom &&                        \
        (UINT)(cd) == ((LPNMHDR)lParam)->code) {                                                   \
        bHandled = TRUE;                                                                           \
        lResult = func((int)wParam, (LPNMHDR)lParam, bHandled);                                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Matches whatever code the control sends. The handler should decline codes it does not know, so
// that later entries and default processing still see them.
#define NOTIFY_ID_HANDLER(id, func)                                                                \
    if (uMsg == WM_NOTIFY && (UINT_PTR)(id) == ((LPNMHDR)lParam)->idFrom) {                        \
        bHandled = TRUE;                                                                           \
        lResult = func((int)wParam, (LPNMHDR)lParam, bHandled);                                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define NOTIFY_CODE_HANDLER(cd, func)                                                              \
    if (uMsg == WM_NOTIFY && (UINT)(cd) == ((LPNMHDR)lParam)->code) {                              \
        bHandled = TRUE;                                                                           \
        lResult = func((int)wParam, (LPNMHDR)lParam, bHandled);                                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

#define NOTIFY_RANGE_HANDLER(idFirst, idLast, func)                                                \
    if (uMsg == WM_NOTIFY && ((LPNMHDR)lParam)->idFrom >= (UINT_PTR)(idFirst) &&                   \
        ((LPNMHDR)lParam)->idFrom <= (UINT_PTR)(idLast)) {                                         \
        bHandled = TRUE;                                                                           \
        lResult = func((int)wParam, (LPNMHDR)lParam, bHandled);                                    \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Offers the message to map 0 of a base class. The qualified name makes the call non-virtual; a
// virtual call would enter this same map again and recurse without end. Entries before this one
// take precedence over the base class, and those after it see what the base left.
#define CHAIN_MSG_MAP(theChainClass)                                                               \
    {                                                                                              \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))           \
            return TRUE;                                                                           \
    }

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                       \
    {                                                                                              \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))         \
            return TRUE;                                                                           \
    }

// An id that the chained class does not define falls to its default case and leaves the message
// unhandled.
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                 \
    {                                                                                              \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))    \
            return TRUE;                                                                           \
    }

// A parent hands notifications back to the control that sent them (as OCM_ messages).
#define REFLECT_NOTIFICATIONS()                                                                    \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled);                      \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// A control passes reflected messages it does not handle to its default procedure, as the
// original notifications.
#define DEFAULT_REFLECTION_HANDLER()                                                               \
    if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult))                       \
        return TRUE;

// Passes notifications on to this window's parent, whose answer becomes the result. It suits a
// window that sits between controls and the window that handles them; other messages go on to the
// next entry.
#define FORWARD_NOTIFICATIONS()                                                                    \
    {                                                                                              \
        bHandled = TRUE;                                                                           \
        lResult = this->ForwardNotifications(uMsg, wParam, lParam, bHandled);                      \
        if (bHandled)                                                                              \
            return TRUE;                                                                           \
    }

// Closes the last map, the switch and the function. FALSE results both when no entry took the
// message and when no map has the requested id.
#define END_MSG_MAP()                                                                              \
    break;                                                                                         \
    default:                                                                                       \
        break;                                                                                     \
        }                                                                                          \
        return FALSE;                                                                              \
        }

// ---- window traits and classes ----

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
public:
    // A style of 0 counts as not given and takes the template's default. Another value replaces
    // the default and is not combined with it: WS_CHILD alone with CControlWinTraits gives a
    // window without WS_VISIBLE.
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle == 0 ? t_dwStyle : dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle == 0 ? t_dwExStyle : dwExStyle; }
};
typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
// WS_VISIBLE is not among these defaults, so such a window needs ShowWindow after Create.
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                   WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>
    CFrameWinTraits;
typedef CWinTraits<0, 0> CNullTraits;

// The registration record of one window class, kept in a local static by the DECLARE macros. Once
// Register has made a name, m_wc.lpszClassName points into m_szAutoName, so the record must stay
// at its address.
struct CWndClassInfo {
    WNDCLASSEXW m_wc;
    LPCWSTR m_lpszOrigName;
    WNDPROC pWndProc;
    LPCWSTR m_lpszCursorID;
    BOOL m_bSystemCursor;
    // Stays 0 until registration succeeds, so a failed attempt is made again on the next call.
    ATOM m_atom;
    // Room for the name Register builds from the address of m_wc, which differs for each record in
    // the process.
    WCHAR m_szAutoName[40];
    // Returns the atom, or 0 on failure. *pProc is written only for a superclass, so the caller
    // has to preset it, as the initializer of m_pfnSuperWindowProc does with DefWindowProcW.
    ATOM Register(WNDPROC* pProc);
};

// Defines the record that CWindowImpl::Create registers through T::GetWndClassInfo; as a local
// static it exists once per class that uses the macro. StartWindowProc is the registered
// procedure, so it sees the first message of each new window. A system colour serves as a class
// brush in the form index + 1, hence COLOR_WINDOW + 1.
#define DECLARE_WND_CLASS(WndClassName)                                                            \
    static ATL::CWndClassInfo& GetWndClassInfo()                                                   \
    {                                                                                              \
        static ATL::CWndClassInfo wc = {{sizeof(WNDCLASSEXW),                                      \
                                         CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, StartWindowProc, 0, \
                                         0, nullptr, nullptr, nullptr, (HBRUSH)(COLOR_WINDOW + 1), \
                                         nullptr, WndClassName, nullptr},                          \
                                        nullptr,                                                   \
                                        nullptr,                                                   \
                                        nullptr,                                                   \
                                        TRUE,                                                      \
                                        0,                                                         \
                                        L""};                                                      \
        return wc;                                                                                 \
    }

// bkgnd is a COLOR_ index, and 1 is added here. Passing -1 gives a null brush, so default
// processing does not erase the background.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                           \
    static ATL::CWndClassInfo& GetWndClassInfo()                                                   \
    {                                                                                              \
        static ATL::CWndClassInfo wc = {                                                           \
            {sizeof(WNDCLASSEXW), (UINT)(style), StartWindowProc, 0, 0, nullptr, nullptr, nullptr, \
             (HBRUSH)(INT_PTR)((bkgnd) + 1), nullptr, WndClassName, nullptr},                      \
            nullptr,                                                                               \
            nullptr,                                                                               \
            nullptr,                                                                               \
            TRUE,                                                                                  \
            0,                                                                                     \
            L""};                                                                                  \
        return wc;                                                                                 \
    }

// A class that takes the procedure of an existing class as its default procedure.
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                     \
    static ATL::CWndClassInfo& GetWndClassInfo()                                                   \
    {                                                                                              \
        static ATL::CWndClassInfo wc = {{sizeof(WNDCLASSEXW), 0, StartWindowProc, 0, 0, nullptr,   \
                                         nullptr, nullptr, nullptr, nullptr, WndClassName,         \
                                         nullptr},                                                 \
                                        OrigWndClassName,                                          \
                                        nullptr,                                                   \
                                        nullptr,                                                   \
                                        TRUE,                                                      \
                                        0,                                                         \
                                        L""};                                                      \
        return wc;                                                                                 \
    }

// The part common to windows and dialogs: the thunk, the message being handled, the state bits and
// the passing of notifications to a child or parent. The object must outlive its window, since
// destroying it releases the thunk, and a released thunk answers 0 until its slot goes to another
// object.
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
public:
    CWndProcThunk m_thunk;
    // Points at a MSG on the stack of the running procedure and is null when no handler runs. It
    // must not be kept after the handler returns.
    const MSG* m_pCurrentMsg = nullptr;
    DWORD m_dwState = 0;

    enum { WINSTATE_DESTROYED = 0x00000001 };

    virtual ~CWindowImplRoot() = default;

    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }
    BOOL IsMsgHandled() const { return (m_dwState & 0x2) != 0; }
    void SetMsgHandled(BOOL bHandled)
    {
        if (bHandled)
            m_dwState |= 0x2;
        else
            m_dwState &= ~0x2u;
    }

    // Sends a control's notification back to it with OCM__BASE added to the message number, so the
    // control can handle it in its own map. Depending on the message, the control is found from a
    // handle in lParam, a field of a structure or an id. Its answer becomes the result. Without a
    // control, bHandled turns FALSE and the parent's map goes on.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        HWND child = nullptr;
        switch (uMsg) {
        case WM_COMMAND:
            // lParam is null for menu and accelerator commands, which have no control to go back
            // to.
            if (lParam)
                child = (HWND)lParam;
            break;
        case WM_NOTIFY:
            child = ((LPNMHDR)lParam)->hwndFrom;
            break;
        case WM_PARENTNOTIFY:
            if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
                child = (HWND)lParam;
            else
                child = ::GetDlgItem(this->m_hWnd, HIWORD(wParam));
            break;
        case WM_DRAWITEM:
            // wParam is the control's id, and 0 means that a menu sent the message.
            if (wParam)
                child = ((LPDRAWITEMSTRUCT)lParam)->hwndItem;
            break;
        case WM_MEASUREITEM:
            // MEASUREITEMSTRUCT carries no window handle, so the control is found by its id.
            if (wParam)
                child = ::GetDlgItem(this->m_hWnd, ((LPMEASUREITEMSTRUCT)lParam)->CtlID);
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // These messages carry the control's handle in lParam. A window's own scroll bars send
            // null there, which leads to the unhandled path.
            child = (HWND)lParam;
            break;
        default:
            break;
        }
        if (!child) {
            bHandled = FALSE;
            return 1;
        }
        return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
    }

    // Subtracting OCM__BASE restores the original message, which goes to DefWindowProcW, so a
    // reflected colour message still gets a default brush, for example. A message outside the list
    // returns FALSE and goes on through the map.
    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& lResult)
    {
        switch (uMsg) {
        case OCM_COMMAND:
        case OCM_NOTIFY:
        case OCM_PARENTNOTIFY:
        case OCM_DRAWITEM:
        case OCM_MEASUREITEM:
        case OCM_DELETEITEM:
        case OCM_HSCROLL:
        case OCM_VSCROLL:
        case OCM_CTLCOLORBTN:
        case OCM_CTLCOLORDLG:
        case OCM_CTLCOLOREDIT:
        case OCM_CTLCOLORLISTBOX:
        case OCM_CTLCOLORMSGBOX:
        case OCM_CTLCOLORSCROLLBAR:
        case OCM_CTLCOLORSTATIC:
            lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
            return TRUE;
        default:
            return FALSE;
        }
    }

    LRESULT ForwardNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        switch (uMsg) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_PARENTNOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_DELETEITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return ::SendMessageW(this->GetParent(), uMsg, wParam, lParam);
        default:
            bHandled = FALSE;
            return 0;
        }
    }
};

// Connects a window to its object. StartWindowProc gets the first message, binds the window to the
// object waiting in the per-thread slot and installs the thunk; from then on WindowProc runs with
// the object pointer as its first argument. It asks the map first and gives what is left to
// DefWindowProc.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    // Where unhandled messages go: DefWindowProcW for a plain class, the original class's
    // procedure for a superclass, and the former procedure for a subclassed window.
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    // An override must return a procedure that expects the object pointer in place of the window
    // handle, because the thunk calls it that way.
    virtual WNDPROC GetWindowProc() { return WindowProc; }

    static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = static_cast<CWindowImplBaseT*>(AtlTakeCreatingObject());
        // An empty slot means that no Create call is waiting, for example when the class was named
        // in a direct CreateWindowExW call. Such a window has no object and behaves by default.
        if (!pThis)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        // Stored before the message is passed on, so that handlers running during creation can
        // already use m_hWnd.
        pThis->m_hWnd = hWnd;
        if (!pThis->m_thunk.Init(pThis->GetWindowProc(), pThis))
            return 0;
        WNDPROC proc = pThis->m_thunk.GetWNDPROC();
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)proc);
        // The first message is passed on by hand, since the new procedure takes effect only from
        // the next one.
        return proc(hWnd, uMsg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // The thunk put the object pointer where the window handle is expected. The real handle is
        // m_hWnd.
        auto* pThis = (CWindowImplBaseT*)hWnd;
        MSG msg{pThis->m_hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        // Saved for nesting: when a handler sends this window another message, its own current
        // message is back afterwards. A null value means that no handler of this object was
        // running.
        const MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bRet = pThis->ProcessWindowMessage(pThis->m_hWnd, uMsg, wParam, lParam, lRes, 0);
        pThis->m_pCurrentMsg = pOldMsg;
        if (!bRet) {
            if (uMsg != WM_NCDESTROY) {
                lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
            } else {
                // The window goes: give it back its previous procedure when ours is still in
                // place, then let that procedure see the last message.
                LONG_PTR current = ::GetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC);
                lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
                // The previous procedure goes back only if the thunk was still installed before
                // default processing. When another subclass has been put on top, its procedure is
                // left in place.
                if (pThis->m_pfnSuperWindowProc != ::DefWindowProcW &&
                    current == (LONG_PTR)pThis->m_thunk.GetWNDPROC())
                    ::SetWindowLongPtrW(pThis->m_hWnd, GWLP_WNDPROC,
                                        (LONG_PTR)pThis->m_pfnSuperWindowProc);
                pThis->m_dwState |= CWindowImplRoot<TBase>::WINSTATE_DESTROYED;
            }
        }
        // When a handler destroys the window, WM_NCDESTROY arrives nested inside that handler's
        // message. The flag then waits for the outermost handler to return, so m_hWnd is not
        // cleared under a handler that still runs.
        if ((pThis->m_dwState & CWindowImplRoot<TBase>::WINSTATE_DESTROYED) && pOldMsg == nullptr) {
            HWND hWndThis = pThis->m_hWnd;
            pThis->m_hWnd = nullptr;
            pThis->m_dwState &= ~CWindowImplRoot<TBase>::WINSTATE_DESTROYED;
            pThis->OnFinalMessage(hWndThis);
        }
        return lRes;
    }

    // Creates a window of a class already registered as atom. The object waits in the per-thread
    // slot during CreateWindowExW, and StartWindowProc stores m_hWnd, so it is not assigned here.
    // The slot must hold a CWindowImplBaseT pointer, because StartWindowProc casts it back to that
    // type.
    HWND Create(HWND hWndParent, _U_RECT rect, LPCWSTR szWindowName, DWORD dwStyle, DWORD dwExStyle,
                _U_MENUorID MenuOrID, ATOM atom, LPVOID lpCreateParam = nullptr)
    {
        // Checked before the slot is filled, so a failed registration leaves no object in it.
        if (atom == 0)
            return nullptr;
        AtlSetCreatingObject(this);
        RECT* r = rect.m_lpRect ? rect.m_lpRect : &CWindow::rcDefault;
        // A child without an id gets the object's address as its id, which keeps siblings
        // distinct.
        if (MenuOrID.m_hMenu == nullptr && (dwStyle & WS_CHILD))
            MenuOrID.m_hMenu = (HMENU)(UINT_PTR)this;
        HWND hWnd =
            ::CreateWindowExW(dwExStyle, MAKEINTRESOURCEW(atom), szWindowName, dwStyle, r->left,
                              r->top, r->right - r->left, r->bottom - r->top, hWndParent,
                              MenuOrID.m_hMenu, _AtlBaseModule.GetModuleInstance(), lpCreateParam);
        // After a normal creation StartWindowProc has already emptied the slot. If creation failed
        // before the first message, this keeps the object from being bound to the next window made
        // on the thread.
        AtlTakeCreatingObject();
        return hWnd;
    }

    // m_hWnd is not cleared here; WindowProc does that in its final step after WM_NCDESTROY.
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

    // Takes over the messages of an existing window. The object must not have a window yet, and
    // hWnd must be valid. The old procedure becomes m_pfnSuperWindowProc, so it still gets what
    // the map leaves. The thunk is prepared first, because its address is what gets installed.
    BOOL SubclassWindow(HWND hWnd)
    {
        if (this->m_hWnd || !::IsWindow(hWnd))
            return FALSE;
        if (!this->m_thunk.Init(GetWindowProc(), this))
            return FALSE;
        WNDPROC proc = this->m_thunk.GetWNDPROC();
        WNDPROC old = (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)proc);
        if (!old)
            return FALSE;
        m_pfnSuperWindowProc = old;
        this->m_hWnd = hWnd;
        return TRUE;
    }

    // Puts the previous procedure back and returns the handle, leaving the object free for another
    // window. When another subclass is on top, the call returns null, since writing the old
    // procedure would cut that one out of the chain; bForce does it anyway.
    HWND UnsubclassWindow(BOOL bForce = FALSE)
    {
        WNDPROC ours = this->m_thunk.GetWNDPROC();
        WNDPROC current = (WNDPROC)::GetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC);
        if (!bForce && ours != current)
            return nullptr;
        ::SetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuperWindowProc);
        m_pfnSuperWindowProc = ::DefWindowProcW;
        return this->Detach();
    }

    // Runs default processing for the message being handled, for a handler that wants the default
    // first and its own work after. Outside a handler the result is 0.
    LRESULT DefWindowProc()
    {
        const MSG* m = this->m_pCurrentMsg;
        return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
    }
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // CallWindowProcW is needed instead of a direct call, since a procedure read from a window
        // can be a special handle and not a real address.
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    // Last notice for the object. The old handle comes as the argument, because m_hWnd is already
    // null.
    virtual void OnFinalMessage(HWND) {}
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    using CWindowImplBaseT<TBase, TWinTraits>::StartWindowProc;
    // Without a name Register makes one, so each T gets its own window class. The macro names
    // StartWindowProc unqualified, which works only through the using-declaration, as the base
    // class depends on template parameters.
    DECLARE_WND_CLASS(nullptr)

    static LPCWSTR GetWndCaption() { return nullptr; }

    // Registers the class on first use, settles styles and caption, and then creates the window.
    // The static functions are called through T, so a derived class can replace GetWndClassInfo,
    // GetWndStyle or GetWndCaption by declaring its own, without virtual calls.
    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U,
                LPVOID lpCreateParam = nullptr)
    {
        if (T::GetWndClassInfo().m_lpszOrigName == nullptr)
            T::GetWndClassInfo().m_lpszOrigName = nullptr;
        // For a superclass this also stores the original procedure in m_pfnSuperWindowProc. It has
        // to come before creation, as the window's first messages may already need it.
        ATOM atom = T::GetWndClassInfo().Register(&this->m_pfnSuperWindowProc);
        dwStyle = T::GetWndStyle(dwStyle);
        dwExStyle = T::GetWndExStyle(dwExStyle);
        if (szWindowName == nullptr)
            szWindowName = T::GetWndCaption();
        return CWindowImplBaseT<TBase, TWinTraits>::Create(
            hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID, atom, lpCreateParam);
    }
};

// A window of another class (often a child a control makes itself) whose messages go to the
// message map of an object that contains it, under an alternative map id.
template <class TBase = CWindow>
class CContainedWindowT : public TBase {
public:
    CWndProcThunk m_thunk;
    LPCWSTR m_lpszClassName = nullptr;
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;
    // Not owned. It has to outlive this window's use of the thunk, as WindowProc calls its map for
    // each message.
    CMessageMap* m_pObject;
    DWORD m_dwMsgMapID;
    const MSG* m_pCurrentMsg = nullptr;

    CContainedWindowT(CMessageMap* pObject, DWORD dwMsgMapID = 0)
        : m_pObject(pObject), m_dwMsgMapID(dwMsgMapID)
    {}
    CContainedWindowT(LPCWSTR lpszClassName, CMessageMap* pObject, DWORD dwMsgMapID = 0)
        : m_lpszClassName(lpszClassName), m_pObject(pObject), m_dwMsgMapID(dwMsgMapID)
    {}

    BOOL SubclassWindow(HWND hWnd)
    {
        if (this->m_hWnd || !::IsWindow(hWnd))
            return FALSE;
        if (!m_thunk.Init(WindowProc, this))
            return FALSE;
        WNDPROC old =
            (WNDPROC)::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)m_thunk.GetWNDPROC());
        if (!old)
            return FALSE;
        m_pfnSuperWindowProc = old;
        this->m_hWnd = hWnd;
        return TRUE;
    }

    // Returns null when no window is attached, or when a later subclass is on top and bForce is
    // FALSE.
    HWND UnsubclassWindow(BOOL bForce = FALSE)
    {
        if (!this->m_hWnd)
            return nullptr;
        WNDPROC current = (WNDPROC)::GetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC);
        if (!bForce && current != m_thunk.GetWNDPROC())
            return nullptr;
        ::SetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuperWindowProc);
        m_pfnSuperWindowProc = ::DefWindowProcW;
        return this->Detach();
    }

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    // The procedure of a class registered for contained windows: the window's first message
    // binds it to the object that is creating it.
    static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = static_cast<CContainedWindowT*>(AtlTakeCreatingObject());
        if (!pThis)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        pThis->m_hWnd = hWnd;
        if (!pThis->m_thunk.Init(WindowProc, pThis))
            return 0;
        WNDPROC proc = pThis->m_thunk.GetWNDPROC();
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, (LONG_PTR)proc);
        return proc(hWnd, uMsg, wParam, lParam);
    }

    // A window of the class named at construction. A class whose procedure is not
    // StartWindowProc is subclassed once the window exists; its procedure handles what the
    // map leaves.
    HWND Create(HWND hWndParent, _U_RECT rect, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Refuses when a window is already attached or no class was named. The class is looked up
        // under the module's instance first and then without one, which finds the system's own
        // classes.
        if (this->m_hWnd || !m_lpszClassName ||
            (!::GetClassInfoExW(_AtlBaseModule.GetModuleInstance(), m_lpszClassName, &wc) &&
             !::GetClassInfoExW(nullptr, m_lpszClassName, &wc)))
            return nullptr;
        // StartWindowProc takes the object from the slot itself, so the slot is filled only for
        // its classes. Another class would leave the object there, where a window created in the
        // meantime could pick it up.
        const bool ours = wc.lpfnWndProc == StartWindowProc;
        RECT* r = rect.m_lpRect ? rect.m_lpRect : &CWindow::rcDefault;
        if (ours)
            AtlSetCreatingObject(this);
        HWND hWnd =
            ::CreateWindowExW(dwExStyle, m_lpszClassName, szWindowName, dwStyle, r->left, r->top,
                              r->right - r->left, r->bottom - r->top, hWndParent, MenuOrID.m_hMenu,
                              _AtlBaseModule.GetModuleInstance(), lpCreateParam);
        if (ours)
            AtlTakeCreatingObject();
        // Another class is subclassed only now, so messages sent during creation, such as
        // WM_CREATE, have gone to its own procedure and not to the map. If subclassing fails the
        // window is destroyed, since its messages would bypass the map.
        if (hWnd && !ours && !SubclassWindow(hWnd)) {
            ::DestroyWindow(hWnd);
            return nullptr;
        }
        return hWnd;
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = (CContainedWindowT*)hWnd;
        MSG msg{pThis->m_hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bRet = pThis->m_pObject->ProcessWindowMessage(pThis->m_hWnd, uMsg, wParam, lParam,
                                                           lRes, pThis->m_dwMsgMapID);
        pThis->m_pCurrentMsg = pOldMsg;
        if (!bRet) {
            if (uMsg != WM_NCDESTROY) {
                lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
            } else {
                // The window goes: it gets its own procedure back for the last message.
                HWND hWndThis = pThis->m_hWnd;
                ::SetWindowLongPtrW(hWndThis, GWLP_WNDPROC, (LONG_PTR)pThis->m_pfnSuperWindowProc);
                // The saved procedure is called before the fields are reset. Afterwards the object
                // has no window and can be attached to another one.
                lRes =
                    ::CallWindowProcW(pThis->m_pfnSuperWindowProc, hWndThis, uMsg, wParam, lParam);
                pThis->m_pfnSuperWindowProc = ::DefWindowProcW;
                pThis->m_hWnd = nullptr;
            }
        }
        return lRes;
    }
};
typedef CContainedWindowT<CWindow> CContainedWindow;

// The dialog counterpart of CWindowImplBaseT. The window procedure stays the system's own, and the
// object is bound at the dialog procedure in DWLP_DLGPROC instead. Unhandled messages need no call
// to a previous procedure, because returning FALSE makes the dialog manager run its default.
template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    virtual DLGPROC GetDialogProc() { return DialogProc; }

    // Takes the object left by DoModal or Create at the dialog's first message, installs the thunk
    // and passes the message on, as the replacement counts only from the next one.
    static INT_PTR CALLBACK StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = static_cast<CDialogImplBaseT*>(AtlTakeCreatingObject());
        if (!pThis)
            return FALSE;
        pThis->m_hWnd = hWnd;
        if (!pThis->m_thunk.Init((WNDPROC)pThis->GetDialogProc(), pThis))
            return FALSE;
        DLGPROC proc = (DLGPROC)pThis->m_thunk.GetWNDPROC();
        ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, (LONG_PTR)proc);
        return proc(hWnd, uMsg, wParam, lParam);
    }

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = (CDialogImplBaseT*)hWnd;
        MSG msg{pThis->m_hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bRet = pThis->ProcessWindowMessage(pThis->m_hWnd, uMsg, wParam, lParam, lRes, 0);
        pThis->m_pCurrentMsg = pOldMsg;
        if (bRet) {
            // For these messages the dialog manager takes the return value itself as the answer: a
            // brush for the colour messages, and for WM_INITDIALOG whether to set the default
            // focus.
            switch (uMsg) {
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_INITDIALOG:
                return (INT_PTR)lRes;
            // Other answers travel through DWLP_MSGRESULT, and the return value says only that the
            // message was handled. A handler's result of 5 is stored there while DialogProc
            // returns TRUE.
            default:
                ::SetWindowLongPtrW(pThis->m_hWnd, DWLP_MSGRESULT, lRes);
                break;
            }
        } else if (uMsg == WM_NCDESTROY) {
            pThis->m_dwState |= CWindowImplRoot<TBase>::WINSTATE_DESTROYED;
        }
        if ((pThis->m_dwState & CWindowImplRoot<TBase>::WINSTATE_DESTROYED) && pOldMsg == nullptr) {
            HWND hWndThis = pThis->m_hWnd;
            pThis->m_hWnd = nullptr;
            pThis->m_dwState &= ~CWindowImplRoot<TBase>::WINSTATE_DESTROYED;
            pThis->OnFinalMessage(hWndThis);
        }
        return bRet;
    }

    BOOL MapDialogRect(LPRECT lpRect) { return ::MapDialogRect(this->m_hWnd, lpRect); }
    // Nothing to call: a handler that wants default processing sets bHandled to FALSE, so that
    // DialogProc returns FALSE.
    LRESULT DefWindowProc() { return 0; }
    virtual void OnFinalMessage(HWND) {}
};

// T names its template through a member IDD, which is looked up in the resource instance of
// _AtlBaseModule. A dialog run by DoModal is closed with EndDialog, one made by Create with
// DestroyWindow.
template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM dwInitParam = 0)
    {
        this->m_hWnd = nullptr;
        // The cast fixes the type before the pointer becomes void*, since StartDialogProc casts it
        // back to CDialogImplBaseT. With several base classes the two addresses could differ.
        AtlSetCreatingObject(static_cast<CDialogImplBaseT<TBase>*>(this));
        INT_PTR r = ::DialogBoxParamW(_AtlBaseModule.GetResourceInstance(),
                                      MAKEINTRESOURCEW(static_cast<T*>(this)->IDD), hWndParent,
                                      T::StartDialogProc, dwInitParam);
        // Empties the slot if the dialog could not be made, so that the object is not left for the
        // next window on this thread.
        AtlTakeCreatingObject();
        return r;
    }

    BOOL EndDialog(int nRetCode) { return ::EndDialog(this->m_hWnd, nRetCode); }

    // Returns at once with a modeless dialog. The caller's message loop has to use
    // IsDialogMessageW if the dialog needs keyboard navigation.
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0)
    {
        AtlSetCreatingObject(static_cast<CDialogImplBaseT<TBase>*>(this));
        HWND hWnd = ::CreateDialogParamW(_AtlBaseModule.GetResourceInstance(),
                                         MAKEINTRESOURCEW(static_cast<T*>(this)->IDD), hWndParent,
                                         T::StartDialogProc, dwInitParam);
        AtlTakeCreatingObject();
        return hWnd;
    }
    // The rectangle is ignored, as size and position come from the template. Code that passes one,
    // as it would to a window class, can still create a dialog.
    HWND Create(HWND hWndParent, RECT&, LPARAM dwInitParam = 0)
    {
        return Create(hWndParent, dwInitParam);
    }

    // Leaves m_hWnd to DialogProc, which clears it in its final step after WM_NCDESTROY.
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }
};

}  // namespace ATL

using namespace ATL;
