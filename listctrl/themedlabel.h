// A static text control of a dialog turned into a label without a background of its own: the
// label shows a copy of what its top-level window paints beneath it and draws its text over
// that copy, transparent. A dialog subclasses one of its existing static controls with it.
#pragma once

#include "windows/win.h"
#include "windows/atlwnd.h"

// The pattern brush of what `topWindow` paints under `child`; the caller owns the brush. Null
// when the copy cannot be made.
HBRUSH CreateParentBackgroundBrush(HWND child, HWND topWindow);

class CThemedLabelCtrl : public CWindowImpl<CThemedLabelCtrl> {
public:
    CThemedLabelCtrl() = default;
    ~CThemedLabelCtrl() override;

    CThemedLabelCtrl(const CThemedLabelCtrl&) = delete;
    CThemedLabelCtrl& operator=(const CThemedLabelCtrl&) = delete;

    // Takes over an existing control; FALSE leaves it an ordinary static control.
    BOOL SubclassWindow(HWND hWnd);
    void InitLabel();
    void PaintLabel(HDC dc);

    HWND GetTopWindow() const { return m_TopWindow; }
    bool HasCachedBackground() const { return m_BackgroundBrush != nullptr; }

    BEGIN_MSG_MAP(CThemedLabelCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_MOVE, OnMoveOrSize)
    MESSAGE_HANDLER(WM_SIZE, OnMoveOrSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMoveOrSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBackground(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetText(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFont(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    void DropBackground();

    HWND m_TopWindow = nullptr;
    HBRUSH m_BackgroundBrush = nullptr;
    HFONT m_Font = nullptr;
    COLORREF m_TextColor = 0;
    UINT m_DrawTextFormat = DT_NOPREFIX | DT_SINGLELINE;
};
