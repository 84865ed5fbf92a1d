// What both pages of the settings sheet share: a property page with data exchange that edits
// the sheet's working copy of the settings, sets its texts from the text table, checks its
// edit fields on a 100 ms timer and stores its controls when it goes.
//
// The page class T supplies: IDD, kTitleTextId, kDestroyTrace, BeforeInit(), InitControls(),
// LoadFromSettings(record), StoreToSettings(), CheckEdits(EditCheck) and ApplyEnablingRules().
#pragma once

#include "dialogs/editvalidators.h"
#include "shell/appdata.h"
#include "shell/settingsdata.h"

#include "engine/debugoutput.h"
#include "windows/win.h"
#include "windows/atlwnd.h"
#include "windows/wtlwnd.h"

#include <initializer_list>
#include <utility>

const UINT_PTR kSettingsTimerId = 1;
const UINT kSettingsTimerPeriodMs = 100;

// Changes a control's enabled state only when it differs from the wanted one, so that the
// ticks do not repaint controls that stay as they are.
void SetControlEnabled(HWND control, bool enabled);

// A copy of the font with the weight raised by 700 (bold) and the height moved by `grow`
// pixels away from zero (towards zero when negative).
HFONT CreateBoldFont(HFONT font, int grow);

// Index of the radio button a setting value selects, -1 for a value no button stands for.
int RadioIndexOf(int value, std::initializer_list<int> valuesByIndex);

template <class T>
class CSettingsPageImpl : public CPropertyPageImpl<T>, public CWinDataExchange<T> {
public:
    CSettingsPageImpl() = default;
    ~CSettingsPageImpl() override
    {
        for (HFONT font : {m_GroupFont, m_EditFont})
            if (font != nullptr)
                DeleteObject(font);
    }
    CSettingsPageImpl(const CSettingsPageImpl&) = delete;
    CSettingsPageImpl& operator=(const CSettingsPageImpl&) = delete;

    // The sheet's working copy, which the page edits; set before the sheet is shown.
    CSettingsData* m_Settings = nullptr;
    bool m_Initialised = false;

    BEGIN_MSG_MAP(CSettingsPageImpl)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    CHAIN_MSG_MAP(CPropertyPageImpl<T>)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    // Leaving the page or confirming the sheet takes what was typed in the last moment, as a
    // finished entry, before the page's timer would have.
    BOOL OnKillActive()
    {
        FinishEdits();
        return TRUE;
    }
    BOOL OnApply()
    {
        FinishEdits();
        return TRUE;
    }

protected:
    HWND Control(int id) const { return ::GetDlgItem(this->m_hWnd, id); }
    bool IsChecked(int id) const { return ::IsDlgButtonChecked(this->m_hWnd, id) == BST_CHECKED; }
    // Puts the texts of the table on the controls: pairs of control id and text id.
    void SetControlTexts(std::initializer_list<std::pair<int, int>> texts)
    {
        for (const auto& [control, text] : texts)
            ::SetDlgItemTextW(this->m_hWnd, control, PageText(text).c_str());
    }
    void SetControlFont(std::initializer_list<int> controls, HFONT font)
    {
        for (int id : controls)
            ::SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    static std::wstring PageText(int id)
    {
        return g_AppData != nullptr ? g_AppData->GetText(id) : std::wstring();
    }

    HFONT m_GroupFont = nullptr;
    HFONT m_EditFont = nullptr;

private:
    void FinishEdits()
    {
        if (m_Initialised && m_Settings != nullptr)
            static_cast<T*>(this)->CheckEdits(EditCheck::Final);
    }

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        T* page = static_cast<T*>(this);
        page->BeforeInit();
        ::SetWindowTextW(this->m_hWnd, PageText(T::kTitleTextId).c_str());
        HFONT dialogFont = reinterpret_cast<HFONT>(::SendMessageW(this->m_hWnd, WM_GETFONT, 0, 0));
        m_GroupFont = CreateBoldFont(dialogFont, -2);
        m_EditFont = CreateBoldFont(dialogFont, 3);
        page->InitControls();
        if (m_Settings != nullptr)
            page->LoadFromSettings(*m_Settings);
        ::SetTimer(this->m_hWnd, kSettingsTimerId, kSettingsTimerPeriodMs, nullptr);
        m_Initialised = true;
        return TRUE;
    }

    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        if (wParam != kSettingsTimerId || m_Settings == nullptr)
            return 0;
        T* page = static_cast<T*>(this);
        page->CheckEdits(EditCheck::WhileTyping);
        page->ApplyEnablingRules();
        return 0;
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        WriteDebugOutput(L"%ls", T::kDestroyTrace);
        ::KillTimer(this->m_hWnd, kSettingsTimerId);
        if (m_Initialised && m_Settings != nullptr)
            static_cast<T*>(this)->StoreToSettings();
        handled = FALSE;
        return 0;
    }
};
