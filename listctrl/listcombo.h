// The in-place combo box of a list: edits a combo cell with the column's entries (sorted), as a
// drop-down list or, for ITEM_FLAG_COMBO_EDITABLE, with an edit field of its own. It draws its
// selection field and drop button itself over a copy of the list beneath, so that it looks like
// part of the cell. It ends when it loses the focus (CBN_KILLFOCUS reflected by the list).
#pragma once

#include "listctrl/editorstate.h"

#include "windows/atlwnd.h"

#include <string>
#include <vector>

class CListCombo : public CWindowImpl<CListCombo> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"COMBOBOX")

    CListCombo() = default;
    ~CListCombo() override;
    CListCombo(const CListCombo&) = delete;
    CListCombo& operator=(const CListCombo&) = delete;

    BOOL Show(HWND list, int item, int column, const RECT& cell, unsigned flags,
              const std::wstring& text, BOOL visualStyles,
              const std::vector<std::wstring>& entries);

    const CListEditorState& State() const { return m_State; }
    HWND GetEditChild() const { return m_Edit.m_hWnd; }
    bool IsButtonHot() const { return m_ButtonHot != FALSE; }

    BEGIN_MSG_MAP(CListCombo)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_CHAR, OnEditChar)
    END_MSG_MAP()

private:
    LRESULT OnChar(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEditChar(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnGetDlgCode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnReflectedCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBackground(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouse(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    bool Editable() const { return (m_State.m_Flags & ITEM_FLAG_COMBO_EDITABLE) != 0; }
    // The filter and the end keys of a character typed into the combo or its edit field.
    bool TakeTypedChar(HWND field, wchar_t ch);
    void EndEdit();
    void PaintCombo(HDC dc, const RECT& paint);

    CListEditorState m_State;
    BOOL m_VisualStyles = TRUE;
    BOOL m_MouseTracking = FALSE;
    BOOL m_ButtonHot = FALSE;
    BOOL m_SwapButtons = FALSE;
    RECT m_ItemRect{};
    RECT m_ButtonRect{};
    COLORREF m_HighlightColour = 0;
    COLORREF m_HighlightTextColour = 0;
    HTHEME m_Theme = nullptr;
    bool m_ThemeOpened = false;
    CContainedWindow m_Edit{L"EDIT", this, 1};
};
