// The command run end to end in planivo-host: the progress dialog in front of the collection
// and the search, its end codes, a cancel by script and what is left after it. The module is
// the product with a probe (runprobe.cpp) that can hold the work until the script cancels, so
// that nothing here depends on how fast the work is.
#include "hostrunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

HostRun RunProbed(const std::string& dir, const std::string& drawing, const std::string& script,
                  std::vector<std::string> extra = {})
{
    std::vector<std::string> args{drawing,           "--module",        ProbeModulePath(),
                                  "--settings-dir",  dir + "/settings", "--debug-log",
                                  dir + "/debug.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    // In the test's folder, where the main job saves its picture of the drawing.
    return RunHostIn(dir, args, script);
}

// The text between the first occurrence of `from` and the next occurrence of `to` (or the end).
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t begin = text.find(from);
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = text.find(to, begin + from.size());
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Width and height from a PNG's header; zero when the file is not a PNG.
struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

PngSize ReadPngSize(const std::string& bytes)
{
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    PngSize size;
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return size;
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    size.width = word(16);
    size.height = word(20);
    return size;
}

const char* const kOpensClear =
    "[probe] progress dialog opens in mode 100 with the cancel flag clear";
const char* const kCollectionStatus =
    "[probe] collection starts under the status \"Data preparation in progress...\"";
const char* const kSearchStatus =
    "[probe] search starts under the status \"Processing in progress...\"";
const char* const kCleanEnd =
    "[probe] run ended; the temporary block is missing\n[probe] settings saved";

// The main job of the README, watched: the dialog lines it waits for are shown, the search
// finds the areas and the dialog ends by itself.
TEST(CommandRunInHost, TheMainJobFindsTheAreasOfTheBundledDrawingBehindTheProgressDialog)
{
    const std::string dir = FreshDir("e2e_main_job");
    const std::string script =
        "probe watch\n" + ReadFile(SourcePath("examples/areas.scr")) + "\nprobe state\n";
    const HostRun run = RunProbed(dir, SourcePath("examples/floorplan.dxf"), script);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("wait until Processing in progress..."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("was not shown"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(kOpensClear), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(kCollectionStatus), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(kSearchStatus), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[probe] search runs at priority 2"), std::string::npos)
        << "the highest\n"
        << run.out;
    EXPECT_NE(run.out.find("[probe] progress dialog ended with 2; run state 2"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("[probe] pick mode with 4 areas"), std::string::npos)
        << "three rooms and the column\n"
        << run.out;
    EXPECT_NE(run.out.find(kCleanEnd), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[probe] run state 2; cancel flag clear"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Closed area was not found!"), std::string::npos) << run.out;
    const std::string log = ReadFile(dir + "/debug.log");
    EXPECT_EQ(log.find("THREAD_ERROR"), std::string::npos) << log;
}

TEST(CommandRunInHost, ARunWithoutClosedAreasEndsByItselfWithoutThePickMode)
{
    struct Case {
        const char* name;
        const char* drawing;
        const char* answer;  // the script's answer to the search's warning box
        const char* end;
        bool searched;
    } cases[] = {
        // The box comes from the search's worker thread while the dialog waits on the main
        // thread; the script answers it there.
        {"open curves", "msp.add_line((0, 0), (10, 0))\nmsp.add_line((0, 5), (10, 6))\n",
         "answer OK\n", "[probe] progress dialog ended with 2; run state 1", true},
        // No search runs, but the user is still told why nothing follows.
        {"no curve at all", "msp.add_text('Plan', dxfattribs={'insert': (0, 0), 'height': 1})\n",
         "answer OK\n", "[probe] progress dialog ended with 2; run state 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = FreshDir("e2e_none_" + std::to_string(&c - cases));
        const std::string drawing = dir + "/none.dxf";
        ASSERT_TRUE(MakeDrawing(drawing, c.drawing));
        const HostRun run =
            RunProbed(dir, drawing, std::string("probe watch\nPLANIVO\nALL\n\n") + c.answer);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("Closed area was not found!"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(kSearchStatus) != std::string::npos, c.searched)
            << "a search only for curves\n"
            << run.out;
        EXPECT_NE(run.out.find(c.end), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("[probe] pick mode"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(kCleanEnd), std::string::npos) << run.out;
    }
}

// A drawing whose rooms are block references, so that the run fills its temporary block.
std::string DrawingWithBlocks(const std::string& dir)
{
    const std::string drawing = dir + "/blocks.dxf";
    const bool made =
        MakeDrawing(drawing, "room = doc.blocks.new('ROOM')\n"
                             "room.add_lwpolyline([(0, 0), (4, 0), (4, 3), (0, 3)], close=True)\n"
                             "msp.add_blockref('ROOM', (0, 0))\n"
                             "msp.add_blockref('ROOM', (10, 0))\n"
                             "msp.add_circle((20, 20), 2)\n");
    return made ? drawing : std::string();
}

TEST(CommandRunInHost, ACancelByScriptEndsTheRunWith333AndTheNextRunStartsClear)
{
    struct Case {
        const char* name;
        const char* hold;
        const char* waitLines;  // what the script waits for before it cancels
        const char* cancel;
        const char* held;  // what the probe says while it holds
        const char* stateAfter;
    } cases[] = {
        {"cancel during the collection", "collection",
         "wait until Data preparation in progress...\n", "click 2", "[probe] collection held",
         "[probe] run state 0; cancel flag set"},
        {"cancel during the search", "search",
         "wait until Processing in progress...\nwait until Elapsed time: 00:01.\nshot SHOT\n",
         "click 2", "[probe] search held in stage", "[probe] run state 1; cancel flag set"},
        {"close box during the search", "search", "wait until Processing in progress...\n",
         "click CLOSE", "[probe] search held in stage", "[probe] run state 1; cancel flag set"},
        // Esc while the script waits: the key reaches the dialog through the host's own
        // message loop, not the dialog manager's.
        {"Esc during the collection", "collection", "wait until Data preparation in progress...\n",
         "key ESC\nwait 300", "[probe] collection held", "[probe] run state 0; cancel flag set"},
        {"Esc during the search", "search", "wait until Processing in progress...\n",
         "key ESC\nwait 300", "[probe] search held in stage",
         "[probe] run state 1; cancel flag set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = FreshDir("e2e_cancel_" + std::to_string(&c - cases));
        const std::string drawing = DrawingWithBlocks(dir);
        ASSERT_FALSE(drawing.empty());
        const std::string shot = dir + "/progress.png";
        std::string waits = c.waitLines;
        const std::size_t marker = waits.find("SHOT");
        if (marker != std::string::npos)
            waits.replace(marker, 4, shot);
        const std::string script = std::string("probe hold ") + c.hold + "\nPLANIVO\nALL\n\n" +
                                   waits + c.cancel +
                                   "\nprobe state\nprobe release\nPLANIVO\nALL\n\nprobe state\n";
        const HostRun run = RunProbed(dir, drawing, script);
        EXPECT_EQ(run.status, 0) << run.out << run.err;

        const std::string cancelled =
            Between(run.out, "Planivo v. 2.1.30 started...", "Planivo v. 2.1.30 started...");
        EXPECT_NE(cancelled.find(kOpensClear), std::string::npos) << run.out;
        EXPECT_NE(cancelled.find(c.held), std::string::npos) << run.out;
        EXPECT_NE(cancelled.find("released by the cancel"), std::string::npos) << run.out;
        EXPECT_NE(cancelled.find("[probe] progress dialog ended with 333"), std::string::npos)
            << run.out;
        EXPECT_EQ(cancelled.find("[probe] pick mode"), std::string::npos) << run.out;
        EXPECT_EQ(cancelled.find("Closed area was not found!"), std::string::npos) << run.out;
        EXPECT_NE(cancelled.find(kCleanEnd), std::string::npos) << run.out;
        EXPECT_NE(cancelled.find(c.stateAfter), std::string::npos) << run.out;

        const std::size_t second = run.out.rfind("Planivo v. 2.1.30 started...");
        ASSERT_NE(second, std::string::npos);
        const std::string next = run.out.substr(second);
        EXPECT_NE(next.find(kOpensClear), std::string::npos) << run.out;
        EXPECT_NE(next.find("[probe] progress dialog ended with 2; run state 2"), std::string::npos)
            << run.out;
        EXPECT_NE(next.find("[probe] pick mode with 3 areas"), std::string::npos) << run.out;
        EXPECT_NE(next.find("[probe] run state 2; cancel flag clear"), std::string::npos)
            << run.out;

        if (marker != std::string::npos) {
            // The label advanced while the search was held, and the picture was taken then.
            EXPECT_NE(cancelled.find("[probe] elapsed time went from \"Elapsed time: 00:"),
                      std::string::npos)
                << run.out;
            EXPECT_NE(cancelled.find("to \"Elapsed time: 00:01."), std::string::npos) << run.out;
            EXPECT_NE(cancelled.find("; the temporary block is there"), std::string::npos)
                << run.out;
            const PngSize size = ReadPngSize(ReadFile(shot));
            EXPECT_GT(size.width, 300u);
            EXPECT_GT(size.height, 60u);
            EXPECT_LT(size.height, size.width);
        }
    }
}

// A plan of rooms with columns, large enough that every stage of the search has many items
// to loop over.
std::string RoomPlan(const std::string& dir)
{
    const std::string drawing = dir + "/rooms.dxf";
    const bool made = MakeDrawing(
        drawing, "for i in range(30):\n"
                 "    for j in range(20):\n"
                 "        x, y = i * 40.0, j * 30.0\n"
                 "        msp.add_lwpolyline([(x, y), (x + 40, y), (x + 40, y + 30), (x, y + 30)],"
                 " close=True)\n"
                 "        msp.add_circle((x + 10, y + 10), 3)\n"
                 "        msp.add_arc((x + 30, y + 20), 4, 0, 180)\n"
                 "        msp.add_line((x + 26, y + 20), (x + 34, y + 20))\n");
    return made ? drawing : std::string();
}

// A cancel in the middle of any stage of the work ends that very stage: no later stage begins
// but the clean-up, the dialog ends with 333 and the run leaves nothing behind.
TEST(CommandRunInHost, ACancelInAnyStageEndsThatStage)
{
    const std::string dir = FreshDir("e2e_cancel_stages");
    const std::string drawing = RoomPlan(dir);
    ASSERT_FALSE(drawing.empty());
    const char* const stages[] = {"collection",   "planes",          "projection", "elements",
                                  "element sets", "closed elements", "tracing",    "result"};
    for (const char* stage : stages) {
        SCOPED_TRACE(stage);
        const HostRun run =
            RunProbed(dir, drawing, std::string("probe cancel ") + stage + "\nPLANIVO\nALL\n\n");
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("[probe] progress dialog ended with 333"), std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("[probe] pick mode"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(kCleanEnd), std::string::npos) << run.out;
        const std::string set = std::string(stage) == "collection"
                                    ? "[probe] cancel set as the collection starts"
                                    : std::string("[probe] cancel set as stage ") + stage;
        EXPECT_NE(run.out.find(set), std::string::npos) << run.out;
        // Only the clean-up may still begin once the cancel is set.
        std::size_t at = 0;
        while ((at = run.out.find("[probe] stage ", at)) != std::string::npos) {
            const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
            EXPECT_EQ(line, "[probe] stage cleanup begins after the cancel") << run.out;
            ++at;
        }
    }
}

// Every "[probe] pick mode with N areas" line of the output, in order.
std::vector<std::string> PickModeLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = out.find("[probe] pick mode with ", at)) != std::string::npos) {
        lines.push_back(out.substr(at, out.find('\n', at) - at));
        ++at;
    }
    return lines;
}

// A cancel in the long stages leaves the run's elements and areas to the release thread. The
// probe puts a slow item ahead of them, so that they are still pending when the next run
// starts and when the module is unloaded: the next run waits for them and finds every area
// again, and the unload frees them before the module goes.
TEST(CommandRunInHost, ACancelInALongStageLeavesTheFreeingBehindAndNothingPending)
{
    const std::string dir = FreshDir("e2e_cancel_release");
    const std::string drawing = RoomPlan(dir);
    ASSERT_FALSE(drawing.empty());
    const std::string run = "PLANIVO\nALL\n\n";
    // A run that finds its areas waits in the pick mode until Esc.
    const std::string picked = run + "ESC\n";
    for (const char* stage : {"element sets", "tracing", "result"}) {
        SCOPED_TRACE(stage);
        const std::string cancelled = std::string("probe slow release\nprobe cancel ") + stage +
                                      "\n" + run + "probe release\n";
        const std::string script = "probe watch\n" + picked + cancelled + picked + cancelled +
                                   "unload\nload " + ProbeModulePath() + "\nprobe watch\n" + picked;
        const HostRun host = RunProbed(dir, drawing, script);
        EXPECT_EQ(host.status, 0) << host.out << host.err;

        // An uncancelled run, the one after the first cancel, the one after the reload.
        const std::vector<std::string> picks = PickModeLines(host.out);
        ASSERT_EQ(picks.size(), 3u) << host.out;
        EXPECT_NE(picks[0], "[probe] pick mode with 0 areas");
        EXPECT_EQ(picks[1], picks[0]);
        EXPECT_EQ(picks[2], picks[0]);

        const std::string freed = "[probe] slow release freed with ";
        const std::string opens = "[probe] progress dialog opens";
        const std::size_t firstFreed = host.out.find(freed);
        const std::size_t secondFreed = host.out.find(freed, firstFreed + 1);
        ASSERT_NE(secondFreed, std::string::npos) << host.out;
        // The run after the first cancel opens its dialog only once the release is done.
        const std::size_t firstCancel = host.out.find("[probe] progress dialog ended with 333");
        ASSERT_NE(firstCancel, std::string::npos) << host.out;
        EXPECT_LT(firstFreed, host.out.find(opens, firstCancel)) << host.out;
        // The second cancel's release ends before the module is loaded again.
        const std::size_t secondCancel =
            host.out.find("[probe] progress dialog ended with 333", firstCancel + 1);
        ASSERT_NE(secondCancel, std::string::npos) << host.out;
        EXPECT_LT(secondCancel, secondFreed);
        EXPECT_LT(secondFreed, host.out.find(opens, secondCancel)) << host.out;
        EXPECT_EQ(host.out.find("THREAD_ERROR"), std::string::npos) << host.out;
    }
}

}  // namespace
