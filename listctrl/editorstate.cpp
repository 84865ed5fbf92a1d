/*
 * Keeps the state of one edit from Begin to NotifyEnd. EndOnKey records the key that ends it and
 * moves the focus; the editor's loss of focus then leads to NotifyEnd, which reports the cell, key
 * and text to the parent list.
 */
#include "listctrl/editorstate.h"

#include "listctrl/messagefont.h"

CListEditorState::~CListEditorState()
{
    if (m_Font)
        DeleteObject(m_Font);
}

void CListEditorState::Begin(int item, int column, unsigned flags)
{
    m_Item = item;
    m_Column = column;
    m_Flags = flags;
    m_EndKey = 0;
}

bool CListEditorState::RenewFont()
{
    if (m_Font)
        DeleteObject(m_Font);
    m_Font = CreateMessageFont();
    return m_Font != nullptr;
}

bool CListEditorState::EndOnKey(HWND editor, wchar_t ch)
{
    if (ch != VK_TAB && ch != VK_RETURN && ch != VK_ESCAPE)
        return false;
    // Stored before the focus moves, since the editor loses it, and can report this key, before
    // SetFocus returns.
    m_EndKey = (WORD)ch;
    SetFocus(GetParent(editor));
    return true;
}

void CListEditorState::NotifyEnd(HWND editor, const std::wstring& text,
                                 const SYSTEMTIME* time) const
{
    HWND list = GetParent(editor);
    if (!IsWindow(list))
        return;
    CListEditNotify notify{};
    notify.hdr.hwndFrom = editor;
    notify.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(editor);
    notify.hdr.code = LCN_ENDEDIT;
    notify.item = m_Item;
    notify.subItem = m_Column;
    notify.key = m_EndKey;
    // Borrowed pointers: they hold good just for the duration of this synchronous send.
    notify.text = text.c_str();
    notify.date = time;
    SendMessageW(list, WM_NOTIFY, notify.hdr.idFrom, (LPARAM)&notify);
}
