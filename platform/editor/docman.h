// Documents: the host has one open document, the drawing it was started with. The document
// lock is re-entrant for the thread that holds it; another thread waits for it (up to a
// limit, then the lock fails with eLockViolation rather than hanging the program).
#pragma once

#include "editor/adsdefs.h"
#include "windows/wintypes.h"

#include <memory>
#include <string>

class AcDbDatabase;
class AcDbObjectId;
class AcEdInputPointManager;

namespace AcAp {
enum DocLockMode {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x14,
    kRead = 0x20,
    kXWrite = 0x40,
};
}  // namespace AcAp

class AcApDocument : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcApDocument);

    AcApDocument(AcDbDatabase* database, const std::wstring& fileName);
    ~AcApDocument() override;

    const ACHAR* fileName() const { return m_fileName.c_str(); }
    const ACHAR* docTitle() const { return m_title.c_str(); }
    AcDbDatabase* database() const { return m_database; }
    AcAp::DocLockMode lockMode(bool bIncludeMyLocks = false) const;
    AcAp::DocLockMode myLockMode() const;
    bool isQuiescent() const { return true; }
    // The manager of the input point monitors of this document (editor/inputpoints.h).
    AcEdInputPointManager* inputPointManager() const { return m_inputPoints.get(); }

    struct Lock;
    Lock& lock() const { return *m_lock; }

private:
    AcDbDatabase* m_database;
    std::wstring m_fileName;
    std::wstring m_title;
    std::unique_ptr<Lock> m_lock;
    std::unique_ptr<AcEdInputPointManager> m_inputPoints;
};

class AcApDocManager : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcApDocManager);

    AcApDocument* curDocument() const;
    AcApDocument* mdiActiveDocument() const;
    AcApDocument* document(const AcDbDatabase* pDb) const;
    int documentCount() const;

    Acad::ErrorStatus lockDocument(AcApDocument* pDoc, AcAp::DocLockMode lockMode = AcAp::kWrite,
                                   const ACHAR* pGlobalCmdName = nullptr,
                                   const ACHAR* pLocalCmdName = nullptr, bool prompt = true);
    Acad::ErrorStatus unlockDocument(AcApDocument* pDoc);

    // The string runs on the document's command line next, before any waiting input: one
    // input per line; the character U+0003 is Esc, which cancels the prompt that waits.
    Acad::ErrorStatus sendStringToExecute(AcApDocument* pAcTargetDocument, const ACHAR* pszExecute,
                                          bool bActivate = true, bool bWrapUpInactiveDoc = false,
                                          bool bEchoString = true);
};

AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

// A document lock held for the lifetime of the object (on the document of the database, or
// of the object's database, or the current one); lockStatus tells whether it was had.
class AcAxDocLock {
public:
    enum DocLockType { kNormal = 0, kCurDocSwitch = 1 };

    AcAxDocLock();
    explicit AcAxDocLock(const AcDbObjectId& objectId, DocLockType lockType = kNormal);
    explicit AcAxDocLock(AcDbDatabase* pDatabase, DocLockType lockType = kNormal);
    ~AcAxDocLock();
    AcAxDocLock(const AcAxDocLock&) = delete;
    AcAxDocLock& operator=(const AcAxDocLock&) = delete;

    Acad::ErrorStatus lockStatus() const { return m_status; }

private:
    void lockDocumentOf(AcDbDatabase* pDatabase);
    AcApDocument* m_doc = nullptr;
    Acad::ErrorStatus m_status = Acad::eNoDatabase;
};

// The host's main window and the drawing window, as the windowing stand-in creates them;
// null until then.
HWND adsw_acadMainWnd();
HWND adsw_acadDocWnd();
void PlvSetHostWindows(HWND mainWnd, HWND docWnd);

// For the host: opens the document on the database (the working database), and closes it.
void PlvOpenDocument(AcDbDatabase* database, const std::wstring& fileName);
void PlvCloseDocument();
// How long another thread waits for a held document lock before the lock fails.
void PlvSetDocumentLockTimeout(unsigned milliseconds);
