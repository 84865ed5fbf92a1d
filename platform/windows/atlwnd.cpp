/*
 * Holds the state the window templates share and registers their window classes. A creator puts
 * its object into a per-thread slot, and the first message of the new window takes it out.
 * Register does its work once per CWndClassInfo, under a mutex, and later calls return the stored
 * atom.
 */
#include "windows/atlwnd.h"

#include <cwchar>
#include <mutex>

namespace ATL {

CAtlBaseModule _AtlBaseModule;
RECT CWindow::rcDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

namespace {
thread_local void* t_creating = nullptr;
std::mutex g_registerMutex;
}  // namespace

void AtlSetCreatingObject(void* object)
{
    t_creating = object;
}

void* AtlTakeCreatingObject()
{
    void* o = t_creating;
    t_creating = nullptr;
    return o;
}

ATOM CWndClassInfo::Register(WNDPROC* pProc)
{
    std::lock_guard<std::mutex> g(g_registerMutex);
    if (m_atom == 0) {
        if (m_lpszOrigName) {
            WNDCLASSEXW orig{};
            orig.cbSize = sizeof orig;
            if (!::GetClassInfoExW(m_wc.hInstance, m_lpszOrigName, &orig) &&
                !::GetClassInfoExW(nullptr, m_lpszOrigName, &orig))
                return 0;
            pWndProc = orig.lpfnWndProc;
            // The start procedure and name are saved because copying the original class overwrites
            // both.
            WNDPROC start = m_wc.lpfnWndProc;
            LPCWSTR name = m_wc.lpszClassName;
            m_wc = orig;
            m_wc.cbSize = sizeof m_wc;
            m_wc.lpfnWndProc = start;
            m_wc.lpszClassName = name;
            // The copy must not be visible to the whole process, even if the original is.
            m_wc.style &= ~CS_GLOBALCLASS;
        } else {
            pWndProc = ::DefWindowProcW;
        }
        if (!m_wc.hInstance)
            m_wc.hInstance = _AtlBaseModule.GetModuleInstance();
        if (!m_wc.lpszClassName) {
            swprintf(m_szAutoName, 40, L"ATL:%p", (void*)&m_wc);
            m_wc.lpszClassName = m_szAutoName;
        }
        m_atom = ::RegisterClassExW(&m_wc);
        if (!m_atom) {
            // The name may already be registered, in which case that class is used.
            WNDCLASSEXW existing{};
            existing.cbSize = sizeof existing;
            m_atom = (ATOM)::GetClassInfoExW(m_wc.hInstance, m_wc.lpszClassName, &existing);
        }
    }
    if (m_lpszOrigName && pProc)
        *pProc = pWndProc;
    return m_atom;
}

}  // namespace ATL
