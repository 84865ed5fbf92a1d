// The exports of the rows: what the clipboard, the text file and the CSV file hold, the save
// dialog that asks before it replaces a file, and a failed write that says so and leaves the
// file that was there as it was.
#include "dialogs/rowexports.h"
#include "platform/database/tests/dxftestutil.h"
#include "platform/editor/tests/editortest.h"
#include "run/tests/runenvironment.h"

#include "runtime/rxdynlinker.h"
#include "windows/clipboard.h"
#include "windows/commdlg.h"

#include <sys/resource.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

// Binary mode keeps CR LF as written; a file that is not there reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the file is complete when this
// returns.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The dialog as it was asked, and the names it answered with, one per showing.
struct FileDialogRecord {
    std::wstring title;
    std::wstring extension;
    std::vector<std::wstring> filter;
    DWORD flags = 0;
    int shown = 0;
};

// Runs the exports with a scripted file dialog and a scratch folder. m_Table holds a plain name,
// one with a comma and Cyrillic letters, and one that starts with an equals sign, which the
// formats treat differently.
class RowExportsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_Run.reset(new RunEnvironment());
        // A folder per test: the tests may run side by side.
        m_Folder =
            dbtest::scratchDir(std::string("row_exports_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_Table =
            MakeRowTable({ResultRow{L"Area_1", L"50", L"30"}, ResultRow{L"Участок,2", L"30", L"22"},
                          ResultRow{L"=2+2", L"12", L"14"}},
                         ResultRow{L"TOTAL:", L"92", L"66"});
    }
    void TearDown() override
    {
        // The handler captures this fixture, and the locale belongs to the process; both have to
        // be undone before the next test.
        PlvSetFileDialogHandler(nullptr);
        acrxSetProductLocale(1033);
        m_Run.reset();
        EditorTest::TearDown();
    }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    // The file dialog answers with the names in turn, then cancels.
    void AnswerFileDialog(std::vector<std::string> names)
    {
        PlvSetFileDialogHandler([this, names](const OPENFILENAMEW& ofn, bool save) {
            EXPECT_TRUE(save);
            m_Dialog.title = ofn.lpstrTitle ? ofn.lpstrTitle : L"";
            m_Dialog.extension = ofn.lpstrDefExt ? ofn.lpstrDefExt : L"";
            m_Dialog.flags = ofn.Flags;
            m_Dialog.filter.clear();
            // The filter is a run of null-terminated strings that an empty one ends, so each step
            // skips a text and its null.
            for (const wchar_t* p = ofn.lpstrFilter; p && *p; p += std::wcslen(p) + 1)
                m_Dialog.filter.push_back(p);
            // The first showing takes name 0; past the last name the answer is empty, which stands
            // for Cancel.
            const std::size_t turn = static_cast<std::size_t>(m_Dialog.shown++);
            return turn < names.size() ? dbtest::widen(names[turn]) : std::wstring();
        });
    }

    std::unique_ptr<RunEnvironment> m_Run;
    std::string m_Folder;
    RowTable m_Table;
    FileDialogRecord m_Dialog;
};

TEST_F(RowExportsTest, TheTextFileHoldsTheAlignedRowsInUtf8WithCrLfBetweenThem)
{
    AnswerFileDialog({Path("rows")});
    EXPECT_TRUE(ExportRowsToFile(m_Table, EXPORT_TXT, frame));
    // The tabs count characters, not bytes: with stops of eight, the 6 of Area_1 need two tabs to
    // reach 16 and the 9 of the second name one, though it takes 16 bytes in UTF-8. No line break
    // follows the total.
    EXPECT_EQ("Area_1\t\t50\t30\r\n"
              "Участок,2\t30\t22\r\n"
              "=2+2\t\t12\t14\r\n"
              "TOTAL:\t\t92\t66",
              ReadFile(Path("rows.txt")));
    EXPECT_EQ(L"Save data as *.TXT", m_Dialog.title);
    EXPECT_EQ(L"txt", m_Dialog.extension);
    EXPECT_EQ((std::vector<std::wstring>{L"Normal text file (*.txt)", L"*.txt", L"All files (*.*)",
                                         L"*.*"}),
              m_Dialog.filter);
    EXPECT_TRUE(m_Dialog.flags & OFN_OVERWRITEPROMPT);
}

TEST_F(RowExportsTest, TheCsvFileQuotesSeparatorsAndKeepsFormulasInert)
{
    AnswerFileDialog({Path("rows.csv")});
    EXPECT_TRUE(ExportRowsToFile(m_Table, EXPORT_CSV, frame));
    // The comma inside the second name forces quotes, and the leading = gets an apostrophe so that
    // a spreadsheet shows it as text.
    EXPECT_EQ("Area_1,50,30\r\n"
              "\"Участок,2\",30,22\r\n"
              "'=2+2,12,14\r\n"
              "TOTAL:,92,66",
              ReadFile(Path("rows.csv")));
    EXPECT_EQ(L"Save data as *.CSV", m_Dialog.title);
    EXPECT_EQ(L"csv", m_Dialog.extension);
    EXPECT_EQ(L"Spreadsheet (*.csv)", m_Dialog.filter.at(0));
}

TEST_F(RowExportsTest, ARussianHostShowsRussianFileTypes)
{
    acrxSetProductLocale(1049);
    // With no names the first showing is cancelled, which is enough to record the filter without
    // writing a file.
    AnswerFileDialog({});
    EXPECT_FALSE(ExportRowsToFile(m_Table, EXPORT_CSV, frame));
    EXPECT_EQ((std::vector<std::wstring>{L"Электронная таблица (*.csv)", L"*.csv",
                                         L"Все файлы (*.*)", L"*.*"}),
              m_Dialog.filter);
}

TEST_F(RowExportsTest, ACancelledDialogWritesNothingAndSaysNothing)
{
    AnswerFileDialog({});
    EXPECT_FALSE(ExportRowsToFile(m_Table, EXPORT_TXT, frame));
    EXPECT_EQ(1, m_Dialog.shown);
    EXPECT_EQ(std::string::npos, PlvToUtf8(commandLine()).find("could not"));
}

TEST_F(RowExportsTest, AnExistingFileIsReplacedOnlyAfterTheUserAgrees)
{
    WriteFile(Path("old.txt"), "keep me");
    // "No" to the first question asks for another name; "Yes" to the second replaces.
    feed({L"answer no", L"answer yes"});
    AnswerFileDialog({Path("old.txt"), Path("old.txt")});
    EXPECT_TRUE(ExportRowsToFile(m_Table, EXPORT_TXT, frame));
    EXPECT_EQ(2, m_Dialog.shown);
    EXPECT_NE(std::string::npos, PlvToUtf8(commandLine()).find("already exists"));
    // Found at 0, the new rows open the file, so the old text was replaced and not added to.
    EXPECT_EQ(0u, ReadFile(Path("old.txt")).find("Area_1"));
}

TEST_F(RowExportsTest, AFailedWriteSaysSoAndLeavesTheOldFileWhole)
{
    WriteFile(Path("full.csv"), "old rows");
    feed({L"answer yes"});
    AnswerFileDialog({Path("full.csv")});
    // Files of this process may grow to 16 bytes only: the new rows cannot be written.
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // A write beyond the limit raises SIGXFSZ, which by default ends the process; ignored, it lets
    // the write fail with an error that the export can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 16;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool written = ExportRowsToFile(m_Table, EXPORT_CSV, frame);
    // Both are restored before the checks, since the limit would also hold for other files of the
    // test run and for the Python process started below.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ("old rows", ReadFile(Path("full.csv")));
    EXPECT_NE(std::string::npos,
              PlvToUtf8(commandLine()).find("The data could not be saved to " + Path("full.csv")));
    // Nothing of the attempt is left beside it.
    std::string listing;
    dbtest::runPython("import os; print(sorted(os.listdir('" + m_Folder + "')))", listing);
    EXPECT_EQ("['full.csv']\n", listing);
}

TEST_F(RowExportsTest, AFileInAFolderThatDoesNotExistIsReported)
{
    AnswerFileDialog({Path("missing/rows.txt")});
    EXPECT_FALSE(ExportRowsToFile(m_Table, EXPORT_TXT, frame));
    EXPECT_NE(std::string::npos, PlvToUtf8(commandLine()).find("could not be saved"));
}

TEST_F(RowExportsTest, TheClipboardTakesTheAlignedRowsAndTheUserIsTold)
{
    ExportRowsToClipboard(m_Table, frame);
    EXPECT_EQ(L"Area_1\t\t50\t30\r\nУчасток,2\t30\t22\r\n=2+2\t\t12\t14\r\nTOTAL:\t\t92\t66",
              PlvClipboardText());
    EXPECT_NE(std::string::npos,
              PlvToUtf8(commandLine()).find("The data from the list has been copied"));
}

TEST_F(RowExportsTest, AClipboardHeldByAnotherProgramIsReported)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false, done = false;
    std::thread other([&] {
        // The clipboard has to be closed by the thread that opened it, so one thread does both and
        // waits in between. The wait releases the mutex, which lets the test read opened and set
        // done; the predicates cover a notification that comes before the wait begins.
        std::unique_lock<std::mutex> lock(mutex);
        OpenClipboard(nullptr);
        opened = true;
        changed.notify_all();
        changed.wait(lock, [&] { return done; });
        CloseClipboard();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return opened; });
    }
    // Runs between opened and done, so the clipboard is held by the other thread for the whole
    // call.
    ExportRowsToClipboard(m_Table, frame);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    changed.notify_all();
    // The thread uses locals of this test by reference, so it has to end before they go.
    other.join();
    const std::string said = PlvToUtf8(commandLine());
    EXPECT_NE(std::string::npos, said.find("could not be copied to the clipboard"));
    EXPECT_EQ(std::string::npos, said.find("has been copied"));
}

}  // namespace
