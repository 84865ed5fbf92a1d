/*
 * Holds the current document, its thread-owned lock, the host's window handles and the way strings
 * reach the command line. One mutex guards the pointer to the current document while it is read or
 * replaced. Locking passes through two more: a timed recursive mutex keeps other threads out, and
 * a briefly held one covers the owner, depth and mode. AcAxDocLock looks the document up by its
 * database and pairs a successful lock with its release.
 */
#include "editor/docman.h"

#include "database/dbdatabase.h"
#include "editor/cmdline.h"
#include "editor/inputpoints.h"
#include "runtime/wformat.h"
#include "windows/debugout.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

ACRX_NO_CONS_DEFINE_MEMBERS(AcApDocument, AcRxObject);
ACRX_NO_CONS_DEFINE_MEMBERS(AcApDocManager, AcRxObject);

namespace {

std::atomic<unsigned> g_lockTimeoutMs{120000};
std::atomic<HWND> g_mainWnd{nullptr};
std::atomic<HWND> g_docWnd{nullptr};

struct Documents {
    std::mutex mutex;
    std::unique_ptr<AcApDocument> current;
};

Documents& documents()
{
    // Made on first use and never deleted, so the mutex can still be used while static objects are
    // being destroyed.
    static Documents* s_docs = new Documents;
    return *s_docs;
}

}  // namespace

// The separate stateMutex lets a thread ask for the lock mode without waiting for the document
// lock itself, which may be held for long. The owner and mode count only while depth is above
// zero.
struct AcApDocument::Lock {
    std::recursive_timed_mutex mutex;
    std::mutex stateMutex;
    std::thread::id owner;
    int depth = 0;
    AcAp::DocLockMode mode = AcAp::kNotLocked;
};

AcApDocument::AcApDocument(AcDbDatabase* database, const std::wstring& fileName)
    : m_database(database), m_fileName(fileName), m_lock(new Lock),
      m_inputPoints(new AcEdInputPointManager)
{
    // "plans/a.dwg" gives the title "a.dwg"; a name without a slash is its own title.
    const size_t slash = fileName.find_last_of(L"/\\");
    m_title = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
}

// Defaulted here because Lock is a complete type only in this file, and unique_ptr needs that to
// delete it.
AcApDocument::~AcApDocument() = default;

// Unless bIncludeMyLocks is set, a lock held by the calling thread reads as kNotLocked, so the
// answer tells whether another thread is in the way.
AcAp::DocLockMode AcApDocument::lockMode(bool bIncludeMyLocks) const
{
    std::lock_guard<std::mutex> guard(m_lock->stateMutex);
    if (m_lock->depth == 0)
        return AcAp::kNotLocked;
    if (!bIncludeMyLocks && m_lock->owner == std::this_thread::get_id())
        return AcAp::kNotLocked;
    return m_lock->mode;
}

// A thread that holds nothing gets kNone here, whereas lockMode answers kNotLocked.
AcAp::DocLockMode AcApDocument::myLockMode() const
{
    std::lock_guard<std::mutex> guard(m_lock->stateMutex);
    return (m_lock->depth > 0 && m_lock->owner == std::this_thread::get_id()) ? m_lock->mode
                                                                              : AcAp::kNone;
}

AcApDocManager* acDocManagerPtr()
{
    static AcApDocManager* s_manager = new AcApDocManager;
    return s_manager;
}

// The mutex covers only the reading of the pointer; the document itself lasts until it is replaced
// or closed.
AcApDocument* AcApDocManager::curDocument() const
{
    Documents& d = documents();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.current.get();
}

AcApDocument* AcApDocManager::mdiActiveDocument() const
{
    return curDocument();
}

AcApDocument* AcApDocManager::document(const AcDbDatabase* pDb) const
{
    AcApDocument* doc = curDocument();
    return (doc && pDb && doc->database() == pDb) ? doc : nullptr;
}

int AcApDocManager::documentCount() const
{
    return curDocument() ? 1 : 0;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* pDoc, AcAp::DocLockMode lockMode,
                                               const ACHAR* /*pGlobalCmdName*/,
                                               const ACHAR* /*pLocalCmdName*/, bool /*prompt*/)
{
    if (!pDoc)
        return Acad::eNullObjectPointer;
    AcApDocument::Lock& lock = pDoc->lock();
    // The owning thread gets through at once however deep it is, and each success needs its own
    // unlockDocument.
    if (!lock.mutex.try_lock_for(std::chrono::milliseconds(g_lockTimeoutMs.load()))) {
        OutputDebugStringW(L"\nDocument lock not had in time: eLockViolation");
        return Acad::eLockViolation;
    }
    // Taken only after the wait is over, so a waiting thread never blocks those who ask for the
    // mode.
    std::lock_guard<std::mutex> guard(lock.stateMutex);
    lock.owner = std::this_thread::get_id();
    // Only the outermost lock sets the mode: kRead inside kWrite leaves kWrite.
    if (lock.depth++ == 0)
        lock.mode = lockMode;
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* pDoc)
{
    if (!pDoc)
        return Acad::eNullObjectPointer;
    AcApDocument::Lock& lock = pDoc->lock();
    {
        std::lock_guard<std::mutex> guard(lock.stateMutex);
        // Releasing a mutex that the thread does not own is undefined behaviour, so depth and
        // owner are checked first.
        if (lock.depth == 0 || lock.owner != std::this_thread::get_id())
            return Acad::eNotApplicable;
        if (--lock.depth == 0) {
            lock.mode = AcAp::kNotLocked;
            lock.owner = std::thread::id();
        }
    }
    // Released only after the state is cleared; the other way round, the next owner's entry could
    // be wiped.
    lock.mutex.unlock();
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::sendStringToExecute(AcApDocument* pAcTargetDocument,
                                                      const ACHAR* pszExecute, bool /*bActivate*/,
                                                      bool /*bWrapUpInactiveDoc*/,
                                                      bool /*bEchoString*/)
{
    if (!pszExecute)
        return Acad::eInvalidInput;
    // A null target stands for the current document.
    if (pAcTargetDocument && pAcTargetDocument != curDocument())
        return Acad::eInvalidInput;
    // Split into inputs; each Enter (line break or the final one) ends an input, Esc
    // stands on its own.
    std::vector<std::wstring> inputs;
    std::wstring current;
    for (const ACHAR* p = pszExecute; *p; ++p) {
        if (*p == 0x03 || *p == 0x1B) {
            if (!current.empty())
                inputs.push_back(current);
            current.clear();
            inputs.push_back(L"ESC");
        } else if (*p == L'\n' || *p == L'\r') {
            // Pushed even when empty, which is a bare Enter: "LINE", break, "0,0", break, break
            // gives "LINE", "0,0" and an empty input.
            inputs.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty())
        inputs.push_back(current);
    // Each push goes to the front of the queue, so going backwards leaves the first input first.
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
        PlvInputPushFront(*it);
    return Acad::eOk;
}

AcAxDocLock::AcAxDocLock()
{
    AcApDocument* doc = acDocManager->curDocument();
    lockDocumentOf(doc ? doc->database() : nullptr);
}

AcAxDocLock::AcAxDocLock(const AcDbObjectId& objectId, DocLockType /*lockType*/)
{
    lockDocumentOf(objectId.database());
}

AcAxDocLock::AcAxDocLock(AcDbDatabase* pDatabase, DocLockType /*lockType*/)
{
    lockDocumentOf(pDatabase);
}

void AcAxDocLock::lockDocumentOf(AcDbDatabase* pDatabase)
{
    // Also reached from the default constructor when no document is open.
    if (!pDatabase) {
        m_status = Acad::eNoDatabase;
        return;
    }
    AcApDocument* doc = acDocManager->document(pDatabase);
    if (!doc) {
        m_status = Acad::eNoDatabase;
        return;
    }
    m_status = acDocManager->lockDocument(doc);
    // m_doc is set only on success, so the destructor releases nothing that was not locked here.
    if (m_status == Acad::eOk)
        m_doc = doc;
}

AcAxDocLock::~AcAxDocLock()
{
    if (m_doc)
        acDocManager->unlockDocument(m_doc);
}

HWND adsw_acadMainWnd()
{
    return g_mainWnd.load();
}

HWND adsw_acadDocWnd()
{
    return g_docWnd.load();
}

void PlvSetHostWindows(HWND mainWnd, HWND docWnd)
{
    g_mainWnd.store(mainWnd);
    g_docWnd.store(docWnd);
}

void PlvOpenDocument(AcDbDatabase* database, const std::wstring& fileName)
{
    Documents& d = documents();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Destroys the document that was open before, if there was one.
    d.current.reset(new AcApDocument(database, fileName));
}

void PlvCloseDocument()
{
    Documents& d = documents();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.current.reset();
}

// Counts for later attempts; a wait already begun keeps its limit. With 0, a lock held by another
// thread fails without waiting.
void PlvSetDocumentLockTimeout(unsigned milliseconds)
{
    g_lockTimeoutMs.store(milliseconds);
}
