// Property sheets and their tab control: a dialog holding pages (child dialogs made from their
// own templates when first shown), a tab strip, and the OK, Cancel and Apply buttons; the pages
// hear PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY, PSN_RESET and PSN_QUERYCANCEL as on the platform.
#pragma once

#include "windows/dlgapi.h"

// Declares the Win32-style interface for property sheets and tab controls. A caller fills a
// PROPSHEETPAGEW for each page, turns it into a handle with CreatePropertySheetPageW, lists the
// handles in a PROPSHEETHEADERW and passes that to PropertySheetW. While the sheet is up, it
// speaks to pages with PSN_ notifications and takes PSM_ messages in return. A modal sheet
// destroys its page handles when it closes, so they cannot be used again.
struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;
struct PROPSHEETPAGEW;
// hWnd is null in each of the three calls: PSPCB_ADDREF on creation, PSPCB_CREATE just before the
// page's dialog is made, and PSPCB_RELEASE before the page is freed.
typedef UINT (*LPFNPSPCALLBACKW)(HWND hWnd, UINT msg, PROPSHEETPAGEW* page);
// With PSCB_PRECREATE, hWnd is null and lParam points to the dialog template; with
// PSCB_INITIALIZED, hWnd is the sheet. The return value is not used.
typedef int (*PFNPROPSHEETCALLBACK)(HWND hWnd, UINT msg, LPARAM lParam);

struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;
    HICON hIcon;
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
};
typedef PROPSHEETPAGEW* LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGEW;

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCWSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
    HPROPSHEETPAGE* phpage;
    PFNPROPSHEETCALLBACK pfnCallback;
};
typedef PROPSHEETHEADERW* LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADERW;

struct PSHNOTIFY {
    // Has to stay first, so that the lParam of WM_NOTIFY can be read as an NMHDR before the code
    // is known.
    NMHDR hdr;
    // For PSN_APPLY this is 1 when OK closes the sheet and 0 for the Apply button.
    LPARAM lParam;
};
typedef PSHNOTIFY* LPPSHNOTIFY;

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
#define PSP_USECALLBACK 0x00000080
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_NOCONTEXTHELP 0x02000000
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

// Unsigned wraparound gives codes at the top of the range: PSN_APPLY is -202 seen as signed, well
// apart from the tab codes -551 and -552.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_PRESSBUTTON (WM_USER + 112)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_GETRESULT (WM_USER + 135)
#define PSBTN_OK 1
#define PSBTN_CANCEL 5
#define PSBTN_APPLYNOW 4
// Both the button's control id and its WM_COMMAND id, so it must differ from the tab control's id
// and from IDOK and IDCANCEL.
#define ID_APPLY_NOW 0x3021

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Modal: 1 after OK, 0 after Cancel, -1 when the sheet cannot be made. Modeless
// (PSH_MODELESS): the sheet's window.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);

// The tab control.
#define WC_TABCONTROLW L"SysTabControl32"
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
struct TCITEMW {
    // Says which of the other fields count; text and lParam are ignored unless their bit is set.
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    // Size of the pszText buffer for TCM_GETITEMW; TCM_INSERTITEMW reads the text up to its null
    // and ignores this.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
