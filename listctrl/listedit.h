// The in-place edit box of a list: edits the text of an edit cell, with the number filter for
// integer and real columns. It ends when it loses the focus; Tab, Enter and Escape give the focus
// back to the list.
#pragma once

#include "listctrl/editorstate.h"

#include "windows/atlwnd.h"

#include <string>

class CListEdit : public CWindowImpl<CListEdit> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"EDIT")

    CListEdit() = default;
    ~CListEdit() override;
    CListEdit(const CListEdit&) = delete;
    CListEdit& operator=(const CListEdit&) = delete;

    // Opens the box over a cell (client coordinates of the list) with the cell's text, all of
    // it selected, and gives it the focus; FALSE when the window or its font cannot be made.
    BOOL Show(HWND list, int item, int column, const RECT& cell, unsigned flags,
              const std::wstring& text);

    const CListEditorState& State() const { return m_State; }

    BEGIN_MSG_MAP(CListEdit)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    END_MSG_MAP()

private:
    LRESULT OnChar(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnGetDlgCode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    CListEditorState m_State;
};

// Applies the number filter to a character typed into an edit field (an edit box or a combo
// box's edit child); true when the character was taken care of and must not reach the field.
bool FilterTypedNumber(HWND field, UINT getSelection, UINT setSelection, unsigned flags,
                       wchar_t ch);
