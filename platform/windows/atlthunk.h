// Window-procedure thunks: a distinct procedure address bound to one object, so that a window
// procedure installed with SetWindowLongPtrW reaches the C++ object that owns the window. The
// thunk calls its target with the object pointer in place of the window handle.
//
// Thunks come from a fixed pool of procedures made at compile time (no executable memory is
// written); Init fails when the pool is exhausted.
#pragma once

#include "windows/wndtypes.h"

#include <cstddef>

WNDPROC PlvAllocThunk(WNDPROC target, void* self);
void PlvUpdateThunk(WNDPROC thunk, WNDPROC target, void* self);
void PlvFreeThunk(WNDPROC thunk);
size_t PlvThunksInUse();
// Limits the pool for tests of allocation failure; 0 restores the full pool.
void PlvLimitThunks(size_t count);

namespace ATL {

class CWndProcThunk {
public:
    CWndProcThunk() = default;
    CWndProcThunk(const CWndProcThunk&) = delete;
    CWndProcThunk& operator=(const CWndProcThunk&) = delete;
    ~CWndProcThunk()
    {
        if (m_proc)
            PlvFreeThunk(m_proc);
    }
    BOOL Init(WNDPROC proc, void* pThis)
    {
        if (m_proc) {
            PlvUpdateThunk(m_proc, proc, pThis);
            return TRUE;
        }
        m_proc = PlvAllocThunk(proc, pThis);
        return m_proc != nullptr;
    }
    WNDPROC GetWNDPROC() const { return m_proc; }

private:
    WNDPROC m_proc = nullptr;
};

}  // namespace ATL
