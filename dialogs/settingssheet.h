// The modal two-page settings sheet. Both pages edit the sheet's working copy of the settings;
// "Defaults" loads a default record into the pages, and a 100 ms timer keeps that button
// enabled exactly while the working copy differs from the defaults. The sheet never writes the
// live settings: its caller takes the working copy after OK.
#pragma once

#include "dialogs/settingspage1.h"
#include "dialogs/settingspage2.h"
#include "shell/settingsdata.h"

#include "windows/win.h"
#include "windows/wtlwnd.h"

class CSettingsSheet : public CPropertySheetImpl<CSettingsSheet> {
public:
    static constexpr int kDefaultsButtonId = 1042;

    // The caption must live as long as the sheet; `live` is the record the working copy starts
    // from.
    CSettingsSheet(LPCWSTR caption, UINT startPage, HWND parent, const CSettingsData& live);
    ~CSettingsSheet() override;
    CSettingsSheet(const CSettingsSheet&) = delete;
    CSettingsSheet& operator=(const CSettingsSheet&) = delete;

    BEGIN_MSG_MAP(CSettingsSheet)
    MESSAGE_HANDLER(WM_APP, OnPagesReady)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    COMMAND_ID_HANDLER(kDefaultsButtonId, OnDefaults)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    CHAIN_MSG_MAP(CPropertySheetImpl<CSettingsSheet>)
    END_MSG_MAP()

    CSettingsPage1 m_Page1;
    CSettingsPage2 m_Page2;
    HFONT m_TabFont = nullptr;
    HWND m_DefaultsButton = nullptr;
    HWND m_TabControl = nullptr;
    HWND m_CancelButton = nullptr;
    HWND m_OkButton = nullptr;
    CSettingsData m_WorkingSettings;
    const CSettingsData m_DefaultSettings;
    bool m_PagesReady = false;

private:
    LRESULT OnPagesReady(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDefaults(WORD code, WORD id, HWND control, BOOL& handled);
    LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void PlaceDefaultsButton();
};

// Runs the sheet modally over parent on the working copy, which takes the edited settings when
// the user confirms with OK; answers the sheet's result (1 for OK).
int RunSettingsSheet(HWND parent, CSettingsData& workingCopy);
