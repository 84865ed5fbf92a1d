/*
 * Draws a button with a colour swatch and runs its drop-down palette. A click leads to ShowPicker,
 * which notifies the parent and calls RunPicker; that creates the popup, lays it out and stays in
 * its own message loop until the mouse capture is gone. Mouse and keys both move m_HotEntry
 * through SelectEntry, which also keeps m_PickedColor in step. Only after an accepted choice does
 * m_Color change. Entries from 0 up are palette cells, and special constants stand for the two
 * text entries and for no entry.
 */
#include "dialogs/colorbutton.h"

#include "windows/wtlwnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t kPickerClassName[] = L"ColorPicker";
const int kColumns = 8;
// A palette cell: a 14 x 14 core inside a highlight border of 2 and a margin of 0.
const int kBoxSize = 18;
const int kCellBorder = 2;
const int kCellMargin = 0;
const int kTextBorder = 3;
const int kTextMargin = 2;
// The popup is made this large at the button's corner, then laid out to its content.
const int kPickerStartSize = 100;
const int kPaletteVersion = 0x300;
// The weights, out of 256, of the highlight and the menu colour in the chosen entry's fill.
const int kChosenHighlightWeight = 48;
// The weights add up to 255, so two channels of 255 give 65025 / 256 = 254 and the result always
// fits a byte.
const int kChosenMenuWeight = 207;

wchar_t* CopyText(const wchar_t* text)
{
    const std::size_t length = std::wcslen(text) + 1;
    // The destructor releases the copy with free, so it has to come from malloc. On failure the
    // result is null, which LayoutPicker treats as an entry without text.
    auto* copy = static_cast<wchar_t*>(std::malloc(length * sizeof(wchar_t)));
    if (copy != nullptr)
        std::wmemcpy(copy, text, length);
    return copy;
}

// Flat menus, the menu highlight colour and drop shadows exist from Windows XP on.
bool IsXpOrLater()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return false;
    // Version 5.0 fails this test, while 5.1 and any higher major version pass.
    return version.dwMajorVersion > 5 ||
           (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    SetBkColor(dc, color);
    // An opaque text output without characters fills the rectangle with the background colour and
    // needs no brush. The device context keeps that background colour afterwards.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

BYTE MixChannel(BYTE highlight, BYTE menu)
{
    // A highlight channel of 0 over a menu channel of 240 gives 49680 / 256 = 194, so the result
    // stays close to the menu colour.
    return static_cast<BYTE>((kChosenHighlightWeight * highlight + kChosenMenuWeight * menu) / 256);
}

// Keeps the picker's window class registered for as long as the picker is open.
class PickerClassScope {
public:
    // The scope has to outlive the popup, since Windows refuses to unregister a class that still
    // has a window.
    PickerClassScope(UINT style, HINSTANCE instance) : m_Instance(instance)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = CContainedWindow::StartWindowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // Windows accepts a system colour index plus one in place of a brush handle, and such a
        // value needs no DeleteObject.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
        wc.lpszClassName = kPickerClassName;
        RegisterClassExW(&wc);
    }
    ~PickerClassScope() { UnregisterClassW(kPickerClassName, m_Instance); }
    PickerClassScope(const PickerClassScope&) = delete;
    PickerClassScope& operator=(const PickerClassScope&) = delete;

private:
    HINSTANCE m_Instance;
};

}  // namespace

// The entries form a ring: automatic, the cells in order, more colours, and back to automatic. A
// step that leaves the cells stops at the neighbouring text entry whatever its size. With 8
// columns, Down from cell 3 gives 11, while Up gives -5 and so the automatic entry.
int NextPickerEntry(int hot, int delta, bool automaticShown, bool moreColorsShown)
{
    const bool backwards = delta < 0;
    int target = 0;
    if (hot == kPickerNoEntry)
        target = backwards ? kPickerMoreColors : kPickerAutomatic;
    else if (hot == kPickerAutomatic)
        target = backwards ? kPickerMoreColors : 0;
    else if (hot == kPickerMoreColors)
        target = backwards ? kPaletteColorCount - 1 : kPickerAutomatic;
    else if (hot + delta < 0)
        target = kPickerAutomatic;
    else if (hot + delta >= kPaletteColorCount)
        target = kPickerMoreColors;
    else
        target = hot + delta;
    // A hidden text entry passes the move on; with both hidden two steps reach a cell.
    for (int step = 0; step < 2; ++step) {
        // With both text entries hidden, Up from cell 3 goes from automatic to more colours in the
        // first pass and on to the last cell in the second.
        if (target == kPickerAutomatic && !automaticShown)
            target = backwards ? kPickerMoreColors : 0;
        else if (target == kPickerMoreColors && !moreColorsShown)
            target = backwards ? kPaletteColorCount - 1 : kPickerAutomatic;
    }
    return target;
}

CColorButton::CColorButton()
    : m_Color(kAutomaticColor), m_AutomaticColor(GetSysColor(COLOR_APPWORKSPACE)),
      m_AutomaticText(CopyText(L"Automatic")), m_MoreColorsText(CopyText(L"More Colors...")),
      m_Picker(kPickerClassName, this, 1)
{
    // The division is rounded up so that a partly filled last row counts: 17 colours in 8 columns
    // take 3 rows.
    m_Rows = m_ColorCount / m_Columns + (m_ColorCount % m_Columns != 0 ? 1 : 0);
}

CColorButton::~CColorButton()
{
    std::free(m_AutomaticText);
    std::free(m_MoreColorsText);
    FreePickerResources();
}

void CColorButton::SetColor(COLORREF color)
{
    // No notification is sent for a colour set by code. Before the window exists the value is
    // simply stored for the first drawing.
    m_Color = color;
    if (m_hWnd != nullptr)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CColorButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (!m_MouseOver) {
        // A tracking request ends with the leave message it delivers, so it is made once per entry
        // of the mouse; the flag keeps further moves from repeating it.
        m_MouseOver = TRUE;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&track);
        Invalidate();
    }
    // The message is left unhandled so that the button's own processing still sees it.
    handled = FALSE;
    return 0;
}

LRESULT CColorButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_MouseOver) {
        m_MouseOver = FALSE;
        Invalidate();
    }
    handled = FALSE;
    return 0;
}

LRESULT CColorButton::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    return DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
}

LRESULT CColorButton::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    // The call returns only after the popup has closed and the closing notifications are sent.
    ShowPicker();
    return TRUE;
}

// The rectangle shrinks from step to step: the frame, the edge, the arrow at the right, the
// separator and last the swatch in what remains.
BOOL CColorButton::DrawButton(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    const UINT state = item.itemState;
    const bool disabled = (state & ODS_DISABLED) != 0;
    RECT rect = item.rcItem;
    // DFCS_ADJUSTRECT makes DrawFrameControl reduce the rectangle to the space inside the frame,
    // on which the following steps build.
    UINT frame = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (state & ODS_SELECTED)
        frame |= DFCS_PUSHED;
    if (disabled)
        frame |= DFCS_INACTIVE;
    DrawFrameControl(dc, &rect, DFC_BUTTON, frame);
    // A pressed button shifts its whole content by one pixel, as the later positions all derive
    // from this rectangle.
    if (state & ODS_SELECTED)
        OffsetRect(&rect, 1, 1);
    if (state & ODS_FOCUS) {
        RECT focus = rect;
        focus.right -= 1;
        DrawFocusRect(dc, &focus);
    }
    const int cxEdge = GetSystemMetrics(SM_CXEDGE);
    InflateRect(&rect, -cxEdge, -GetSystemMetrics(SM_CYEDGE));

    // With an edge of 2 and a right side of 100, x is 99 and the arrow spans 95 to 99. The
    // separator then lies at 94 and the swatch ends at 89.
    const int x = rect.right - cxEdge / 2;
    const int y = (rect.top + rect.bottom) / 2;
    const POINT arrow[3] = {{x - 4, y - 1}, {x, y - 1}, {x - 2, y + 1}};
    const COLORREF arrowColor = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, arrowColor);
    HBRUSH brush = CreateSolidBrush(arrowColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const int oldFillMode = SetPolyFillMode(dc, WINDING);
    Polygon(dc, arrow, 3);
    SetPolyFillMode(dc, oldFillMode);
    // The old objects go back into the device context first, because a pen or brush that is still
    // selected must not be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);

    rect.right = x - 4 - cxEdge / 2;
    DrawEdge(dc, &rect, EDGE_ETCHED, BF_RIGHT);
    rect.right -= 2 * cxEdge + 1;
    // A disabled button shows the frame, the arrow and the separator, but no colour.
    if (!disabled) {
        FillSolid(dc, rect, m_Color == kAutomaticColor ? m_AutomaticColor : m_Color);
        FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    return TRUE;
}

void CColorButton::SendNotify(UINT code)
{
    ColorButtonNotify notify{};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notify.hdr.code = code;
    notify.valid = TRUE;
    // The colour is the one held at the moment of sending: the old one in the drop-down notice,
    // the chosen one in those sent after the picker.
    notify.color = m_Color;
    ::SendMessageW(GetParent(), WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

void CColorButton::ShowPicker()
{
    Invalidate();
    SendNotify(COLORBTN_DROPDOWN);
    const COLORREF before = m_Color;
    const bool chosen = RunPicker();
    // The picker's loop serves every window: the dialog may have gone meanwhile.
    if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
        return;
    // The parent receives the drop-down notice, a change notice only if the colour differs, the
    // close-up, and last the outcome. Choosing the colour already set therefore ends with
    // COLORBTN_SELENDOK but without COLORBTN_SELCHANGE.
    UINT last = COLORBTN_SELENDCANCEL;
    if (chosen) {
        if (m_Color != before)
            SendNotify(COLORBTN_SELCHANGE);
        last = COLORBTN_SELENDOK;
    }
    SendNotify(COLORBTN_CLOSEUP);
    SendNotify(last);
    Invalidate();
}

void CColorButton::ReadPickerColors()
{
    const bool xp = IsXpOrLater();
    // The value is preset because on older systems the query is not made, and the paint handler
    // then draws the raised edge.
    m_FlatMenu = FALSE;
    if (xp)
        SystemParametersInfoW(SPI_GETFLATMENU, 0, &m_FlatMenu, 0);
    m_MenuColor = GetSysColor(COLOR_MENU);
    m_HighlightColor = GetSysColor(COLOR_HIGHLIGHT);
    m_HotFillColor = GetSysColor(xp ? COLOR_MENUHILIGHT : COLOR_HIGHLIGHT);
    m_HighlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_MenuTextColor = GetSysColor(COLOR_MENUTEXT);
    m_ChosenFillColor = RGB(MixChannel(GetRValue(m_HighlightColor), GetRValue(m_MenuColor)),
                            MixChannel(GetGValue(m_HighlightColor), GetGValue(m_MenuColor)),
                            MixChannel(GetBValue(m_HighlightColor), GetBValue(m_MenuColor)));
}

bool CColorButton::CreatePickerResources()
{
    // Handles left from an earlier call are released first, so repeated calls do not leak them.
    FreePickerResources();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_PickerFont = CreateFontIndirectW(&metrics.lfMessageFont);
    // LOGPALETTE declares a single entry, so this structure repeats its layout with room for the
    // whole palette.
    struct {
        WORD palVersion;
        WORD palNumEntries;
        PALETTEENTRY palPalEntry[kPaletteColorCount];
    } logical{kPaletteVersion, kPaletteColorCount, {}};
    for (int i = 0; i < kPaletteColorCount; ++i)
        logical.palPalEntry[i] =
            PALETTEENTRY{GetRValue(g_ColorPalette[i].color), GetGValue(g_ColorPalette[i].color),
                         GetBValue(g_ColorPalette[i].color), 0};
    m_Palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
    return m_PickerFont != nullptr;
}

void CColorButton::FreePickerResources()
{
    if (m_PickerFont != nullptr)
        DeleteObject(m_PickerFont);
    if (m_Palette != nullptr)
        DeleteObject(m_Palette);
    // Nulling the handles lets RunPicker and the destructor both call this without deleting an
    // object twice.
    m_PickerFont = nullptr;
    m_Palette = nullptr;
}

// Returns true only when m_Color was set from a choice; if the popup cannot be created, the
// outcome is the same as a cancel.
bool CColorButton::RunPicker()
{
    ReadPickerColors();
    const int cxEdge = GetSystemMetrics(SM_CXEDGE), cyEdge = GetSystemMetrics(SM_CYEDGE);
    // The order is left, top, right, bottom; LayoutPicker leaves this space free for the border
    // that the paint handler draws inside the client area.
    m_Margins[0] = m_Margins[2] = cxEdge;
    m_Margins[1] = m_Margins[3] = cyEdge;
    m_ColorCount = kPaletteColorCount;
    m_Rows = m_ColorCount / m_Columns + (m_ColorCount % m_Columns != 0 ? 1 : 0);
    m_HotEntry = kPickerNoEntry;
    m_ChosenEntry = kPickerNoEntry;
    // The picked colour starts as the current one, because moving to an entry without a colour of
    // its own leaves it unchanged.
    m_PickedColor = m_Color;
    m_PickerResult = FALSE;
    CreatePickerResources();

    UINT classStyle = CS_HREDRAW | CS_VREDRAW | CS_CLASSDC | CS_SAVEBITS;
    BOOL dropShadow = FALSE;
    if (IsXpOrLater() && SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &dropShadow, 0) && dropShadow)
        classStyle |= CS_DROPSHADOW;
    const PickerClassScope pickerClass(classStyle, _AtlBaseModule.GetModuleInstance());

    RECT button{};
    GetWindowRect(&button);
    RECT start{button.left, button.bottom, button.left + kPickerStartSize,
               button.bottom + kPickerStartSize};
    bool chosen = false;
    // The popup is created hidden, so LayoutPicker can measure, size and move it before
    // RunPickerLoop shows it.
    if (m_Picker.Create(GetParent(), start, L"", WS_POPUP, 0) != nullptr) {
        LayoutPicker();
        // The tooltip needs the cell rectangles and so has to follow the layout.
        HWND toolTip = CreatePickerToolTip();
        if (m_Color == kAutomaticColor && HasAutomaticEntry()) {
            m_ChosenEntry = kPickerAutomatic;
        } else {
            // The search stops at the first match, so one cell at most is marked when a colour
            // occurs twice in the palette.
            for (int i = 0; i < m_ColorCount && m_ChosenEntry == kPickerNoEntry; ++i)
                if (g_ColorPalette[i].color == m_Color)
                    m_ChosenEntry = i;
            // A colour outside the palette is marked at the entry through which such a colour is
            // chosen.
            if (m_ChosenEntry == kPickerNoEntry && HasMoreColorsEntry())
                m_ChosenEntry = kPickerMoreColors;
        }
        RunPickerLoop(toolTip);
        // The loop can end on a quit message with the capture still held.
        if (GetCapture() == m_Picker.m_hWnd)
            ReleaseCapture();
        if (toolTip != nullptr)
            ::DestroyWindow(toolTip);
        if (m_Picker.m_hWnd != nullptr)
            m_Picker.DestroyWindow();
        chosen = m_PickerResult != FALSE;
        // The popup is already destroyed here, so the colour dialog opens without it and without
        // its mouse capture. The dialog alone then decides whether a colour was chosen.
        if (chosen && m_HotEntry == kPickerMoreColors)
            chosen = ChooseMoreColors();
        else if (chosen)
            m_Color = m_PickedColor;
    }
    FreePickerResources();
    return chosen;
}

HWND CColorButton::CreatePickerToolTip()
{
    HINSTANCE instance = _AtlBaseModule.GetModuleInstance();
    HWND toolTip =
        CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, m_Picker.m_hWnd, nullptr, instance, nullptr);
    // The picker works without a tooltip; RunPicker and the loop test the handle before each use.
    if (toolTip == nullptr)
        return nullptr;
    for (int i = 0; i < m_ColorCount; ++i) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_Picker.m_hWnd;
        tool.uId = 1;
        // Each cell is its own tool area, so the name shown changes with the cell under the mouse.
        tool.rect = EntryRect(i);
        tool.hinst = instance;
        tool.lpszText = const_cast<LPWSTR>(g_ColorPalette[i].name);
        ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return toolTip;
}

RECT CColorButton::PickerLimits() const
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The work area leaves out the taskbar and belongs to the monitor nearest the button. The
    // fallback covers the primary screen only.
    if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void CColorButton::LayoutPicker()
{
    HWND popup = m_Picker.m_hWnd;
    SIZE text{0, 0};
    HDC dc = ::GetDC(popup);
    // The text has to be measured in the font DrawEntry later uses, or the entries would not fit
    // it.
    HGDIOBJ oldFont = SelectObject(dc, m_PickerFont);
    for (const wchar_t* entry : {m_AutomaticText, m_MoreColorsText}) {
        SIZE extent{0, 0};
        if (entry != nullptr && *entry)
            GetTextExtentPoint32W(dc, entry, static_cast<int>(std::wcslen(entry)), &extent);
        // Both text entries share the larger width and height, so they come out equally large.
        text.cx = std::max(text.cx, extent.cx);
        text.cy = std::max(text.cy, extent.cy);
    }
    SelectObject(dc, oldFont);
    ::ReleaseDC(popup, dc);
    if (text.cx > 0 || text.cy > 0) {
        // Border and margin on both sides add 2 * (3 + 2) = 10, so a text of 70 by 13 needs an
        // entry of 80 by 23.
        text.cx += 2 * (kTextBorder + kTextMargin);
        text.cy += 2 * (kTextBorder + kTextMargin);
    }

    const int gridWidth = kColumns * kBoxSize;
    // The grid is 8 * 18 = 144 wide. A text entry of 80 leaves the width at 144, while one of 164
    // widens the popup and centres the grid with 10 pixels on each side.
    const int width = std::max<int>(gridWidth, text.cx);
    // A hidden entry gets a height of zero. PtInRect finds no point in such a rectangle, so
    // HitTest cannot return the entry.
    m_AutomaticRect = RECT{0, 0, width, HasAutomaticEntry() ? text.cy : 0};
    m_GridRect =
        RECT{(width - gridWidth) / 2, m_AutomaticRect.bottom, (width - gridWidth) / 2 + gridWidth,
             m_AutomaticRect.bottom + m_Rows * kBoxSize};
    m_MoreColorsRect =
        RECT{0, m_GridRect.bottom, width, m_GridRect.bottom + (HasMoreColorsEntry() ? text.cy : 0)};

    RECT placed{};
    ::GetWindowRect(popup, &placed);
    placed.right = placed.left + width + m_Margins[0] + m_Margins[2];
    // The size is taken before the rectangles are shifted by the margins; afterwards the top
    // margin would be counted twice.
    placed.bottom = placed.top + m_MoreColorsRect.bottom + m_Margins[1] + m_Margins[3];
    for (RECT* entry : {&m_AutomaticRect, &m_GridRect, &m_MoreColorsRect})
        OffsetRect(entry, m_Margins[0], m_Margins[1]);

    const RECT limits = PickerLimits();
    if (placed.right > limits.right)
        OffsetRect(&placed, limits.right - placed.right, 0);
    // The left side is corrected last, so a popup wider than the work area keeps its left edge
    // visible.
    if (placed.left < limits.left)
        OffsetRect(&placed, limits.left - placed.left, 0);
    if (placed.bottom > limits.bottom) {
        RECT button{};
        GetWindowRect(&button);
        // A popup that does not fit below the button moves above it. With a limit of 1000, a
        // button from 950 to 975 and a height of 200, the bottom of 1175 moves by -225 to 950.
        OffsetRect(&placed, 0, button.top - placed.bottom);
    }
    ::MoveWindow(popup, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, TRUE);
}

void CColorButton::RunPickerLoop(HWND toolTip)
{
    HWND popup = m_Picker.m_hWnd;
    ::ShowWindow(popup, SW_SHOWNA);
    MSG msg;
    // Pending paint messages are handled first so that the popup is drawn before the input loop
    // starts. PeekMessageW returns a quit message in spite of the filter, hence the test inside.
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit message has been taken from the queue, so it is posted again for the outer
            // message loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchMessageW(&msg);
    }
    ::SetCapture(popup);
    // The capture is the loop's only condition: a click, a key or another window taking the
    // capture ends it. Unless the result was set on the way, that counts as a cancel.
    while (GetCapture() == popup) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // Mouse moves and key presses are not dispatched below, so the tooltip learns of them only
        // through this relay.
        if (toolTip != nullptr)
            ::SendMessageW(toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        switch (msg.message) {
        // The popup is shown without being activated, so key messages are addressed to whichever
        // window has the focus. They are caught here and do not reach it.
        case WM_KEYDOWN:
            HandlePickerKey(msg.wParam);
            break;
        // The release is swallowed like the press, so the focused window does not see half a
        // keystroke.
        case WM_KEYUP:
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // The message holds client coordinates of its own window, while HitTest expects those
            // of the popup.
            if (msg.hwnd != popup)
                ::MapWindowPoints(msg.hwnd, popup, &point, 1);
            const int entry = HitTest(point);
            // Moves within one entry cause no redrawing.
            if (entry != m_HotEntry)
                SelectEntry(entry);
            if (msg.message == WM_LBUTTONUP) {
                ReleaseCapture();
                // Releasing the button outside the entries closes the picker without a choice. The
                // loop ends at its next test, after this result is stored.
                m_PickerResult = entry != kPickerNoEntry;
            }
            break;
        }
        case WM_RBUTTONDOWN:
            ReleaseCapture();
            break;
        default:
            DispatchMessageW(&msg);
            break;
        }
    }
}

void CColorButton::HandlePickerKey(WPARAM key)
{
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        // With no entry hot, Return and Space close the picker as a cancel.
        if (m_HotEntry == kPickerNoEntry)
            m_PickedColor = m_Color;
        ReleaseCapture();
        m_PickerResult = m_HotEntry != kPickerNoEntry;
        break;
    case VK_ESCAPE:
        // m_PickerResult keeps the FALSE that RunPicker gave it, which makes Escape a cancel.
        m_PickedColor = m_Color;
        ReleaseCapture();
        break;
    case VK_LEFT:
        MoveHotEntry(-1);
        break;
    case VK_UP:
        MoveHotEntry(-kColumns);
        // A vertical move is a step of one whole row, that is 8 entries.
        break;
    case VK_RIGHT:
        MoveHotEntry(1);
        break;
    case VK_DOWN:
        MoveHotEntry(kColumns);
        break;
    default:
        break;
    }
}

void CColorButton::MoveHotEntry(int delta)
{
    SelectEntry(NextPickerEntry(m_HotEntry, delta, HasAutomaticEntry(), HasMoreColorsEntry()));
}

void CColorButton::SelectEntry(int entry)
{
    if (m_HotEntry != kPickerNoEntry) {
        const int old = m_HotEntry;
        // The hot entry is cleared before the redraw, because DrawEntry compares with it and would
        // otherwise paint the old entry as still hot.
        m_HotEntry = kPickerNoEntry;
        RedrawEntry(old);
    }
    m_HotEntry = entry;
    RedrawEntry(entry);
    // The more-colours entry sets no picked colour, as RunPicker opens the colour dialog for it
    // instead.
    if (entry >= 0)
        m_PickedColor = g_ColorPalette[entry].color;
    else if (entry == kPickerAutomatic)
        m_PickedColor = kAutomaticColor;
}

void CColorButton::RedrawEntry(int entry)
{
    if (entry == kPickerNoEntry || m_Picker.m_hWnd == nullptr)
        return;
    // The entry is painted directly, so a move of the hot entry does not repaint the whole popup.
    HDC dc = ::GetDC(m_Picker.m_hWnd);
    DrawEntry(dc, entry);
    ::ReleaseDC(m_Picker.m_hWnd, dc);
}

RECT CColorButton::EntryRect(int entry) const
{
    if (entry == kPickerAutomatic)
        return m_AutomaticRect;
    if (entry == kPickerMoreColors)
        return m_MoreColorsRect;
    // Cell 10 lies in column 2 of row 1, so its corner is 36 to the right of the grid's corner and
    // 18 below it.
    const int left = m_GridRect.left + (entry % kColumns) * kBoxSize;
    const int top = m_GridRect.top + (entry / kColumns) * kBoxSize;
    return RECT{left, top, left + kBoxSize, top + kBoxSize};
}

int CColorButton::HitTest(POINT point) const
{
    if (PtInRect(&m_MoreColorsRect, point))
        return kPickerMoreColors;
    if (PtInRect(&m_AutomaticRect, point))
        return kPickerAutomatic;
    if (!PtInRect(&m_GridRect, point))
        return kPickerNoEntry;
    const int row = (point.y - m_GridRect.top) / kBoxSize;
    const int column = (point.x - m_GridRect.left) / kBoxSize;
    // This reverses EntryRect: a point 40 to the right and 20 down in the grid gives row 1, column
    // 2 and so cell 10. The last row may be partly filled, which is why the index is checked
    // against the colour count as well.
    const int index = row * kColumns + column;
    if (row < 0 || row >= m_Rows || column < 0 || column >= kColumns || index >= m_ColorCount)
        return kPickerNoEntry;
    return index;
}

// The entry is built from nested solid fills, each over a smaller rectangle, so the outer ones
// remain visible as borders.
void CColorButton::DrawEntry(HDC dc, int entry)
{
    if (entry == kPickerNoEntry || (entry == kPickerAutomatic && !HasAutomaticEntry()) ||
        (entry == kPickerMoreColors && !HasMoreColorsEntry()))
        return;
    const bool cell = entry >= 0;
    RECT rect = EntryRect(entry);
    const int margin = cell ? kCellMargin : kTextMargin;
    const int border = cell ? kCellBorder : kTextBorder;
    const bool hot = entry == m_HotEntry;
    const bool highlighted = hot || entry == m_ChosenEntry;
    // An entry that is both hot and chosen is drawn as hot, in its text colour as well as in its
    // fill.
    const COLORREF textColor = hot ? m_HighlightTextColor : m_MenuTextColor;

    HPALETTE oldPalette = nullptr;
    // A palette is needed only for cells, and only on a device that works with one; elsewhere the
    // colours are drawn directly.
    const bool paletteDevice =
        cell && m_Palette != nullptr && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    if (paletteDevice) {
        oldPalette = SelectPalette(dc, m_Palette, FALSE);
        RealizePalette(dc);
    }
    if (highlighted) {
        if (margin > 0) {
            FillSolid(dc, rect, m_MenuColor);
            InflateRect(&rect, -margin, -margin);
        }
        FillSolid(dc, rect, m_HighlightColor);
        InflateRect(&rect, -1, -1);
        FillSolid(dc, rect, hot ? m_HotFillColor : m_ChosenFillColor);
        // One pixel of the border is already used by the highlight frame. A cell so loses 0 + 1 +
        // 1 = 2 and a text entry 2 + 1 + 2 = 5 per side, the same as in the plain branch, and the
        // content does not move when the highlight changes.
        InflateRect(&rect, -(border - 1), -(border - 1));
    } else {
        FillSolid(dc, rect, m_MenuColor);
        InflateRect(&rect, -(margin + border), -(margin + border));
    }
    if (cell) {
        FillSolid(dc, rect, GetSysColor(COLOR_BTNSHADOW));
        // The 14 by 14 core becomes a shadow frame of one pixel around 12 by 12 pixels of colour.
        InflateRect(&rect, -1, -1);
        FillSolid(dc, rect, g_ColorPalette[entry].color);
    } else {
        const wchar_t* text = entry == kPickerAutomatic ? m_AutomaticText : m_MoreColorsText;
        HGDIOBJ oldFont = SelectObject(dc, m_PickerFont);
        SetTextColor(dc, textColor);
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
    }
    // The previous palette goes back before the caller releases the device context.
    if (paletteDevice)
        SelectPalette(dc, oldPalette, FALSE);
}

LRESULT CColorButton::OnPickerPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    HWND popup = m_Picker.m_hWnd;
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint have to enclose the drawing even if nothing changed, since they
    // validate the window and stop further paint messages.
    HDC dc = ::BeginPaint(popup, &paint);
    RECT client{};
    ::GetClientRect(popup, &client);
    if (m_FlatMenu) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    } else {
        // The edge lies in the client area, in the space the margins keep free around the entries.
        DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    }
    DrawEntry(dc, kPickerAutomatic);
    for (int i = 0; i < m_ColorCount; ++i)
        DrawEntry(dc, i);
    DrawEntry(dc, kPickerMoreColors);
    ::EndPaint(popup, &paint);
    return 0;
}

LRESULT CColorButton::OnPickerQueryNewPalette(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    Invalidate();
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CColorButton::OnPickerPaletteChanged(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const LRESULT result = DefWindowProc(msg, wParam, lParam);
    if (reinterpret_cast<HWND>(wParam) != m_hWnd)
        Invalidate();
    return result;
}

bool CColorButton::ChooseMoreColors()
{
    // The dialog starts from the colour the button shows; "Automatic" is no colour of its own.
    const COLORREF initial = m_Color == kAutomaticColor ? m_AutomaticColor : m_Color;
    CColorDialog dialog(initial, CC_FULLOPEN | CC_ANYCOLOR, m_hWnd);
    // The dialog writes its custom colours back into this shared array, so they are there again
    // the next time it opens.
    dialog.m_cc.lpCustColors = g_CustomColors;
    // Without CC_RGBINIT the dialog starts at black, so an initial colour of 0 needs no flag.
    dialog.m_cc.Flags = CC_FULLOPEN | CC_ANYCOLOR | (initial != 0 ? CC_RGBINIT : 0);
    dialog.m_cc.rgbResult = initial;
    // A cancelled dialog leaves m_Color as it was, and the false result makes ShowPicker report a
    // cancel.
    if (dialog.DoModal(m_hWnd) != IDOK)
        return false;
    m_Color = dialog.GetColor();
    return true;
}
