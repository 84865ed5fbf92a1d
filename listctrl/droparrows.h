// The drop arrows of a list: two red arrows, one above and one below the header, that mark where
// a dragged column would be put. The window is shaped by a region to the arrows alone and never
// takes the focus or mouse input.
#pragma once

#include "windows/win.h"
#include "windows/atlwnd.h"

class CDropArrows : public CWindowImpl<CDropArrows> {
public:
    DECLARE_WND_CLASS_EX(L"DropArrows", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    CDropArrows() = default;
    ~CDropArrows() override;

    CDropArrows(const CDropArrows&) = delete;
    CDropArrows& operator=(const CDropArrows&) = delete;

    // Makes the hidden arrows window for a list whose header is headerHeight pixels high.
    BOOL Create(HWND list, int headerHeight);
    // Shows the arrows with their tips at the screen point; FALSE when there is no window.
    BOOL Show(POINT screen);
    void Hide();

    int GetHeight() const { return m_Height; }

    BEGIN_MSG_MAP(CDropArrows)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    LRESULT OnEraseBackground(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    HBRUSH m_Brush = nullptr;
    HRGN m_Region = nullptr;
    BOOL m_Vertical = FALSE;
    int m_Height = 0;
};
