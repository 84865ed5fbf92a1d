// The host's command line and its one source of input.
//
// Output: everything a person would see (the command line, message boxes, task dialogs,
// dialog texts) goes through PlvCmdLineWrite, which is safe to call from any thread. The host
// prints it on stdout; tests may capture it.
//
// Input: one queue of lines, fed by the host from a script file or from the console. Every
// prompt of the platform takes its answer from this queue:
//  - command-line prompts (the host's "Command:", selection, point, string and keyword
//    prompts) run on the main thread and take the next line whatever it is (PlvInputRead);
//  - message boxes and dialogs, on any thread, take "answer ..." lines (PlvInputReadAnswer);
//    typed at the console, any line answers them;
//  - a message loop that waits on the main thread while a worker runs registers a
//    PlvInputPump for the lines it can use (window actions) and polls it.
// A box whose next line is meant for a registered pump of another thread waits until that
// pump has taken it; a box whose next line nobody else can take answers with its default and
// leaves the line, so a script that forgot an answer never hangs. Nothing here waits for a
// thread that may wait for it: pumps only poll, and a box waits only for lines a pump takes.
// A pump must therefore stay registered only while its loop keeps polling.
#pragma once

#include <functional>
#include <string>

// ---- output

// Writes text as acutPrintf does ("\n" starts a new line).
void PlvCmdLineWrite(const std::wstring& text);
// Writes a prompt on a line of its own (a prompt that starts with "\n" says so itself).
void PlvCmdLinePrompt(const std::wstring& prompt);
// Shows the answer given to the prompt just written: echoed after it for script input (as a
// script player shows it), only ends the line for console input (the terminal shows it).
void PlvCmdLineEcho(const std::wstring& input);
// Makes sure the next output starts on a new line.
void PlvCmdLineEndLine();
// Replaces the destination of the output (UTF-8 text); an empty function restores stdout.
void PlvCmdLineSetSink(std::function<void(const std::string&)> sink);

// ---- input

enum class PlvInputMode { Script, Console };

// Empties the queue and starts taking lines of the given kind. Script lines are all pushed
// before the run and the queue is closed; console lines arrive while the run goes on.
void PlvInputStart(PlvInputMode mode);
void PlvInputPush(const std::wstring& line);
// Puts lines before every waiting line: what the program sends to its own command line
// (sendStringToExecute) runs next.
void PlvInputPushFront(const std::wstring& line);
void PlvInputClose();
bool PlvInputIsInteractive();
// True when every line has been taken and no more will come.
bool PlvInputAtEnd();

// The next line, waiting for one in console mode; false when the input has ended. While a
// prompt waits, the host's message loop runs: the message pump (below) is called before each
// line is taken and, at the console, every few milliseconds while nothing has been typed.
bool PlvInputRead(std::wstring& line);

// The windowing stand-in installs here the function that delivers the calling thread's
// pending window messages and due timers, so that windows, timers and posted messages live
// while the command line waits, as the host's message loop keeps them. An empty function
// removes it. The pump runs on the thread that reads, never with a lock of the input held.
void PlvSetMessagePump(std::function<void()> pump);
void PlvRunMessagePump();
// The answer for a box or dialog: the words after "answer" (or, at the console, the whole
// line). False when the box is to take its default: the input has ended, or its next line is
// not an answer and no other consumer will take it.
bool PlvInputReadAnswer(std::wstring& answer);

class PlvInputPump {
public:
    explicit PlvInputPump(std::function<bool(const std::wstring&)> accepts);
    ~PlvInputPump();
    PlvInputPump(const PlvInputPump&) = delete;
    PlvInputPump& operator=(const PlvInputPump&) = delete;
    // Takes the next line when this pump accepts it; never waits.
    bool tryTake(std::wstring& line);

private:
    int m_id;
};

// ---- script words

// "ESC" (any case) or "^C": the Esc key.
bool PlvIsEscapeLine(const std::wstring& line);
// "answer WORDS": true with the words in rest.
bool PlvIsAnswerLine(const std::wstring& line, std::wstring* rest = nullptr);
std::wstring PlvTrim(const std::wstring& text);
// The first word, in lower case, and the rest of the line after it.
std::wstring PlvFirstWord(const std::wstring& line, std::wstring* rest = nullptr);

// Script verbs are lines that act on windows or the host rather than answer a prompt
// ("click IDOK", "wait 200", "shot out.png"...). Platform pieces register the verbs they
// handle; every prompt offers each line to them first, so such lines work wherever the
// script stands. The handler answers false for a line it could not carry out.
typedef std::function<bool(const std::wstring& args)> PlvScriptVerbHandler;
void PlvRegisterScriptVerb(const std::wstring& verb, PlvScriptVerbHandler handler);
void PlvUnregisterScriptVerb(const std::wstring& verb);
bool PlvIsScriptVerb(const std::wstring& line);
// Runs the line when its first word is a registered verb; false when it is not one.
bool PlvDispatchScriptVerb(const std::wstring& line);

// A script error: the message is shown on the command line and the host ends with status 1.
void PlvReportScriptError(const std::wstring& message);
bool PlvScriptErrorReported();
void PlvClearScriptError();
