/*
 * Turns the arguments into an AreasOptions and a command, and builds the usage text.
 * ParseAreasOptions looks for a help request first, then walks the arguments from left to right;
 * IsOption recognises an option with a value and TakeValue fetches it, moving the shared index
 * when the value is the next argument. The first mistake ends the walk with a message, and the
 * options then hold what was read before it. A repeated option overrides the earlier one.
 */
#include "bench/areasoptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// The whole text must be a finite positive number: "1e-3" and "0.5" pass, "0", "-1", "1mm",
// "nan" and "inf" do not.
bool ParsePositiveNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an ERANGE left by an earlier call
    // would refuse a good number.
    errno = 0;
    value = std::strtod(begin, &end);
    // ERANGE catches "1e999", which overflows, and "1e-400", which underflows. The value is
    // already stored when the text is refused, so a caller must not use it after false.
    return end == begin + text.size() && errno != ERANGE && std::isfinite(value) && value > 0.0;
}

// "--name=value" or "--name value"; false with an error when the value is missing.
bool TakeValue(int argc, const char* const* argv, int& i, const std::string& name,
               std::string& value, std::string& error)
{
    const std::string arg = argv[i];
    // Relies on IsOption having matched: a longer argument then has its = right after the name.
    // "--tolerance=" gives an empty value and true; checking it is left to the caller.
    if (arg.size() > name.size() && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= argc) {
        error = name + " needs a value";
        return false;
    }
    // Moves the caller's index, so its loop steps past the value. Any text is taken: "--tolerance
    // --json" yields "--json", which the tolerance check refuses.
    value = argv[++i];
    return true;
}

bool IsOption(const std::string& arg, const std::string& name)
{
    // The = is part of the comparison, so "--tolerances=1" does not match "--tolerance"; compare
    // shortens its range when the argument is shorter.
    return arg == name || arg.compare(0, name.size() + 1, name + "=") == 0;
}

}  // namespace

AreasCommand ParseAreasOptions(int argc, const char* const* argv, AreasOptions& options,
                               std::string& error)
{
    options = AreasOptions();
    error.clear();
    // Help wins over a mistake elsewhere on the line, but after -- the same words are file names.
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h")
            return AreasCommand::Help;
    }
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (!onlyFiles && arg == "--json") {
            options.json = true;
            continue;
        }
        std::string value;
        if (!onlyFiles && IsOption(arg, "--tolerance")) {
            if (!TakeValue(argc, argv, i, "--tolerance", value, error))
                return AreasCommand::Error;
            // The flag decides, not the number: "--tolerance 2 --tolerance auto" leaves 2 in
            // tolerance with automaticTolerance true.
            if (value == "auto") {
                options.automaticTolerance = true;
            } else if (ParsePositiveNumber(value, options.tolerance)) {
                options.automaticTolerance = false;
            } else {
                error = "--tolerance takes auto or a positive number of drawing units, not \"" +
                        value + "\"";
                return AreasCommand::Error;
            }
            continue;
        }
        if (!onlyFiles && IsOption(arg, "--islands")) {
            if (!TakeValue(argc, argv, i, "--islands", value, error))
                return AreasCommand::Error;
            if (value != "on" && value != "off") {
                error = "--islands takes on or off, not \"" + value + "\"";
                return AreasCommand::Error;
            }
            options.islands = value == "on";
            continue;
        }
        if (!onlyFiles && IsOption(arg, "--cancel-at")) {
            if (!TakeValue(argc, argv, i, "--cancel-at", value, error))
                return AreasCommand::Error;
            // The last + splits: "a+b+50" is stage "a+b" and 50 ms. Without a +, rfind gives npos
            // and substr takes the whole value as the stage.
            const size_t plus = value.rfind('+');
            options.cancelStage = value.substr(0, plus);
            options.cancelDelayMs = 0.0;
            // "0" is compared as text because ParsePositiveNumber refuses it; the delay then stays
            // 0.0. "collect+" fails, as nothing follows the +.
            if (options.cancelStage.empty() ||
                (plus != std::string::npos && value.substr(plus + 1) != "0" &&
                 !ParsePositiveNumber(value.substr(plus + 1), options.cancelDelayMs))) {
                error =
                    "--cancel-at takes a stage and, after +, milliseconds, not \"" + value + "\"";
                return AreasCommand::Error;
            }
            continue;
        }
        if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return AreasCommand::Error;
        }
        if (!options.drawing.empty()) {
            error =
                "only one drawing can be given (\"" + options.drawing + "\" and \"" + arg + "\")";
            return AreasCommand::Error;
        }
        options.drawing = arg;
    }
    if (options.drawing.empty()) {
        error = "no drawing given";
        return AreasCommand::Error;
    }
    return AreasCommand::Run;
}

std::string AreasUsageLine()
{
    return "Usage: planivo-areas DRAWING.dxf [--tolerance auto|VALUE] [--islands on|off] "
           "[--json]\n"
           "                     [--cancel-at STAGE[+MS]]\n";
}

std::string AreasUsage()
{
    // The defaults and exit statuses are spelled out in this text, so a change to AreasOptions or
    // the kAreasExit constants must be repeated here.
    return AreasUsageLine() +
           "\n"
           "Loads the drawing, selects every object of model space (not on frozen layers), "
           "collects\n"
           "its curves and finds every closed area among them on the calling thread, as the\n"
           "Planivo command does.\n"
           "\n"
           "  --tolerance auto|VALUE  the gap tolerance: derived from the curves (auto, the "
           "default)\n"
           "                          or VALUE drawing units, a positive number\n"
           "  --islands on|off        islands are holes of the areas around them (on, the "
           "default),\n"
           "                          or only the outermost areas are kept, whole (off)\n"
           "  --json                  one JSON object a line:\n"
           "                          "
           "{\"index\":1,\"area\":..,\"perimeter\":..,\"x\":..,\"y\":..}\n"
           "  --cancel-at STAGE[+MS]  cancel the run MS milliseconds (0 by default) after the "
           "named\n"
           "                          stage begins, as the progress dialog does, and print how "
           "long\n"
           "                          the run took to answer\n"
           "\n"
           "Standard output: one line per area, index, net area, perimeter and a point inside the\n"
           "area (world x and y), in drawing units at full precision. Standard error: messages,\n"
           "then the time and peak resident memory of every stage.\n"
           "Exit status: 0 done (also when no area was found), 1 the drawing could not be read or\n"
           "the run failed, 2 a wrong command line.\n"
           "\n"
           "Timing large drawings (generated floor plans of about 1k, 10k and 100k curves):\n"
           "  for n in 7 20 65; do\n"
           "    /usr/bin/python3 tests/tools/make_rooms.py --grid $n rooms$n.dxf rooms$n.json\n"
           "    build/bin/planivo-areas rooms$n.dxf > /dev/null\n"
           "  done\n";
}
