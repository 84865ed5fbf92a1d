// Fixture pieces shared by the shell's tests: a settings folder of the test's own, the command
// line and the debug output captured, script answers for boxes.
#pragma once

#include "database/dbdatabase.h"
#include "editor/cmdline.h"
#include "runtime/wformat.h"
#include "windows/debugout.h"
#include "windows/shellsvc.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = boost::filesystem::temp_directory_path() /
                   boost::filesystem::unique_path("planivo-shell-%%%%-%%%%");
        boost::filesystem::create_directories(m_Folder);
        PlvSetSettingsFolder(m_Folder.wstring());
        PlvDebugLogClear();
        PlvClearShellExecuteRecords();
        PlvCmdLineSetSink([this](const std::string& text) { m_Output += PlvFromUtf8(text); });
        m_Database.reset(new AcDbDatabase(true, true));
        acdbHostApplicationServices()->setWorkingDatabase(m_Database.get());
        Answers({});
    }
    void TearDown() override
    {
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        m_Database.reset();
        PlvCmdLineSetSink(nullptr);
        PlvInputStart(PlvInputMode::Script);
        PlvInputClose();
        boost::filesystem::remove_all(m_Folder);
    }

    // The lines a script would hold, for the boxes and prompts that follow.
    void Answers(std::initializer_list<const wchar_t*> lines)
    {
        PlvInputStart(PlvInputMode::Script);
        for (const wchar_t* line : lines)
            PlvInputPush(line);
        PlvInputClose();
    }

    boost::filesystem::path SettingsFile() const { return m_Folder / "settings.dat"; }

    boost::filesystem::path m_Folder;
    std::wstring m_Output;
    std::unique_ptr<AcDbDatabase> m_Database;
};
