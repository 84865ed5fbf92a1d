// What the three in-place editors share: the cell they edit, the key that ended the edit, their
// font, and the notification that tells the list that the edit ended.
#pragma once

#include "listctrl/listtypes.h"

#include <string>

class CListEditorState {
public:
    CListEditorState() = default;
    ~CListEditorState();
    CListEditorState(const CListEditorState&) = delete;
    CListEditorState& operator=(const CListEditorState&) = delete;

    // A new edit of a cell: nothing ended it yet.
    void Begin(int item, int column, unsigned flags);
    // The system's message font, made anew for every edit; false when it cannot be made.
    bool RenewFont();

    // Tab, Enter and Escape end an edit: the key is kept and the focus goes back to the list,
    // which makes the editor lose it. False for any other character.
    bool EndOnKey(HWND editor, wchar_t ch);
    // Sends LCN_ENDEDIT with the edited text (and date) to the editor's parent list.
    void NotifyEnd(HWND editor, const std::wstring& text, const SYSTEMTIME* time) const;

    int m_Item = -1;
    int m_Column = 0;
    unsigned m_Flags = 0;
    WORD m_EndKey = 0;
    HFONT m_Font = nullptr;
};
