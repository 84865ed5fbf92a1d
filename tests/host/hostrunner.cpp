/*
 * Starts the host and python as child processes and hands back what they wrote, through files in
 * the build tree. A host run writes its script to a file, spawns the host with its output sent to
 * two more files, polls until it exits or the time is up, and then reads both files. Python runs
 * go through the shell instead and have no time limit.
 */
#include "hostrunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <sstream>
#include <thread>

extern char** environ;

std::string HostPath()
{
    return std::string(PLANIVO_BINARY_DIR) + "/bin/planivo-host";
}

std::string TestModulePath()
{
    return std::string(PLANIVO_BINARY_DIR) + "/bin/libplanivo_hosttest.so";
}

std::string ProductModulePath()
{
    return std::string(PLANIVO_BINARY_DIR) + "/bin/" PLANIVO_MODULE_FILE;
}

std::string ProbeModulePath()
{
    return std::string(PLANIVO_BINARY_DIR) + "/bin/libplanivo_runprobe.so";
}

std::string SourcePath(const std::string& relative)
{
    return std::string(PLANIVO_SOURCE_DIR) + "/" + relative;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Deletes what an earlier call with the same name left, so results must be read before the name is
// used again. Falls back to the shared /tmp, which is not emptied, when the shell command fails.
std::string FreshDir(const std::string& name)
{
    const std::string dir = std::string(PLANIVO_BINARY_DIR) + "/tests/host/work/" + name;
    const std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0)
        return "/tmp";
    return dir;
}

// The search moves on by one character, so overlapping matches count: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
        ++n;
    return n;
}

namespace {

int spawnAndWait(const std::vector<std::string>& argv, const std::string& workDir,
                 const std::string& outPath, const std::string& errPath, int timeoutSeconds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so the child is already in workDir when the
    // output files are opened, and a relative path would be resolved there.
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which has to outlive the spawn call; the list must
    // end with a null pointer.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs, which leaves room for the
        // deadline check between polls.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie process stays behind.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A host ended by a signal has no exit status and reports -1, as a failed spawn or a timeout
    // does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

HostRun RunHost(std::vector<std::string> args, const std::string& script, int timeoutSeconds)
{
    return RunHostIn(std::string(), std::move(args), script, timeoutSeconds);
}

HostRun RunHostIn(const std::string& workDir, std::vector<std::string> args,
                  const std::string& script, int timeoutSeconds)
{
    static int counter = 0;
    const std::string dir = std::string(PLANIVO_BINARY_DIR) + "/tests/host/work";
    std::system(("mkdir -p '" + dir + "'").c_str());
    // The process id keeps test programs running side by side apart, and the counter separates the
    // runs within one of them.
    const std::string stem =
        dir + "/run" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::vector<std::string> argv{HostPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!script.empty()) {
        WriteFile(stem + ".scr", script);
        argv.push_back("--script");
        argv.push_back(stem + ".scr");
    }
    HostRun run;
    run.status = spawnAndWait(argv, workDir, stem + ".out", stem + ".err", timeoutSeconds);
    run.out = ReadFile(stem + ".out");
    run.err = ReadFile(stem + ".err");
    return run;
}

std::string RunPython(const std::string& path, const std::string& body,
                      const std::string& arguments)
{
    WriteFile(path, body);
    const std::string log = path + ".log";
    // The arguments reach the shell unquoted, so one string can carry several, and the caller
    // quotes those with spaces.
    std::system(("/usr/bin/python3 '" + path + "' " + arguments + " > '" + log + "' 2>&1").c_str());
    return ReadFile(log);
}

bool MakeDrawing(const std::string& path, const std::string& body)
{
    const std::string py = path + ".py";
    // The body is pasted in at the outermost level, so its first statement must not be indented.
    WriteFile(py, "import ezdxf\n"
                  "doc = ezdxf.new('R2000')\n"
                  "msp = doc.modelspace()\n" +
                      body + "\ndoc.saveas(r'''" + path + "''')\n");
    const std::string cmd = "/usr/bin/python3 '" + py + "' > '" + py + ".log' 2>&1";
    return std::system(cmd.c_str()) == 0;
}
