/*
 * Drives RunMainCommand with a fake run control and checks which steps it takes, what it prints
 * and saves, and that its globals are cleared afterwards. The fake hooks note each step in the
 * current RunLog and answer with the values a test put there. A test therefore fills the log
 * first, runs the command, and then reads the log, the captured output and the settings file.
 * Other tests work on CAppData, the command stack and the module's starting values directly.
 */
#include "shell/appdata.h"
#include "shell/command.h"
#include "shell/commandregistration.h"
#include "shell/globals.h"
#include "shell/mrvexception.h"
#include "shell/runhooks.h"
#include "shell/settingsfile.h"
#include "shelltestsupport.h"

#include "run/runflags.h"
#include "runtime/rxcommands.h"
#include "runtime/rxdynlinker.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace {
// What the fake run control did, in order.
struct RunLog {
    std::vector<std::string> calls;
    int pickfirst = 0;
    int selectResult = RESULT_DONE;
    int dialogEnd = IDCANCEL;
    // What the fake dialog leaves in g_RunState; in the cases below, 2 goes on to picking and 1
    // does not.
    int runStateAfterDialog = 2;
    // Runs inside the select step, while the run's settings exist, so a test can read them, change
    // them or throw. It is not reached when objects are preselected.
    std::function<void()> duringSelect;
    // Noted when the run is created: the context and its settings must exist by then.
    bool appDataDuringRun = false;
};
// The hooks capture nothing and find the test's log through this pointer, which is set only
// between SetUp and TearDown.
RunLog* g_Log = nullptr;
// The fakes never dereference this address; it only has to be non-null and recognisable when it
// comes back for destruction.
CDivData* const kFakeRun = reinterpret_cast<CDivData*>(0x1000);

RunHooks FakeHooks()
{
    RunHooks hooks;
    hooks.CreateRun = []() -> CDivData* {
        g_Log->calls.push_back("create");
        g_Log->appDataDuringRun = g_AppData != nullptr && g_Settings != nullptr;
        return kFakeRun;
    };
    hooks.DestroyRun = [](CDivData* run) {
        // A wrong pointer is noted under another name, which makes the comparison of the call
        // lists fail.
        g_Log->calls.push_back(run == kFakeRun ? "destroy" : "destroy?");
    };
    hooks.PickfirstLength = [](CDivData*) { return g_Log->pickfirst; };
    hooks.SelectObjects = [](CDivData*) {
        g_Log->calls.push_back("select");
        if (g_Log->duringSelect)
            g_Log->duringSelect();
        return g_Log->selectResult;
    };
    hooks.RunProgressDialog = [](int mode, HWND) {
        g_Log->calls.push_back("dialog " + std::to_string(mode));
        // The dialog's outcome travels two ways, through this global and through the return value.
        // With IDCANCEL returned both times, state 2 is followed by "pick" and state 1 is not.
        g_RunState = g_Log->runStateAfterDialog;
        return g_Log->dialogEnd;
    };
    hooks.RunPickingSession = [](CDivData*) {
        g_Log->calls.push_back("pick");
        return RESULT_DONE;
    };
    return hooks;
}

class CommandTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        g_Log = &m_Log;
        SetRunHooks(FakeHooks());
        acrxSetProductLocale(1033);
        g_RunState = 0;
    }
    void TearDown() override
    {
        // The fakes go before the log pointer is cleared, so no hook remains that would use a null
        // log.
        SetRunHooks(RunHooks());
        g_Log = nullptr;
        ShellFixture::TearDown();
    }

    CSettingsData SavedSettings()
    {
        CSettingsData record;
        // A missing file leaves the record as it is, so this odd value stays visible and cannot
        // pass for a saved default.
        record.m_DecimalPlaces = -5;
        LoadSettingsFile(record, SettingsFile());
        return record;
    }

    RunLog m_Log;
};
}  // namespace

// The first case has the prompt answer "empty" and still reaches picking, which shows that
// preselected objects skip the prompt. In every case a created run is destroyed and the settings
// are saved, however early it ends.
TEST_F(CommandTest, StepsOfARun)
{
    typedef std::vector<std::string> Calls;
    const struct {
        const char* name;
        int pickfirst;
        int selectResult;
        int dialogEnd;
        int runState;
        Calls calls;
    } cases[] = {
        {"preselected objects",
         3,
         RESULT_EMPTY,
         IDCANCEL,
         2,
         {"create", "dialog 100", "pick", "destroy"}},
        {"objects chosen at the prompt",
         0,
         RESULT_DONE,
         IDCANCEL,
         2,
         {"create", "select", "dialog 100", "pick", "destroy"}},
        {"nothing chosen", 0, RESULT_EMPTY, IDCANCEL, 2, {"create", "select", "destroy"}},
        {"cancelled progress",
         0,
         RESULT_DONE,
         PROGRESS_CANCELLED,
         2,
         {"create", "select", "dialog 100", "destroy"}},
        {"no closed area", 2, RESULT_DONE, IDCANCEL, 1, {"create", "dialog 100", "destroy"}},
    };
    for (const auto& c : cases) {
        // Replaces the contents of the same object, so g_Log stays valid and no calls are carried
        // over from the case before.
        m_Log = RunLog();
        m_Log.pickfirst = c.pickfirst;
        m_Log.selectResult = c.selectResult;
        m_Log.dialogEnd = c.dialogEnd;
        m_Log.runStateAfterDialog = c.runState;
        // Otherwise the file of the previous case would satisfy the existence check below.
        boost::filesystem::remove(SettingsFile());

        RunMainCommand();

        EXPECT_EQ(m_Log.calls, c.calls) << c.name;
        EXPECT_TRUE(m_Log.appDataDuringRun) << c.name;
        EXPECT_TRUE(boost::filesystem::exists(SettingsFile())) << c.name;
        EXPECT_EQ(g_AppData, nullptr) << c.name;
        EXPECT_EQ(g_Settings, nullptr) << c.name;
    }
}

TEST_F(CommandTest, StartLineAndDebugLine)
{
    RunMainCommand();
    // Two spaces follow "v." because the version between them is empty in this test program.
    EXPECT_NE(m_Output.find(L"Planivo v.  started..."), std::wstring::npos) << m_Output;
    EXPECT_NE(PlvDebugLogText().find(L"Num Threads: "), std::wstring::npos);
}

TEST_F(CommandTest, SettingsChangedInOneRunAreReadByTheNext)
{
    // Nothing is chosen in either run, so the change has to be saved even when a run ends early.
    m_Log.selectResult = RESULT_EMPTY;
    m_Log.duringSelect = [] {
        g_Settings->m_DecimalPlaces = 7;
        g_Settings->m_IndexPrefix = L"Комната ";
    };
    RunMainCommand();

    int placesSeen = 0;
    std::wstring prefixSeen;
    m_Log.duringSelect = [&] {
        placesSeen = g_Settings->m_DecimalPlaces;
        prefixSeen = g_Settings->m_IndexPrefix;
    };
    RunMainCommand();
    EXPECT_EQ(placesSeen, 7);
    EXPECT_EQ(prefixSeen, L"Комната ");
}

TEST_F(CommandTest, AFieldOutOfRangeIsResetAloneAndToldOnceAfterTheStartLine)
{
    CSettingsData stored;
    // One above the limit of 12, while the two values below are in range and must survive.
    stored.m_DecimalPlaces = 13;
    stored.m_IndexPrefix = L"Комната ";
    stored.m_FavoriteColor = 0x00FF8040;
    SaveSettingsFile(stored, SettingsFile());
    const std::wstring note = L"\nThe settings file held values out of range; reset to their "
                              L"defaults: decimal places.";

    m_Log.selectResult = RESULT_EMPTY;
    CSettingsData seen;
    // Copied during the run, because g_Settings is null again once the command returns.
    m_Log.duringSelect = [&] { seen = *g_Settings; };
    RunMainCommand();
    EXPECT_NE(m_Output.find(L"started..." + note), std::wstring::npos) << m_Output;
    EXPECT_EQ(seen.m_DecimalPlaces, 3);
    EXPECT_EQ(seen.m_IndexPrefix, L"Комната ");
    EXPECT_EQ(seen.m_FavoriteColor, 0x00FF8040u);
    EXPECT_EQ(SavedSettings().m_IndexPrefix, L"Комната ");

    // The run saved a sound record: the next run has nothing to tell.
    m_Output.clear();
    RunMainCommand();
    EXPECT_NE(m_Output.find(L"started..."), std::wstring::npos) << m_Output;
    EXPECT_EQ(m_Output.find(L"settings file"), std::wstring::npos) << m_Output;
}

// Covers a cancel, a program error, a standard exception and two thrown values that are no
// exception classes. None may leave the command, and each must still lead to "destroy" and to a
// saved file.
TEST_F(CommandTest, AnExceptionInsideTheRunStillCleansUp)
{
    const std::function<void()> failures[] = {
        [] { ThrowCancel(); },
        [] { throw MakeMrvException(42); },
        [] { throw std::runtime_error("selection broke"); },
        [] { throw ERROR_CANCELLED_BY_USER; },
        [] { throw 5; },
    };
    for (const auto& failure : failures) {
        m_Log = RunLog();
        m_Log.duringSelect = [&failure] {
            // Changed before the throw, so the saved record has to carry the value although the
            // step never finished.
            g_Settings->m_Units = 6;
            failure();
        };
        boost::filesystem::remove(SettingsFile());
        EXPECT_NO_THROW(RunMainCommand());
        EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"create", "select", "destroy"}));
        EXPECT_EQ(SavedSettings().m_Units, 6);
        EXPECT_EQ(g_AppData, nullptr);
        EXPECT_EQ(g_Settings, nullptr);
    }
    // Read after the loop: the text of the standard exception must still be in the log after the
    // later failures.
    EXPECT_NE(PlvDebugLogText().find(L"selection broke"), std::wstring::npos);
}

TEST_F(CommandTest, WithoutRunControlTheFrameStillRuns)
{
    // Empty hooks replace the fakes; the start line and the saving must not depend on them.
    SetRunHooks(RunHooks());
    RunMainCommand();
    EXPECT_NE(m_Output.find(L"started..."), std::wstring::npos);
    EXPECT_TRUE(boost::filesystem::exists(SettingsFile()));
}

// The saved tolerance has a floor of 0.0001: a live 0.00005 is written as 0.0001, while 0.0001 and
// 0.0002 are written unchanged. The live record must keep its own value, so the raising may not
// happen in place.
TEST_F(CommandTest, SavedToleranceIsRaisedInTheFileOnly)
{
    const struct {
        double live;
        double saved;
    } cases[] = {{0.00005, 0.0001}, {0.0001, 0.0001}, {0.0002, 0.0002}};
    for (const auto& c : cases) {
        CAppData app(1033);
        CSettingsData live;
        live.m_CustomTolerance = c.live;
        app.SaveSettings(live);
        EXPECT_EQ(live.m_CustomTolerance, c.live);
        EXPECT_EQ(SavedSettings().m_CustomTolerance, c.saved);
    }
}

TEST_F(CommandTest, ContextReadsLocaleUnitsAndSettings)
{
    CSettingsData stored;
    stored.m_DecimalPlaces = 9;
    SaveSettingsFile(stored, SettingsFile());

    const struct {
        int locale;
        int insunits;
        const wchar_t* message;
        double factor;
    } cases[] = {
        {1049, 6, L"Сообщение", 1000.0},
        {1033, 0, L"Message", 1.0},
        {1031, 1, L"Message", 25.4},
        {1049, 24, L"Сообщение", 1609347.2187},
    };
    for (const auto& c : cases) {
        acrxSetProductLocale(static_cast<LCID>(c.locale));
        m_Database->setInsunits(static_cast<Adesk::Int16>(c.insunits));
        {
            // Lives only in this inner block, so its destructor has run before the two null checks
            // that follow it.
            CAppData app;
            EXPECT_EQ(g_AppData, &app);
            EXPECT_EQ(app.GetText(10), c.message);
            EXPECT_EQ(g_DrawingUnits, c.insunits);
            EXPECT_EQ(g_DrawingUnitsFactor, c.factor);
            ASSERT_NE(g_Settings, nullptr);
            EXPECT_EQ(g_Settings->m_DecimalPlaces, 9);
            EXPECT_EQ(g_ProgramTolerance.equalPoint(), 0.001);
            EXPECT_EQ(g_ProgramTolerance.equalVector(), 0.001);
        }
        EXPECT_EQ(g_AppData, nullptr);
        EXPECT_EQ(g_Settings, nullptr);
    }
}

TEST_F(CommandTest, MissingSettingsFileGivesDefaults)
{
    CAppData app;
    ASSERT_NE(g_Settings, nullptr);
    EXPECT_TRUE(g_Settings->IsEqual(CSettingsData()));
    CSettingsData record;
    // False is the answer when there is no file to load, even though the context itself works with
    // defaults.
    EXPECT_FALSE(app.LoadSettings(record));
}

TEST_F(CommandTest, CommandsRegisteredAndRemoved)
{
    AcEdCommandStack* stack = acedRegCmds;
    RegisterCommands();
    // The lower-case entry checks that typed names are found whatever their case, the underscored
    // ones that the global form works too.
    for (const wchar_t* name : {L"PLANIVO", L"PLVO", L"_PLANIVO", L"_PLVO", L"planivo"}) {
        const AcEdCommand* command = stack->lookupTyped(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->functionAddr(), &RunMainCommand) << name;
        EXPECT_EQ(command->commandFlags(), 6) << name;
        EXPECT_EQ(std::wstring(command->groupName()), L"MRVN_PLANIVO");
    }
    UnregisterCommands();
    for (const wchar_t* name : {L"PLANIVO", L"PLVO", L"_PLANIVO", L"_PLVO"})
        EXPECT_EQ(stack->lookupTyped(name), nullptr) << name;
}

// Checked in a freshly started copy of the test program, whatever ran before in this one.
TEST(ModuleState, ValuesBeforeTheFirstRun)
{
    // In this style GoogleTest starts the test binary anew for the child; a plain fork would carry
    // over the globals as earlier tests left them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit code: 0 when all seven starting values hold,
    // otherwise 1.
    EXPECT_EXIT(
        {
            const bool fresh = g_DrawingUnits == 4 && g_DrawingUnitsFactor == 1.0 &&
                               g_AppData == nullptr && g_Settings == nullptr &&
                               g_KeywordSettings == L"SEttings" && g_KeywordAbout == L"ABout" &&
                               g_ProductName == L"Planivo";
            std::exit(fresh ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
