/*
 * Answers message boxes and task dialogs from a script instead of a user, then checks the button
 * returned, the printed text and the notifications sent. FeedScript supplies the lines before a
 * box is opened, and a box that finds no usable answer takes its default button.
 * CapturedCommandLine collects what is printed while it is in scope. The callback tests share
 * g_notes and g_keepOpen, so they clear the notes before use and put the counter back to 0.
 */
#include "editor/tests/capturedcommandline.h"
#include "windows/win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(MessageBoxW, AnswersTableAndDefaults)
{
    struct Case {
        UINT type;
        std::vector<std::wstring> script;
        int expected;
        // True when an answer was given that the box has no button for; a script with no answer in
        // it is not an error.
        bool scriptError;
    } cases[] = {
        {MB_OK | MB_ICONWARNING, {L"answer ok"}, IDOK, false},
        {MB_OK, {L"answer esc"}, IDOK, false},
        {MB_OK, {}, IDOK, false},
        {MB_YESNOCANCEL, {L"answer cancel"}, IDCANCEL, false},
        {MB_YESNOCANCEL, {L"answer ESC"}, IDCANCEL, false},
        {MB_YESNOCANCEL, {L"answer idno"}, IDNO, false},
        {MB_YESNO, {L"answer 7"}, IDNO, false},
        {MB_YESNO, {L"answer esc"}, IDYES, true},
        {MB_YESNO | MB_DEFBUTTON2, {}, IDNO, false},
        {MB_YESNO | MB_DEFBUTTON2, {L"PLANIVO"}, IDNO, false},
        {MB_CANCELTRYCONTINUE, {L"answer try again"}, IDTRYAGAIN, false},
        {MB_RETRYCANCEL, {L"answer maybe"}, IDRETRY, true},
    };
    // MB_YESNO has no Cancel, so "answer esc" is reported and the default IDYES returned, whereas
    // MB_OK takes it as OK. "answer 7" picks IDNO by its number. The line "PLANIVO" is no answer
    // at all, so the second button is taken without an error.
    for (const Case& c : cases) {
        CapturedCommandLine out;
        FeedScript(c.script);
        EXPECT_EQ(MessageBoxW(nullptr, L"Text", L"Caption", c.type), c.expected) << c.type;
        EXPECT_EQ(PlvScriptErrorReported(), c.scriptError) << c.type;
        EXPECT_NE(out.text().find(L"[Caption]"), std::wstring::npos);
    }
}

TEST(MessageBoxW, IsPrintedWholeAndLogged)
{
    CapturedCommandLine out;
    FeedScript({});
    PlvDebugLogClear();
    MessageBoxW(nullptr, L"Closed area was not found!", L"Planivo Message", MB_ICONWARNING);
    // The caption comes with the icon's word, then the text, the buttons and the choice made. With
    // an empty script that choice is the default, OK.
    EXPECT_EQ(out.text(), L"[Planivo Message] (warning)\nClosed area was not found!\n[OK]\n> OK\n");
    EXPECT_NE(PlvDebugLogText().find(L"Closed area was not found!"), std::wstring::npos);
}

TEST(MessageBoxW, ManyWorkerThreadsAtOnceEachGetAnAnswer)
{
    CapturedCommandLine out;
    // Four answers for six boxes. Which threads get them depends on timing, so only the totals are
    // checked: four IDNO, and two defaults of IDYES.
    FeedScript({L"answer no", L"answer no", L"answer no", L"answer no"});
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized after, so each thread can write its own
    // element without a lock.
    std::vector<int> answers(6, 0);
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back(
            [&, i] { answers[i] = MessageBoxW(nullptr, L"?", L"Workers", MB_YESNO); });
    for (std::thread& t : threads)
        t.join();
    int no = 0, yes = 0;
    for (int a : answers)
        (a == IDNO ? no : yes) += 1;
    EXPECT_EQ(no, 4);
    EXPECT_EQ(yes, 2);
}

struct Notification {
    UINT msg;
    WPARAM wParam;
    // A copy of the link target, filled for TDN_HYPERLINK_CLICKED only, since lParam is not read
    // as a string for other notifications.
    std::wstring text;
};
std::vector<Notification> g_notes;
// How many more button clicks the callback will refuse.
int g_keepOpen = 0;

HRESULT recordNotification(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LONG_PTR refData)
{
    // The 77 comes from lpCallbackData in aboutConfig and must arrive unchanged.
    EXPECT_EQ(refData, 77);
    g_notes.push_back(
        {msg, wParam,
         msg == TDN_HYPERLINK_CLICKED ? reinterpret_cast<const wchar_t*>(lParam) : L""});
    if (msg == TDN_BUTTON_CLICKED && g_keepOpen > 0) {
        --g_keepOpen;
        // S_FALSE after a button click asks the dialog to stay open; S_OK lets it close.
        return S_FALSE;
    }
    return S_OK;
}

TASKDIALOGCONFIG aboutConfig()
{
    TASKDIALOGCONFIG c;
    // Clears the fields that are not set below, so that no stray pointer or flag is passed on.
    std::memset(&c, 0, sizeof c);
    c.cbSize = sizeof c;
    // Cancellation has to be allowed for Esc to work here, because Close is the only button. The
    // link markup is read only with the hyperlink flag.
    c.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    c.dwCommonButtons = TDCBF_CLOSE_BUTTON;
    c.pszWindowTitle = L"About Program";
    c.pszMainIcon = TD_INFORMATION_ICON;
    c.pszMainInstruction = L"Planivo for AutoCAD";
    c.pszContent = L"Version: 2.1.30\nWebsite: <a "
                   L"href=\"101*https://planivo.example.com/index.html\">planivo.example.com</a>";
    c.pfCallback = recordNotification;
    c.lpCallbackData = 77;
    return c;
}

TEST(TaskDialogIndirect, NotifiesInTheRealOrderAndPassesLinkTargets)
{
    CapturedCommandLine out;
    // Clicking the link leaves the dialog open, so a second answer is needed to close it.
    FeedScript({L"answer link 1", L"answer close"});
    g_notes.clear();
    const TASKDIALOGCONFIG c = aboutConfig();
    int button = 0;
    ASSERT_EQ(TaskDialogIndirect(&c, &button, nullptr, nullptr), S_OK);
    EXPECT_EQ(button, IDCLOSE);
    // Two notifications on opening, one for the link, one for the button and one on closing. An
    // assertion, because the entries are indexed below.
    ASSERT_EQ(g_notes.size(), 5u);
    EXPECT_EQ(g_notes[0].msg, static_cast<UINT>(TDN_CREATED));
    EXPECT_EQ(g_notes[1].msg, static_cast<UINT>(TDN_DIALOG_CONSTRUCTED));
    EXPECT_EQ(g_notes[2].msg, static_cast<UINT>(TDN_HYPERLINK_CLICKED));
    EXPECT_EQ(g_notes[2].text, L"101*https://planivo.example.com/index.html");
    EXPECT_EQ(g_notes[3].msg, static_cast<UINT>(TDN_BUTTON_CLICKED));
    EXPECT_EQ(g_notes[3].wParam, static_cast<WPARAM>(IDCLOSE));
    EXPECT_EQ(g_notes[4].msg, static_cast<UINT>(TDN_DESTROYED));
    EXPECT_NE(
        out.text().find(L"[About Program] (information)\nPlanivo for AutoCAD\nVersion: 2.1.30\n"
                        L"Website: planivo.example.com [link 1]\n[Close]\n"),
        std::wstring::npos)
        << out.text();
}

TEST(TaskDialogIndirect, ACallbackCanKeepItOpenButNeverForever)
{
    CapturedCommandLine out;
    FeedScript({L"answer close", L"answer close"});
    g_notes.clear();
    // More refusals than there are answers, so the callback would still refuse when the script
    // runs out.
    g_keepOpen = 5;
    const TASKDIALOGCONFIG c = aboutConfig();
    int button = 0;
    ASSERT_EQ(TaskDialogIndirect(&c, &button, nullptr, nullptr), S_OK);
    // Two answers kept it open twice; without a third the dialog closes all the same.
    int clicks = 0;
    for (const Notification& n : g_notes)
        clicks += n.msg == TDN_BUTTON_CLICKED;
    // Two clicks come from the script and one from the dialog closing itself. That last one is
    // also answered with S_FALSE, but does not keep it open.
    EXPECT_EQ(clicks, 3);
    g_keepOpen = 0;
}

TEST(TaskDialogIndirect, RefusesABadStructureAndCancelsOnEsc)
{
    CapturedCommandLine out;
    // The call with the wrong size fails before it takes an answer, so this one is still there for
    // the second call.
    FeedScript({L"answer esc"});
    TASKDIALOGCONFIG c = aboutConfig();
    c.pfCallback = nullptr;
    c.cbSize = 12;
    int button = -1;
    EXPECT_EQ(TaskDialogIndirect(&c, &button, nullptr, nullptr), E_INVALIDARG);
    c.cbSize = sizeof c;
    EXPECT_EQ(TaskDialogIndirect(&c, &button, nullptr, nullptr), S_OK);
    EXPECT_EQ(button, IDCANCEL);
}

TEST(TaskDialogText, LinksAndEntities)
{
    struct Case {
        std::wstring text;
        bool enabled;
        std::wstring shown;
        std::vector<std::wstring> links;
    } cases[] = {
        {L"Feedback: <a href=\"101*https://x.example.com/c?a=1&amp;b=2\">contact form</a>",
         true,
         L"Feedback: contact form [link 1]",
         {L"101*https://x.example.com/c?a=1&b=2"}},
        {L"<a href=\"1\">a</a> and <a href=\"2\">b</a>",
         true,
         L"a [link 1] and b [link 2]",
         {L"1", L"2"}},
        {L"<a href=\"1\">a</a>", false, L"<a href=\"1\">a</a>", {}},
        {L"no links <abbr> here", true, L"no links <abbr> here", {}},
        {L"cut <a href=\"1\">never closed", true, L"cut <a href=\"1\">never closed", {}},
        {L"<a>bare</a>", true, L"bare [link 1]", {L""}},
    };
    // "&amp;" becomes "&" in the link target. With links disabled, or with a link that is not
    // closed, the text is shown unchanged and no target is collected. An <a> without href still
    // counts and gets its number.
    for (const Case& c : cases) {
        std::vector<std::wstring> links;
        EXPECT_EQ(PlvRenderTaskDialogText(c.text, c.enabled, links), c.shown);
        EXPECT_EQ(links, c.links);
    }
}

}  // namespace
