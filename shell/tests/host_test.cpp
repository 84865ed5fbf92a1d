// The settings file of the module as the host program runs it.
#include "shell/settingsfile.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace fs = boost::filesystem;

namespace {
// Exit code and printed text of one host run. The status stays -1 when the host could not be
// started or did not exit normally.
struct HostRun {
    int status = -1;
    std::string output;
};

// Gives each test a folder of its own with a drawing and an empty settings folder, so no test sees
// another's settings file.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each percent sign becomes a random hexadecimal digit, which keeps tests running side by
        // side apart.
        m_Folder = fs::temp_directory_path() / fs::unique_path("planivo-host-%%%%-%%%%");
        fs::create_directories(m_Folder / "settings");
        m_Drawing = m_Folder / "square.dxf";
        const std::string make =
            "/usr/bin/python3 -c \"import ezdxf; d = ezdxf.new(); "
            "d.modelspace().add_lwpolyline([(0,0),(10,0),(10,10),(0,10)], close=True); "
            "d.saveas('" +
            m_Drawing.string() + "')\"";
        // A failed assertion here skips the test body, so no host is started without a drawing;
        // TearDown still removes the folder.
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    HostRun Run(const std::string& script, const std::string& locale)
    {
        const fs::path scriptFile = m_Folder / "run.scr";
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before the host reads it.
        std::ofstream(scriptFile.string()) << script;
        const std::string command =
            std::string(PLANIVO_BINARY_DIR) + "/bin/planivo-host " + m_Drawing.string() +
            " --script " + scriptFile.string() + " --locale " + locale + " --settings-dir " +
            (m_Folder / "settings").string() + " --debug-log " + DebugLog().string() + " 2>&1";
        HostRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return run;
        char buffer[4096];
        size_t n;
        // Reads to the end of the output before pclose closes the pipe and waits for the host.
        // Appending by count keeps zero bytes as well.
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            run.output.append(buffer, n);
        const int status = pclose(pipe);
        // pclose returns a wait status, not an exit code; a host ended by a signal gives -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    fs::path DebugLog() const { return m_Folder / "debug.log"; }
    fs::path SettingsFile() const { return m_Folder / "settings" / "settings.dat"; }

    // Moves on by one character after each hit, so overlapping hits count too: "aa" occurs twice
    // in "aaa".
    static int Count(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (std::string::size_type at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++count;
        return count;
    }

    fs::path m_Folder;
    fs::path m_Drawing;
};
}  // namespace

TEST_F(HostTest, EveryRunWritesTheSettingsFileInTheHostsFolder)
{
    const HostRun run = Run("PLANIVO\n\n", "1033");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "\nPlanivo v. 2.1.30 started..."), 1) << run.output;
    ASSERT_TRUE(fs::exists(SettingsFile()));
    std::ifstream file(SettingsFile().string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // Boost writes this signature at the head of its archives, so finding it shows that a real
    // archive was saved.
    EXPECT_NE(bytes.find("serialization::archive"), std::string::npos);
    // Saving may leave nothing beside the settings file, such as a temporary file.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_Folder / "settings"))
        EXPECT_EQ(entry.path().filename().string(), "settings.dat");
}

TEST_F(HostTest, DamagedSettingsFileIsToldAndReplaced)
{
    // A hundred equal bytes have no archive signature, so the load must call the file unusable.
    std::ofstream(SettingsFile().string(), std::ios::binary) << std::string(100, '\x7F');
    const HostRun run = Run("PLANIVO\n\n", "1033");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "started...\nThe settings file is damaged or unreadable; the "
                                "default settings are used."),
              1)
        << run.output;

    std::ifstream log(DebugLog().string());
    const std::string logText((std::istreambuf_iterator<char>(log)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(logText.find("Settings file not used"), std::string::npos) << logText;
    // The damaged file had exactly 100 bytes; another size shows that the run wrote a new one over
    // it.
    EXPECT_NE(fs::file_size(SettingsFile()), 100u);
}

TEST_F(HostTest, ThirteenDecimalPlacesAreResetAndTheUsersOtherChoicesKept)
{
    CSettingsData stored;
    stored.m_DecimalPlaces = 13;
    stored.m_IndexPrefix = L"Room ";
    stored.m_FavoriteColor = 0x00FF8040;
    SaveSettingsFile(stored, SettingsFile());

    // Two runs in one host session: the start line comes twice but the note once, because the
    // first run saves the repaired record.
    const HostRun run = Run("PLANIVO\n\nPLANIVO\n\n", "1033");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "started..."), 2) << run.output;
    EXPECT_EQ(Count(run.output, "The settings file held values out of range; reset to their "
                                "defaults: decimal places."),
              1)
        << run.output;

    CSettingsData saved;
    LoadSettingsFile(saved, SettingsFile());
    // Compared with a fresh record, so the test holds if the default itself is changed.
    EXPECT_EQ(saved.m_DecimalPlaces, CSettingsData().m_DecimalPlaces);
    EXPECT_EQ(saved.m_IndexPrefix, L"Room ");
    EXPECT_EQ(saved.m_FavoriteColor, 0x00FF8040u);
}
