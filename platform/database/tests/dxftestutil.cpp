/*
 * Gives database tests a scratch directory, a way to run Python scripts, an ezdxf audit of a
 * drawing file and a shortcut for adding entities to model space. The audit builds its script as
 * text and passes it through runPython, whose exit code separates a clean drawing from reported
 * problems.
 */
#include "dxftestutil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace dbtest {

// Whatever an earlier run left under the same name is deleted first, so two tests sharing a name
// would wipe each other's files.
std::string scratchDir(const std::string& name)
{
    std::filesystem::path dir = std::filesystem::path(PLANIVO_BINARY_DIR) / "database_tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

int runPython(const std::string& script, std::string& output)
{
    static int counter = 0;
    std::filesystem::path dir = std::filesystem::path(PLANIVO_BINARY_DIR) / "database_tests";
    std::filesystem::create_directories(dir);
    // Process id and counter together keep script names distinct between test processes and
    // between calls.
    std::filesystem::path file =
        dir / ("script" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".py");
    {
        // The inner scope closes the stream, so the script is flushed to disk before Python opens
        // it.
        std::ofstream out(file);
        out << script;
    }
    std::string cmd = "/usr/bin/python3 '" + file.string() + "' 2>&1";
    output.clear();
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        output.append(buf, n);
    int status = ::pclose(pipe);
    std::filesystem::remove(file);
    // A script killed by a signal has no exit code and yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string auditWithEzdxf(const std::string& path)
{
    std::string script = "import sys, ezdxf\n"
                         "from ezdxf import recover\n"
                         "doc, auditor = recover.readfile(r'''" +
                         path +
                         "''')\n"
                         "problems = [str(e.message) for e in auditor.errors]\n"
                         "a2 = doc.audit()\n"
                         "problems += [str(e.message) for e in a2.errors]\n"
                         "print('\\n'.join(problems))\n"
                         "sys.exit(1 if problems else 0)\n";
    std::string out;
    int rc = runPython(script, out);
    // Since stderr is captured too, a Python traceback comes back as the error text.
    return rc == 0 ? std::string() : (out.empty() ? "python failed" : out);
}

AcDbObjectId appendToModelSpace(AcDbDatabase& db, AcDbEntity* entity)
{
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return id;
    // The entity is closed only after a successful append; otherwise it stays open with the
    // caller.
    const Acad::ErrorStatus es = space->appendAcDbEntity(id, entity);
    space->close();
    if (es == Acad::eOk)
        entity->close();
    return id;
}

std::wstring widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

}  // namespace dbtest
