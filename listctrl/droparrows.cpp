/*
 * Builds a red popup window, cut by a region to two arrows, and places it around a point on the
 * header. Show does nothing until Create has made the window, and the height stored by Create also
 * drives the placement and the fill. Erasing paints the whole rectangle with the brush, and the
 * region leaves just the arrows visible.
 */
#include "listctrl/droparrows.h"

namespace {

const int kArrowsWidth = 12;

}  // namespace

CDropArrows::~CDropArrows()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_Brush)
        DeleteObject(m_Brush);
}

BOOL CDropArrows::Create(HWND list, int headerHeight)
{
    if (!m_Brush)
        m_Brush = CreateSolidBrush(RGB(255, 0, 0));
    if (!m_Brush)
        return FALSE;
    m_Vertical = TRUE;
    // The extra 20 pixels leave room for an arrow on each side: a 24 pixel header gives 44, with
    // the tips at 9 and 34 and a gap of 25 between them.
    m_Height = headerHeight + 20;
    RECT r{0, 0, kArrowsWidth, m_Height};
    if (!CWindowImpl<CDropArrows>::Create(list, r, nullptr, WS_POPUP | WS_DISABLED,
                                          WS_EX_TOOLWINDOW))
        return FALSE;
    const int h = m_Height;
    const POINT upper[] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
    const POINT lower[] = {{4, h},      {4, h - 4}, {0, h - 4}, {6, h - 10},
                           {12, h - 4}, {8, h - 4}, {8, h}};
    HRGN a = CreatePolygonRgn(upper, 7, ALTERNATE);
    HRGN b = CreatePolygonRgn(lower, 7, ALTERNATE);
    if (!a || !b || CombineRgn(a, a, b, RGN_OR) == ERROR) {
        if (a)
            DeleteObject(a);
        if (b)
            DeleteObject(b);
        return FALSE;
    }
    // The union was written into a, so b is spare.
    DeleteObject(b);
    m_Region = a;
    // From here the region belongs to the window.
    SetWindowRgn(m_Region, FALSE);
    return TRUE;
}

BOOL CDropArrows::Show(POINT screen)
{
    if (!m_hWnd)
        return FALSE;
    int x = m_Vertical ? screen.x - 7 : screen.x - m_Height / 2;
    int y = m_Vertical ? screen.y - m_Height / 2 : screen.y - 5;
    return SetWindowPos(nullptr, x, y, 0, 0,
                        SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void CDropArrows::Hide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

LRESULT CDropArrows::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    RECT r = m_Vertical ? RECT{0, 0, kArrowsWidth, m_Height} : RECT{0, 0, m_Height, kArrowsWidth};
    FillRect((HDC)wParam, &r, m_Brush);
    return 1;
}

LRESULT CDropArrows::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The system frees the region with the window, so its handle is just forgotten below; the
    // brush is still this object's to delete.
    if (m_Brush)
        DeleteObject(m_Brush);
    m_Brush = nullptr;
    m_Region = nullptr;
    handled = FALSE;
    return 0;
}
