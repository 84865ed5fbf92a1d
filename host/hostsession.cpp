/*
 * Runs one host session from the parsed options to the exit code. RunHost opens the drawing,
 * starts the input, loads the module and hands control to commandLoop, which reads line after line
 * and runs script verbs, a few built-in words or registered commands. The lines come from an input
 * queue that either the console thread or the script file fills. A failing command does not end
 * the loop; it is reported, and RunHost asks at the end whether anything was. Shutdown keeps a
 * fixed order: applications first, then windows and dialogs, then the save, and the drawing last.
 */
#include "hostsession.h"

#include "hostdialogs.h"
#include "hostwindows.h"

#include "database/dbdatabase.h"
#include "editor/aced.h"
#include "runtime/acrx.h"
#include "runtime/rxrelease.h"
#include "runtime/wformat.h"
#include "scriptlines.h"
#include "windowverbs.h"
#include "windows/win.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

void printError(const std::wstring& message)
{
    const std::string text = "planivo-host: " + PlvToUtf8(message) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::wstring realPath(const std::wstring& path)
{
    char buf[PATH_MAX];
    // realpath resolves links and relative parts but fails for a file that does not exist yet,
    // such as a new save target; the path then comes back as it was given.
    if (realpath(PlvToUtf8(path).c_str(), buf))
        return PlvFromUtf8(buf);
    return path;
}

// The product's module of the host's own release and architecture, beside the host.
std::wstring defaultModulePath()
{
    const std::wstring file =
        L"Planivo" + std::to_wstring(PlvHostRelease()) + PlvHostArchitecture() + L".so";
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return file;
    // readlink writes no terminator, which is why one byte of buf was held back for it.
    buf[n] = '\0';
    std::string dir(buf);
    const size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    return PlvFromUtf8(dir + "/") + file;
}

// Feeds the console's lines to the input queue from a thread of its own, so that a blocking
// getline does not hold up the main thread. It is detached because joining it could wait for the
// console without end. Closing the queue once the console ends is what lets commandLoop finish.
void startConsoleReader()
{
    std::thread([] {
        std::string raw;
        while (std::getline(std::cin, raw)) {
            std::wstring input;
            if (ScriptLineInput(raw, input))
                PlvInputPush(input);
        }
        PlvInputClose();
    }).detach();
}

// Host lines that work at every prompt.
void registerHostVerbs()
{
    // A verb prints its own reason before it answers false.
    PlvRegisterScriptVerb(L"setvar", [](const std::wstring& args) {
        std::wstring value;
        const std::wstring name = PlvFirstWord(args, &value);
        if (name.empty() || value.empty() || !PlvSetSysVarFromText(name, value)) {
            PlvCmdLineWrite(L"\nCannot set " + PlvToUpper(name) + L" to \"" + value + L"\".");
            return false;
        }
        return true;
    });
    PlvRegisterScriptVerb(L"getvar", [](const std::wstring& args) {
        std::wstring text;
        const std::wstring name = PlvToUpper(PlvTrim(args));
        if (!PlvSysVarAsText(name, text)) {
            PlvCmdLineWrite(L"\nUnknown variable " + name + L".");
            return false;
        }
        PlvCmdLineWrite(L"\n" + name + L" = " + text);
        return true;
    });
    PlvRegisterScriptVerb(L"clipboard", [](const std::wstring&) {
        PlvCmdLineWrite(L"\nClipboard: " + PlvClipboardText());
        return true;
    });
    RegisterWindowVerbs();
}

// Exceptions stop here, so that one failing command is reported and the loop goes on with the next
// line. The second handler takes thrown objects that do not derive from std::exception.
void runCommand(AcEdCommand* command)
{
    try {
        command->functionAddr()();
    } catch (const std::exception& e) {
        PlvReportScriptError(std::wstring(L"command ") + command->localName() + L" failed: " +
                             PlvFromUtf8(e.what()));
    } catch (...) {
        PlvReportScriptError(std::wstring(L"command ") + command->localName() + L" failed.");
    }
}

// The "Command:" prompt, until the input ends.
void commandLoop(const std::wstring& modulePath)
{
    for (;;) {
        PlvCmdLinePrompt(L"Command:");
        std::wstring line;
        if (!PlvInputRead(line))
            break;
        // The order of the tests decides what a line means: script verbs, then escape, unload,
        // load, pickfirst and stray answers, and only then registered commands. A command that
        // shares its name with one of the earlier words cannot be started from here.
        if (PlvIsScriptVerb(line)) {
            PlvCmdLineEcho(PlvTrim(line));
            PlvDispatchScriptVerb(line);
            continue;
        }
        const std::wstring input = PlvTrim(line);
        if (PlvIsEscapeLine(input)) {
            PlvCmdLineWrite(L" *Cancel*");
            continue;
        }
        PlvCmdLineEcho(input);
        if (input.empty())
            continue;
        std::wstring rest;
        const std::wstring word = PlvFirstWord(input, &rest);
        if (word == L"unload") {
            // Without a name, unload means the module this run was started with.
            if (!acrxDynamicLinker->unloadModule(rest.empty() ? modulePath.c_str() : rest.c_str(),
                                                 true))
                PlvReportScriptError(L"the module was not unloaded.");
            continue;
        }
        if (word == L"load") {
            if (rest.empty() || !acrxDynamicLinker->loadModule(rest.c_str(), true))
                PlvReportScriptError(L"the module was not loaded.");
            continue;
        }
        if (word == L"pickfirst") {
            const int count = PlvSetPickfirstFromText(rest);
            // A negative count marks text that is no selection; 0 is a valid result and prints "0
            // found".
            if (count < 0)
                PlvReportScriptError(L"\"" + rest + L"\" is not a selection.");
            else
                PlvCmdLineWrite(L"\n" + std::to_wstring(count) + L" found");
            continue;
        }
        // Answers belong to an open dialog. One that gets as far as this prompt found none
        // waiting, and is reported instead of being looked up as a command.
        if (PlvIsAnswerLine(input)) {
            PlvReportScriptError(L"No box is open to take \"" + input + L"\".");
            continue;
        }
        // As at a real command line, a blank ends the command name; what follows is the
        // input of its first prompts.
        const size_t blank = input.find_first_of(L" \t");
        const std::wstring name = input.substr(0, blank);
        AcEdCommand* command = acedRegCmds->lookupTyped(name.c_str());
        if (!command) {
            PlvCmdLineWrite(L"\nUnknown command \"" + PlvToUpper(name) +
                            L"\".  Press F1 for help.");
            PlvReportScriptError(L"unknown command " + name + L".");
            continue;
        }
        if (blank != std::wstring::npos) {
            std::vector<std::wstring> inputs;
            std::wstring tail = PlvTrim(input.substr(blank));
            size_t pos = 0;
            // A run of blanks or tabs counts as one separator, so two blanks between words give no
            // empty input.
            while (pos < tail.size()) {
                const size_t sp = tail.find_first_of(L" \t", pos);
                inputs.push_back(
                    tail.substr(pos, sp == std::wstring::npos ? std::wstring::npos : sp - pos));
                pos = sp == std::wstring::npos ? tail.size() : tail.find_first_not_of(L" \t", sp);
            }
            for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
                PlvInputPushFront(*it);
        }
        runCommand(command);
    }
    PlvCmdLineEndLine();
}

}  // namespace

// Until the module is loaded, a failed step returns at once with its exit code. From the loading
// on, errors only change status, so that unloading, saving and closing still take place.
int RunHost(const HostOptions& options)
{
    // Compared as resolved paths, so that ./plan.dxf and plan.dxf count as the same existing file,
    // and before the run opens or writes anything.
    if (!options.save.empty() && !options.overwrite &&
        realPath(options.save) == realPath(options.drawing)) {
        printError(L"--save names the drawing itself; add --overwrite to replace it");
        return kHostScriptError;
    }
    if (!options.debugLog.empty() && !PlvSetDebugLogPath(options.debugLog)) {
        printError(L"cannot write the debug log " + options.debugLog);
        return kHostScriptError;
    }
    acrxSetProductLocale(static_cast<LCID>(options.locale));
    // The CAD program's main thread has OLE, so the module's lists can take drops there.
    OleInitialize(nullptr);
    if (!options.settingsDir.empty())
        PlvSetSettingsFolder(options.settingsDir);

    // Read whole before the drawing is opened, so that an unreadable script ends the run early.
    std::vector<std::wstring> scriptInputs;
    if (!options.script.empty() && !ReadScriptFile(options.script, scriptInputs)) {
        printError(L"cannot read the script " + options.script);
        return kHostScriptError;
    }

    // Built without a default drawing, since readDxfFile is to fill an empty database. This
    // pointer owns the database until RunHost returns.
    std::unique_ptr<AcDbDatabase> db(new AcDbDatabase(false, true));
    if (db->readDxfFile(options.drawing.c_str()) != Acad::eOk) {
        printError(L"cannot read the drawing " + options.drawing + L": " + db->lastDxfError());
        return kHostUnreadableDrawing;
    }
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    PlvOpenDocument(db.get(), options.drawing);
    registerHostVerbs();
    HostWindows windows;
    std::wstring drawingName = options.drawing;
    const size_t slash = drawingName.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        drawingName.erase(0, slash + 1);
    if (!windows.create(drawingName)) {
        printError(L"cannot create the host's windows");
        PlvCloseDocument();
        return kHostScriptError;
    }
    // Installed before the module is loaded, so that a dialog it opens while loading is answered
    // from the command line too.
    InstallHostDialogs();

    // What the reader changed or left out, and the external references it could not load,
    // are told once as the drawing opens.
    for (const std::vector<std::wstring>* notes : {&db->readNotes(), &db->xrefMessages()})
        for (const std::wstring& note : *notes)
            acutPrintf(L"\n%ls", note.c_str());

    if (options.script.empty()) {
        PlvInputStart(PlvInputMode::Console);
        startConsoleReader();
    } else {
        // A script is queued whole and the queue closed at once; commandLoop therefore ends after
        // the last line instead of waiting for more.
        PlvInputStart(PlvInputMode::Script);
        for (const std::wstring& input : scriptInputs)
            PlvInputPush(input);
        PlvInputClose();
    }

    const std::wstring modulePath = options.module.empty() ? defaultModulePath() : options.module;
    int status = kHostDone;
    if (!acrxDynamicLinker->loadModule(modulePath.c_str(), true)) {
        printError(L"cannot load the module " + modulePath + L": " +
                   acrxDynamicLinker->lastLoadProblem());
        status = kHostScriptError;
    } else {
        commandLoop(modulePath);
    }
    // As the host quits: every application hears that it quits, then is unloaded, locked or not.
    acrxDynamicLinker->sendMessageToAll(AcRx::kQuitMsg);
    acrxDynamicLinker->unloadAll();
    // The windows and dialog handlers outlast the applications, whose code may still use them
    // while it is being unloaded.
    windows.destroy();
    RemoveHostDialogs();
    // Asked only after the unloading, so that errors reported during it count as well.
    if (PlvScriptErrorReported())
        status = kHostScriptError;

    // Saved after the applications are gone, so that changes they make while quitting are in the
    // file. Script errors do not prevent the save.
    if (!options.save.empty()) {
        if (db->dxfOut(options.save.c_str()) != Acad::eOk) {
            printError(L"cannot save the drawing to " + options.save + L": " + db->lastDxfError());
            status = kHostScriptError;
        } else {
            const std::string text = "\nDrawing saved to " + PlvToUtf8(options.save) + ".\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    }
    PlvCloseDocument();
    // Cleared while db still holds the drawing; the database is destroyed on return, and the
    // services would otherwise keep a dangling pointer.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    std::fflush(stdout);
    return status;
}
