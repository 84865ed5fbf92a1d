/*
 * Drives the info window entirely from messages. OnInitDialog measures the window, resets the
 * shared values and publishes the handle; OnRefresh then turns g_InfoValues into numbers and
 * texts, and the follow and show messages place the window with a width taken from the length of
 * those texts. A refresh alone therefore does not resize anything. Two flags remember what
 * following the cursor last did, so the window is shown or hidden only when the cursor crosses the
 * drawing's edge.
 */
#include "run/infodialog.h"

#include "shell/appdata.h"
#include "shell/globals.h"
#include "shell/numberformat.h"

#include "editor/docman.h"
#include "windows/debugout.h"

#include <boost/tuple/tuple.hpp>

#include <algorithm>

double g_InfoArea = 0.0;
double g_InfoPerimeter = 0.0;

namespace {

const int kAreaCaptionId = 1066;
const int kPerimeterCaptionId = 1067;
const int kAreaValueId = 1246;
const int kPerimeterValueId = 1247;
const int kAreaCaptionTextId = 12200;
const int kPerimeterCaptionTextId = 12210;

const int kBoldWeightIncrease = 700;
const int kValueFontGrow = 4;
const int kCaptionFontGrow = -4;
// Texts of up to this many characters fit the window's initial width.
const int kCharactersInInitialWidth = 8;
const int kWidthSteps = 8;
// The drawing window's edge within which the window hides, so that it never covers the
// host's own bars.
const int kDrawingEdge = 10;
const int kCursorGapX = 5;
const int kCursorGapY = 6;

std::wstring Text(int id)
{
    // Without application data the captions stay empty.
    return g_AppData ? g_AppData->GetText(id) : std::wstring();
}

}  // namespace

CInfoDialog::~CInfoDialog()
{
    // A control only borrows the font sent with WM_SETFONT, so the dialog keeps both fonts and
    // deletes them here.
    if (m_CaptionFont)
        DeleteObject(m_CaptionFont);
    if (m_ValueFont)
        DeleteObject(m_ValueFont);
}

HFONT CInfoDialog::MakeBoldFont(int grow) const
{
    LOGFONTW font{};
    if (HFONT dialogFont = GetFont())
        GetObjectW(dialogFont, sizeof font, &font);
    font.lfWeight += kBoldWeightIncrease;
    // A negative lfHeight is a character height, so growing means going further from zero: -11
    // with grow 4 becomes -15, with grow -4 it becomes -7.
    font.lfHeight += font.lfHeight > 0 ? grow : -grow;
    return CreateFontIndirectW(&font);
}

void CInfoDialog::ShowValueTexts()
{
    ::SetWindowTextW(m_AreaValue, g_InfoAreaText.c_str());
    ::SetWindowTextW(m_PerimeterValue, g_InfoPerimeterText.c_str());
}

LRESULT CInfoDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    DlgResize_Init(false, true, WS_CLIPCHILDREN);
    // This rectangle is the base for later sizes: the height stays as measured and the width is
    // never set below it.
    GetWindowRect(&m_InitialRect);
    m_InitialWidth = m_InitialRect.right - m_InitialRect.left;
    m_WidthStep = m_InitialWidth / kWidthSteps;

    // The globals outlive the dialog, so a new window would otherwise open with the values of the
    // previous one.
    g_InfoArea = 0.0;
    g_InfoPerimeter = 0.0;
    g_InfoAreaText = FormatByPrecision(g_InfoArea);
    g_InfoPerimeterText = FormatByPrecision(g_InfoPerimeter);
    g_InfoDialogHwnd = m_hWnd;

    m_AreaCaption = GetDlgItem(kAreaCaptionId);
    m_PerimeterCaption = GetDlgItem(kPerimeterCaptionId);
    m_AreaValue = GetDlgItem(kAreaValueId);
    m_PerimeterValue = GetDlgItem(kPerimeterValueId);

    m_ValueFont = MakeBoldFont(kValueFontGrow);
    ::SendMessageW(m_AreaValue, WM_SETFONT, reinterpret_cast<WPARAM>(m_ValueFont), TRUE);
    ::SendMessageW(m_PerimeterValue, WM_SETFONT, reinterpret_cast<WPARAM>(m_ValueFont), TRUE);
    ShowValueTexts();

    m_CaptionFont = MakeBoldFont(kCaptionFontGrow);
    ::SendMessageW(m_AreaCaption, WM_SETFONT, reinterpret_cast<WPARAM>(m_CaptionFont), TRUE);
    ::SendMessageW(m_PerimeterCaption, WM_SETFONT, reinterpret_cast<WPARAM>(m_CaptionFont), TRUE);
    ::SetWindowTextW(m_AreaCaption, Text(kAreaCaptionTextId).c_str());
    ::SetWindowTextW(m_PerimeterCaption, Text(kPerimeterCaptionTextId).c_str());

    // With both flags clear, the first follow message acts whichever side of the edge the cursor
    // is on.
    m_ShownByFollow = false;
    m_HiddenByFollow = false;
    g_InfoVisible = true;
    return TRUE;
}

LRESULT CInfoDialog::OnFollowCursor(UINT, WPARAM, LPARAM, BOOL&)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT drawing{};
    ::GetWindowRect(adsw_acadDocWnd(), &drawing);
    InflateRect(&drawing, -kDrawingEdge, -kDrawingEdge);
    if (PtInRect(&drawing, cursor)) {
        // Follow messages arrive for successive cursor moves; the flag limits ShowWindow to the
        // first one after entering.
        if (!m_ShownByFollow) {
            ShowWindow(SW_SHOWNORMAL);
            g_CursorOutsideDrawing = false;
            g_InfoVisible = true;
            m_ShownByFollow = true;
            m_HiddenByFollow = false;
        }
    } else if (!m_HiddenByFollow) {
        ShowWindow(SW_HIDE);
        g_CursorOutsideDrawing = true;
        g_InfoVisible = false;
        m_ShownByFollow = false;
        m_HiddenByFollow = true;
    }
    // Placement also runs while the window is hidden, so its position is current when it
    // reappears.
    PlaceBesideCursor(cursor);
    return 0;
}

LRESULT CInfoDialog::OnShow(UINT, WPARAM, LPARAM, BOOL&)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    PlaceBesideCursor(cursor);
    ShowWindow(SW_SHOWNORMAL);
    g_InfoVisible = true;
    return 0;
}

LRESULT CInfoDialog::OnHide(UINT, WPARAM, LPARAM, BOOL&)
{
    // The follow flags stay untouched. Once following has shown the window, moves inside the
    // drawing do not bring it back; OnShow does, or the cursor leaving and entering again.
    ShowWindow(SW_HIDE);
    g_InfoVisible = false;
    return 0;
}

LRESULT CInfoDialog::OnRefresh(UINT, WPARAM, LPARAM, BOOL&)
{
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing; the old texts then remain.
    const auto* values = boost::any_cast<boost::tuple<double, double>>(&g_InfoValues);
    if (!values)
        return 0;
    g_InfoArea = values->get<0>();
    g_InfoPerimeter = values->get<1>();
    g_InfoAreaText = FormatByPrecision(g_InfoArea);
    g_InfoPerimeterText = FormatByPrecision(g_InfoPerimeter);
    // The size follows the texts at the next placement.
    ShowValueTexts();
    return 0;
}

void CInfoDialog::PlaceBesideCursor(POINT cursor)
{
    const int longest =
        static_cast<int>(std::max(g_InfoAreaText.size(), g_InfoPerimeterText.size()));
    // With an initial width of 160 the step is 20, so a text of 11 characters adds 3 steps and the
    // window becomes 220 wide. Shorter texts leave the initial width.
    const int extra = longest - kCharactersInInitialWidth;
    int width = m_InitialRect.right - m_InitialRect.left;
    if (extra > 0)
        width += extra * m_WidthStep;
    const int height = m_InitialRect.bottom - m_InitialRect.top;
    ::ScreenToClient(adsw_acadMainWnd(), &cursor);
    // A child window is positioned in its parent's client coordinates, hence the conversion. A
    // cursor at 500, 400 and a size of 160 by 60 put the upper left corner at 335, 334.
    SetWindowPos(HWND_TOP, cursor.x - width - kCursorGapX, cursor.y - height - kCursorGapY, width,
                 height, SWP_FRAMECHANGED);
}

LRESULT CInfoDialog::OnCancel(WORD, WORD, HWND, BOOL&)
{
    OutputDebugStringW(L"\n--D OnCancel---");
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CInfoDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    OutputDebugStringW(L"\n--D OnDestroy---");
    // Nothing may be posted to a handle that a later window can take over.
    if (g_InfoDialogHwnd == m_hWnd)
        g_InfoDialogHwnd = nullptr;
    // Marking the message unhandled lets the rest of the message map and the default processing
    // see it.
    handled = FALSE;
    return 0;
}

LRESULT CInfoDialog::OnClose(UINT, WPARAM, LPARAM, BOOL& handled)
{
    OutputDebugStringW(L"--D OnClose---");
    // The handler only traces; the close itself is left to the default processing.
    handled = FALSE;
    return 0;
}
