// The document lock a run takes around each change of the drawing that can happen outside the
// command's own flow (from a worker thread or a modeless dialog). Locks nest: an operation
// called under a lock takes its own again.
#pragma once

#include "editor/docman.h"

class DocumentLockScope {
public:
    // Locks the document of the database with the default lock type; held until destruction.
    explicit DocumentLockScope(AcDbDatabase* database) : m_Lock(database) {}
    DocumentLockScope(const DocumentLockScope&) = delete;
    DocumentLockScope& operator=(const DocumentLockScope&) = delete;

    // Only a locked scope lets its operation go on.
    bool IsLocked() const { return m_Lock.lockStatus() == Acad::eOk; }

private:
    AcAxDocLock m_Lock;
};
