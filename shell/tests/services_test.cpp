/*
 * Covers the small services around the program's windows: links in task dialogs, message boxes,
 * the about box, the clipboard, the module version and the placing of a stored dialog rectangle.
 * Effects are observed through records: opened files in the shell-execute list, message boxes in
 * the debug log, task dialogs in the fixture's output. Dialog answers are queued before the dialog
 * is shown. The interface language comes from g_AppData, which the fixture points at an English
 * instance and individual tests replace or clear.
 */
#include "shell/appdata.h"
#include "shell/messageboxes.h"
#include "shell/mrvexception.h"
#include "shell/shellservices.h"
#include "shell/tasklinks.h"
#include "shelltestsupport.h"

#include "windows/clipboard.h"
#include "windows/wndapi.h"

#include <fstream>

namespace {
class ServicesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // g_AppData does not own the object. It points into the fixture, so TearDown clears it
        // before the fixture and its member are destroyed.
        g_AppData = &m_English;
    }
    void TearDown() override
    {
        g_AppData = nullptr;
        ShellFixture::TearDown();
    }

    // Gives the file of each recorded shell execution, in the order they were made.
    std::vector<std::wstring> OpenedFiles() const
    {
        std::vector<std::wstring> files;
        for (const PlvShellExecuteRecord& record : PlvShellExecuteRecords())
            files.push_back(record.file);
        return files;
    }

    CAppData m_English{1033};
};
}  // namespace

TEST(TaskDialogLink, Parsing)
{
    // The code is the run of digits before the first star and the target is what follows the last
    // one, so 101*a*b gives 101 and b. An empty target is still valid. A missing star, a sign, a
    // space or a letter before the digits, or a number too large for int makes the link invalid.
    const struct {
        const wchar_t* link;
        bool valid;
        int code;
        const wchar_t* target;
    } cases[] = {
        {L"101*notes.txt", true, 101, L"notes.txt"},
        {L"101*a*b", true, 101, L"b"},
        {L"101**notes.txt", true, 101, L"notes.txt"},
        {L"101*https://planivo.example.com/a*b", true, 101, L"b"},
        {L"101*", true, 101, L""},
        {L"101*a*", true, 101, L""},
        {L"7*x", true, 7, L"x"},
        {L"0*x", true, 0, L"x"},
        {L"101", false, 0, L""},
        {L"*notes.txt", false, 0, L""},
        {L"x1*notes.txt", false, 0, L""},
        {L"-101*notes.txt", false, 0, L""},
        {L" 101*notes.txt", false, 0, L""},
        {L"99999999999*notes.txt", false, 0, L""},
        {L"", false, 0, L""},
    };
    for (const auto& c : cases) {
        TaskDialogLink parsed;
        EXPECT_EQ(ParseTaskDialogLink(c.link, parsed), c.valid) << c.link;
        // After a refused link the contents of parsed are not checked, so the code and target in
        // those rows are mere fillers.
        if (c.valid) {
            EXPECT_EQ(parsed.code, c.code) << c.link;
            EXPECT_EQ(parsed.target, c.target) << c.link;
        }
    }
}

TEST_F(ServicesTest, LinksOpenTheirLastPartWhenItIsAWebAddressOrAnExistingFile)
{
    const boost::filesystem::path notes = m_Folder / "notes.txt";
    std::ofstream(notes.string()) << "notes";
    const std::wstring existing = notes.wstring();
    const std::wstring site = L"https://planivo.example.com/index.html";

    // Code 101 is the one that opens anything here, and the last part decides. It must be an http
    // or https address, in either letter case, with a host and no blank, or the path of an
    // existing file. A folder, a missing file, a bare program name and other schemes are ignored,
    // as is an acceptable address followed by a further star, which leaves the last part empty.
    const struct {
        std::wstring link;
        std::wstring opened;  // empty: nothing is opened
    } cases[] = {
        {L"101*" + site, site},
        {L"101*HTTP://example.com/forum/index.php?board=8.0",
         L"HTTP://example.com/forum/index.php?board=8.0"},
        {L"101*" + existing, existing},
        {L"101*calc.exe*" + existing, existing},
        {L"101*" + existing + L"*" + site, site},
        {L"101*" + site + L"*", L""},
        {L"101*", L""},
        {L"101*" + (m_Folder / "missing.txt").wstring(), L""},
        {L"101*" + m_Folder.wstring(), L""},
        {L"101*javascript:alert(1)", L""},
        {L"101*file:///etc/passwd", L""},
        {L"101*https://", L""},
        {L"101*https://host/a b", L""},
        {L"101*calc.exe", L""},
        {L"7*" + site, L""},
        {L"x*" + site, L""},
    };
    for (const auto& c : cases) {
        // Records pile up across calls, so each case starts with an empty list.
        PlvClearShellExecuteRecords();
        RunTaskDialogLink(c.link);
        const std::vector<std::wstring> opened = OpenedFiles();
        EXPECT_EQ(opened.size(), c.opened.empty() ? 0u : 1u) << c.link;
        // The size check above does not stop the test, so an empty list is ruled out before its
        // first entry is read.
        if (!c.opened.empty() && !opened.empty()) {
            EXPECT_EQ(opened[0], c.opened) << c.link;
            EXPECT_EQ(PlvShellExecuteRecords()[0].verb, L"open");
            EXPECT_EQ(PlvShellExecuteRecords()[0].show, SW_SHOWMAXIMIZED);
        }
    }
}

TEST_F(ServicesTest, OnlyLinksOfForeignCodesGoToTheDebugLog)
{
    // A link is logged when it contains a star and its code is not 101. That includes x*y, whose
    // code is not even a number; text without a star is passed over silently.
    const struct {
        const wchar_t* link;
        bool logged;
    } cases[] = {
        {L"7*x", true},     {L"7*x*y", true},         {L"x*y", true}, {L"101*", false},
        {L"101*a*", false}, {L"no separator", false}, {L"", false},
    };
    for (const auto& c : cases) {
        PlvDebugLogClear();
        RunTaskDialogLink(c.link);
        const std::wstring log = PlvDebugLogText();
        if (c.logged) {
            // The whole link is logged between the angle brackets, not just its last part.
            EXPECT_NE(log.find(L"String: <" + std::wstring(c.link) + L">\n"), std::wstring::npos)
                << c.link;
        } else {
            EXPECT_EQ(log.find(L"String:"), std::wstring::npos) << c.link << ": " << log;
        }
    }
    EXPECT_TRUE(OpenedFiles().empty());
}

TEST_F(ServicesTest, WarningBoxCaptionAndText)
{
    ShowClosedAreaNotFound();
    // Caption and text arrive in the debug log as one string, joined by a colon.
    EXPECT_NE(PlvDebugLogText().find(L"Planivo Message: Closed area was not found!"),
              std::wstring::npos)
        << PlvDebugLogText();

    CAppData russian(1049);
    // Swapping the global is enough to change the language of both caption and text.
    g_AppData = &russian;
    PlvDebugLogClear();
    ShowClosedAreaNotFound();
    EXPECT_NE(PlvDebugLogText().find(L"Planivo Сообщение: Невозможно определить замкнутый контур!"),
              std::wstring::npos)
        << PlvDebugLogText();
    // russian is local to this test, so the global must stop pointing at it before it is
    // destroyed.
    g_AppData = &m_English;
}

TEST_F(ServicesTest, WarningBoxOutsideARunStillHasACaption)
{
    // Without application data there is no language to ask for, and the caption falls back to
    // English.
    g_AppData = nullptr;
    ShowWarningBox(L"Error 222-13");
    EXPECT_NE(PlvDebugLogText().find(L"Planivo Message: Error 222-13"), std::wstring::npos);
}

TEST_F(ServicesTest, DebugWarningShowsNothing)
{
    ShowDebugWarning(L"internal detail");
    EXPECT_EQ(PlvDebugLogText(), L"");
    EXPECT_EQ(m_Output, L"");
}

TEST_F(ServicesTest, AboutBoxWithoutVersionAndItsLinks)
{
    // The dialog stays open after a link is clicked, so both links can be followed before the
    // closing answer ends it.
    Answers({L"answer link 1", L"answer link 2", L"answer close"});
    ShowAboutBox(nullptr);
    EXPECT_NE(m_Output.find(L"About Program"), std::wstring::npos) << m_Output;
    EXPECT_NE(m_Output.find(L"Planivo for AutoCAD"), std::wstring::npos) << m_Output;
    // With no version to show, the label stays and is followed directly by the line end.
    EXPECT_NE(m_Output.find(L"Version: \n"), std::wstring::npos) << m_Output;
    EXPECT_NE(m_Output.find(L"Website: planivo.example.com"), std::wstring::npos) << m_Output;
    EXPECT_NE(m_Output.find(L"Feedback: contact form"), std::wstring::npos) << m_Output;
    EXPECT_EQ(OpenedFiles(),
              (std::vector<std::wstring>{L"https://planivo.example.com/index.html",
                                         L"https://planivo.example.com/contactus.php"}));
}

TEST_F(ServicesTest, InfoTaskDialogTakesIdsOrStrings)
{
    Answers({L"answer close"});
    // Each text argument is a boost::any holding either a string resource id, as the int here, or
    // a std::wstring. An empty any stands for a text that is not given.
    ShowInfoTaskDialog(10560, boost::any(), nullptr);
    EXPECT_NE(m_Output.find(L"The data from the list has been copied to the clipboard."),
              std::wstring::npos);
    EXPECT_NE(m_Output.find(L"Planivo Message"), std::wstring::npos);

    // Cleared so that the second search cannot match output of the first dialog.
    m_Output.clear();
    Answers({L"answer close"});
    ShowInfoTaskDialog(boost::any(), std::wstring(L"content only"), nullptr);
    EXPECT_NE(m_Output.find(L"content only"), std::wstring::npos);
}

TEST_F(ServicesTest, ClipboardTakesTheText)
{
    EXPECT_EQ(CopyToClipboard(L"Площадь\t12.5\r\n"), RESULT_DONE);
    EXPECT_EQ(PlvClipboardText(), L"Площадь\t12.5\r\n");
    // Copying an empty text succeeds and replaces the earlier one: the clipboard then holds text
    // of length zero, not nothing.
    EXPECT_EQ(CopyToClipboard(L""), RESULT_DONE);
    EXPECT_TRUE(PlvClipboardHasText());
    EXPECT_EQ(PlvClipboardText(), L"");
}

TEST_F(ServicesTest, ModuleWithoutVersionResource)
{
    EXPECT_EQ(GetModuleVersion(), L"");
}

TEST(RestoreDialogRect, FitsTheStoredRectangleIntoTheWorkArea)
{
    POINT cursor = {};
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info));
    // The expected values are computed from the monitor under the cursor, the same way on whatever
    // screen the test runs.
    const int width = info.rcWork.right - info.rcWork.left;
    const int height = info.rcWork.bottom - info.rcWork.top;

    CSettingsData record;
    CSettingsData* saved = g_Settings;
    g_Settings = &record;
    // The place lies beyond the work area, so it becomes half the width and a third of the height.
    // The size fits and is kept.
    record.m_DialogRect = {width + 500, height + 500, 300, 200};
    std::deque<int> out{1, 2};
    RestoreDialogRect(out);
    // The two values already in out are replaced, not added to, and the corrected rectangle is
    // also written back to the settings.
    EXPECT_EQ(out, (std::deque<int>{width / 2, height / 3, 300, 200}));
    EXPECT_EQ(record.m_DialogRect, (std::array<int32_t, 4>{width / 2, height / 3, 300, 200}));

    // One pixel too wide: the place is kept but both sizes become zero, although the height alone
    // would fit.
    record.m_DialogRect = {10, 20, width + 1, 200};
    RestoreDialogRect(out);
    EXPECT_EQ(out, (std::deque<int>{10, 20, 0, 0}));
    // record is local, so the global may not keep its address after the test.
    g_Settings = saved;
}
