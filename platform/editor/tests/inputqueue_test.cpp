/*
 * Feeds lines into the shared input queue and checks which reader gets each of them: a command
 * prompt, a box that wants an answer, or a pump acting for a main loop. Lines are loaded with
 * FeedScript or PlvInputPush and read back in order, so a line taken by the wrong reader shows up
 * in the next assertion. A script that runs out makes a read return false, while an empty console
 * queue makes it wait, so the console cases push from a second thread. Further cases cover the
 * layout of prompts and echoes, the words that count as escape, answer or verb, and the message
 * pump.
 */
#include "editor/tests/capturedcommandline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(PlvInput, PromptsTakeLinesInOrderUntilTheEnd)
{
    CapturedCommandLine out;
    FeedScript({L"PLANIVO", L"", L"ALL"});
    std::wstring line;
    ASSERT_TRUE(PlvInputRead(line));
    EXPECT_EQ(line, L"PLANIVO");
    ASSERT_TRUE(PlvInputRead(line));
    // An empty line is real input, as when Enter is pressed alone; only the return value tells it
    // from the end of the script.
    EXPECT_EQ(line, L"");
    ASSERT_TRUE(PlvInputRead(line));
    EXPECT_EQ(line, L"ALL");
    EXPECT_FALSE(PlvInputRead(line));
    EXPECT_TRUE(PlvInputAtEnd());
}

TEST(PlvInput, BoxesTakeAnswersAndLeaveOtherLines)
{
    CapturedCommandLine out;
    FeedScript({L"answer  Yes ", L"PLVO", L"answer no"});
    std::wstring answer;
    ASSERT_TRUE(PlvInputReadAnswer(answer));
    // The leading word and the blanks around the rest are gone, but the capital of "Yes" is kept.
    EXPECT_EQ(answer, L"Yes");
    // The next line is a command, which no box may take: the box takes its default.
    EXPECT_FALSE(PlvInputReadAnswer(answer));
    std::wstring line;
    ASSERT_TRUE(PlvInputRead(line));
    EXPECT_EQ(line, L"PLVO");
    ASSERT_TRUE(PlvInputReadAnswer(answer));
    EXPECT_EQ(answer, L"no");
    EXPECT_FALSE(PlvInputReadAnswer(answer));
}

TEST(PlvInput, AtTheConsoleAnyLineAnswersABox)
{
    CapturedCommandLine out;
    PlvInputStart(PlvInputMode::Console);
    // This line lacks the word "answer", so in a script a box would have left it in the queue.
    PlvInputPush(L"ok");
    std::wstring answer;
    ASSERT_TRUE(PlvInputReadAnswer(answer));
    EXPECT_EQ(answer, L"ok");
    // A box at the console waits for the person to type.
    std::atomic<bool> done{false};
    std::thread box([&] {
        std::wstring a;
        EXPECT_TRUE(PlvInputReadAnswer(a));
        EXPECT_EQ(a, L"cancel");
        done = true;
    });
    // The word "answer" is still stripped at the console, so the box sees "cancel". It makes no
    // difference whether this push comes before or after the box starts to wait.
    PlvInputPush(L"answer cancel");
    box.join();
    EXPECT_TRUE(done);
}

TEST(PlvInput, AWorkerBoxWaitsWhileTheMainLoopsPumpHasLinesToTake)
{
    CapturedCommandLine out;
    FeedScript({L"click IDOK", L"wait 10", L"answer retry", L"LATER"});
    PlvInputPump pump([](const std::wstring& line) {
        const std::wstring w = PlvFirstWord(line);
        return w == L"click" || w == L"wait";
    });
    std::wstring boxAnswer;
    std::atomic<bool> answered{false};
    // The front line belongs to the pump, so the worker must wait for it to go instead of falling
    // back to its default. Only after "click IDOK" and "wait 10" are taken does "answer retry"
    // reach the front.
    std::thread worker([&] { answered = PlvInputReadAnswer(boxAnswer); });
    std::vector<std::wstring> taken;
    while (taken.size() < 2) {
        std::wstring line;
        if (pump.tryTake(line))
            taken.push_back(line);
        else
            std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(boxAnswer, L"retry");
    EXPECT_EQ(taken, (std::vector<std::wstring>{L"click IDOK", L"wait 10"}));
    std::wstring line;
    // "LATER" fails the pump's filter, so tryTake returns false and leaves the line for an
    // ordinary prompt.
    EXPECT_FALSE(pump.tryTake(line));
    ASSERT_TRUE(PlvInputRead(line));
    EXPECT_EQ(line, L"LATER");
}

TEST(PlvInput, APumpOnTheBoxsOwnThreadDoesNotMakeItWait)
{
    CapturedCommandLine out;
    FeedScript({L"click IDOK"});
    // The filter would accept the line, but this thread cannot run its pump while it sits in the
    // read, so waiting would never end.
    PlvInputPump pump([](const std::wstring&) { return true; });
    std::wstring answer;
    EXPECT_FALSE(PlvInputReadAnswer(answer));
}

TEST(PlvInput, SentStringsRunBeforeWaitingLines)
{
    CapturedCommandLine out;
    FeedScript({L"second"});
    PlvInputPushFront(L"first");
    std::wstring line;
    ASSERT_TRUE(PlvInputRead(line));
    EXPECT_EQ(line, L"first");
}

TEST(PlvCmdLine, PromptsStartOnANewLineAndScriptAnswersAreEchoed)
{
    CapturedCommandLine out;
    FeedScript({});
    PlvCmdLineWrite(L"\nPlanivo v. 2.1.30 started...");
    PlvCmdLinePrompt(L"Select objects:");
    PlvCmdLineEcho(L"ALL");
    PlvCmdLinePrompt(L"\nPick internal point:");
    PlvCmdLineEndLine();
    // The first prompt gets a line break because text stands before it. The second brings its own,
    // but the echo of "ALL" has already ended the line, so no blank line appears.
    EXPECT_EQ(out.text(),
              L"\nPlanivo v. 2.1.30 started...\nSelect objects: ALL\nPick internal point:\n");
}

TEST(PlvScriptWords, EscapeAnswerAndVerbs)
{
    EXPECT_TRUE(PlvIsEscapeLine(L" esc "));
    EXPECT_TRUE(PlvIsEscapeLine(L"^C"));
    EXPECT_FALSE(PlvIsEscapeLine(L"escape"));
    std::wstring rest;
    EXPECT_TRUE(PlvIsAnswerLine(L"Answer link 2", &rest));
    EXPECT_EQ(rest, L"link 2");
    EXPECT_FALSE(PlvIsAnswerLine(L"answers"));

    CapturedCommandLine out;
    std::wstring seen;
    // The handler gets the text after the verb. Returning false reports a script error, yet
    // dispatch still returns true because the verb was found.
    PlvRegisterScriptVerb(L"frob", [&](const std::wstring& args) {
        seen = args;
        return args != L"bad";
    });
    EXPECT_TRUE(PlvIsScriptVerb(L"FROB 1 2"));
    EXPECT_TRUE(PlvDispatchScriptVerb(L"frob 1 2"));
    EXPECT_EQ(seen, L"1 2");
    EXPECT_FALSE(PlvScriptErrorReported());
    EXPECT_TRUE(PlvDispatchScriptVerb(L"frob bad"));
    EXPECT_TRUE(PlvScriptErrorReported());
    // The handler holds a reference to a local, so it must be unregistered before the test
    // returns.
    PlvUnregisterScriptVerb(L"frob");
    EXPECT_FALSE(PlvDispatchScriptVerb(L"frob 1"));
}

}  // namespace

namespace {

TEST(PlvInput, TheMessagePumpRunsBeforeEveryLineAndWhileTheConsoleWaits)
{
    CapturedCommandLine out;
    std::atomic<int> pumped{0};
    PlvSetMessagePump([&] { ++pumped; });
    FeedScript({L"a", L"b"});
    std::wstring line;
    ASSERT_TRUE(PlvInputRead(line));
    ASSERT_TRUE(PlvInputRead(line));
    EXPECT_EQ(pumped.load(), 2);

    // At the console the pump keeps running until the person types.
    PlvInputStart(PlvInputMode::Console);
    std::thread typist([&] {
        // Two runs are already counted, so the typist pushes only after three more have happened
        // during the wait. If the pump stopped while the console waits, this test would hang.
        while (pumped.load() < 5)
            std::this_thread::yield();
        PlvInputPush(L"typed");
    });
    ASSERT_TRUE(PlvInputRead(line));
    typist.join();
    EXPECT_EQ(line, L"typed");
    EXPECT_GE(pumped.load(), 5);
    PlvSetMessagePump(nullptr);
}

}  // namespace
