// Every input that the fuzz targets once crashed, hung or spoiled with is kept under found/ and
// read again here: the drawing reader and the settings loader must answer each with a result
// or a reason, and a drawing they accept must write back sound.
#include "tests/fuzz/dxfroundtrip.h"

#include "shell/settingsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FoundInputs(const char* kind)
{
    std::vector<std::string> names;
    const fs::path folder = fs::path(PLANIVO_SOURCE_DIR) / "tests" / "fuzz" / "found" / kind;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename() != ".keep")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    if (names.empty())
        names.push_back("");  // keeps the suite instantiated while nothing has been found
    return names;
}

std::string ReadFound(const char* kind, const std::string& name)
{
    std::ifstream in(fs::path(PLANIVO_SOURCE_DIR) / "tests" / "fuzz" / "found" / kind / name,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string CaseName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.empty() ? "none" : info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class FoundDrawing : public testing::TestWithParam<std::string> {};

TEST_P(FoundDrawing, IsRefusedOrWrittenBackSound)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no drawing kept";
    EXPECT_EQ(CheckDxfRoundTrip(ReadFound("dxf", GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FoundDrawing, testing::ValuesIn(FoundInputs("dxf")), CaseName);

class FoundSettings : public testing::TestWithParam<std::string> {};

TEST_P(FoundSettings, IsRefusedOrLoadsAgainAfterSaving)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no settings file kept";
    CSettingsData record;
    SettingsLoadReport report;
    if (!DeserializeSettings(ReadFound("settings", GetParam()), record, report)) {
        EXPECT_FALSE(report.problem.empty());
        return;
    }
    CSettingsData again;
    SettingsLoadReport reread;
    EXPECT_TRUE(DeserializeSettings(SerializeSettings(record), again, reread));
    EXPECT_TRUE(reread.resetFields.empty());
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FoundSettings, testing::ValuesIn(FoundInputs("settings")), CaseName);

}  // namespace
