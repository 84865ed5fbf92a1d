// The title tip of a list: a small pop-up laid exactly over the text of a cell that is too narrow
// for it, showing the whole text. While shown it holds the mouse capture and passes the clicks it
// receives on to the list, so that a click on the tip is a click on the cell beneath; moving the
// mouse off it hides it.
#pragma once

#include "windows/win.h"
#include "windows/atlwnd.h"

#include <string>

class CTitleTip : public CWindowImpl<CTitleTip> {
public:
    DECLARE_WND_CLASS_EX(L"TitleTip", CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                         COLOR_WINDOW)

    CTitleTip() = default;
    ~CTitleTip() override;

    CTitleTip(const CTitleTip&) = delete;
    CTitleTip& operator=(const CTitleTip&) = delete;

    // Makes the (hidden) tip window for a list; visualStyles is the list's wish to draw themed.
    BOOL Create(HWND list, BOOL visualStyles);
    // Shows the whole text over the text rectangle of a cell (screen coordinates) when it does
    // not fit there; FALSE when it fits or the tip cannot be shown, and the tip stays as it was.
    BOOL Show(const RECT& textRect, const std::wstring& text, const std::wstring& toolTipText);
    void Hide();

    bool IsShown() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    HWND GetToolTip() const { return m_ToolTip; }

    BEGIN_MSG_MAP(CTitleTip)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    LRESULT OnEraseBackground(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouse(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    bool Themed() const;
    void Forward(UINT msg, WPARAM wParam, POINT screen);

    HWND m_List = nullptr;
    BOOL m_VisualStyles = TRUE;
    std::wstring m_ToolTipText;
    COLORREF m_BackgroundColour = 0;
    COLORREF m_TextColour = 0;
    COLORREF m_OuterFrameColour = RGB(220, 220, 220);
    COLORREF m_InnerFrameColour = RGB(245, 245, 245);
    COLORREF m_GradientTop = RGB(250, 250, 250);
    COLORREF m_GradientBottom = RGB(235, 235, 235);
    HFONT m_Font = nullptr;
    HWND m_ToolTip = nullptr;
};
