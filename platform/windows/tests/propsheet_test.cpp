// Property sheets through the WTL classes: pages made when first shown, page changes that a
// page may refuse, OK applying every page, Cancel resetting them.
#include "windows/wtlwnd.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Both pages edit this one record through a pointer. They read it in OnInitDialog and write it in
// OnApply only, so a cancelled sheet leaves it as it was.
struct Record {
    std::wstring name = L"Planivo";
    bool islands = false;
    int tolerance = 0;
};

class CPage1 : public CPropertyPageImpl<CPage1> {
public:
    enum { IDD = 303 };
    BEGIN_MSG_MAP(CPage1)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    CHAIN_MSG_MAP(CPropertyPageImpl<CPage1>)
    END_MSG_MAP()
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        // The record pointer is followed without a check, so it must be set before the page window
        // exists; CSheet's constructor does that.
        SetDlgItemText(1500, record->name.c_str());
        CheckDlgButton(1501, record->islands ? BST_CHECKED : BST_UNCHECKED);
        ::SendMessageW(GetParent(), WM_APP + 1, 0, 0);
        ::PostMessageW(GetParent(), WM_APP, 0, 0);
        // By now the sheet has handled the sent WM_APP + 1, while the posted WM_APP waits for the
        // message loop. The script therefore starts on a finished page.
        initialised = true;
        return TRUE;
    }
    BOOL OnKillActive()
    {
        // FALSE keeps this page active. The same answer blocks both a change to the other page and
        // OK.
        return GetWindowTextLengthW(GetDlgItem(1500)) > 0;
    }  // a name is required
    BOOL OnApply()
    {
        // The buffer counts its closing zero, so a name longer than 63 characters is cut.
        wchar_t buf[64];
        GetDlgItemText(1500, buf, 64);
        record->name = buf;
        record->islands = IsDlgButtonChecked(1501) == BST_CHECKED;
        ++applied;
        return TRUE;
    }
    void OnReset() { ++resets; }
    Record* record = nullptr;
    bool initialised = false;
    int applied = 0, resets = 0;
};

class CPage2 : public CPropertyPageImpl<CPage2> {
public:
    enum { IDD = 304 };
    BEGIN_MSG_MAP(CPage2)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    CHAIN_MSG_MAP(CPropertyPageImpl<CPage2>)
    END_MSG_MAP()
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        SetDlgItemInt(1600, record->tolerance);
        initialised = true;
        return TRUE;
    }
    BOOL OnApply()
    {
        // Text that is not a number gives 0, as no success flag is asked for.
        record->tolerance = (int)GetDlgItemInt(1600);
        return TRUE;
    }
    Record* record = nullptr;
    bool initialised = false;
};

class CSheet : public CPropertySheetImpl<CSheet> {
public:
    // The pages hold the address of working, so the record must outlive the sheet.
    CSheet(Record& working) : CPropertySheetImpl<CSheet>(L"Program Settings")
    {
        // Without the Apply button, the record changes only when OK is pressed.
        m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP;
        page1.record = page2.record = &working;
        std::wstring title = L"General Settings";  // the sheet keeps its own copy
        // The title must be set before Create hands the page description over. It replaces the
        // template's caption on the first tab; the second page keeps its own caption.
        page1.SetTitle(title.c_str());
        // Create makes a page handle and no window yet, which is why initialised stays false until
        // the page is shown.
        AddPage(page1.Create());
        AddPage(page2.Create());
    }
    BEGIN_MSG_MAP(CSheet)
    MESSAGE_HANDLER(WM_APP, OnPagesReady)
    MESSAGE_HANDLER(WM_APP + 1, OnStartPageMade)
    CHAIN_MSG_MAP(CPropertySheetImpl<CSheet>)
    END_MSG_MAP()
    // Sent by the start page while it is being made: the sheet already hears it.
    LRESULT OnStartPageMade(UINT, WPARAM, LPARAM, BOOL&)
    {
        ++startPageMessages;
        return 0;
    }
    LRESULT OnPagesReady(UINT, WPARAM, LPARAM, BOOL&)
    {
        // An unset script is skipped, since calling an empty std::function would throw.
        if (script)
            script(*this);
        return 0;
    }
    std::wstring TabText(int i)
    {
        // Starting from empty text, a request that fails gives an empty string instead of stray
        // characters.
        wchar_t buf[64] = L"";
        TCITEMW item{TCIF_TEXT, 0, 0, buf, 64, 0, 0};
        ::SendMessageW(GetTabControl(), TCM_GETITEMW, i, (LPARAM)&item);
        return buf;
    }
    CPage1 page1;
    CPage2 page2;
    // Runs inside DoModal and has to end with a button that closes the sheet, or DoModal would not
    // return.
    std::function<void(CSheet&)> script;
    int startPageMessages = 0;
};

TEST(PropertySheetTest, PagesAreMadeWhenShownAndOkAppliesEveryPage)
{
    Record record;
    record.tolerance = 5;
    CSheet sheet(record);
    sheet.script = [&](CSheet& s) {
        EXPECT_EQ(s.GetWindowTextString(), L"Program Settings");
        EXPECT_EQ(s.TabText(0), L"General Settings");
        EXPECT_EQ(s.TabText(1), L"Accuracy and Boundary");
        EXPECT_EQ(::GetDlgItem(s, ID_APPLY_NOW), nullptr);
        EXPECT_NE(::GetDlgItem(s, IDOK), nullptr);
        EXPECT_FALSE(s.page2.initialised);
        ::SetDlgItemTextW(s.page1, 1500, L"Rooms");
        ::CheckDlgButton(s.page1, 1501, BST_CHECKED);
        // This asks page1.OnKillActive first; "Rooms" has 5 characters, so the page lets go and
        // page2 is made, showing tolerance 5.
        EXPECT_TRUE(s.SetActivePage(1));
        EXPECT_TRUE(s.page2.initialised);
        EXPECT_EQ(s.GetActivePage(), s.page2.m_hWnd);
        EXPECT_FALSE(::IsWindowVisible(s.page1));
        ::SetDlgItemTextW(s.page2, 1600, L"12");
        s.PressButton(PSBTN_OK);
    };
    EXPECT_EQ(sheet.DoModal(nullptr), 1);
    EXPECT_EQ(sheet.startPageMessages, 1);
    EXPECT_EQ(record.name, L"Rooms");
    EXPECT_TRUE(record.islands);
    // The 5 went into the edit when page2 was made, the script typed 12 over it, and OnApply read
    // that back.
    EXPECT_EQ(record.tolerance, 12);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST(PropertySheetTest, APageCanRefuseToBeLeftAndCancelResetsThePages)
{
    Record record;
    CSheet sheet(record);
    sheet.script = [&](CSheet& s) {
        ::SetDlgItemTextW(s.page1, 1500, L"");
        EXPECT_FALSE(s.SetActivePage(1));  // the page wants a name first
        EXPECT_EQ(s.GetActivePage(), s.page1.m_hWnd);
        EXPECT_FALSE(s.page2.initialised);
        // OnKillActive refuses before any OnApply runs, so applied stays 0 and the Cancel that
        // follows still finds the sheet open.
        s.PressButton(PSBTN_OK);  // refused as well: the sheet stays
        s.PressButton(PSBTN_CANCEL);
    };
    EXPECT_EQ(sheet.DoModal(nullptr), 0);
    EXPECT_EQ(sheet.page1.applied, 0);
    EXPECT_EQ(sheet.page1.resets, 1);
    EXPECT_EQ(record.name, L"Planivo");
}

}  // namespace
