// planivo-host: the stand-in host program. Loads the module, opens a drawing, runs commands
// from a script or the console, and shows the command line on stdout.
#include "hostoptions.h"
#include "hostsession.h"

#include "runtime/wformat.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    HostOptions options;
    std::wstring message;
    if (!ParseHostOptions(argc, argv, options, message)) {
        const std::string text =
            (message.empty() ? std::string() : "planivo-host: " + PlvToUtf8(message) + "\n") +
            PlvToUtf8(HostUsage());
        std::fwrite(text.data(), 1, text.size(), message.empty() ? stdout : stderr);
        return message.empty() ? kHostDone : kHostScriptError;
    }
    if (options.version) {
        const std::string text = PlvToUtf8(HostVersion());
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kHostDone;
    }
    try {
        return RunHost(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "planivo-host: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "planivo-host: unexpected failure\n");
    }
    return kHostScriptError;
}
