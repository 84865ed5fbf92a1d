/*
 * Serializes command-line output and shares one queue of input lines among prompts, dialogs and
 * polling loops. Output goes through one lock to stdout or a sink, with a flag that tells whether
 * the cursor is at a line start. Prompts take the head line whatever it is, dialogs look for
 * answer lines, and registered pumps take the lines they accept; changes to the queue or the pumps
 * wake waiting readers. Script verbs live in a separate table and report failures through a shared
 * error flag.
 */
#include "editor/cmdline.h"

#include "runtime/wformat.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct Output {
    std::mutex mutex;
    std::function<void(const std::string&)> sink;
    bool atLineStart = true;
};

Output& output()
{
    // Allocated once and never destroyed, so output still works while other static objects are
    // being torn down. The other state holders here do the same.
    static Output* s_output = new Output;
    return *s_output;
}

// The caller holds out.mutex. The sink runs under that lock, so it must not write to the command
// line itself.
void emitLocked(Output& out, const std::wstring& text)
{
    if (text.empty())
        return;
    const std::string utf8 = PlvToUtf8(text);
    if (out.sink) {
        out.sink(utf8);
    } else {
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
    }
    out.atLineStart = text.back() == L'\n';
}

struct Pump {
    std::thread::id thread;
    // Called with the input mutex held, so it must decide from the line alone and not call back
    // into the input functions.
    std::function<bool(const std::wstring&)> accepts;
};

struct Input {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::wstring> lines;
    // Starts closed, so a read before PlvInputStart ends at once instead of waiting.
    bool closed = true;
    PlvInputMode mode = PlvInputMode::Script;
    std::map<int, Pump> pumps;
    int nextPumpId = 1;

    // Pumps of the calling thread don't count: that thread is about to block and could not poll
    // them, so waiting for them would never end. The caller holds the mutex.
    bool otherPumpAccepts(const std::wstring& line) const
    {
        const auto self = std::this_thread::get_id();
        for (const auto& entry : pumps)
            if (entry.second.thread != self && entry.second.accepts(line))
                return true;
        return false;
    }
};

Input& input()
{
    static Input* s_input = new Input;
    return *s_input;
}

struct Verbs {
    std::mutex mutex;
    std::map<std::wstring, PlvScriptVerbHandler> handlers;
};

Verbs& verbs()
{
    static Verbs* s_verbs = new Verbs;
    return *s_verbs;
}

std::mutex g_errorMutex;
bool g_scriptError = false;

// Folds A to Z only, independent of the locale.
std::wstring lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c + 0x20);
    return s;
}

}  // namespace

void PlvCmdLineWrite(const std::wstring& text)
{
    Output& out = output();
    std::lock_guard<std::mutex> lock(out.mutex);
    emitLocked(out, text);
}

void PlvCmdLinePrompt(const std::wstring& prompt)
{
    Output& out = output();
    std::lock_guard<std::mutex> lock(out.mutex);
    // After "abc" without a newline, the prompt "Command:" gets a line break first, while
    // "\nCommand:" brings its own.
    if (!out.atLineStart && (prompt.empty() || prompt.front() != L'\n'))
        emitLocked(out, L"\n");
    emitLocked(out, prompt);
}

void PlvCmdLineEcho(const std::wstring& input)
{
    Output& out = output();
    std::lock_guard<std::mutex> lock(out.mutex);
    // This takes the input mutex while the output mutex is held, so code holding the input mutex
    // must never write output.
    if (PlvInputIsInteractive()) {
        // The terminal has shown the typed line and its Enter.
        out.atLineStart = true;
        return;
    }
    emitLocked(out, (input.empty() ? std::wstring() : L" " + input));
    // Set even for an empty answer, which prints nothing, so that the next prompt still begins on
    // a new line.
    out.atLineStart = false;
}

void PlvCmdLineEndLine()
{
    Output& out = output();
    std::lock_guard<std::mutex> lock(out.mutex);
    if (!out.atLineStart)
        emitLocked(out, L"\n");
}

void PlvCmdLineSetSink(std::function<void(const std::string&)> sink)
{
    Output& out = output();
    std::lock_guard<std::mutex> lock(out.mutex);
    out.sink = std::move(sink);
    out.atLineStart = true;
}

void PlvInputStart(PlvInputMode mode)
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    // Leftover lines are dropped, but registered pumps stay.
    in.lines.clear();
    in.closed = false;
    in.mode = mode;
    in.changed.notify_all();
}

void PlvInputPush(const std::wstring& line)
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    in.lines.push_back(line);
    in.changed.notify_all();
}

void PlvInputPushFront(const std::wstring& line)
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    in.lines.push_front(line);
    in.changed.notify_all();
}

void PlvInputClose()
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    in.closed = true;
    in.changed.notify_all();
}

bool PlvInputIsInteractive()
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    return in.mode == PlvInputMode::Console;
}

bool PlvInputAtEnd()
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    // A closed queue may still hold lines to be read, so both conditions are needed.
    return in.closed && in.lines.empty();
}

namespace {

struct MessagePump {
    std::mutex mutex;
    std::function<void()> pump;
};

MessagePump& messagePump()
{
    static MessagePump* s_pump = new MessagePump;
    return *s_pump;
}

constexpr auto kConsolePumpPeriod = std::chrono::milliseconds(10);

}  // namespace

void PlvSetMessagePump(std::function<void()> pump)
{
    MessagePump& p = messagePump();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.pump = std::move(pump);
}

void PlvRunMessagePump()
{
    std::function<void()> pump;
    {
        MessagePump& p = messagePump();
        std::lock_guard<std::mutex> lock(p.mutex);
        // Copied so that the pump runs without the lock and may itself replace the pump or read
        // input.
        pump = p.pump;
    }
    if (pump)
        pump();
}

// Runs the message pump before taking the lock on each pass, then waits at most one pump period,
// so messages keep flowing while no line arrives. Lines still queued after closing are delivered
// before false is returned.
bool PlvInputRead(std::wstring& line)
{
    Input& in = input();
    for (;;) {
        PlvRunMessagePump();
        std::unique_lock<std::mutex> lock(in.mutex);
        if (in.lines.empty() && !in.closed)
            in.changed.wait_for(lock, kConsolePumpPeriod);
        if (!in.lines.empty()) {
            line = in.lines.front();
            in.lines.pop_front();
            in.changed.notify_all();
            return true;
        }
        if (in.closed)
            return false;
    }
}

// Looks only at the head line. With "click IDOK" then "answer Yes" queued, a box on a worker
// thread waits while another thread's pump accepts the click, then returns "Yes". If no such pump
// accepts it, the box gets false and the click stays queued.
bool PlvInputReadAnswer(std::wstring& answer)
{
    Input& in = input();
    std::unique_lock<std::mutex> lock(in.mutex);
    for (;;) {
        if (!in.lines.empty()) {
            const std::wstring head = in.lines.front();
            std::wstring rest;
            if (PlvIsAnswerLine(head, &rest)) {
                in.lines.pop_front();
                in.changed.notify_all();
                answer = rest;
                return true;
            }
            if (in.mode == PlvInputMode::Console) {
                in.lines.pop_front();
                in.changed.notify_all();
                answer = PlvTrim(head);
                return true;
            }
            if (!in.otherPumpAccepts(head))
                return false;
        } else if (in.closed) {
            return false;
        }
        // There is no timeout here, so every change to the queue, its closing or the pumps must
        // notify, or a box could sleep on.
        in.changed.wait(lock);
    }
}

PlvInputPump::PlvInputPump(std::function<bool(const std::wstring&)> accepts)
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    m_id = in.nextPumpId++;
    // The pump belongs to the thread that constructs it, so construct it on the thread that will
    // poll it.
    in.pumps[m_id] = Pump{std::this_thread::get_id(), std::move(accepts)};
    in.changed.notify_all();
}

PlvInputPump::~PlvInputPump()
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    in.pumps.erase(m_id);
    // Wakes boxes that were waiting for this pump to take the head line, so they can fall back to
    // their default.
    in.changed.notify_all();
}

bool PlvInputPump::tryTake(std::wstring& line)
{
    Input& in = input();
    std::lock_guard<std::mutex> lock(in.mutex);
    if (in.lines.empty())
        return false;
    auto it = in.pumps.find(m_id);
    // Only the head is offered; an accepted line further back waits its turn, which keeps the
    // script's order.
    if (it == in.pumps.end() || !it->second.accepts(in.lines.front()))
        return false;
    line = in.lines.front();
    in.lines.pop_front();
    in.changed.notify_all();
    return true;
}

std::wstring PlvTrim(const std::wstring& text)
{
    const wchar_t* ws = L" \t\r\n";
    const size_t b = text.find_first_not_of(ws);
    if (b == std::wstring::npos)
        return std::wstring();
    const size_t e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}

// "  Click IDOK now " gives "click" and the rest "IDOK now"; only the first word loses its case. A
// line with one word gives an empty rest.
std::wstring PlvFirstWord(const std::wstring& line, std::wstring* rest)
{
    const std::wstring t = PlvTrim(line);
    const size_t sp = t.find_first_of(L" \t");
    if (rest)
        *rest = sp == std::wstring::npos ? std::wstring() : PlvTrim(t.substr(sp));
    return lower(t.substr(0, sp));
}

bool PlvIsEscapeLine(const std::wstring& line)
{
    const std::wstring t = lower(PlvTrim(line));
    return t == L"esc" || t == L"^c";
}

// A bare "answer" matches with an empty rest, while "answers" does not match. On a mismatch rest
// is left untouched.
bool PlvIsAnswerLine(const std::wstring& line, std::wstring* rest)
{
    std::wstring r;
    if (PlvFirstWord(line, &r) != L"answer")
        return false;
    if (rest)
        *rest = r;
    return true;
}

void PlvRegisterScriptVerb(const std::wstring& verb, PlvScriptVerbHandler handler)
{
    Verbs& v = verbs();
    std::lock_guard<std::mutex> lock(v.mutex);
    // Registering a verb again replaces its handler.
    v.handlers[lower(verb)] = std::move(handler);
}

void PlvUnregisterScriptVerb(const std::wstring& verb)
{
    Verbs& v = verbs();
    std::lock_guard<std::mutex> lock(v.mutex);
    v.handlers.erase(lower(verb));
}

bool PlvIsScriptVerb(const std::wstring& line)
{
    const std::wstring word = PlvFirstWord(line);
    Verbs& v = verbs();
    std::lock_guard<std::mutex> lock(v.mutex);
    return v.handlers.count(word) != 0;
}

bool PlvDispatchScriptVerb(const std::wstring& line)
{
    std::wstring args;
    const std::wstring word = PlvFirstWord(line, &args);
    PlvScriptVerbHandler handler;
    {
        Verbs& v = verbs();
        std::lock_guard<std::mutex> lock(v.mutex);
        auto it = v.handlers.find(word);
        if (it == v.handlers.end())
            return false;
        // The handler runs from a copy, outside the lock, so it may register or remove verbs, even
        // its own.
        handler = it->second;
    }
    // A failed handler still counts as dispatched: the failure goes to the error flag, and true
    // tells the caller that the line is used up.
    if (!handler(args))
        PlvReportScriptError(L"Script line failed: " + PlvTrim(line));
    return true;
}

void PlvReportScriptError(const std::wstring& message)
{
    {
        // The flag's lock is released before the message is written, so the two locks are never
        // held together.
        std::lock_guard<std::mutex> lock(g_errorMutex);
        g_scriptError = true;
    }
    PlvCmdLinePrompt(L"; error: " + message + L"\n");
}

bool PlvScriptErrorReported()
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    return g_scriptError;
}

void PlvClearScriptError()
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_scriptError = false;
}
