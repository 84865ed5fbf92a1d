// The parts of planivo-areas that stand on their own: the command line, the number format
// and the stage clock.
#include "bench/areasoptions.h"
#include "bench/areasreport.h"
#include "bench/peakmemory.h"
#include "bench/stageclock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts a program name in front so that the list looks like a real argv. The vector is taken by
// value, so the caller's table is not changed.
AreasCommand Parse(std::vector<const char*> args, AreasOptions& options, std::string& error)
{
    args.insert(args.begin(), "planivo-areas");
    return ParseAreasOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(AreasOptionsTest, ReadsEveryFormOfTheOptions)
{
    // The tolerance is compared only when automatic is false, so the 0.0 in the other rows is just
    // a filler.
    struct Case {
        std::vector<const char*> args;
        bool automatic;
        double tolerance;
        bool islands;
        bool json;
    };
    // Covers values given as the next word and after an equals sign, options before and after the
    // drawing, and -- as the end of the options. The first row pins the defaults: automatic
    // tolerance, islands on, no JSON.
    const Case cases[] = {
        {{"a.dxf"}, true, 0.0, true, false},
        {{"a.dxf", "--tolerance", "auto", "--islands", "on"}, true, 0.0, true, false},
        {{"--json", "a.dxf", "--tolerance", "0.25"}, false, 0.25, true, true},
        {{"a.dxf", "--tolerance=1e-3", "--islands=off"}, false, 1e-3, false, false},
        {{"--islands", "off", "--", "a.dxf"}, true, 0.0, false, false},
    };
    for (const Case& c : cases) {
        AreasOptions options;
        std::string error;
        // A failed parse stops the test here, since the options would mean nothing in the checks
        // below.
        ASSERT_EQ(AreasCommand::Run, Parse(c.args, options, error)) << error;
        EXPECT_EQ("a.dxf", options.drawing);
        EXPECT_EQ(c.automatic, options.automaticTolerance);
        if (!c.automatic) {
            EXPECT_EQ(c.tolerance, options.tolerance);
        }
        EXPECT_EQ(c.islands, options.islands);
        EXPECT_EQ(c.json, options.json);
    }
}

// Each row must be refused, and the message must contain the given fragment; the wording around it
// is free to change.
TEST(AreasOptionsTest, RefusesWrongCommandLinesWithAReason)
{
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    // 1mm starts with a valid number but has a rest, and 1e999 is too large for a double. An empty
    // value after the equals sign is a bad number, while an option at the very end lacks its
    // value.
    const Case cases[] = {
        {{}, "no drawing"},
        {{"a.dxf", "--tolerance", "0"}, "positive number"},
        {{"a.dxf", "--tolerance", "-2"}, "positive number"},
        {{"a.dxf", "--tolerance", "wide"}, "positive number"},
        {{"a.dxf", "--tolerance", "1mm"}, "positive number"},
        {{"a.dxf", "--tolerance", "nan"}, "positive number"},
        {{"a.dxf", "--tolerance", "inf"}, "positive number"},
        {{"a.dxf", "--tolerance", "1e999"}, "positive number"},
        {{"a.dxf", "--tolerance="}, "positive number"},
        {{"a.dxf", "--tolerance"}, "needs a value"},
        {{"a.dxf", "--islands", "maybe"}, "on or off"},
        {{"a.dxf", "--verbose"}, "unknown option"},
        {{"a.dxf", "b.dxf"}, "only one drawing"},
    };
    for (const Case& c : cases) {
        AreasOptions options;
        std::string error;
        EXPECT_EQ(AreasCommand::Error, Parse(c.args, options, error)) << c.reason;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
}

TEST(AreasOptionsTest, HelpWinsOverEverythingElse)
{
    AreasOptions options;
    std::string error;
    // The zero tolerance alone would be an error, and it comes before --help, yet the result must
    // be Help.
    EXPECT_EQ(AreasCommand::Help, Parse({"--tolerance", "0", "--help"}, options, error));
    EXPECT_NE(std::string::npos, AreasUsage().find("--islands on|off"));
}

TEST(AreasReportTest, NumbersReadBackAsTheSameDouble)
{
    // Values that lose digits easily: a third has no finite binary or decimal form, and the last
    // one is the next double above 1.
    const double values[] = {100.0,  0.1,     1.0 / 3.0,         3.141592653589793,
                             1e-300, -2.5e17, 1.0000000000000002};
    for (double value : values) {
        const std::string text = FormatFullPrecision(value);
        EXPECT_EQ(value, std::strtod(text.c_str(), nullptr)) << text;
        // A comma would mean that a locale's decimal separator had slipped in.
        EXPECT_EQ(std::string::npos, text.find(',')) << text;
    }
    EXPECT_EQ("100", FormatFullPrecision(100.0));
    // JSON has no notation for NaN or infinity, so both are written as null.
    EXPECT_EQ("null", FormatFullPrecision(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ("null", FormatFullPrecision(-std::numeric_limits<double>::infinity()));
}

// The JSON keys, the text columns and the header must name the fields in the same order; whole
// numbers appear without a decimal point.
TEST(AreasReportTest, RowsInBothForms)
{
    FoundAreaRow row;
    row.index = 3;
    row.area = 64.0;
    row.perimeter = 0.1;
    row.x = -1.5;
    row.y = 1e-20;
    EXPECT_EQ("{\"index\":3,\"area\":64,\"perimeter\":0.1,\"x\":-1.5,\"y\":1e-20}",
              FormatAreaJson(row));
    EXPECT_EQ("3\t64\t0.1\t-1.5\t1e-20", FormatAreaText(row));
    EXPECT_EQ("index\tarea\tperimeter\tx\ty", AreaTextHeader());
}

TEST(StageClockTest, NestedStagesAndStagesCutShort)
{
    StageClock clock;
    clock.Begin("outer");
    clock.Begin("inner");
    clock.Begin("left open");
    // Ending inner also closes the stage still open inside it, which is then recorded as not
    // ended.
    clock.End("inner");
    // A name that is not open must change nothing: outer stays open, so next starts at depth 1.
    clock.End("not open");
    clock.Begin("next");
    clock.EndAll();

    const std::vector<StageRecord>& records = clock.Records();
    // Records stand in the order of their Begin calls. The count is asserted first because the
    // loop indexes the two arrays with it.
    ASSERT_EQ(4u, records.size());
    const int depths[] = {0, 1, 2, 1};
    const bool ended[] = {false, true, false, false};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(depths[i], records[i].depth) << records[i].name;
        EXPECT_EQ(ended[i], records[i].ended) << records[i].name;
        EXPECT_GE(records[i].milliseconds, 0.0);
        EXPECT_GE(records[i].cpuMilliseconds, 0.0);
    }
    const std::string report = clock.Report();
    // Two spaces per level: the stage at depth 2 is indented by four.
    EXPECT_NE(std::string::npos, report.find("\n    left open")) << report;
    EXPECT_NE(std::string::npos, report.find("(not ended)")) << report;
    EXPECT_NE(std::string::npos, report.find("\ntotal")) << report;
}

// Touches every page so that the memory is resident.
std::unique_ptr<char[]> TouchMemory(size_t bytes)
{
    std::unique_ptr<char[]> block(new char[bytes]);
    std::memset(block.get(), 1, bytes);
    return block;
}

// Allocates 96 MiB in the first stage only and checks that the nested stage sees it and that,
// where peaks can be kept apart, the later stage does not.
TEST(StageClockTest, EachStageHasItsOwnPeak)
{
    if (ReadPeakResidentKib() < 0)
        GTEST_SKIP() << "the kernel does not tell the peak resident size";
    // 96 MiB; shifted right by 10 it is 98304 KiB, the unit of the peaks.
    const size_t kBytes = 96u << 20;
    StageClock clock;
    clock.Begin("large");
    {
        std::unique_ptr<char[]> block = TouchMemory(kBytes);
        // Allocates nothing itself, but the block is still resident, so its peak must include the
        // block too.
        clock.Begin("nested large");
        clock.End("nested large");
    }
    // The block is already freed here, so the stage must report its peak and not the memory in use
    // at its end.
    clock.End("large");
    clock.Begin("small");
    clock.End("small");

    const std::vector<StageRecord>& records = clock.Records();
    ASSERT_EQ(3u, records.size());
    const int64_t large = records[0].peakKib;
    EXPECT_GE(large, static_cast<int64_t>(kBytes >> 10));
    EXPECT_GE(records[1].peakKib, static_cast<int64_t>(kBytes >> 10));
    EXPECT_GE(clock.ProcessPeakKib(), large);
    // With separate peaks the small stage must lie more than half a block, 49152 KiB, below the
    // large one, which leaves room for memory the process keeps. Otherwise the peak is that of the
    // whole process and cannot fall.
    if (clock.PeaksPerStage())
        EXPECT_LT(records[2].peakKib, large - static_cast<int64_t>(kBytes >> 11));
    else
        EXPECT_GE(records[2].peakKib, large);
}

}  // namespace
