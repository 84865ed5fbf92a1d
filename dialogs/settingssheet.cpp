/*
 * Runs the two settings pages as a modal sheet over a private copy of the caller's settings. Both
 * pages edit that one copy, and the caller's record is overwritten only when the sheet ends with
 * OK, so a cancel needs no undoing. Once the first page exists, OnPagesReady sets the fonts, adds
 * the "Defaults" button and starts a timer. Each tick gathers the page controls into the copy and
 * compares it with the defaults to enable that button.
 */
#include "dialogs/settingssheet.h"

#include "shell/appdata.h"
#include "shell/globals.h"

#include "engine/debugoutput.h"

#include <memory>
#include <vector>

namespace {

const int kCaptionText = 1052;
const int kDefaultsText = 1160;
const LONG kBoldWeightIncrease = 700;

// Tab titles need to live only until the pages are added: adding a page copies its title.
template <class Page>
void AddTitledPage(CSettingsSheet& sheet, Page& page, int titleText)
{
    std::vector<wchar_t> title;
    GetTextBuffer(titleText, title);
    page.SetTitle(title.data());
    sheet.AddPage(page.Create());
}

}  // namespace

// Fills the working copy before any page can be shown and points both pages at it. The pages and
// the copy are members of the sheet, so the pointers stay valid as long as the pages do.
CSettingsSheet::CSettingsSheet(LPCWSTR caption, UINT startPage, HWND parent,
                               const CSettingsData& live)
    : CPropertySheetImpl<CSettingsSheet>(caption, startPage, parent)
{
    // There is no Apply button, so the changes reach the caller only through OK.
    m_psh.dwFlags |= PSH_USECALLBACK | PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP;
    m_WorkingSettings = live;
    m_Page1.m_Settings = &m_WorkingSettings;
    m_Page2.m_Settings = &m_WorkingSettings;
    AddTitledPage(*this, m_Page1, CSettingsPage1::kTitleTextId);
    AddTitledPage(*this, m_Page2, CSettingsPage2::kTitleTextId);
}

// The sheet owns the tab font; the page font it also uses belongs to the page and is not deleted
// here.
CSettingsSheet::~CSettingsSheet()
{
    if (m_TabFont != nullptr)
        DeleteObject(m_TabFont);
}

// Waits for the first page because the page's font is the model for the tabs and buttons.
LRESULT CSettingsSheet::OnPagesReady(UINT, WPARAM, LPARAM, BOOL&)
{
    // A second run would create another "Defaults" button and lose the first tab font.
    if (m_PagesReady)
        return 0;
    HFONT pageFont = reinterpret_cast<HFONT>(::SendMessageW(m_Page1, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    if (pageFont != nullptr && GetObjectW(pageFont, sizeof logFont, &logFont) != 0) {
        logFont.lfWeight += kBoldWeightIncrease;
        m_TabFont = CreateFontIndirectW(&logFont);
    }
    m_TabControl = GetTabControl();
    ::SendMessageW(m_TabControl, WM_SETFONT, reinterpret_cast<WPARAM>(m_TabFont), TRUE);
    m_PagesReady = true;
    CenterWindow(m_psh.hwndParent);
    PlaceDefaultsButton();
    m_CancelButton = GetDlgItem(IDCANCEL);
    m_OkButton = GetDlgItem(IDOK);
    // PlaceDefaultsButton can return without making its button, hence the null test.
    for (HWND button : {m_DefaultsButton, m_CancelButton, m_OkButton})
        if (button != nullptr)
            ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(pageFont), TRUE);
    SetTimer(kSettingsTimerId, kSettingsTimerPeriodMs);
    return 0;
}

// "Defaults" has OK's size and height and stands at the left edge of the tab control.
void CSettingsSheet::PlaceDefaultsButton()
{
    RECT ok{}, tab{};
    if (!::GetWindowRect(GetDlgItem(IDOK), &ok) || !::GetWindowRect(m_TabControl, &tab))
        return;
    // Worked out in screen coordinates, then mapped to the sheet's client area, which a child
    // window's position needs. With OK from 500 to 575 and the tab control starting at 110, the
    // button spans 110 to 185.
    RECT place{tab.left, ok.top, tab.left + (ok.right - ok.left), ok.bottom};
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    const std::wstring text = g_AppData != nullptr ? g_AppData->GetText(kDefaultsText) : L"";
    m_DefaultsButton =
        ::CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                          place.left, place.top, place.right - place.left, place.bottom - place.top,
                          m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDefaultsButtonId)),
                          g_ModuleInstance, nullptr);
}

// The controls are stored first, so that the comparison sees the current state. A page that has
// not been opened yet has no controls to read and is skipped; its settings are still in the
// working copy.
LRESULT CSettingsSheet::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam != kSettingsTimerId)
        return 1;
    if (m_Page1.m_Initialised)
        m_Page1.StoreToSettings();
    if (m_Page2.m_Initialised)
        m_Page2.StoreToSettings();
    const bool differs = !m_WorkingSettings.IsEqual(m_DefaultSettings);
    SetControlEnabled(m_DefaultsButton, differs);
    return 1;
}

// Both the open pages and the working copy must change: with the copy alone, the next tick would
// store the old control values back. A page opened later loads the defaults from the copy.
LRESULT CSettingsSheet::OnDefaults(WORD, WORD, HWND, BOOL&)
{
    if (m_Page1.m_Initialised)
        m_Page1.LoadFromSettings(m_DefaultSettings);
    if (m_Page2.m_Initialised)
        m_Page2.LoadFromSettings(m_DefaultSettings);
    m_WorkingSettings = m_DefaultSettings;
    return 0;
}

LRESULT CSettingsSheet::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    WriteDebugOutput(L"\nWM_DESTROY_33_1");
    KillTimer(kSettingsTimerId);
    // Lets the message go on to the base class's handling.
    handled = FALSE;
    return 0;
}

// Returns the sheet's own result and changes `workingCopy` only when that is 1 (IDOK).
int RunSettingsSheet(HWND parent, CSettingsData& workingCopy)
{
    std::vector<wchar_t> caption;
    GetTextBuffer(kCaptionText, caption);
    auto sheet = std::make_unique<CSettingsSheet>(caption.data(), 0, parent, workingCopy);
    // Without a parent the sheet stands over the window the user is working in.
    const int result =
        static_cast<int>(sheet->DoModal(parent != nullptr ? parent : ::GetActiveWindow()));
    // Read after DoModal has returned, when the pages have been destroyed and have stored their
    // controls a last time.
    if (result == 1)
        workingCopy = sheet->m_WorkingSettings;
    return result;
}
