/*
 * Exercises the clipboard, global memory, shell, file and system calls and compares the results
 * and error codes with what Win32 programs rely on. Clipboard text travels from textBlock through
 * putText into the clipboard, which owns the memory from then on. Much of the state is shared by
 * the whole process: the clipboard, the shell records, the settings folder, an environment
 * variable and the debug log. The tests therefore clear it before use or put it back at the end.
 */
#include "editor/tests/capturedcommandline.h"
#include "windows/fileservices.h"
#include "windows/win.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// chars is the number of characters copied and decides whether the closing zero goes along: for
// "abc", 4 includes it and 3 does not. It must not exceed the length plus one. The caller owns the
// returned block.
HGLOBAL textBlock(const std::wstring& text, size_t chars)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, chars * sizeof(wchar_t));
    auto* p = static_cast<wchar_t*>(GlobalLock(mem));
    std::wmemcpy(p, text.c_str(), chars);
    GlobalUnlock(mem);
    return mem;
}

// The order matters: the clipboard must be open to be emptied or filled. A failed assertion leaves
// this helper only, not the test that called it.
void putText(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // Once accepted, the block belongs to the clipboard and must not be freed here.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, textBlock(text, text.size() + 1)), nullptr);
    ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, HoldsTextAsTheProgramPutsIt)
{
    putText(L"1\t25.5\t20\r\nTotal:\t25.5\t20");
    EXPECT_EQ(PlvClipboardText(), L"1\t25.5\t20\r\nTotal:\t25.5\t20");
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle still belongs to the clipboard, so the text is read before it is closed.
    auto* p = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    EXPECT_STREQ(p, L"1\t25.5\t20\r\nTotal:\t25.5\t20");
    CloseClipboard();
    // Empty text is still text: the block holds just the closing zero, and the clipboard reports
    // that it has text.
    putText(L"");
    EXPECT_TRUE(PlvClipboardHasText());
    EXPECT_EQ(PlvClipboardText(), L"");
}

TEST(Clipboard, RefusesWhatWin32Refuses)
{
    // The refused call below does not take this block over, so the same one can be offered again
    // once the clipboard is open.
    HGLOBAL mem = textBlock(L"x", 2);
    SetLastError(0);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, mem), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());

    // Open on one thread: another cannot open it until it is closed.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Both start with the opposite of what is expected, so a thread that wrote nothing would be
    // noticed.
    DWORD otherError = 0;
    BOOL otherOpened = TRUE;
    std::thread([&] {
        otherOpened = OpenClipboard(nullptr);
        // The last error is kept for each thread, so it has to be read on the thread that failed.
        otherError = GetLastError();
    }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, mem), nullptr);
    // Data on the clipboard belongs to it.
    EXPECT_EQ(GlobalFree(mem), mem);
    CloseClipboard();
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(Clipboard, TextWithoutItsZeroIsReadOnlyToTheEndOfTheBlock)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The block ends right after the "c", so a reader that looked only for a zero would run past
    // it; the size of the block has to stop it.
    SetClipboardData(CF_UNICODETEXT, textBlock(L"abc", 3));
    CloseClipboard();
    EXPECT_EQ(PlvClipboardText(), L"abc");
}

TEST(GlobalMemory, LocksCountAndZeroInit)
{
    // GHND asks for a movable block filled with zeros.
    HGLOBAL mem = GlobalAlloc(GHND, 16);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GlobalSize(mem), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(mem));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    // A second lock gives the same address and raises the count to 2.
    EXPECT_EQ(GlobalLock(mem), p);
    EXPECT_TRUE(GlobalUnlock(mem));
    // The first unlock left the count at 1 and returned TRUE. This one brings it to 0 and returns
    // FALSE, which here means unlocked, not failed.
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GlobalFree(mem), nullptr);
}

TEST(ShellExecute, RecordsAndPrintsButNeverLaunches)
{
    CapturedCommandLine out;
    PlvClearShellExecuteRecords();
    SHELLEXECUTEINFOW info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = L"https://planivo.example.com/contactus.php";
    info.nShow = SW_SHOWMAXIMIZED;
    ASSERT_TRUE(ShellExecuteExW(&info));
    // Win32 reports success with a value above 32; lower ones are error codes.
    EXPECT_GT(reinterpret_cast<uintptr_t>(info.hInstApp), 32u);
    // A wrong structure size is refused and leaves no record, so the list below holds just the
    // first call.
    info.cbSize = 3;
    EXPECT_FALSE(ShellExecuteExW(&info));
    const auto records = PlvShellExecuteRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, L"https://planivo.example.com/contactus.php");
    EXPECT_EQ(records[0].show, SW_SHOWMAXIMIZED);
    EXPECT_NE(out.text().find(L"[Shell] open https://planivo.example.com/contactus.php"),
              std::wstring::npos);
}

TEST(ShellFolders, SettingsFolderFollowsTheHostOption)
{
    // With no folder set by the host, the settings path is built from XDG_CONFIG_HOME and the
    // program's name.
    PlvSetSettingsFolder(L"");
    setenv("XDG_CONFIG_HOME", "/tmp/plv-config", 1);
    EXPECT_EQ(PlvSettingsFolder(L"someapp"), L"/tmp/plv-config/someapp");
    WCHAR path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_STREQ(path, L"/tmp/plv-config");
    PlvSetSettingsFolder(L"/tmp/plv-settings");
    // A folder set by the host is used as it is, without the program's name, and SHGetFolderPathW
    // gives the same one.
    EXPECT_EQ(PlvSettingsFolder(L"someapp"), L"/tmp/plv-settings");
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_STREQ(path, L"/tmp/plv-settings");
    // The host folder and the variable belong to the whole process, so both are cleared for the
    // tests that follow.
    PlvSetSettingsFolder(L"");
    unsetenv("XDG_CONFIG_HOME");
}

TEST(FileServices, ReplacesTheWholeFileOrLeavesItAsItWas)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("plv-fileservices-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The temporary stream closes at the end of the statement, so the file is complete. Its 22
    // bytes exceed the 9 new ones, so any leftover tail would show.
    std::ofstream(folder / "old.dat", std::ios::binary) << "a much longer old text";
    // A folder with something in it stands where the file should go, and the replacement must fail
    // without removing it.
    fs::create_directories(folder / "blocked" / "inside");
    struct Case {
        const char* name;
        fs::path file;
        bool replaced;
    } cases[] = {
        {"an older file", folder / "old.dat", true},
        {"no file yet", folder / "new.dat", true},
        {"a folder in the file's place", folder / "blocked", false},
        {"no folder", folder / "missing" / "new.dat", false},
    };
    // The length is given because the text holds a zero: 3 + 1 + 5 bytes. Without it the string
    // would end after "new".
    const std::string bytes("new\0bytes", 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring problem;
        EXPECT_EQ(PlvReplaceFileContents(c.file.string(), bytes, problem), c.replaced);
        // The problem text is filled exactly when the replacement fails.
        EXPECT_EQ(problem.empty(), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(read(c.file), bytes);
        }
    }
    EXPECT_TRUE(fs::is_directory(folder / "blocked" / "inside"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
    std::size_t leftovers = 0;
    // Counts names with the mark of a temporary file; none may remain, even after the two failed
    // cases.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        leftovers += entry.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(leftovers, 0u);

    // A link stays a link and its target takes the bytes; the target keeps its permissions.
    std::ofstream(folder / "target.dat", std::ios::binary) << "old";
    fs::permissions(folder / "target.dat", fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(folder / "target.dat", folder / "link.dat");
    std::wstring problem;
    // The path given is the link's, so replacing the link itself would leave the target with its
    // old bytes.
    EXPECT_TRUE(PlvReplaceFileContents((folder / "link.dat").string(), bytes, problem));
    EXPECT_TRUE(fs::is_symlink(folder / "link.dat"));
    EXPECT_EQ(read(folder / "target.dat"), bytes);
    EXPECT_EQ(fs::status(folder / "target.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    fs::remove_all(folder);
}

TEST(SystemServices, ProcessorsLastErrorAndDebugOutput)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_GT(info.dwPageSize, 0u);

    SetLastError(5);
    // Starts at a value that is neither thread's error. A new thread begins with 0, whatever this
    // one has set.
    DWORD seenByOther = 99;
    std::thread([&] { seenByOther = GetLastError(); }).join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(GetLastError(), 5u);

    PlvDebugLogClear();
    // Every call is a line of its own, whatever line breaks its text starts or ends with.
    OutputDebugStringA("\nNum Threads: 8");
    OutputDebugStringW(L"--D OnClose---");
    OutputDebugStringW(L"\nString: <7*x>");
    OutputDebugStringW(L"\nTHROW 2\n");
    // A lone line break and a null pointer add nothing, so the six calls leave four lines.
    OutputDebugStringW(L"\n");
    OutputDebugStringW(nullptr);
    EXPECT_EQ(PlvDebugLogText(), L"Num Threads: 8\n--D OnClose---\nString: <7*x>\nTHROW 2\n");
}

}  // namespace
