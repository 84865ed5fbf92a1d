/*
 * Turns a line of input into the result of a box. PlvReadBoxAnswer fetches a line, parseAnswer
 * matches it against the links and buttons, and squeeze brings both sides of a comparison to one
 * form. The default button stands until a line matches, and parseAnswer changes the answer only on
 * a match.
 */
#include "windows/boxanswer.h"

#include "editor/cmdline.h"
#include "runtime/wformat.h"

#include <cwchar>

std::wstring PlvStandardButtonName(int id)
{
    switch (id) {
    case 1:
        return L"OK";
    case 2:
        return L"Cancel";
    case 3:
        return L"Abort";
    case 4:
        return L"Retry";
    case 5:
        return L"Ignore";
    case 6:
        return L"Yes";
    case 7:
        return L"No";
    case 8:
        return L"Close";
    case 9:
        return L"Help";
    case 10:
        return L"Try Again";
    case 11:
        return L"Continue";
    default:
        return std::wstring();
    }
}

namespace {

// Upper case without spaces and '&', so "&Try Again" and "tryagain" both become TRYAGAIN.
std::wstring squeeze(const std::wstring& s)
{
    std::wstring out;
    for (wchar_t c : PlvToUpper(s))
        if (c != L' ' && c != L'&')
            out += c;
    return out;
}

bool parseAnswer(const std::wstring& text, const std::vector<PlvBoxButton>& buttons, int cancelId,
                 int linkCount, PlvBoxAnswer& answer)
{
    std::wstring rest;
    const std::wstring word = PlvFirstWord(text, &rest);
    if (word == L"link") {
        wchar_t* end = nullptr;
        const long n = std::wcstol(rest.c_str(), &end, 10);
        // The number must use up the whole rest and lie within 1..linkCount: with two links, "link
        // 2" is taken, "link 3" and "link 2x" are refused.
        if (rest.empty() || !end || *end || n < 1 || n > linkCount)
            return false;
        answer.kind = PlvBoxAnswer::Link;
        answer.value = static_cast<int>(n);
        return true;
    }
    const std::wstring key = squeeze(text);
    if (key.empty())
        return false;
    // A cancelId of 0 means the box has no cancel; ESC is then looked up among the buttons like
    // any other word.
    if ((key == L"ESC" || key == L"^C") && cancelId != 0) {
        answer.kind = PlvBoxAnswer::Button;
        answer.value = cancelId;
        return true;
    }
    for (const PlvBoxButton& b : buttons) {
        // Button 10 answers to its caption, TRYAGAIN, 10 and IDTRYAGAIN. The first button in list
        // order that matches wins.
        if (squeeze(b.caption) == key || squeeze(PlvStandardButtonName(b.id)) == key ||
            key == std::to_wstring(b.id) || (key == L"ID" + squeeze(PlvStandardButtonName(b.id)))) {
            answer.kind = PlvBoxAnswer::Button;
            answer.value = b.id;
            return true;
        }
    }
    return false;
}

}  // namespace

PlvBoxAnswer PlvReadBoxAnswer(const std::vector<PlvBoxButton>& buttons, int defaultId, int cancelId,
                              int linkCount)
{
    PlvBoxAnswer answer;
    answer.value = defaultId;
    for (;;) {
        std::wstring text;
        if (!PlvInputReadAnswer(text))
            return answer;
        if (parseAnswer(text, buttons, cancelId, linkCount, answer)) {
            answer.fromInput = true;
            return answer;
        }
        // Only interactive input is asked again; otherwise one wrong line ends the wait, with
        // fromInput still false.
        if (PlvInputIsInteractive()) {
            PlvCmdLineWrite(L"Answer with a button name" +
                            std::wstring(linkCount > 0 ? L" or \"link N\"" : L"") + L".\n");
            continue;
        }
        PlvReportScriptError(L"The answer \"" + text + L"\" fits no button of the box.");
        answer.kind = PlvBoxAnswer::Button;
        answer.value = defaultId;
        return answer;
    }
}
