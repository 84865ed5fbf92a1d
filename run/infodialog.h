// The info window of the pick mode: a small bordered child window of the host's main window
// that sits just above and to the left of the cursor and shows the area and the perimeter of
// the area under it, in the output units. It does nothing by itself: the hover monitor tells
// it to follow the cursor and sends it new values, the preview timer and the pick mode show and
// hide it.
#pragma once

#include "run/pickmessages.h"

#include "windows/win.h"
#include "windows/atlwnd.h"
#include "windows/wtlwnd.h"

#include <string>

class CInfoDialog : public CDialogImpl<CInfoDialog>, public CDialogResize<CInfoDialog> {
public:
    enum { IDD = 210 };

    CInfoDialog() = default;
    ~CInfoDialog() override;
    CInfoDialog(const CInfoDialog&) = delete;
    CInfoDialog& operator=(const CInfoDialog&) = delete;

    BEGIN_MSG_MAP(CInfoDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_INFO_FOLLOWCURSOR, OnFollowCursor)
    MESSAGE_HANDLER(WM_INFO_SHOW, OnShow)
    MESSAGE_HANDLER(WM_INFO_HIDE, OnHide)
    MESSAGE_HANDLER(WM_INFO_REFRESH, OnRefresh)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    CHAIN_MSG_MAP(CDialogResize<CInfoDialog>)
    END_MSG_MAP()

    BEGIN_DLGRESIZE_MAP(CInfoDialog)
    DLGRESIZE_CONTROL(1066, DLSZ_SIZE_X | DLSZ_SIZE_Y)
    DLGRESIZE_CONTROL(1246, DLSZ_SIZE_X | DLSZ_SIZE_Y)
    DLGRESIZE_CONTROL(1067, DLSZ_SIZE_X | DLSZ_SIZE_Y)
    DLGRESIZE_CONTROL(1247, DLSZ_SIZE_X | DLSZ_SIZE_Y)
    END_DLGRESIZE_MAP()

    // Places the window so that its lower right corner lies 5 pixels left of and 6 pixels
    // above the cursor (screen coordinates); long values widen it.
    void PlaceBesideCursor(POINT cursor);

    HWND m_AreaCaption = nullptr;
    HWND m_PerimeterCaption = nullptr;
    HWND m_AreaValue = nullptr;
    HWND m_PerimeterValue = nullptr;
    HFONT m_ValueFont = nullptr;
    HFONT m_CaptionFont = nullptr;
    bool m_ShownByFollow = false;
    bool m_HiddenByFollow = false;
    int m_InitialWidth = 0;
    int m_WidthStep = 0;
    RECT m_InitialRect{};

private:
    LRESULT OnInitDialog(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnFollowCursor(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnShow(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnHide(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRefresh(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCancel(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    // A bold copy of the dialog's font, its height changed by `grow` units in magnitude.
    HFONT MakeBoldFont(int grow) const;
    void ShowValueTexts();
};

// The values the window shows, already scaled to the output units, and their texts.
extern double g_InfoArea;
extern double g_InfoPerimeter;
