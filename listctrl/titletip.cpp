/*
 * Shows the full text of a list cell that is too narrow for it, in a popup laid over the cell.
 * Create must succeed before Show, which measures the text and appears only when it does not fit.
 * While shown, the tip holds the mouse capture, so OnMouse also sees moves outside it and hides it
 * then, and hands other mouse messages to the list through Forward. A separate tooltip window can
 * carry a further text.
 */
#include "listctrl/titletip.h"

#include "listctrl/framedraw.h"
#include "listctrl/messagefont.h"

namespace {

// Shared by measuring and drawing, so that the measured width matches what is painted.
const UINT kTextFormat = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
const int kMaxToolTipText = 0x7FFF;

}  // namespace

CTitleTip::~CTitleTip()
{
    // The window goes before the font it paints with, and OnDestroy takes the tooltip down with
    // it.
    if (m_hWnd)
        DestroyWindow();
    if (m_Font)
        DeleteObject(m_Font);
}

bool CTitleTip::Themed() const
{
    return m_VisualStyles && IsThemeActive();
}

BOOL CTitleTip::Create(HWND list, BOOL visualStyles)
{
    m_List = list;
    m_VisualStyles = visualStyles;
    m_BackgroundColour = GetSysColor(COLOR_INFOBK);
    m_TextColour = GetSysColor(Themed() ? COLOR_WINDOWTEXT : COLOR_INFOTEXT);
    if (!CWindowImpl<CTitleTip>::Create(list, nullptr, nullptr, WS_POPUP,
                                        WS_EX_TOPMOST | WS_EX_TOOLWINDOW))
        return FALSE;
    m_ToolTip = CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    // Setting a maximum width also makes a tooltip honour line breaks. Without a tooltip window
    // the tip still works, as later uses check the handle.
    if (m_ToolTip)
        ::SendMessageW(m_ToolTip, TTM_SETMAXTIPWIDTH, 0, kMaxToolTipText);
    if (m_Font)
        DeleteObject(m_Font);
    m_Font = CreateMessageFont();
    return m_Font != nullptr;
}

BOOL CTitleTip::Show(const RECT& r, const std::wstring& text, const std::wstring& toolTipText)
{
    if (!m_hWnd || text.empty())
        return FALSE;
    m_ToolTipText = toolTipText;
    // The window text is where OnPaint later gets the string from.
    SetWindowText(text.c_str());
    RECT measured = r;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, m_Font);
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | kTextFormat);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    int width = measured.right - measured.left;
    // For a cell 100 pixels wide, a text of 99 is refused and one of 100 is shown. Returning here
    // leaves the window's visibility as it was.
    if (width <= (r.right - r.left) - 1)
        return FALSE;
    if (m_ToolTip) {
        if (!m_ToolTipText.empty()) {
            ::SendMessageW(m_ToolTip, TTM_ACTIVATE, TRUE, 0);
            // The structure wants a writable pointer, hence the copy. The message is sent, not
            // posted, so the local string lives long enough.
            std::wstring cut = m_ToolTipText.substr(0, kMaxToolTipText);
            TTTOOLINFOW info{sizeof info, 0, m_hWnd, 0, {}, nullptr, cut.data(), 0, nullptr};
            ::SendMessageW(m_ToolTip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&info);
        } else {
            ::SendMessageW(m_ToolTip, TTM_ACTIVATE, FALSE, 0);
        }
    }
    // The 4 pixels to the left match the text offset in OnPaint. The list keeps the activation,
    // and old pixels are discarded because the text may have changed.
    if (!SetWindowPos(nullptr, r.left - 4, r.top, width + 11, r.bottom - r.top,
                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOCOPYBITS))
        return FALSE;
    SetCapture();
    return TRUE;
}

void CTitleTip::Hide()
{
    if (!m_hWnd)
        return;
    // Releases only the tip's own capture, as another window may have taken the mouse since.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    ShowWindow(SW_HIDE);
}

LRESULT CTitleTip::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&)
{
    return 1;
}

LRESULT CTitleTip::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    // One RestoreDC at the end undoes the font, colour and background mode together, before
    // EndPaint.
    int saved = SaveDC(dc);
    RECT client;
    GetClientRect(&client);
    if (Themed()) {
        DrawDoubleFrame(dc, client, m_OuterFrameColour, m_InnerFrameColour, nullptr);
        RECT inside = client;
        // Keeps the gradient off the two-pixel frame.
        InflateRect(&inside, -2, -2);
        FillVerticalGradient(dc, inside, m_GradientTop, m_GradientBottom);
    } else {
        FillSolid(dc, client, m_BackgroundColour);
        FrameSolid(dc, client, m_TextColour);
    }
    std::wstring text = GetWindowTextString();
    SelectObject(dc, m_Font);
    SetTextColor(dc, m_TextColour);
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = client;
    OffsetRect(&textRect, 4, 0);
    DrawTextW(dc, text.c_str(), -1, &textRect, kTextFormat);
    RestoreDC(dc, saved);
    EndPaint(&ps);
    return 0;
}

void CTitleTip::Forward(UINT msg, WPARAM wParam, POINT screen)
{
    // WM_NCHITTEST takes screen coordinates and names the part of the list that was hit. Outside
    // the client area a button message becomes its nonclient twin by offset: WM_LBUTTONDBLCLK lies
    // 2 above WM_LBUTTONDOWN and so turns into WM_NCLBUTTONDOWN + 2. Other messages are dropped
    // there.
    LRESULT hit = ::SendMessageW(m_List, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT) {
        POINT client = screen;
        ::ScreenToClient(m_List, &client);
        ::PostMessageW(m_List, msg, wParam, MAKELPARAM(client.x, client.y));
    } else if (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) {
        ::PostMessageW(m_List, WM_NCLBUTTONDOWN + (msg - WM_LBUTTONDOWN), (WPARAM)hit,
                       MAKELPARAM(screen.x, screen.y));
    }
}

LRESULT CTitleTip::OnMouse(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    handled = FALSE;
    if (m_ToolTip) {
        // The tooltip learns of mouse activity over the tip only through these relayed messages.
        MSG relay{m_hWnd, msg, wParam, lParam, 0, {0, 0}};
        ::SendMessageW(m_ToolTip, TTM_RELAYEVENT, 0, (LPARAM)&relay);
    }
    // Under capture the coordinates can be negative, and these macros keep the sign.
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(&screen);
    if (msg == WM_MOUSEMOVE) {
        RECT own;
        GetWindowRect(&own);
        if (!PtInRect(&own, screen))
            Hide();
        return 0;
    }
    Forward(msg, wParam, screen);
    return 0;
}

LRESULT CTitleTip::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The tooltip is owned by this window, so the system may have destroyed it already.
    if (m_ToolTip && ::IsWindow(m_ToolTip))
        ::DestroyWindow(m_ToolTip);
    m_ToolTip = nullptr;
    handled = FALSE;
    return 0;
}
