// Helpers for tests that make drawings with ezdxf and check our output with its auditor.
#pragma once

#include "database/dbdatabase.h"

#include <string>

namespace dbtest {

// A fresh directory for one test's files.
std::string scratchDir(const std::string& name);
// Runs a Python script with the system interpreter (which has ezdxf); returns its exit code
// and fills the output with what it printed.
int runPython(const std::string& script, std::string& output);
// Writes the drawing, then loads it with ezdxf's recover and audits it; the returned text is
// empty when ezdxf found no error, else what it reported.
std::string auditWithEzdxf(const std::string& path);
std::wstring widen(const std::string& s);
// Appends the entity to model space and closes it; answers its id.
AcDbObjectId appendToModelSpace(AcDbDatabase& db, AcDbEntity* entity);

}  // namespace dbtest
