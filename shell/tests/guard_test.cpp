/*
 * Sends one table of failures through both guards, so each kind of exception is checked against
 * GuardStep and GuardTop alike. GuardStep settles program and standard errors itself and lets a
 * cancel or a foreign type pass, while GuardTop lets nothing out and reports how the work ended.
 * Both write to the same debugger output, which is cleared before each test so that a test reads
 * only its own lines.
 */
#include "shell/guard.h"

#include "windows/debugout.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

enum class Passes { Nothing, Cancel, Foreign };

// One kind of failure, and what each guard is to make of it.
struct FailureCase {
    const char* name;
    std::function<void()> raise;
    StepEnd stepEnd;      // what GuardStep answers when nothing passes it
    Passes passesStep;    // what leaves GuardStep
    WorkEnd topEnd;       // what GuardTop answers
    const wchar_t* line;  // what the debugger output is to hold afterwards; empty: nothing
};

// The case's name, where ctest lists it.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

const FailureCase kFailures[] = {
    {"none", [] {}, StepEnd::Completed, Passes::Nothing, WorkEnd::Completed, L""},
    {"cancel", [] { ThrowCancel(); }, StepEnd::Completed, Passes::Cancel, WorkEnd::Cancelled, L""},
    {"program_error", [] { throw MakeMrvException(42); }, StepEnd::ProgramError, Passes::Nothing,
     WorkEnd::Failed, L"error 42"},
    {"standard_error", [] { throw std::runtime_error("ring broke"); }, StepEnd::StandardError,
     Passes::Nothing, WorkEnd::Failed, L"ring broke"},
    {"foreign_type", [] { throw 5; }, StepEnd::Completed, Passes::Foreign, WorkEnd::Failed,
     L"unknown exception"},
};

class GuardTest : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override { PlvDebugLogClear(); }
};

TEST_P(GuardTest, StepSettlesWhatIsNoCancelAndPassesTheCancelOnAfterItsHook)
{
    const FailureCase& c = GetParam();
    int hookRuns = 0;
    Passes passed = Passes::Nothing;
    StepEnd end = StepEnd::Completed;
    try {
        end = GuardStep(L"Sample step", c.raise, [&hookRuns] { ++hookRuns; });
    } catch (const mrv_exception& e) {
        // A program error that is no cancel counts as foreign here; no row expects that, so a
        // leaked one fails the test.
        passed = IsCancel(e) ? Passes::Cancel : Passes::Foreign;
    } catch (...) {
        passed = Passes::Foreign;
    }
    EXPECT_EQ(passed, c.passesStep);
    // The hook belongs to the cancel alone: a foreign exception passes without running it.
    EXPECT_EQ(hookRuns, passed == Passes::Cancel ? 1 : 0);
    // When something passed, GuardStep returned no value and end still holds its initial one. The
    // Completed in those rows serves only the log check below, where it stands for an empty log.
    if (passed == Passes::Nothing) {
        EXPECT_EQ(end, c.stepEnd);
    }
    if (c.stepEnd == StepEnd::ProgramError || c.stepEnd == StepEnd::StandardError) {
        const std::wstring log = PlvDebugLogText();
        EXPECT_NE(log.find(L"Sample step ended early"), std::wstring::npos) << log;
        EXPECT_NE(log.find(c.line), std::wstring::npos) << log;
    } else {
        EXPECT_EQ(PlvDebugLogText(), L"");
    }
}

TEST_P(GuardTest, TopStopsEverythingAndNamesTheWorkForAllButTheCancel)
{
    const FailureCase& c = GetParam();
    WorkEnd end = WorkEnd::Completed;
    EXPECT_NO_THROW(end = GuardTop(L"Sample work", c.raise));
    EXPECT_EQ(end, c.topEnd);
    const std::wstring log = PlvDebugLogText();
    // Rows with an empty line, no failure and the cancel, must leave the log untouched.
    if (*c.line == L'\0') {
        EXPECT_EQ(log, L"");
    } else {
        EXPECT_NE(log.find(L"Sample work: "), std::wstring::npos) << log;
        EXPECT_NE(log.find(c.line), std::wstring::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, GuardTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique; the table's names have to keep to
                             // that.
                             return std::string(info.param.name);
                         });

}  // namespace
