/*
 * Plays the object selection prompt with scripted answers and checks its result, its keywords and
 * what it leaves behind. A test queues lines with Answer, calls SelectObjects on a new run and
 * then looks at the working set, the settings and the command line text. The settings keyword
 * leads to PlaySettingsSheet, which stands in for the dialog and counts its calls. Application
 * data, settings, sheet runner and keyword callback are global, so they are set for a test and put
 * back after it.
 */
#include "run/tests/rundrawing.h"

#include "run/divdata.h"
#include "run/selectobjects.h"
#include "shell/appdata.h"
#include "shell/mrvexception.h"
#include "shell/settingsdata.h"

#include "editor/cmdline.h"
#include "editor/selection.h"
#include "windows/debugout.h"
#include "windows/shellsvc.h"

#include <boost/filesystem.hpp>

#include <memory>
#include <vector>

namespace {

// The settings sheet as the tests play it: counts its runs, changes the working copy and
// answers as told.
int g_SheetRuns = 0;
// What the played sheet returns: 1 confirms the changes, 2 cancels them.
int g_SheetAnswer = 1;
HWND g_SheetParent = nullptr;

// Changes the working copy even when the answer is a cancel, so a test can tell whether a
// cancelled change leaks into the live settings.
int PlaySettingsSheet(HWND parent, CSettingsData& workingCopy)
{
    ++g_SheetRuns;
    g_SheetParent = parent;
    workingCopy.m_DecimalPlaces = 7;
    workingCopy.m_CustomLayerName = L"Chosen";
    return g_SheetAnswer;
}

struct resbuf* OuterKeywordCallback(const ACHAR*)
{
    return nullptr;
}

class SelectionPromptTest : public RunDrawingTest {
protected:
    void SetUp() override
    {
        RunDrawingTest::SetUp();
        // A random folder name keeps test processes that run side by side from reading each
        // other's saved settings.
        m_SettingsFolder = boost::filesystem::temp_directory_path() /
                           boost::filesystem::unique_path("planivo-run-%%%%-%%%%");
        boost::filesystem::create_directories(m_SettingsFolder);
        PlvSetSettingsFolder(m_SettingsFolder.wstring());
        UseLocale(1033);
        m_SavedSettings = g_Settings;
        g_Settings = &m_Settings;
        g_SheetRuns = 0;
        g_SheetAnswer = 1;
        SetSettingsSheetRunner(PlaySettingsSheet);
        AppendToModelSpace(new RunTestMark());
        AppendToModelSpace(new RunTestMark());
        // Taken last, so sets that already exist are not counted against the selection under test.
        m_LiveSetsBefore = PlvLiveSelectionSets();
    }
    // The globals let go of the fixture's members before these are destroyed, and the base comes
    // last because it closes the drawing. An error in removing the folder is ignored, so it cannot
    // fail a test.
    void TearDown() override
    {
        SetSettingsSheetRunner(nullptr);
        g_Settings = m_SavedSettings;
        g_AppData = nullptr;
        m_AppData.reset();
        PlvSetSettingsFolder(L"");
        boost::system::error_code ignored;
        boost::filesystem::remove_all(m_SettingsFolder, ignored);
        RunDrawingTest::TearDown();
    }

    // May be called again within a test to change the language; the global then points to the new
    // object.
    void UseLocale(int localeId)
    {
        m_AppData.reset(new CAppData(localeId));
        g_AppData = m_AppData.get();
    }

    // Starts a new script with these lines. An empty line is Enter and "ESC" is the Esc key.
    static void Answer(const std::vector<std::wstring>& lines)
    {
        PlvInputStart(PlvInputMode::Script);
        for (const std::wstring& line : lines)
            PlvInputPush(line);
        PlvInputClose();
    }

    // Returns -1 when the host does not know the set, so that a missing set is not mistaken for an
    // empty one.
    static Adesk::Int32 LengthOf(const ads_name set)
    {
        Adesk::Int32 length = 0;
        return acedSSLength(set, &length) == RTNORM ? length : -1;
    }

    // False both when nothing can be loaded and when another number was saved.
    bool SettingsFileHolds(int decimalPlaces) const
    {
        CSettingsData saved;
        return m_AppData->LoadSettings(saved) && saved.m_DecimalPlaces == decimalPlaces;
    }

    CSettingsData m_Settings;
    std::unique_ptr<CAppData> m_AppData;
    std::size_t m_LiveSetsBefore = 0;

private:
    CSettingsData* m_SavedSettings = nullptr;
    boost::filesystem::path m_SettingsFolder;
};

TEST_F(SelectionPromptTest, ThePromptAndItsKeywordsAreInTheHostsLanguage)
{
    EXPECT_EQ(L"Select objects or [SEttings/ABout]:", BuildSelectionPrompt());
    EXPECT_EQ(L"SEttings ABout _ SEttings ABout", GetSelectionKeywords());
    // The words before the underscore follow the language; the global ones after it stay English.
    UseLocale(1049);
    EXPECT_EQ(L"Выберите объекты [НАстройки/ИНформация]:", BuildSelectionPrompt());
    EXPECT_EQ(L"НАстройки ИНформация _ SEttings ABout", GetSelectionKeywords());
}

// One scripted dialogue and its outcome. The number of objects is compared when the selection
// succeeds, and a null debugLine means that the log is not looked at.
struct PromptCase {
    const char* name;
    std::vector<std::wstring> input;
    int expected;
    Adesk::Int32 objects;
    int sheetRuns;
    const wchar_t* debugLine;
};

// Enter alone and Esc both give RESULT_EMPTY, but the debug line tells them apart: -5001 for the
// first, -5002 for the second. With "ALL" followed by "ESC" the objects already chosen are
// dropped, whereas "ALL" followed by the settings keyword keeps both marks.
TEST_F(SelectionPromptTest, AnswersToThePrompt)
{
    const PromptCase cases[] = {
        {"objects, then Enter", {L"ALL", L""}, RESULT_DONE, 2, 0, nullptr},
        {"Enter alone", {L""}, RESULT_EMPTY, 0, 0, L"SSret: -5001"},
        {"Esc", {L"ESC"}, RESULT_EMPTY, 0, 0, L"SSret: -5002"},
        {"objects, then Esc", {L"ALL", L"ESC"}, RESULT_EMPTY, 0, 0, L"SSret: -5002"},
        {"settings keyword abbreviated, then objects",
         {L"se", L"ALL", L""},
         RESULT_DONE,
         2,
         1,
         nullptr},
        {"objects chosen before the keyword stay chosen",
         {L"ALL", L"SETTINGS", L""},
         RESULT_DONE,
         2,
         1,
         nullptr},
        {"global settings keyword", {L"_SEttings", L"ALL", L""}, RESULT_DONE, 2, 1, nullptr},
        {"keyword alone ends without objects", {L"se", L""}, RESULT_EMPTY, 0, 1, L"SSret: -5001"},
        {"about keyword does not open the sheet", {L"ab", L"ALL", L""}, RESULT_DONE, 2, 0, nullptr},
    };
    for (const PromptCase& test : cases) {
        SCOPED_TRACE(test.name);
        g_SheetRuns = 0;
        PlvDebugLogClear();
        Answer(test.input);
        // A new run for each case, destroyed at the end of the pass, so the final count of live
        // sets also covers the sets of successful cases.
        CDivData run;
        EXPECT_EQ(test.expected, run.SelectObjects());
        EXPECT_EQ(test.sheetRuns, g_SheetRuns);
        if (test.expected == RESULT_DONE) {
            EXPECT_EQ(test.objects, LengthOf(run.m_WorkingSet));
        } else {
            EXPECT_TRUE(ads_name_nil(run.m_WorkingSet));
            // Checked while the run is still alive, so SelectObjects itself must have freed the
            // set; its destructor cannot have done so yet.
            EXPECT_EQ(m_LiveSetsBefore, PlvLiveSelectionSets()) << "no set may be left to the host";
        }
        if (test.debugLine != nullptr) {
            EXPECT_NE(std::wstring::npos, PlvDebugLogText().find(test.debugLine));
        }
    }
    EXPECT_EQ(m_LiveSetsBefore, PlvLiveSelectionSets());
}

TEST_F(SelectionPromptTest, TheHostShowsThePrompt)
{
    Answer({L"ALL", L""});
    CDivData run;
    run.SelectObjects();
    EXPECT_NE(std::string::npos, CommandLineText().find("Select objects or [SEttings/ABout]:"));
}

TEST_F(SelectionPromptTest, TheLocalKeywordOfARussianHostOpensTheSettings)
{
    UseLocale(1049);
    Answer({L"НА", L"ALL", L""});
    CDivData run;
    EXPECT_EQ(RESULT_DONE, run.SelectObjects());
    EXPECT_EQ(1, g_SheetRuns);
}

// Esc ends the selection after the sheet was confirmed. The 7 and "Chosen" written by the played
// sheet must still be in the live settings, and the 7 in the saved file.
TEST_F(SelectionPromptTest, ConfirmedSettingsAreLiveAndSavedAtOnceEvenWhenTheSelectionIsCancelled)
{
    Answer({L"se", L"ESC"});
    CDivData run;
    EXPECT_EQ(RESULT_EMPTY, run.SelectObjects());
    EXPECT_EQ(1, g_SheetRuns);
    EXPECT_EQ(7, m_Settings.m_DecimalPlaces);
    EXPECT_EQ(L"Chosen", m_Settings.m_CustomLayerName);
    EXPECT_TRUE(SettingsFileHolds(7));
}

TEST_F(SelectionPromptTest, ACancelledSheetChangesAndSavesNothing)
{
    g_SheetAnswer = 2;
    const CSettingsData before = m_Settings;
    Answer({L"se", L"ESC"});
    CDivData run;
    EXPECT_EQ(RESULT_EMPTY, run.SelectObjects());
    EXPECT_EQ(1, g_SheetRuns);
    EXPECT_TRUE(before.IsEqual(m_Settings));
    CSettingsData saved;
    // The settings folder is new for each test, so a load that fails shows that no file was
    // written.
    EXPECT_FALSE(m_AppData->LoadSettings(saved));
}

TEST_F(SelectionPromptTest, TheAboutKeywordShowsTheAboutBoxAndThePromptGoesOn)
{
    Answer({L"ABOUT", L""});
    CDivData run;
    EXPECT_EQ(RESULT_EMPTY, run.SelectObjects());
    EXPECT_EQ(0, g_SheetRuns);
    const std::wstring aboutTitle = m_AppData->GetText(1054);
    const std::string output = CommandLineText();
    // Copies each wide character into one byte, which equals UTF-8 as long as the title is plain
    // ASCII.
    const std::string titleUtf8(aboutTitle.begin(), aboutTitle.end());
    EXPECT_NE(std::string::npos, output.find(titleUtf8)) << output;
    const std::string prompt = "Select objects or [SEttings/ABout]:";
    const std::size_t first = output.find(prompt);
    ASSERT_NE(std::string::npos, first);
    // The search starts behind the first prompt, so the same text cannot be found twice.
    EXPECT_NE(std::string::npos, output.find(prompt, first + prompt.size()))
        << "the prompt asks again";
}

// Runs once to a finished selection and once to Esc, because the earlier callback must return on
// both ways out.
TEST_F(SelectionPromptTest, TheKeywordCallbackInstalledBeforeIsPutBack)
{
    acedSSSetKwordCallbackPtr(OuterKeywordCallback);
    for (const std::vector<std::wstring>& input :
         {std::vector<std::wstring>{L"ALL", L""}, std::vector<std::wstring>{L"ESC"}}) {
        Answer(input);
        CDivData run;
        run.SelectObjects();
        struct resbuf* (*installed)(const ACHAR*) = nullptr;
        acedSSGetKwordCallbackPtr(&installed);
        EXPECT_EQ(&OuterKeywordCallback, installed);
    }
    // The callback is global to the host and would otherwise stay in place for later tests.
    acedSSSetKwordCallbackPtr(nullptr);
}

// Null is the answer for a known, an unknown and a null keyword alike. The sheet count is 1 after
// the first three calls, since just one of them names the settings, and stays 1 once there is no
// sheet runner.
TEST_F(SelectionPromptTest, TheKeywordCallbackAlwaysLetsThePromptGoOn)
{
    EXPECT_EQ(nullptr, OnSelectKeyword(L"SEttings"));
    EXPECT_EQ(nullptr, OnSelectKeyword(L"Other"));
    EXPECT_EQ(nullptr, OnSelectKeyword(nullptr));
    EXPECT_EQ(1, g_SheetRuns);
    SetSettingsSheetRunner(nullptr);
    EXPECT_EQ(nullptr, OnSelectKeyword(L"settings"));
    EXPECT_EQ(1, g_SheetRuns);
}

// The map is given a curve by hand, as if an earlier attempt had stopped half way. SelectObjects
// must empty it before it gathers anew. The 3 objects are the two marks from SetUp and the source
// added here.
TEST_F(SelectionPromptTest, SelectingEmptiesWhatAnEarlierAttemptLeft)
{
    const AcDbObjectId source = AppendToModelSpace(new RunTestMark());
    CDivData run;
    run.m_Curves.insert(CollectedCurveMap::value_type(source, new RunTestMark()));
    Answer({L"ALL", L""});
    EXPECT_EQ(RESULT_DONE, run.SelectObjects());
    EXPECT_TRUE(run.m_Curves.empty());
    EXPECT_EQ(3, LengthOf(run.m_WorkingSet));
}

}  // namespace
