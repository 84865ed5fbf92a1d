/*
 * Turns the argument list into HostOptions and builds the usage and version texts.
 * ParseHostOptions goes through the arguments once from left to right and stops at the first one
 * it cannot use, with the reason in message. What was parsed before that point stays written, so
 * the options are complete only after a true result.
 */
#include "hostoptions.h"

#include "runtime/rxrelease.h"
#include "runtime/wformat.h"

#include <cstdlib>

std::wstring HostUsage()
{
    return L"usage: planivo-host DRAWING.dxf [--script FILE] [--save OUT.dxf [--overwrite]]\n"
           L"                    [--locale 1033|1049] [--settings-dir DIR] [--debug-log FILE]\n"
           L"                    [--module PATH]\n"
           L"       planivo-host --version\n";
}

std::wstring HostVersion()
{
    std::wstring modules;
    for (const std::wstring& module : PlvReleaseModules(PlvHostRelease()))
        modules += (modules.empty() ? L"" : L", ") + module;
    return L"planivo-host: release " + std::to_wstring(PlvHostRelease()) + L", " +
           PlvHostArchitecture() + L"\nplatform modules: " + modules + L"\n";
}

bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::wstring& message)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so that the loop does not read
        // it again as a drawing. A missing or empty value fails, but one that starts with a dash
        // is taken: "--save --overwrite" saves to a file named --overwrite.
        auto value = [&](std::wstring& out) {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                message = L"option " + PlvFromUtf8(arg) + L" needs a value";
                return false;
            }
            out = PlvFromUtf8(argv[++i]);
            return true;
        };
        if (arg == "--script") {
            if (!value(options.script))
                return false;
        } else if (arg == "--save") {
            if (!value(options.save))
                return false;
        } else if (arg == "--overwrite") {
            options.overwrite = true;
        } else if (arg == "--settings-dir") {
            if (!value(options.settingsDir))
                return false;
        } else if (arg == "--debug-log") {
            if (!value(options.debugLog))
                return false;
        } else if (arg == "--module") {
            if (!value(options.module))
                return false;
        } else if (arg == "--locale") {
            std::wstring text;
            if (!value(text))
                return false;
            wchar_t* end = nullptr;
            const unsigned long lcid = std::wcstoul(text.c_str(), &end, 10);
            // The whole text must be a decimal number from 1 to 65535: 1049 passes, while 0, 65536
            // and 1033x do not.
            if (text.empty() || !end || *end || lcid == 0 || lcid > 0xFFFF) {
                message = L"--locale takes a locale id such as 1033 or 1049";
                return false;
            }
            options.locale = lcid;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "-h" || arg == "--help") {
            // Help also answers false; the empty message is what sets it apart from a wrong
            // argument.
            message.clear();
            return false;
        } else if (!arg.empty() && arg[0] == '-') {
            message = L"unknown option " + PlvFromUtf8(arg);
            return false;
        } else if (options.drawing.empty()) {
            options.drawing = PlvFromUtf8(arg);
        } else {
            message = L"only one drawing can be opened";
            return false;
        }
    }
    // Tested after the loop, since --version, which needs no drawing, may stand anywhere among the
    // arguments.
    if (options.drawing.empty() && !options.version) {
        message = L"no drawing named";
        return false;
    }
    return true;
}
