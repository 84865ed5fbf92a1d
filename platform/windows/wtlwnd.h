// The WTL classes the windows build on: message filters and idle handlers with a message loop,
// dialog resizing, update-UI maps for menu commands, and double-buffered painting.
#pragma once

#include "windows/atlwnd.h"
#include "windows/comctl.h"
#include "windows/commdlg.h"
#include "windows/menuapi.h"
#include "windows/propsheet.h"
#include "windows/resimage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace WTL {

class CMessageFilter {
public:
    // Returning TRUE consumes the message: the remaining filters are not asked, and the loop
    // neither translates nor dispatches it.
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;
    virtual ~CMessageFilter() = default;
};

class CIdleHandler {
public:
    // The loop ignores the result, so a handler cannot ask to be called again at once.
    virtual BOOL OnIdle() = 0;
    virtual ~CIdleHandler() = default;
};

// A message loop that offers each message to its filters (last added first) and calls the idle
// handlers when the queue runs empty.
class CMessageLoop {
public:
    // The pointer is stored, not owned: a filter must be removed before it is destroyed. One added
    // twice is asked twice, and each removal takes out one entry.
    BOOL AddMessageFilter(CMessageFilter* f)
    {
        m_filters.push_back(f);
        return TRUE;
    }
    BOOL RemoveMessageFilter(CMessageFilter* f) { return Remove(m_filters, f); }
    BOOL AddIdleHandler(CIdleHandler* h)
    {
        m_idle.push_back(h);
        return TRUE;
    }
    BOOL RemoveIdleHandler(CIdleHandler* h) { return Remove(m_idle, h); }

    // A filter must not add or remove filters and then return FALSE, because the vector is being
    // walked and its iterators may no longer hold.
    BOOL PreTranslateMessage(MSG* pMsg)
    {
        for (auto it = m_filters.rbegin(); it != m_filters.rend(); ++it)
            if (*it && (*it)->PreTranslateMessage(pMsg))
                return TRUE;
        return FALSE;
    }
    // Calls the handlers in the order they were added. They must not change the handler list from
    // inside OnIdle, as the loop is walking it.
    BOOL OnIdle(int)
    {
        for (CIdleHandler* h : m_idle)
            if (h)
                h->OnIdle();
        return FALSE;
    }
    int Run()
    {
        for (;;) {
            MSG msg;
            // PM_NOREMOVE only looks, so the message stays for GetMessageW. The idle handlers thus
            // run once before the thread blocks, not over and over while it waits.
            if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
                OnIdle(0);
            // GetMessageW returns 0 for WM_QUIT, whose wParam carries the exit code given to
            // PostQuitMessage.
            if (!::GetMessageW(&msg, nullptr, 0, 0))
                return (int)msg.wParam;
            if (!PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }

private:
    // Serves both lists: erases the first matching entry, keeps the order of the rest and returns
    // FALSE if the pointer is not there.
    template <class P>
    static BOOL Remove(std::vector<P*>& v, P* p)
    {
        auto it = std::find(v.begin(), v.end(), p);
        if (it == v.end())
            return FALSE;
        v.erase(it);
        return TRUE;
    }
    std::vector<CMessageFilter*> m_filters;
    std::vector<CIdleHandler*> m_idle;
};

// A DC handle as the painting helpers pass it.
class CDCHandle {
public:
    // A borrowed handle: there is no destructor, so copies are free and whoever made the DC still
    // has to release it.
    HDC m_hDC;
    CDCHandle(HDC hDC = nullptr) : m_hDC(hDC) {}
    operator HDC() const { return m_hDC; }
    bool IsNull() const { return m_hDC == nullptr; }
};

// ---- dialog resizing ----

#define DLSZ_SIZE_X 0x00000001
// The flags are single bits and combine: DLSZ_SIZE_X | DLSZ_MOVE_Y is 0x9, a control that widens
// with the dialog and stays at its lower edge.
#define DLSZ_SIZE_Y 0x00000002
#define DLSZ_MOVE_X 0x00000004
#define DLSZ_MOVE_Y 0x00000008
#define DLSZ_REPAINT 0x00000010
#define DLSZ_CENTER_X 0x00000020
#define DLSZ_CENTER_Y 0x00000040

// Opens a static function and its array, which END_DLGRESIZE_MAP closes, so the macros must be
// used together and in order. The type name comes from CDialogResize, so the class has to derive
// from it.
#define BEGIN_DLGRESIZE_MAP(thisClass)                                                             \
    static const _AtlDlgResizeMap* GetDlgResizeMap()                                               \
    {                                                                                              \
        static const _AtlDlgResizeMap theMap[] = {
#define DLGRESIZE_CONTROL(id, flags) {id, flags},
// The id -1 ends the map. A control with that id, such as IDC_STATIC, cannot be listed, because
// the walk would stop there.
#define END_DLGRESIZE_MAP()                                                                        \
    {-1, 0},                                                                                       \
    }                                                                                              \
    ;                                                                                              \
    return theMap;                                                                                 \
    }

// Mixin for a dialog class T, which supplies m_hWnd and GetDlgResizeMap. DlgResize_Init records
// the layout once the controls exist; after that ProcessWindowMessage, chained from T's message
// map, turns WM_SIZE into DlgResize_UpdateLayout and enforces the least size.
template <class T>
class CDialogResize {
public:
    struct _AtlDlgResizeMap {
        int m_nCtlID;
        DWORD m_dwResizeFlags;
    };
    struct _AtlDlgResizeData {
        int m_nCtlID;
        DWORD m_dwResizeFlags;
        // The control's place in the dialog's client coordinates at the time of DlgResize_Init;
        // layout does not write it back.
        RECT m_rect;
    };

    std::vector<_AtlDlgResizeData> m_arrData;
    SIZE m_sizeDialog{0, 0};
    // A coordinate of -1 means no least size is set, and WM_GETMINMAXINFO then leaves the system's
    // value.
    POINT m_ptMinTrackSize{-1, -1};
    bool m_bGripper = false;

    // Remembers every mapped control's place (an empty rectangle for a control that does not
    // exist yet) and the client size they belong to. The size grip is the status bar's here.
    void DlgResize_Init(bool bAddGripper = true, bool bUseMinTrackSize = true,
                        DWORD dwForceStyle = WS_CLIPCHILDREN)
    {
        T* pT = static_cast<T*>(this);
        if (dwForceStyle) {
            DWORD style = (DWORD)::GetWindowLongW(pT->m_hWnd, GWL_STYLE);
            ::SetWindowLongW(pT->m_hWnd, GWL_STYLE, (LONG)(style | dwForceStyle));
        }
        RECT client;
        ::GetClientRect(pT->m_hWnd, &client);
        m_sizeDialog = SIZE{client.right, client.bottom};
        m_bGripper = false;
        (void)bAddGripper;
        if (bUseMinTrackSize) {
            // WM_GETMINMAXINFO speaks of the whole window, so a top-level dialog records its outer
            // size with the frame; a child records its client size.
            if (::GetWindowLongW(pT->m_hWnd, GWL_STYLE) & WS_CHILD) {
                m_ptMinTrackSize = POINT{client.right, client.bottom};
            } else {
                RECT wr;
                ::GetWindowRect(pT->m_hWnd, &wr);
                m_ptMinTrackSize = POINT{wr.right - wr.left, wr.bottom - wr.top};
            }
        }
        // Clearing first lets the function run again, which makes the present layout the new base.
        m_arrData.clear();
        for (const _AtlDlgResizeMap* map = T::GetDlgResizeMap(); map->m_nCtlID != -1; ++map) {
            _AtlDlgResizeData d{map->m_nCtlID, map->m_dwResizeFlags, RECT{0, 0, 0, 0}};
            HWND ctl = ::GetDlgItem(pT->m_hWnd, map->m_nCtlID);
            // The rectangle arrives in screen coordinates and is mapped as two points, its top
            // left and bottom right corners.
            if (ctl) {
                ::GetWindowRect(ctl, &d.m_rect);
                ::MapWindowPoints(nullptr, pT->m_hWnd, (LPPOINT)&d.m_rect, 2);
            }
            m_arrData.push_back(d);
        }
    }

    // Places the controls from the recorded rectangles, not from where they are now, so rounding
    // does not add up over many resizes. From 300x200 to 340x210, dx is 40 and dy 10: a control at
    // (10,10,90,30) with DLSZ_SIZE_X | DLSZ_MOVE_Y goes to (10,20,130,40).
    void DlgResize_UpdateLayout(int cxWidth, int cyHeight)
    {
        T* pT = static_cast<T*>(this);
        int dx = cxWidth - m_sizeDialog.cx, dy = cyHeight - m_sizeDialog.cy;
        for (const _AtlDlgResizeData& d : m_arrData) {
            HWND ctl = ::GetDlgItem(pT->m_hWnd, d.m_nCtlID);
            if (!ctl)
                continue;
            RECT r = d.m_rect;
            if (d.m_dwResizeFlags & DLSZ_SIZE_X)
                r.right += dx;
            if (d.m_dwResizeFlags & DLSZ_SIZE_Y)
                r.bottom += dy;
            if (d.m_dwResizeFlags & DLSZ_MOVE_X)
                ::OffsetRect(&r, dx, 0);
            if (d.m_dwResizeFlags & DLSZ_MOVE_Y)
                ::OffsetRect(&r, 0, dy);
            // Centring moves the control by half the growth, rounded towards zero: 20 for a dx of
            // 41.
            if (d.m_dwResizeFlags & DLSZ_CENTER_X)
                ::OffsetRect(&r, dx / 2, 0);
            if (d.m_dwResizeFlags & DLSZ_CENTER_Y)
                ::OffsetRect(&r, 0, dy / 2);
            ::SetWindowPos(ctl, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            if (d.m_dwResizeFlags & DLSZ_REPAINT)
                ::InvalidateRect(ctl, nullptr, TRUE);
        }
    }

    BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0)
    {
        // Handles the main message map only; alternate maps have other ids.
        if (dwMsgMapID != 0)
            return FALSE;
        if (uMsg == WM_SIZE) {
            // A minimized window reports no useful size, and an empty list means DlgResize_Init
            // has not recorded a control yet.
            if (wParam != SIZE_MINIMIZED && !m_arrData.empty())
                static_cast<T*>(this)->DlgResize_UpdateLayout(GET_X_LPARAM(lParam),
                                                              GET_Y_LPARAM(lParam));
            lResult = 0;
            // The message counts as handled, so in a map that chains here, entries after this one
            // do not see WM_SIZE. A class that needs it must put its own handler first.
            return TRUE;
        }
        if (uMsg == WM_GETMINMAXINFO) {
            if (m_ptMinTrackSize.x != -1 && m_ptMinTrackSize.y != -1)
                ((LPMINMAXINFO)lParam)->ptMinTrackSize = m_ptMinTrackSize;
            lResult = 0;
            return TRUE;
        }
        return FALSE;
    }
};

// ---- update UI ----

class CUpdateUIBase {
public:
    // Bits of m_wState. Enabled has no bit of its own; it is the absence of UPDUI_DISABLED.
    enum {
        UPDUI_ENABLED = 0x0000,
        UPDUI_DISABLED = 0x0100,
        UPDUI_CHECKED = 0x0200,
        UPDUI_CHECKED2 = 0x0400,
        UPDUI_RADIO = 0x0800,
        UPDUI_DEFAULT = 0x1000,
        UPDUI_TEXT = 0x2000,
        UPDUI_CLEARDEFAULT = 0x4000,
    };
    // Kinds of element, used as bits both in a map entry's m_wType and in m_wDirty.
    enum {
        UPDUI_MENUPOPUP = 0x0001,
        UPDUI_MENUBAR = 0x0002,
        UPDUI_CHILDWINDOW = 0x0004,
        UPDUI_TOOLBAR = 0x0008,
        UPDUI_STATUSBAR = 0x0010,
    };
    struct _AtlUpdateUIMap {
        WORD m_nID;
        WORD m_wType;
    };
    // One record per map entry, at the same index in m_data as the entry has in the map.
    struct _AtlUpdateUIData {
        WORD m_wState;
        WORD m_wDirty;  // the kinds of element that have not seen the state yet
    };

    // Records the state and marks it dirty; the menu itself changes later, in Apply. FALSE means
    // the id is not in the map.
    BOOL UIEnable(int nID, BOOL bEnable, BOOL bForceUpdate = FALSE)
    {
        return Change(nID, UPDUI_DISABLED, bEnable ? 0 : UPDUI_DISABLED, bForceUpdate);
    }
    // 1 checks, 2 sets the third state and other values clear both. As the mask covers both bits
    // they are never set together: state 0x0100 with nCheck 2 becomes 0x0500.
    BOOL UISetCheck(int nID, int nCheck, BOOL bForceUpdate = FALSE)
    {
        WORD value = nCheck == 1 ? UPDUI_CHECKED : nCheck == 2 ? UPDUI_CHECKED2 : 0;
        return Change(nID, UPDUI_CHECKED | UPDUI_CHECKED2, value, bForceUpdate);
    }
    // The state that the next menu update applies; UPDUI_DISABLED when the command is off.
    WORD UIGetState(int nID) const
    {
        int i = Index(nID);
        // An id outside the map reads like an enabled, unchecked command.
        return i < 0 ? 0 : m_data[i].m_wState;
    }
    // Whether the command's new state has yet to reach an element of that kind.
    bool UIIsDirty(int nID, WORD type) const
    {
        int i = Index(nID);
        return i >= 0 && (m_data[i].m_wDirty & type) != 0;
    }
    // Applies the states to the menu bar of the window that owns the map.
    BOOL UIUpdateMenuBar(BOOL bForceUpdate = FALSE, BOOL = FALSE)
    {
        // The owner is learnt from the first message that passes through ProcessWindowMessage;
        // before that there is no menu to update.
        if (!m_hWndOwner)
            return FALSE;
        HMENU menu = ::GetMenu(m_hWndOwner);
        if (!menu)
            return FALSE;
        // Without force, only entries dirty for one of these two kinds are applied.
        Apply(menu, UPDUI_MENUBAR | UPDUI_MENUPOPUP, bForceUpdate != FALSE);
        ::DrawMenuBar(m_hWndOwner);
        return TRUE;
    }

    // Returns FALSE in all cases, so it can be chained ahead of other handlers without taking
    // messages from them.
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                              DWORD dwMsgMapID = 0)
    {
        if (dwMsgMapID != 0)
            return FALSE;
        if (!m_hWndOwner)
            m_hWndOwner = hWnd;
        if (uMsg == WM_INITMENUPOPUP) {
            // Every popup command gets its state, so a popup always shows the last states set.
            Apply((HMENU)wParam, UPDUI_MENUPOPUP, true);
            lResult = 0;
            return FALSE;  // others may still want the message
        }
        return FALSE;
    }

protected:
    // Keeps the pointer, so the map must outlive the object, as the static array of
    // BEGIN_UPDATE_UI_MAP does. Each entry starts enabled, unchecked and not dirty.
    void InitUpdateUI(const _AtlUpdateUIMap* map)
    {
        m_map = map;
        m_data.clear();
        for (const _AtlUpdateUIMap* p = map; p->m_nID != (WORD)-1; ++p)
            m_data.push_back({0, 0});
    }

private:
    // Finds a command by walking the map up to its end mark. Both sides are compared as 16-bit
    // values, the width in which the map stores its ids.
    int Index(int nID) const
    {
        if (!m_map)
            return -1;
        for (int i = 0; m_map[i].m_nID != (WORD)-1; ++i)
            if (m_map[i].m_nID == (WORD)nID)
                return i;
        return -1;
    }
    // Replaces the bits under mask with value and keeps the others. Setting a state that is
    // already there marks nothing dirty, unless force asks for a fresh update.
    BOOL Change(int nID, WORD mask, WORD value, BOOL force)
    {
        int i = Index(nID);
        if (i < 0)
            return FALSE;
        WORD next = (WORD)((m_data[i].m_wState & ~mask) | value);
        if (next != m_data[i].m_wState || force) {
            m_data[i].m_wState = next;
            m_data[i].m_wDirty |= m_map[i].m_wType;
        }
        return TRUE;
    }
    // Pushes the states to the menu, by command id, for entries whose type shares a bit with
    // types. The third check state shows as a plain check mark.
    void Apply(HMENU menu, WORD types, bool all)
    {
        for (int i = 0; m_map && m_map[i].m_nID != (WORD)-1; ++i) {
            if (!(m_map[i].m_wType & types))
                continue;
            if (!all && !(m_data[i].m_wDirty & types))
                continue;
            WORD s = m_data[i].m_wState;
            ::EnableMenuItem(menu, m_map[i].m_nID,
                             MF_BYCOMMAND | ((s & UPDUI_DISABLED) ? MF_GRAYED : MF_ENABLED));
            ::CheckMenuItem(menu, m_map[i].m_nID,
                            MF_BYCOMMAND | ((s & (UPDUI_CHECKED | UPDUI_CHECKED2)) ? MF_CHECKED
                                                                                   : MF_UNCHECKED));
            // Only the kinds served now become clean: an entry dirty with 0x0009, popup and
            // toolbar, stays dirty with 0x0008 after a popup update.
            m_data[i].m_wDirty &= ~types;
        }
    }

    const _AtlUpdateUIMap* m_map = nullptr;
    std::vector<_AtlUpdateUIData> m_data;
    HWND m_hWndOwner = nullptr;
};

// Fetches T's map in the constructor. The T part of the object does not exist at that point, so
// GetUpdateUIMap has to be static, as the macro makes it.
template <class T>
class CUpdateUI : public CUpdateUIBase {
public:
    CUpdateUI() { InitUpdateUI(T::GetUpdateUIMap()); }
};

// Begins the static map function that CUpdateUI calls. END_UPDATE_UI_MAP adds the entry with id
// 0xFFFF that stops the walks and closes the braces opened here.
#define BEGIN_UPDATE_UI_MAP(thisClass)                                                             \
    static const WTL::CUpdateUIBase::_AtlUpdateUIMap* GetUpdateUIMap()                             \
    {                                                                                              \
        static const WTL::CUpdateUIBase::_AtlUpdateUIMap theMap[] = {
#define UPDATE_ELEMENT(nID, wType) {(WORD)(nID), (WORD)(wType)},
#define END_UPDATE_UI_MAP()                                                                        \
    {(WORD)-1, 0},                                                                                 \
    }                                                                                              \
    ;                                                                                              \
    return theMap;                                                                                 \
    }

// ---- double buffering ----

// Paints through a memory DC, so a repaint never shows a half drawn state. The class supplies
// DoPaint(CDCHandle), drawing in client coordinates. A DC brought by the message gets the whole
// client area; a WM_PAINT of its own gets the paint rectangle only, through a bitmap of that
// size whose origin is moved so that client coordinates still hold.
template <class T>
class CDoubleBufferImpl {
public:
    BOOL ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM, LRESULT& lResult,
                              DWORD dwMsgMapID = 0)
    {
        if (dwMsgMapID != 0)
            return FALSE;
        T* pT = static_cast<T*>(this);
        // Claims the erase without drawing, which avoids a flash of background before the buffer
        // is copied. DoPaint must therefore fill the whole area itself.
        if (uMsg == WM_ERASEBKGND) {
            lResult = 1;
            return TRUE;
        }
        if (uMsg == WM_PAINT || uMsg == WM_PRINTCLIENT) {
            // A WM_PRINTCLIENT carries its DC in wParam, and a WM_PAINT may be sent with one. Such
            // a DC belongs to the sender, so BeginPaint and EndPaint are not used.
            if (wParam) {
                RECT client;
                ::GetClientRect(pT->m_hWnd, &client);
                PaintBuffered(pT, (HDC)wParam, client);
            } else {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(pT->m_hWnd, &ps);
                // An empty paint rectangle draws nothing, but EndPaint still runs, as each
                // BeginPaint needs its match.
                PaintBuffered(pT, dc, ps.rcPaint);
                ::EndPaint(pT->m_hWnd, &ps);
            }
            lResult = 0;
            return TRUE;
        }
        return FALSE;
    }

private:
    // Draws area through a bitmap of just that size. For (20,30,120,80) the bitmap is 100x50 and
    // the origin moves by (-20,-30), so client point (20,30) falls on its first pixel.
    static void PaintBuffered(T* pT, HDC dc, const RECT& area)
    {
        int cx = area.right - area.left, cy = area.bottom - area.top;
        if (cx <= 0 || cy <= 0)
            return;
        HDC mem = ::CreateCompatibleDC(dc);
        HBITMAP bmp = ::CreateCompatibleBitmap(dc, cx, cy);
        // The former bitmap is kept to be selected back at the end, because a bitmap still
        // selected into a DC cannot be deleted.
        HGDIOBJ old = ::SelectObject(mem, bmp);
        ::SetViewportOrgEx(mem, -area.left, -area.top, nullptr);
        // Afterwards the origin goes back to zero before BitBlt, whose source coordinates pass
        // through the same mapping; otherwise the copy would read from the wrong place.
        pT->DoPaint(CDCHandle(mem));
        ::SetViewportOrgEx(mem, 0, 0, nullptr);
        ::BitBlt(dc, area.left, area.top, cx, cy, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteObject(bmp);
        ::DeleteDC(mem);
    }
};

// ---- image lists ----

class CImageList {
public:
    // The handle is not released by a destructor: copies share one list, and Destroy has to be
    // called once, by whoever owns it.
    HIMAGELIST m_hImageList;
    CImageList(HIMAGELIST hImageList = nullptr) : m_hImageList(hImageList) {}
    operator HIMAGELIST() const { return m_hImageList; }
    bool IsNull() const { return m_hImageList == nullptr; }
    // Overwrites the handle, so a list already held must be destroyed first.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
    {
        m_hImageList = ::ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
        return m_hImageList != nullptr;
    }
    // The image comes from the resource module, by name or id. The list takes its image count from
    // the bitmap's width divided by cx.
    BOOL CreateFromImage(ATL::_U_STRINGorID image, int cx, int nGrow, COLORREF crMask, UINT uType,
                         UINT uFlags = LR_DEFAULTCOLOR | LR_DEFAULTSIZE)
    {
        m_hImageList = ::ImageList_LoadImageW(ATL::_AtlBaseModule.GetResourceInstance(),
                                              image.m_lpstr, cx, nGrow, crMask, uType, uFlags);
        return m_hImageList != nullptr;
    }
    BOOL Destroy()
    {
        if (!m_hImageList)
            return FALSE;
        BOOL ok = ::ImageList_Destroy(m_hImageList);
        // With the handle cleared, a second Destroy returns FALSE instead of destroying a dead
        // list.
        m_hImageList = nullptr;
        return ok;
    }
    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL GetIconSize(int& cx, int& cy) const
    {
        return ::ImageList_GetIconSize(m_hImageList, &cx, &cy);
    }
    // Pixels of colour crMask become transparent. The result is the index of the first new image,
    // or -1 on failure.
    int Add(HBITMAP hBitmap, COLORREF crMask)
    {
        return ::ImageList_AddMasked(m_hImageList, hBitmap, crMask);
    }
    int Add(HBITMAP hBitmap, HBITMAP hBitmapMask = nullptr)
    {
        return ::ImageList_Add(m_hImageList, hBitmap, hBitmapMask);
    }
    BOOL Draw(HDC hDC, int nImage, int x, int y, UINT nStyle)
    {
        return ::ImageList_Draw(m_hImageList, nImage, hDC, x, y, nStyle);
    }
    BOOL Draw(HDC hDC, int nImage, POINT pt, UINT nStyle)
    {
        return ::ImageList_Draw(m_hImageList, nImage, hDC, pt.x, pt.y, nStyle);
    }
    BOOL DrawEx(int nImage, HDC hDC, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                UINT fStyle)
    {
        return ::ImageList_DrawEx(m_hImageList, nImage, hDC, x, y, dx, dy, rgbBk, rgbFg, fStyle);
    }
};

// ---- status bar ----

template <class TBase>
class CStatusBarCtrlT : public TBase {
public:
    CStatusBarCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    // Attaches to an existing window, for instance one found by id; no window is made or
    // destroyed.
    CStatusBarCtrlT& operator=(HWND hWnd)
    {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return STATUSCLASSNAMEW; }
    // Position and size are zero because the status bar control places itself along the lower edge
    // of its parent. For a child window the menu argument carries the control id.
    HWND Create(HWND hWndParent, LPCWSTR text, DWORD dwStyle, UINT nID)
    {
        this->m_hWnd = ::CreateWindowExW(0, STATUSCLASSNAMEW, text, dwStyle, 0, 0, 0, 0, hWndParent,
                                         (HMENU)(UINT_PTR)nID,
                                         ATL::_AtlBaseModule.GetModuleInstance(), nullptr);
        return this->m_hWnd;
    }
    // Pane and drawing type share wParam: pane 2 with SBT_NOBORDERS (0x0100) is sent as 0x0102.
    // The pane index must therefore fit into the low byte.
    BOOL SetText(int nPane, LPCWSTR lpszText, int nType = 0)
    {
        return (BOOL)::SendMessageW(this->m_hWnd, SB_SETTEXTW, (WPARAM)(nPane | nType),
                                    (LPARAM)lpszText);
    }
    // The low word is the length in characters; the high word holds the drawing type and is cut
    // off.
    int GetTextLength(int nPane) const
    {
        return LOWORD(::SendMessageW(this->m_hWnd, SB_GETTEXTLENGTHW, (WPARAM)nPane, 0));
    }
    // The message passes no buffer size, so the caller must provide room for GetTextLength
    // characters and the closing zero.
    int GetText(int nPane, LPWSTR lpszText) const
    {
        return LOWORD(::SendMessageW(this->m_hWnd, SB_GETTEXTW, (WPARAM)nPane, (LPARAM)lpszText));
    }
    // Despite the parameter's name the values are the right edges of the parts in client
    // coordinates, not widths; -1 reaches to the window's edge.
    BOOL SetParts(int nParts, int* pWidths)
    {
        return (BOOL)::SendMessageW(this->m_hWnd, SB_SETPARTS, (WPARAM)nParts, (LPARAM)pWidths);
    }
    int GetParts(int nParts, int* pParts) const
    {
        return (int)::SendMessageW(this->m_hWnd, SB_GETPARTS, (WPARAM)nParts, (LPARAM)pParts);
    }
    BOOL GetRect(int nPane, LPRECT lpRect) const
    {
        return (BOOL)::SendMessageW(this->m_hWnd, SB_GETRECT, (WPARAM)nPane, (LPARAM)lpRect);
    }
    void SetSimple(BOOL bSimple = TRUE) { ::SendMessageW(this->m_hWnd, SB_SIMPLE, bSimple, 0); }
};
typedef CStatusBarCtrlT<ATL::CWindow> CStatusBarCtrl;

// A status bar whose panes are addressed by id: the default pane (ID_DEFAULT_PANE) takes the
// free width, the others keep the widths their texts need when they are set.
#define ID_DEFAULT_PANE 0xE700
#define ATL_IDW_STATUS_BAR 0xE801

// Create the window first, then call SetPanes; the calls that take a pane id fail until it is
// listed there. m_panes holds the ids and m_widths the widths at the same index, which is also the
// part number sent to the control.
class CMultiPaneStatusBarCtrl : public CStatusBarCtrl {
public:
    HWND Create(HWND hWndParent, LPCWSTR lpstrText,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS |
                                SBARS_SIZEGRIP,
                UINT nID = ATL_IDW_STATUS_BAR)
    {
        return CStatusBarCtrl::Create(hWndParent, lpstrText, dwStyle, nID);
    }
    BOOL SetPanes(int* pPanes, int nPanes, bool bSetText = true)
    {
        if (!pPanes || nPanes <= 0)
            return FALSE;
        m_panes.assign(pPanes, pPanes + nPanes);
        // Panes start 100 pixels wide. SetPaneWidth changes that, while setting a text does not.
        m_widths.assign(nPanes, 100);
        Layout();
        // The default pane is skipped, so the text given to Create is not wiped.
        if (bSetText)
            for (int i = 0; i < nPanes; ++i)
                if (m_panes[i] != ID_DEFAULT_PANE)
                    SetText(i, L"");
        return TRUE;
    }
    BOOL SetPaneText(int nPaneID, LPCWSTR lpstrText, int nType = 0)
    {
        int i = PaneIndex(nPaneID);
        return i < 0 ? FALSE : SetText(i, lpstrText, nType);
    }
    BOOL GetPaneText(int nPaneID, LPWSTR lpstrText, int* pcchLength = nullptr,
                     int* pnType = nullptr) const
    {
        int i = PaneIndex(nPaneID);
        if (i < 0)
            return FALSE;
        // No length limit is passed on, so the buffer must hold the pane's whole text; the length
        // reported leaves out the closing zero.
        int n = GetText(i, lpstrText);
        if (pcchLength)
            *pcchLength = n;
        if (pnType)
            *pnType = 0;
        return TRUE;
    }
    BOOL SetPaneWidth(int nPaneID, int cxWidth)
    {
        int i = PaneIndex(nPaneID);
        if (i < 0)
            return FALSE;
        m_widths[i] = cxWidth;
        Layout();
        return TRUE;
    }
    int PaneIndex(int nPaneID) const
    {
        for (size_t i = 0; i < m_panes.size(); ++i)
            if (m_panes[i] == nPaneID)
                return (int)i;
        return -1;
    }

private:
    // Turns widths into right edges. In a client area 500 wide, a default pane followed by panes
    // of 100 and 60 gets 500 - 160 = 340, so the edges are 340, 440 and -1.
    void Layout()
    {
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        std::vector<int> edges(m_panes.size());
        int fixed = 0;
        for (size_t i = 0; i < m_panes.size(); ++i)
            if (m_panes[i] != ID_DEFAULT_PANE)
                fixed += m_widths[i];
        int x = 0;
        for (size_t i = 0; i < m_panes.size(); ++i) {
            // When the fixed panes need more than the window offers, the default pane shrinks to
            // nothing instead of getting a negative width.
            x += m_panes[i] == ID_DEFAULT_PANE ? std::max(0, (int)rc.right - fixed) : m_widths[i];
            // The last edge is -1, so the last pane takes up whatever width is left.
            edges[i] = i + 1 == m_panes.size() ? -1 : x;
        }
        SetParts((int)edges.size(), edges.data());
    }
    std::vector<int> m_panes;
    std::vector<int> m_widths;
};

// ---- property sheets ----

class CPropertySheetWindow : public ATL::CWindow {
public:
    CPropertySheetWindow(HWND hWnd = nullptr) : CWindow(hWnd) {}
    HWND GetTabControl() const { return (HWND)::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0); }
    HWND GetActivePage() const
    {
        return (HWND)::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
    }
    // The sheet is asked for the window of the current page, and that window is then turned into
    // an index.
    int GetActiveIndex() const
    {
        return (int)::SendMessageW(m_hWnd, PSM_HWNDTOINDEX, (WPARAM)GetActivePage(), 0);
    }
    BOOL SetActivePage(int nPageIndex)
    {
        return (BOOL)::SendMessageW(m_hWnd, PSM_SETCURSEL, nPageIndex, 0);
    }
    // Takes one of the PSBTN_ values and acts as if the user had clicked that button.
    void PressButton(int nButton) { ::SendMessageW(m_hWnd, PSM_PRESSBUTTON, nButton, 0); }
    void SetTitle(LPCWSTR lpszText) { ::SendMessageW(m_hWnd, PSM_SETTITLEW, 0, (LPARAM)lpszText); }
};

// A sheet whose window the object subclasses when the sheet is made (PSH_USECALLBACK), so that
// its message map sees the sheet's messages.
template <class T, class TBase = CPropertySheetWindow>
class CPropertySheetImpl : public ATL::CWindowImplBaseT<TBase> {
public:
    PROPSHEETHEADERW m_psh;
    // Pages waiting for DoModal. The object owns them until then and destroys them if the sheet is
    // not run.
    std::vector<HPROPSHEETPAGE> m_arrPages;

    CPropertySheetImpl(ATL::_U_STRINGorID title = (LPCWSTR) nullptr, UINT uStartPage = 0,
                       HWND hWndParent = nullptr)
    {
        std::memset(&m_psh, 0, sizeof m_psh);
        m_psh.dwSize = sizeof m_psh;
        m_psh.dwFlags = PSH_USECALLBACK;
        m_psh.hInstance = ATL::_AtlBaseModule.GetResourceInstance();
        // Only the pointer is stored, so the caption text must stay alive until the sheet has been
        // made. It may also be a resource id.
        m_psh.pszCaption = title.m_lpstr;
        m_psh.nStartPage = uStartPage;
        m_psh.hwndParent = hWndParent;
        // Named through T, so a derived class can put its own static callback in place of this
        // one.
        m_psh.pfnCallback = T::PropSheetCallback;
    }
    ~CPropertySheetImpl()
    {
        for (HPROPSHEETPAGE p : m_arrPages)
            ::DestroyPropertySheetPage(p);  // never shown
    }

    // The object is taken before the sheet is made: making the start page uses the same
    // per-thread slot for the page's object.
    static int CALLBACK PropSheetCallback(HWND hWnd, UINT uMsg, LPARAM)
    {
        // Carries the object from PSCB_PRECREATE, when there is no window yet, to
        // PSCB_INITIALIZED, which brings the window. Being per thread, it keeps sheets on
        // different threads apart.
        static thread_local T* pending = nullptr;
        if (uMsg == PSCB_PRECREATE)
            pending = static_cast<T*>(ATL::AtlTakeCreatingObject());
        if (uMsg == PSCB_INITIALIZED) {
            T* pT = pending;
            // Emptied before the object is used, so that a further sheet opened from
            // OnSheetInitialized does not find an old pointer.
            pending = nullptr;
            if (pT) {
                // Subclassing comes first, so m_hWnd is valid and the message map is active when
                // OnSheetInitialized runs.
                pT->SubclassWindow(hWnd);
                pT->OnSheetInitialized();
            }
        }
        return 0;
    }
    // A hook that does nothing here. It is called through T*, so a class replaces it by declaring
    // the same function, without virtual.
    void OnSheetInitialized() {}

    // On success the object takes ownership of the page. The null check also covers the overload
    // below, where creating the page may have failed.
    BOOL AddPage(HPROPSHEETPAGE hPage)
    {
        if (!hPage)
            return FALSE;
        m_arrPages.push_back(hPage);
        return TRUE;
    }
    BOOL AddPage(LPCPROPSHEETPAGEW pPage) { return AddPage(::CreatePropertySheetPageW(pPage)); }
    int GetPageCount() const { return (int)m_arrPages.size(); }

    // Runs the sheet and returns what PropertySheetW returns. The parent given to the constructor
    // wins; the argument only fills a gap.
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow())
    {
        if (!m_psh.hwndParent)
            m_psh.hwndParent = hWndParent;
        m_psh.dwFlags &= ~PSH_MODELESS;
        m_psh.nPages = (UINT)m_arrPages.size();
        // Points into the vector, so no page may be added between this line and the making of the
        // sheet. The pages are gone afterwards, and another DoModal needs them added anew.
        m_psh.phpage = m_arrPages.data();
        ATL::AtlSetCreatingObject(static_cast<T*>(this));
        INT_PTR result = ::PropertySheetW(&m_psh);
        // Empties the slot if the sheet failed before its callback took the object; otherwise the
        // next window made on this thread could pick it up.
        ATL::AtlTakeCreatingObject();
        m_arrPages.clear();  // the sheet destroyed them
        return result;
    }

    BEGIN_MSG_MAP(CPropertySheetImpl)
    END_MSG_MAP()
};

class CPropertyPageWindow : public ATL::CWindow {
public:
    CPropertyPageWindow(HWND hWnd = nullptr) : CWindow(hWnd) {}
    // Relies on the page being a direct child of the sheet window.
    CPropertySheetWindow GetPropertySheet() const { return CPropertySheetWindow(GetParent()); }
    // Tells the sheet whether this page has unsaved changes, which decides if the Apply button is
    // enabled.
    void SetModified(BOOL bChanged = TRUE)
    {
        ::SendMessageW(GetParent(), bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
    }
};

// Base for a page class T, which supplies the dialog template id as T::IDD. The constructor fills
// the header, Create makes the page handle for AddPage, PropPageCallback links the object to its
// dialog, and OnNotify passes the sheet's notifications to T's handlers.
template <class T, class TBase = CPropertyPageWindow>
class CPropertyPageImpl : public ATL::CDialogImplBaseT<TBase> {
public:
    PROPSHEETPAGEW m_psp;

    CPropertyPageImpl(ATL::_U_STRINGorID title = (LPCWSTR) nullptr)
    {
        std::memset(&m_psp, 0, sizeof m_psp);
        m_psp.dwSize = sizeof m_psp;
        m_psp.dwFlags = PSP_USECALLBACK;
        m_psp.hInstance = ATL::_AtlBaseModule.GetResourceInstance();
        m_psp.pszTemplate = MAKEINTRESOURCEW(T::IDD);
        m_psp.pfnDlgProc = T::StartDialogProc;
        m_psp.pfnCallback = T::PropPageCallback;
        // Without a title PSP_USETITLE stays off, and the tab shows the caption of the dialog
        // template.
        if (title.m_lpstr)
            SetTitle(title.m_lpstr);
    }
    // The page's object goes into the header only now: while the constructor runs, the derived
    // object does not exist yet.
    operator PROPSHEETPAGEW*()
    {
        m_psp.lParam = (LPARAM) static_cast<T*>(this);
        return &m_psp;
    }
    // The page keeps a plain pointer to this object, so the object must live as long as the page
    // does.
    HPROPSHEETPAGE Create()
    {
        m_psp.lParam = (LPARAM) static_cast<T*>(this);
        return ::CreatePropertySheetPageW(&m_psp);
    }
    // Stores the pointer, not the text, and has to be called before Create to affect the page.
    void SetTitle(LPCWSTR lpstrTitle)
    {
        m_psp.pszTitle = lpstrTitle;
        m_psp.dwFlags |= PSP_USETITLE;
    }

    static UINT CALLBACK PropPageCallback(HWND, UINT uMsg, PROPSHEETPAGEW* ppsp)
    {
        if (uMsg == PSPCB_CREATE) {
            T* pT = (T*)ppsp->lParam;
            // PSPCB_CREATE comes just before the dialog is made, so the slot is filled in time for
            // it. The cast matters because the slot has no type: with several base classes, the
            // address of this base may differ from that of T.
            ATL::AtlSetCreatingObject(static_cast<ATL::CDialogImplBaseT<TBase>*>(pT));
        }
        // A result of 0 for PSPCB_CREATE would stop the page from being made.
        return 1;
    }

    // Defaults that agree to everything. OnNotify calls them through T*, so a page replaces one by
    // declaring a function of the same name; returning FALSE refuses the step.
    BOOL OnSetActive() { return TRUE; }
    BOOL OnKillActive() { return TRUE; }
    BOOL OnApply() { return TRUE; }
    void OnReset() {}
    BOOL OnQueryCancel() { return TRUE; }

    BEGIN_MSG_MAP(CPropertyPageImpl)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        auto* hdr = (NMHDR*)lParam;
        // Controls on the page send WM_NOTIFY as well; theirs are left unhandled, so that other
        // map entries can take them.
        if (hdr->hwndFrom != this->GetParent()) {
            bHandled = FALSE;
            return 1;
        }
        T* pT = static_cast<T*>(this);
        switch (hdr->code) {
        case PSN_SETACTIVE:
            // The notifications differ in how they refuse: -1 here keeps the page from becoming
            // active, while for PSN_KILLACTIVE and PSN_QUERYCANCEL a nonzero result refuses, hence
            // the negation.
            return pT->OnSetActive() ? 0 : -1;
        case PSN_KILLACTIVE:
            return !pT->OnKillActive();
        case PSN_APPLY:
            // PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open with the present page in front.
            return pT->OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        case PSN_RESET:
            pT->OnReset();
            return 0;
        case PSN_QUERYCANCEL:
            return !pT->OnQueryCancel();
        default:
            bHandled = FALSE;
            return 0;
        }
    }
};

// ---- dialog data exchange ----

#define DDX_LOAD FALSE
// Values for bSaveAndValidate: save reads the controls into the members, load writes the members
// to the controls.
#define DDX_SAVE TRUE

// Opens DoDataExchange, whose body is the list of DDX_ lines up to END_DDX_MAP. Called with a
// control id it moves that one value; the default of -1 moves them all.
#define BEGIN_DDX_MAP(thisClass)                                                                   \
    BOOL DoDataExchange(BOOL bSaveAndValidate = FALSE, UINT nCtlID = (UINT)-1)                     \
    {                                                                                              \
        (void)bSaveAndValidate;                                                                    \
        (void)nCtlID;
// A failure returns from DoDataExchange at once: members of earlier lines are already stored,
// later ones keep their old values.
#define DDX_TEXT(nID, var)                                                                         \
    if (nCtlID == (UINT)-1 || nCtlID == (UINT)(nID)) {                                             \
        if (!this->DDX_Text(nID, var, bSaveAndValidate))                                           \
            return FALSE;                                                                          \
    }
#define DDX_INT(nID, var)                                                                          \
    if (nCtlID == (UINT)-1 || nCtlID == (UINT)(nID)) {                                             \
        if (!this->DDX_Int(nID, var, TRUE, bSaveAndValidate))                                      \
            return FALSE;                                                                          \
    }
// Differs from DDX_INT in passing FALSE for bSigned, so a minus sign does not convert.
#define DDX_UINT(nID, var)                                                                         \
    if (nCtlID == (UINT)-1 || nCtlID == (UINT)(nID)) {                                             \
        if (!this->DDX_Int(nID, var, FALSE, bSaveAndValidate))                                     \
            return FALSE;                                                                          \
    }
// Has no failure path: a missing control leaves the member as it was, and the exchange goes on.
#define DDX_CHECK(nID, var)                                                                        \
    if (nCtlID == (UINT)-1 || nCtlID == (UINT)(nID))                                               \
        this->DDX_Check(nID, var, bSaveAndValidate);
#define DDX_RADIO(nID, var)                                                                        \
    if (nCtlID == (UINT)-1 || nCtlID == (UINT)(nID))                                               \
        this->DDX_Radio(nID, var, bSaveAndValidate);
#define END_DDX_MAP()                                                                              \
    return TRUE;                                                                                   \
    }

// Moves values between members and controls: text of edits, integers, check boxes, and the index
// of the checked button of a radio group (the group runs from the given button to the next
// WS_GROUP).
template <class T>
class CWinDataExchange {
public:
    BOOL DDX_Text(UINT nID, std::wstring& value, BOOL bSave)
    {
        HWND ctl = Ctl(nID);
        if (!ctl)
            return FALSE;
        if (bSave) {
            int n = ::GetWindowTextLengthW(ctl);
            // One place more than the length, since GetWindowTextW also writes a closing zero: 5
            // characters need a size of 6, and the resize then cuts the zero off.
            value.assign(n + 1, L'\0');
            ::GetWindowTextW(ctl, value.data(), n + 1);
            value.resize(n);
        } else {
            ::SetWindowTextW(ctl, value.c_str());
        }
        return TRUE;
    }
    // The array size is taken from the argument's type. When saving, a longer text is cut to N - 1
    // characters and a closing zero.
    template <size_t N>
    BOOL DDX_Text(UINT nID, WCHAR (&buffer)[N], BOOL bSave)
    {
        HWND ctl = Ctl(nID);
        if (!ctl)
            return FALSE;
        if (bSave)
            ::GetWindowTextW(ctl, buffer, (int)N);
        else
            ::SetWindowTextW(ctl, buffer);
        return TRUE;
    }
    template <class Int>
    BOOL DDX_Int(UINT nID, Int& value, BOOL bSigned, BOOL bSave)
    {
        T* pT = static_cast<T*>(this);
        HWND ctl = Ctl(nID);
        if (!ctl)
            return FALSE;
        if (!bSave) {
            std::wstring text = bSigned ? std::to_wstring((long long)value)
                                        : std::to_wstring((unsigned long long)value);
            ::SetWindowTextW(ctl, text.c_str());
            return TRUE;
        }
        BOOL ok = FALSE;
        UINT v = ::GetDlgItemInt(pT->m_hWnd, nID, &ok, bSigned);
        // A field that is empty, not a number or out of range gives ok as FALSE. The member keeps
        // its old value and T's error handler is told.
        if (!ok) {
            pT->OnDataExchangeError(nID, bSave);
            return FALSE;
        }
        // Signed values go through int first, so that 0xFFFFFFFF becomes -1 and not 4294967295
        // when Int is wider than 32 bits.
        value = bSigned ? (Int)(int)v : (Int)v;
        return TRUE;
    }
    void DDX_Check(UINT nID, int& nValue, BOOL bSave)
    {
        HWND ctl = Ctl(nID);
        if (!ctl)
            return;
        if (bSave) {
            nValue = (int)::SendMessageW(ctl, BM_GETCHECK, 0, 0);
            return;
        }
        // A value no check box can show clears the box, and the value becomes 0.
        if (nValue < 0 || nValue > 2)
            nValue = 0;
        ::SendMessageW(ctl, BM_SETCHECK, nValue, 0);
    }
    // Goes through the int version. When saving, the third state counts as not checked and gives
    // false.
    void DDX_Check(UINT nID, bool& bValue, BOOL bSave)
    {
        int v = bValue ? BST_CHECKED : BST_UNCHECKED;
        DDX_Check(nID, v, bSave);
        if (bSave)
            bValue = v == BST_CHECKED;
    }
    void DDX_Radio(UINT nID, int& nValue, BOOL bSave)
    {
        HWND ctl = Ctl(nID);
        if (!ctl)
            return;
        // -1 stands for no checked button and stays if the walk finds none. When loading, -1
        // matches no index, so the whole group is cleared.
        if (bSave)
            nValue = -1;
        int index = 0;
        for (HWND h = ctl; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            // The first button normally carries WS_GROUP itself, so it is exempt; the next control
            // with that style starts another group.
            if (h != ctl && (::GetWindowLongW(h, GWL_STYLE) & WS_GROUP))
                break;
            // Other controls between the buttons are passed over without being counted: with
            // radio, radio, label, radio and the last one checked, the value is 2.
            if (!(::SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
                continue;
            if (bSave) {
                if (::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    nValue = index;
            } else {
                ::SendMessageW(h, BM_SETCHECK, index == nValue ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
    }
    // A value that does not convert: the control gets the focus so that the user can mend it.
    void OnDataExchangeError(UINT nCtrlID, BOOL)
    {
        if (HWND ctl = Ctl(nCtrlID))
            ::SetFocus(ctl);
    }

private:
    HWND Ctl(UINT nID) { return ::GetDlgItem(static_cast<T*>(this)->m_hWnd, (int)nID); }
};

// ---- common dialogs ----

class CColorDialog {
public:
    CHOOSECOLORW m_cc;
    CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, HWND hWndParent = nullptr)
    {
        std::memset(&m_cc, 0, sizeof m_cc);
        m_cc.lStructSize = sizeof m_cc;
        m_cc.lpCustColors = GetCustomColors();
        m_cc.hwndOwner = hWndParent;
        m_cc.Flags = dwFlags;
        // CLR_DEFAULT means no starting colour: CC_RGBINIT is then not added, and the dialog picks
        // its own.
        if (clrInit != CLR_DEFAULT) {
            m_cc.rgbResult = clrInit;
            m_cc.Flags |= CC_RGBINIT;
        }
    }
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow())
    {
        if (!m_cc.hwndOwner)
            m_cc.hwndOwner = hWndParent;
        // Every failure is reported as IDCANCEL, whether the user cancelled or the dialog could
        // not open.
        return ::ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
    }
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    // The sixteen custom colours that every colour dialog of the process shares.
    static COLORREF* GetCustomColors()
    {
        // Static, because the dialog writes the user's changes back through this pointer; they
        // last until the process ends, not just for one dialog object.
        static COLORREF colors[16] = {
            RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
            RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
            RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
            RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
        return colors;
    }
};

// m_ofn points into the buffers of the same object. A copied object would still point to the
// buffers of the first, so the object must stay where it was made and be passed by reference.
class CFileDialog {
public:
    OPENFILENAMEW m_ofn;
    BOOL m_bOpenFileDialog;
    WCHAR m_szFileTitle[MAX_PATH];
    WCHAR m_szFileName[MAX_PATH];

    CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                LPCWSTR lpszFilter = nullptr, HWND hWndParent = nullptr)
        : m_bOpenFileDialog(bOpenFileDialog)
    {
        std::memset(&m_ofn, 0, sizeof m_ofn);
        m_szFileTitle[0] = 0;
        // lpstrFile is input as well as output: the dialog starts with the name found there, so
        // the buffer must be a proper string even without a proposed name.
        m_szFileName[0] = 0;
        if (lpszFileName) {
            std::wstring name = lpszFileName;
            // Leaves room for the closing zero: with a MAX_PATH of 260, a name of 300 characters
            // is cut to 259.
            name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
            std::copy(name.begin(), name.end(), m_szFileName);
            m_szFileName[name.size()] = 0;
        }
        m_ofn.lStructSize = sizeof m_ofn;
        m_ofn.lpstrFile = m_szFileName;
        // Both sizes count characters, not bytes.
        m_ofn.nMaxFile = MAX_PATH;
        m_ofn.lpstrDefExt = lpszDefExt;
        m_ofn.lpstrFileTitle = m_szFileTitle;
        m_ofn.nMaxFileTitle = MAX_PATH;
        m_ofn.Flags = dwFlags | OFN_EXPLORER;
        // The filter is a list of name and pattern pairs, each string ended by a zero and the list
        // by one more. Only the pointer is stored, so it must stay valid until DoModal returns.
        m_ofn.lpstrFilter = lpszFilter;
        m_ofn.hwndOwner = hWndParent;
    }
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow())
    {
        if (!m_ofn.hwndOwner)
            m_ofn.hwndOwner = hWndParent;
        // The chosen path is left in m_szFileName and the bare file name in m_szFileTitle, where
        // the caller reads them after IDOK.
        BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
        return ok ? IDOK : IDCANCEL;
    }
};

}  // namespace WTL

using namespace WTL;
