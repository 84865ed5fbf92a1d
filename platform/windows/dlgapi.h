// Dialogs: templates in dialog units with their controls, the dialog manager (modeless and
// modal, modal loops nested to any depth), the default dialog procedure and dialog keys.
//
// Dialog templates are resources of type RT_DIALOG in the module's resource table, stored as
// UTF-8 text in a resource-script form, for example:
//
//     206 DIALOGEX 0, 0, 178, 35
//     STYLE DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU
//     CAPTION "Progress"
//     FONT 10, "MS Shell Dlg", 400, 0, 0x1
//     BEGIN
//         CONTROL "", 1232, "Static", SS_BLACKFRAME | NOT WS_VISIBLE, 116, 5, 51, 25
//         LTEXT   "Status:", 1234, 6, 5, 98, 9
//     END
//
// Statements: STYLE, EXSTYLE, CAPTION, FONT, CLASS, MENU, and between BEGIN and END one control
// a line: CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX,
// RADIOBUTTON, AUTORADIOBUTTON, STATE3, AUTO3STATE, GROUPBOX, EDITTEXT, COMBOBOX, LISTBOX, ICON.
// Style expressions join names and numbers with "|"; "NOT name" removes a style. Lines starting
// with "//" are comments.
#pragma once

#include "windows/wndapi.h"

#include <string>
#include <vector>

struct PlvDialogItem {
    std::wstring className;
    std::wstring text;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;
    DWORD exStyle = 0;
};

// A parsed dialog template. Not the binary layout of the platform: templates here are text.
struct DLGTEMPLATE {
    DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::wstring caption;
    std::wstring className;
    std::wstring menuName;
    int menuId = 0;
    std::wstring fontFace = L"MS Shell Dlg";
    int fontPoints = 8;
    int fontWeight = 400;
    bool fontItalic = false;
    std::vector<PlvDialogItem> items;
};
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

// Parses the text of one dialog template; false with a message naming the line on an error.
bool PlvParseDialogTemplate(const std::string& utf8, DLGTEMPLATE& out, std::wstring* error);
// Adds a style name that templates may use (controls of other libraries add theirs).
void PlvDefineStyleName(const std::wstring& name, DWORD value);

#define DLGWINDOWEXTRA 30
#define WC_DIALOG MAKEINTRESOURCEW(0x8002)

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dlgTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dlgTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
inline BOOL IsDialogMessage(HWND d, LPMSG m)
{
    return IsDialogMessageW(d, m);
}
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// The dialog's template loaded from a module's resources, for code that wants to look at it.
bool PlvLoadDialogTemplate(HINSTANCE instance, LPCWSTR templateName, DLGTEMPLATE& out);
