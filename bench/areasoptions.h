// The command line of planivo-areas: the drawing, the tolerance, island detection and the
// output form.
#pragma once

#include <string>

// Exit codes of the tool.
const int kAreasExitDone = 0;    // ran to its end, with or without areas
const int kAreasExitFailed = 1;  // the drawing could not be read or the run failed
const int kAreasExitUsage = 2;   // the command line is wrong

struct AreasOptions {
    std::string drawing;
    bool automaticTolerance = true;
    double tolerance = 0.0;  // the gap tolerance in drawing units when not automatic
    bool islands = true;
    bool json = false;
    // --cancel-at STAGE[+MS]: the cancel flag is set MS milliseconds after the stage (of the
    // tool or of the pipeline) begins, as the progress dialog sets it; empty: no cancel.
    std::string cancelStage;
    double cancelDelayMs = 0.0;
};

enum class AreasCommand { Run, Help, Error };

// Reads the arguments (argv[0] is the program). Error: `error` says what is wrong in one line.
AreasCommand ParseAreasOptions(int argc, const char* const* argv, AreasOptions& options,
                               std::string& error);

// The first line of the --help text.
std::string AreasUsageLine();
// The --help text, with the commands that generate and time the large drawings.
std::string AreasUsage();
