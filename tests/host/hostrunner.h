// Runs planivo-host as a separate process, the way a person or CI starts it.
#pragma once

#include <string>
#include <vector>

struct HostRun {
    int status = -1;  // the exit status, or -1 when the host did not exit normally
    std::string out;  // stdout: the command line
    std::string err;  // stderr
};

// Runs the host with the arguments (the drawing first) and, when script is not empty, a
// script written to a file of its own (--script is added). Never waits more than
// timeoutSeconds; a host still running then is killed and the run fails.
HostRun RunHost(std::vector<std::string> args, const std::string& script = std::string(),
                int timeoutSeconds = 120);
// The same with the host running in the folder workDir (where it writes what a script names
// without a folder); the paths in args are taken as they are.
HostRun RunHostIn(const std::string& workDir, std::vector<std::string> args,
                  const std::string& script = std::string(), int timeoutSeconds = 120);

// A fresh, empty folder for one test.
std::string FreshDir(const std::string& name);
std::string HostPath();
std::string TestModulePath();
std::string ProductModulePath();
// The product's module with the probe of runprobe.cpp.
std::string ProbeModulePath();
std::string SourcePath(const std::string& relative);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// Runs a python3-ezdxf script body with `doc` (a new R2000 drawing) and `msp` bound; the
// drawing is saved to path. Answers false when python or ezdxf failed.
bool MakeDrawing(const std::string& path, const std::string& body);
// Runs a python3-ezdxf script body saved at path with the arguments; what it printed (errors
// included).
std::string RunPython(const std::string& path, const std::string& body,
                      const std::string& arguments);
// Counts the occurrences of needle in text.
size_t Count(const std::string& text, const std::string& needle);
