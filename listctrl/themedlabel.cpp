/*
 * Makes a static control look transparent by painting a copy of its top-level window's background
 * and the text over it. InitLabel, run on subclassing or on WM_CREATE, fixes the source window,
 * font and colour. PaintLabel makes the background brush when there is none and keeps it until a
 * move or size message drops it, so changes beneath the label do not show before that. New text
 * repaints at once with the cached brush.
 */
#include "listctrl/themedlabel.h"

#include <vector>

namespace {

// What a label draws at most: the buffer keeps room for the terminator and one spare character.
const int kLabelTextBuffer = 600;

}  // namespace

HBRUSH CreateParentBackgroundBrush(HWND child, HWND topWindow)
{
    if (!child || !topWindow)
        return nullptr;
    HDC topDc = GetDC(topWindow);
    if (!topDc)
        return nullptr;
    RECT topRect{};
    GetWindowRect(topWindow, &topRect);
    HDC topCopyDc = CreateCompatibleDC(topDc);
    // Sized by the whole window, frame included, so it is large enough for the client area the
    // child lies in.
    HBITMAP topCopy =
        CreateCompatibleBitmap(topDc, topRect.right - topRect.left, topRect.bottom - topRect.top);
    HGDIOBJ oldTopBitmap = SelectObject(topCopyDc, topCopy);

    SendMessageW(topWindow, WM_ERASEBKGND, (WPARAM)topCopyDc, 0);
    SendMessageW(topWindow, WM_PRINTCLIENT, (WPARAM)topCopyDc,
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);

    RECT childRect{};
    GetWindowRect(child, &childRect);
    const int width = childRect.right - childRect.left;
    const int height = childRect.bottom - childRect.top;
    HDC pieceDc = CreateCompatibleDC(nullptr);
    // Made compatible with topCopyDc, which already holds a colour bitmap; a fresh memory DC such
    // as pieceDc would give a monochrome one.
    HBITMAP piece = CreateCompatibleBitmap(topCopyDc, width, height);
    HGDIOBJ oldPieceBitmap = SelectObject(pieceDc, piece);

    // Maps both corners from screen to topWindow's client coordinates, where the copy was painted.
    MapWindowPoints(nullptr, topWindow, reinterpret_cast<LPPOINT>(&childRect), 2);
    BitBlt(pieceDc, 0, 0, width, height, topCopyDc, childRect.left, childRect.top, SRCCOPY);

    // The brush keeps its own copy of the pixels, so the bitmap can be deleted below.
    HBRUSH brush = CreatePatternBrush(piece);

    SelectObject(pieceDc, oldPieceBitmap);
    SelectObject(topCopyDc, oldTopBitmap);
    DeleteObject(piece);
    DeleteDC(pieceDc);
    DeleteObject(topCopy);
    DeleteDC(topCopyDc);
    ReleaseDC(topWindow, topDc);
    return brush;
}

CThemedLabelCtrl::~CThemedLabelCtrl()
{
    // m_Font is left alone, since it belongs to the parent or to whoever sent WM_SETFONT.
    if (m_BackgroundBrush)
        DeleteObject(m_BackgroundBrush);
}

BOOL CThemedLabelCtrl::SubclassWindow(HWND hWnd)
{
    if (!CWindowImpl<CThemedLabelCtrl>::SubclassWindow(hWnd))
        return FALSE;
    // An existing control is past its WM_CREATE, so OnCreate will not run for it. The handle must
    // be attached first, as InitLabel uses m_hWnd.
    InitLabel();
    return TRUE;
}

void CThemedLabelCtrl::InitLabel()
{
    // The copy comes from the window that paints around the label: for a control of a popup
    // dialog that is the dialog itself, not the dialog's owner, which a plain parent walk reaches.
    m_TopWindow = GetAncestor(m_hWnd, GA_ROOT);
    m_DrawTextFormat = DT_NOPREFIX | DT_SINGLELINE;
    m_Font = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    m_TextColor = 0;
}

void CThemedLabelCtrl::DropBackground()
{
    if (m_BackgroundBrush && DeleteObject(m_BackgroundBrush))
        m_BackgroundBrush = nullptr;
}

void CThemedLabelCtrl::PaintLabel(HDC dc)
{
    RECT client{};
    GetClientRect(&client);
    // A copy that failed is tried again at the next paint; until then the text is drawn without a
    // background.
    if (!m_BackgroundBrush)
        m_BackgroundBrush = CreateParentBackgroundBrush(m_hWnd, m_TopWindow);
    if (m_BackgroundBrush) {
        HGDIOBJ oldBrush = SelectObject(dc, m_BackgroundBrush);
        PatBlt(dc, 0, 0, client.right - client.left, client.bottom - client.top, PATCOPY);
        SelectObject(dc, oldBrush);
    }

    // The count passed includes the terminator, so at most 598 characters are drawn.
    std::vector<wchar_t> text(kLabelTextBuffer, L'\0');
    ::GetWindowTextW(m_hWnd, text.data(), kLabelTextBuffer - 1);

    HGDIOBJ oldFont = m_Font ? SelectObject(dc, m_Font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_TextColor);
    DrawTextW(dc, text.data(), -1, &client, m_DrawTextFormat);
    if (oldFont)
        SelectObject(dc, oldFont);
}

LRESULT CThemedLabelCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled)
{
    InitLabel();
    handled = FALSE;
    return 0;
}

LRESULT CThemedLabelCtrl::OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&)
{
    // The copy fits one place and size only; the next paint makes a new one.
    DropBackground();
    return 1;
}

LRESULT CThemedLabelCtrl::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&)
{
    // Nonzero reports the erasing as done, since PaintLabel covers the client area itself.
    return 1;
}

LRESULT CThemedLabelCtrl::OnSetText(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The control must store the text first, because painting reads it back from the window.
    const LRESULT result = DefWindowProc(msg, wParam, lParam);
    InvalidateRect(nullptr, TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return result;
}

LRESULT CThemedLabelCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // A DC in wParam comes with WM_PRINTCLIENT, which shares this handler and needs no BeginPaint.
    if (wParam) {
        PaintLabel(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(&ps);
    PaintLabel(dc);
    EndPaint(&ps);
    return 0;
}

LRESULT CThemedLabelCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    m_Font = reinterpret_cast<HFONT>(wParam);
    // Passes the message on to the control, so that WM_GETFONT answers with the same font.
    handled = FALSE;
    return 0;
}
