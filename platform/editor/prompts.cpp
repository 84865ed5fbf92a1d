/*
 * Asks for points, strings, keywords and numbers on the command line and turns each answer into a
 * return code. Each prompt function first takes the flags and keywords left by acedInitGet, then
 * reads through readPromptAnswer(), which carries out script verbs by itself. All but the string
 * prompt repeat until an answer fits, the input is cancelled or an empty answer is allowed.
 * Keywords and free text are stored as the last input, where acedGetInput picks them up after the
 * prompt has returned.
 */
#include "editor/prompts.h"

#include "editor/cmdline.h"
#include "editor/editorinternal.h"
#include "editor/inputpoints.h"
#include "editor/keywords.h"
#include "runtime/wformat.h"

#include <cwchar>
#include <locale>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// What outlives a single call: the settings for the next prompt and the text acedGetInput returns.
// The mutex guards all of it.
struct PromptState {
    std::mutex mutex;
    int initFlags = 0;
    std::wstring initKeywords;
    std::wstring lastInput;
};

PromptState& state()
{
    static PromptState* s_state = new PromptState;
    return *s_state;
}

// acedInitGet holds for the next prompt only.
void takeInitGet(int& flags, PlvKeywordList& keywords)
{
    PromptState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Flags and keywords are taken and reset under one lock, so a prompt uses them up even if it
    // is then cancelled.
    flags = s.initFlags;
    keywords = PlvKeywordList(s.initKeywords);
    s.initFlags = 0;
    s.initKeywords.clear();
}

enum class Read { Line, Cancel };

Read readAnswer(const std::wstring& prompt, std::wstring& answer)
{
    return plv::editor::readPromptAnswer(prompt, answer) ? Read::Line : Read::Cancel;
}

// Copies what fits and always ends it with a zero; false means that text was cut or there is no
// buffer. "Exit" in a buffer of 4 becomes "Exi" and returns false, as the zero needs the fifth
// place.
bool copyOut(const std::wstring& text, ACHAR* result, size_t bufLen)
{
    if (!result || bufLen == 0)
        return false;
    const size_t n = text.size() < bufLen ? text.size() : bufLen - 1;
    std::wmemcpy(result, text.c_str(), n);
    result[n] = 0;
    return n == text.size();
}

void invalid(const std::wstring& message, const std::wstring& input)
{
    PlvCmdLineWrite(L"\n" + message);
    // With scripted input nobody is there to correct the answer, so it is reported as a script
    // error too; the caller then reads the next line.
    if (!PlvInputIsInteractive())
        PlvReportScriptError(L"\"" + input + L"\": " + message);
}

bool parseNumber(const std::wstring& text, double& value)
{
    std::wistringstream in(text);
    // The classic locale keeps the dot as the decimal sign whatever locale the program uses.
    in.imbue(std::locale::classic());
    in >> value;
    if (!in)
        return false;
    in >> std::ws;
    // The whole text has to be used up: "12 " is a number, "12abc" is not.
    return in.eof();
}

}  // namespace

namespace plv::editor {

// An empty line is an answer, not a cancel: it returns true with an empty string, and the caller
// decides whether that is allowed. On a cancel the caller's string is left unchanged.
bool readPromptAnswer(const std::wstring& prompt, std::wstring& answer)
{
    PlvCmdLinePrompt(prompt);
    for (;;) {
        std::wstring line;
        if (!PlvInputRead(line)) {
            PlvCmdLineWrite(L"\n*Cancel*\n");
            return false;
        }
        if (PlvIsScriptVerb(line)) {
            PlvCmdLineEcho(PlvTrim(line));
            // The verb runs while the prompt is still open, so a cursor move among them reaches
            // the monitors and a running drag before the answer is read.
            PlvDispatchScriptVerb(line);
            PlvCmdLinePrompt(prompt);
            continue;
        }
        if (PlvIsEscapeLine(line)) {
            PlvCmdLineWrite(L"\n*Cancel*\n");
            return false;
        }
        answer = PlvTrim(line);
        PlvCmdLineEcho(answer);
        return true;
    }
}

}  // namespace plv::editor

bool PlvParsePoint(const std::wstring& text, ads_point pt)
{
    std::wstring t = PlvTrim(text);
    // The comma is what marks a point, so a plain number such as "5" is left for other uses.
    if (t.find(L',') == std::wstring::npos)
        return false;
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = t.find(L',', start);
        parts.push_back(PlvTrim(
            t.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start)));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // Z stays 0 when only two parts are given: "1,2" becomes 1,2,0. "1,,3" fails on its empty
    // part.
    double v[3] = {0.0, 0.0, 0.0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].empty() || !parseNumber(parts[i], v[i]))
            return false;
    // Written only after all parts have parsed, so a failed parse leaves the caller's point as it
    // was.
    pt[0] = v[0];
    pt[1] = v[1];
    pt[2] = v[2];
    return true;
}

void PlvSetLastInput(const std::wstring& input)
{
    PromptState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lastInput = input;
}

int acedInitGet(int val, const ACHAR* kwl)
{
    PromptState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A second call before a prompt replaces the settings of the first; a null list means no
    // keywords.
    s.initFlags = val;
    s.initKeywords = kwl ? kwl : L"";
    return RTNORM;
}

int acedGetInput(ACHAR* str, size_t len)
{
    PromptState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!str || len == 0)
        return RTERROR;
    // Reading does not clear the text, so it can be fetched again until a later keyword or free
    // answer replaces it.
    return copyOut(s.lastInput, str, len) ? RTNORM : RTINPUTTRUNCATED;
}

int acedGetPoint(const ads_point /*pt*/, const ACHAR* prompt, ads_point result)
{
    int flags = 0;
    PlvKeywordList keywords;
    takeInitGet(flags, keywords);
    const std::wstring text = prompt ? prompt : L"";
    // Lives until the function returns by whichever path, so clicks count as picks for exactly as
    // long as this prompt is open.
    const PlvPointPromptScope waiting;
    for (;;) {
        std::wstring answer;
        if (readAnswer(text, answer) == Read::Cancel)
            return RTCAN;
        if (answer.empty()) {
            // With RSG_NONULL an empty answer is ignored and the prompt is shown again.
            if (flags & RSG_NONULL)
                continue;
            return RTNONE;
        }
        std::wstring rest;
        const std::wstring word = PlvFirstWord(answer, &rest);
        const bool picked = word == L"pick";
        if (result && PlvParsePoint(picked ? rest : answer, result)) {
            // The monitors hear of the point before the caller does; result is already filled in
            // by then.
            PlvPointGivenAtPrompt(AcGePoint3d(result[0], result[1], result[2]), !picked);
            return RTNORM;
        }
        if (const PlvKeyword* kw = keywords.match(answer)) {
            PlvSetLastInput(kw->global);
            return RTKWORD;
        }
        // Text that is neither a point nor a keyword is returned as RTKWORD as well, and the
        // caller gets it from acedGetInput.
        if (flags & RSG_OTHER) {
            PlvSetLastInput(answer);
            return RTKWORD;
        }
        invalid(L"Invalid point.", answer);
    }
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, size_t bufLen)
{
    int flags = 0;
    PlvKeywordList keywords;
    // Neither value is used for a string, but taking them keeps them from applying to the prompt
    // after this one.
    takeInitGet(flags, keywords);
    std::wstring answer;
    if (readAnswer(prompt ? prompt : L"", answer) == Read::Cancel)
        return RTCAN;
    if (!cronly) {
        // Without cronly a blank ends the string as Enter does.
        const size_t sp = answer.find(L' ');
        // "Door A" becomes "Door". Leading blanks are already trimmed, so the cut cannot fall
        // before the first word.
        if (sp != std::wstring::npos)
            answer.resize(sp);
    }
    return copyOut(answer, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}

int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t bufLen)
{
    int flags = 0;
    PlvKeywordList keywords;
    takeInitGet(flags, keywords);
    for (;;) {
        std::wstring answer;
        if (readAnswer(prompt ? prompt : L"", answer) == Read::Cancel)
            return RTCAN;
        if (answer.empty()) {
            if (flags & RSG_NONULL)
                continue;
            // The buffer is emptied so that the caller does not find an older keyword in it.
            if (result && bufLen)
                result[0] = 0;
            return RTNONE;
        }
        if (const PlvKeyword* kw = keywords.match(answer)) {
            PlvSetLastInput(kw->global);
            // The caller gets the full global word, not what was typed: with "Ja Nein _ Yes No"
            // the answer "n" returns "No".
            return copyOut(kw->global, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
        }
        if (flags & RSG_OTHER) {
            PlvSetLastInput(answer);
            return copyOut(answer, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
        }
        invalid(L"Invalid option keyword.", answer);
    }
}

namespace {

// Shared by the integer and real prompts. Keywords are tried before the number, and result is
// written only when a number passes all checks, so it keeps its value after Enter, a keyword or a
// cancel.
template <class T>
int getNumber(const ACHAR* prompt, T* result, bool integer)
{
    int flags = 0;
    PlvKeywordList keywords;
    takeInitGet(flags, keywords);
    for (;;) {
        std::wstring answer;
        if (readAnswer(prompt ? prompt : L"", answer) == Read::Cancel)
            return RTCAN;
        if (answer.empty()) {
            if (flags & RSG_NONULL)
                continue;
            return RTNONE;
        }
        if (const PlvKeyword* kw = keywords.match(answer)) {
            PlvSetLastInput(kw->global);
            return RTKWORD;
        }
        double v = 0.0;
        // An integer may be typed as "2.0" or "1e3" but not "2.5", and has to fit 16 bits although
        // the result is an int: 32767 passes, 32768 does not.
        const bool ok = parseNumber(answer, v) &&
                        (!integer || (v == static_cast<int>(v) && v >= -32768 && v <= 32767));
        if (!ok) {
            invalid(integer ? L"Requires an integer value." : L"Requires numeric value.", answer);
            continue;
        }
        if ((flags & RSG_NOZERO) && v == 0.0) {
            invalid(L"Value must be nonzero.", answer);
            continue;
        }
        // Zero passes this check, so a caller that wants only values above zero has to set
        // RSG_NOZERO as well.
        if ((flags & RSG_NONEG) && v < 0.0) {
            invalid(L"Value must be positive.", answer);
            continue;
        }
        if (result)
            *result = static_cast<T>(v);
        return RTNORM;
    }
}

}  // namespace

int acedGetInt(const ACHAR* prompt, int* result)
{
    return getNumber(prompt, result, true);
}

int acedGetReal(const ACHAR* prompt, ads_real* result)
{
    return getNumber(prompt, result, false);
}
