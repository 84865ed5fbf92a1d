// OLE drag and drop: drop-target registration, the drag loop, storage media and the shell's
// drag-image helper.
#include "windows/oleidl.h"

#include "windows/clipboard.h"
#include "windows/gdiapi.h"
#include "windows/wndapi.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

// The code runs drag and drop on the calling thread and supplies the small COM helpers around it.
// Registered windows map to drop targets in one table, and DoDragDrop turns mouse and key messages
// into steps of a DragSession, which asks the source first and then calls the target found through
// that table. One mutex guards both the table and the process-wide drag image, which the helper
// from CoCreateInstance stores and the end of a drag loop discards. OleInitialize must have run on
// a thread before it registers targets, drags or creates the helper.
const IID IID_IDataObject = {0x0000010e, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDragSourceHelper = {
    0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
const IID IID_IDropTargetHelper = {
    0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
const CLSID CLSID_DragDropHelper = {
    0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

namespace {

thread_local int t_oleInitialised = 0;
// A count rather than a flag: a message dispatched inside a drag can start another one, and the
// inner loop's end must not hide the outer loop.
thread_local int t_dragLoops = 0;

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::map<HWND, IDropTarget*>& Targets()
{
    // Each entry owns one reference to its target, taken by RegisterDragDrop and given back by
    // RevokeDragDrop.
    static std::map<HWND, IDropTarget*> targets;
    return targets;
}

// What the source gave the drag-image helper for the drag under way.
struct DragImage {
    bool given = false;
    SIZE size{0, 0};
    POINT offset{0, 0};
    HBITMAP bitmap = nullptr;  // owned from a successful InitializeFromBitmap on
};

// The caller must hold RegistryMutex. Resetting the whole struct also clears the handle, so a
// second call deletes nothing.
void ForgetDragImage(DragImage& image)
{
    if (image.bitmap)
        DeleteObject(image.bitmap);
    image = DragImage{};
}

DragImage& CurrentDragImage()
{
    static DragImage image;
    return image;
}

// The shell's drag-image helper: it keeps what the source describes; the targets tell it where
// the cursor is. The picture itself is not drawn on the headless screen.
class DragDropHelper : public IDragSourceHelper, public IDropTargetHelper {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // Both bases derive from IUnknown, so the object has two such subobjects. IUnknown is
        // answered with the IDragSourceHelper one, since COM compares that pointer to tell objects
        // apart.
        if (riid == IID_IUnknown || riid == IID_IDragSourceHelper)
            *ppv = static_cast<IDragSourceHelper*>(this);
        else if (riid == IID_IDropTargetHelper)
            *ppv = static_cast<IDropTargetHelper*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_Refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied to a local because the member is gone once the object deletes
        // itself.
        ULONG n = --m_Refs;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT STDMETHODCALLTYPE InitializeFromBitmap(LPSHDRAGIMAGE image, IDataObject* data) override
    {
        if (!image || !data)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> g(RegistryMutex());
        // The previous image's bitmap is deleted before the new handle is taken over. A call
        // refused above leaves both the stored image and the caller's ownership as they were.
        ForgetDragImage(CurrentDragImage());
        CurrentDragImage() =
            DragImage{true, image->sizeDragImage, image->ptOffset, image->hbmpDragImage};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InitializeFromWindow(HWND, POINT*, IDataObject*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(HWND, IDataObject* data, POINT*, DWORD) override
    {
        return data ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(POINT*, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, POINT*, DWORD) override
    {
        return data ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE Show(BOOL) override { return S_OK; }

private:
    // Starts at zero, so the creator must take a reference before it calls anything that may
    // release one.
    ULONG m_Refs = 0;
};

// The registered target of the window under a point, or of the nearest of its parents that has
// one; the caller gets a reference of its own.
IDropTarget* TargetAt(POINT screen)
{
    // Walks outwards from the innermost window: over a button with no target in a registered
    // dialog, the first lookup fails and the second returns the dialog's target.
    for (HWND h = WindowFromPoint(screen); h; h = GetAncestor(h, GA_PARENT)) {
        std::lock_guard<std::mutex> g(RegistryMutex());
        auto it = Targets().find(h);
        if (it != Targets().end()) {
            // The reference is taken while the lock is held, so a RevokeDragDrop on another thread
            // cannot release the target between the lookup and this call.
            it->second->AddRef();
            return it->second;
        }
    }
    return nullptr;
}

DWORD ModifierKeysNow()
{
    DWORD keys = 0;
    // GetKeyState sets the high bit of its SHORT while a key is down, which makes the value
    // negative.
    if (GetKeyState(VK_SHIFT) < 0)
        keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        keys |= MK_CONTROL;
    if (GetKeyState(VK_MENU) < 0)
        keys |= MK_ALT;
    return keys;
}

DWORD KeyStateNow()
{
    DWORD keys = ModifierKeysNow();
    if (GetKeyState(VK_LBUTTON) < 0)
        keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        keys |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0)
        keys |= MK_MBUTTON;
    return keys;
}

const DWORD kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

// One drag: the target under the cursor and the effect it last answered.
class DragSession {
public:
    DragSession(IDataObject* data, IDropSource* source, DWORD allowed)
        : m_Data(data), m_Source(source), m_Allowed(allowed)
    {}
    // Gives back a reference still held; no DragLeave is sent from here.
    ~DragSession()
    {
        if (m_Target)
            m_Target->Release();
    }

    // The source decides from the key state whether the drag goes on; S_OK while it does, else
    // the end code, with the final effect in m_Effect.
    HRESULT Step(bool escape, DWORD keys, POINT screen)
    {
        HRESULT go = m_Source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        if (go == DRAGDROP_S_DROP)
            return DropAt(keys, screen);
        // Any answer other than S_OK or DRAGDROP_S_DROP, a failure code included, ends the drag as
        // a cancel with no effect.
        if (go != S_OK) {
            Leave();
            m_Effect = DROPEFFECT_NONE;
            return DRAGDROP_S_CANCEL;
        }
        MoveTo(keys, screen);
        return S_OK;
    }

    DWORD Effect() const { return m_Effect; }

private:
    void MoveTo(DWORD keys, POINT screen)
    {
        IDropTarget* under = TargetAt(screen);
        POINTL pt{screen.x, screen.y};
        // The effect goes in as what the source allows and comes back as the target's choice.
        DWORD effect = m_Allowed;
        if (under != m_Target) {
            // The old target hears DragLeave before the new one hears DragEnter. The reference
            // from TargetAt then passes to m_Target.
            Leave();
            m_Target = under;
            if (m_Target)
                m_Target->DragEnter(m_Data, keys, pt, &effect);
            else
                effect = DROPEFFECT_NONE;
        } else {
            // m_Target already owns a reference to this object, so the extra one from TargetAt
            // goes back.
            if (under)
                under->Release();
            if (m_Target)
                m_Target->DragOver(keys, pt, &effect);
            else
                effect = DROPEFFECT_NONE;
        }
        // Keeps only effects the source allows: with copy and move allowed (3), an answer of link
        // (4) becomes 0, which is DROPEFFECT_NONE.
        m_Effect = effect & m_Allowed;
        m_Source->GiveFeedback(m_Effect);
    }

    HRESULT DropAt(DWORD keys, POINT screen)
    {
        IDropTarget* under = TargetAt(screen);
        bool moved = under != m_Target;
        if (under)
            under->Release();
        // A target must see DragEnter before Drop, so a cursor that reached another target since
        // the last step is handled as a move first.
        if (moved)
            MoveTo(keys, screen);
        if (m_Target && m_Effect != DROPEFFECT_NONE) {
            DWORD effect = m_Allowed;
            POINTL pt{screen.x, screen.y};
            m_Target->Drop(m_Data, keys, pt, &effect);
            m_Effect = effect & m_Allowed;
            // Drop itself ends the target's part in the drag, so the reference is released without
            // a DragLeave.
            m_Target->Release();
            m_Target = nullptr;
        } else {
            Leave();
            m_Effect = DROPEFFECT_NONE;
        }
        // Returned even when no target took the data; the caller learns that from an effect of
        // DROPEFFECT_NONE.
        return DRAGDROP_S_DROP;
    }

    void Leave()
    {
        if (!m_Target)
            return;
        m_Target->DragLeave();
        m_Target->Release();
        m_Target = nullptr;
    }

    // The data object and the source are borrowed without AddRef, so the caller of DoDragDrop must
    // keep them alive until it returns.
    IDataObject* m_Data;
    IDropSource* m_Source;
    DWORD m_Allowed;
    IDropTarget* m_Target = nullptr;
    DWORD m_Effect = DROPEFFECT_NONE;
};

bool IsMouseMessage(UINT msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

bool IsKeyMessage(UINT msg)
{
    return msg >= WM_KEYFIRST && msg <= WM_KEYLAST;
}

}  // namespace

HRESULT OleInitialize(LPVOID)
{
    // The first call on a thread gives S_OK and nested ones S_FALSE, which is also a success code.
    return t_oleInitialised++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize()
{
    // Surplus calls are ignored: a negative count would be nonzero and pass the initialisation
    // checks elsewhere.
    if (t_oleInitialised > 0)
        --t_oleInitialised;
}

HRESULT RegisterDragDrop(HWND hwnd, LPDROPTARGET target)
{
    if (!t_oleInitialised)
        return E_OUTOFMEMORY;
    if (!target)
        return E_INVALIDARG;
    if (!IsWindow(hwnd))
        return DRAGDROP_E_INVALIDHWND;
    std::lock_guard<std::mutex> g(RegistryMutex());
    if (Targets().count(hwnd))
        return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    Targets()[hwnd] = target;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd)
{
    IDropTarget* target = nullptr;
    {
        std::lock_guard<std::mutex> g(RegistryMutex());
        auto it = Targets().find(hwnd);
        if (it == Targets().end())
            return DRAGDROP_E_NOTREGISTERED;
        target = it->second;
        Targets().erase(it);
    }
    // Released after the lock is gone, because this may run the target's destructor, and a call
    // from there into the registry would deadlock on the non-recursive mutex.
    target->Release();
    return S_OK;
}

// The pointer comes without a reference of its own, so it is good only while something else, such
// as the registration, keeps the target alive.
IDropTarget* PlvRegisteredDropTarget(HWND hwnd)
{
    std::lock_guard<std::mutex> g(RegistryMutex());
    auto it = Targets().find(hwnd);
    return it == Targets().end() ? nullptr : it->second;
}

HRESULT DoDragDrop(LPDATAOBJECT data, IDropSource* source, DWORD allowed, LPDWORD effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    if (!t_oleInitialised)
        return E_OUTOFMEMORY;
    DragSession session(data, source, allowed);
    struct LoopMark {
        LoopMark() { ++t_dragLoops; }
        ~LoopMark() { --t_dragLoops; }
    } running;
    POINT at{0, 0};
    GetCursorPos(&at);
    DWORD keys = KeyStateNow();
    // A first step before any message lets the target already under the cursor hear DragEnter at
    // once. If the source ends the drag here, the loop never runs.
    HRESULT state = session.Step(false, keys, at);
    MSG m;
    while (state == S_OK) {
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            // A quit ends the drag as a cancel and stays for the loop outside.
            PostQuitMessage((int)m.wParam);
            state = session.Step(true, keys, at);
            break;
        }
        if (IsMouseMessage(m.message)) {
            // The message carries the buttons, Shift and Control as they were when it was made,
            // but not Alt, which is added from the key state. Left button with Control (0x9) and
            // Alt held gives 0x29. LOWORD drops the wheel distance that wheel messages keep in the
            // high word.
            keys = (LOWORD(m.wParam) & (kButtons | MK_SHIFT | MK_CONTROL)) |
                   (ModifierKeysNow() & MK_ALT);
            // The message's pt is in screen coordinates, as WindowFromPoint needs.
            at = m.pt;
            state = session.Step(false, keys, at);
        } else if (IsKeyMessage(m.message)) {
            bool escape =
                (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE;
            // Key messages carry no button state, so the buttons stay as last known and only the
            // modifiers are read afresh.
            keys = (keys & kButtons) | ModifierKeysNow();
            state = session.Step(escape, keys, at);
        } else {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    *effect = session.Effect();
    {
        std::lock_guard<std::mutex> g(RegistryMutex());
        ForgetDragImage(CurrentDragImage());
    }
    return state;
}

bool PlvInDragLoop()
{
    return t_dragLoops > 0;
}

bool PlvDragImageSize(SIZE* size, POINT* offset)
{
    std::lock_guard<std::mutex> g(RegistryMutex());
    const DragImage& image = CurrentDragImage();
    if (!image.given)
        return false;
    // Either output may be null when the caller wants only the other; when no image is held,
    // neither is written.
    if (size)
        *size = image.size;
    if (offset)
        *offset = image.offset;
    return true;
}

void ReleaseStgMedium(LPSTGMEDIUM medium)
{
    if (!medium)
        return;
    // When an owner object is named, releasing it is the whole cleanup; freeing the handle here as
    // well could free it twice.
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
        case TYMED_MFPICT:
        case TYMED_ENHMF:
            if (medium->hGlobal)
                GlobalFree(medium->hGlobal);
            break;
        case TYMED_GDI:
            if (medium->hBitmap)
                DeleteObject(medium->hBitmap);
            break;
        case TYMED_FILE:
            CoTaskMemFree(medium->lpszFileName);
            break;
        case TYMED_ISTREAM:
            if (medium->pstm)
                medium->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (medium->pstg)
                medium->pstg->Release();
            break;
        default:
            break;
        }
    }
    // Leaves the medium as TYMED_NULL with no pointers, so releasing it again does nothing.
    std::memset(medium, 0, sizeof *medium);
}

HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags)
{
    if (!source)
        return nullptr;
    if (format == CF_BITMAP) {
        BITMAP bm{};
        if (!GetObjectW(source, sizeof bm, &bm))
            return nullptr;
        HBITMAP copy = CreateCompatibleBitmap(nullptr, bm.bmWidth, bm.bmHeight);
        HDC from = CreateCompatibleDC(nullptr);
        HDC to = CreateCompatibleDC(nullptr);
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, copy);
        BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
        // The original objects go back before the contexts are deleted, which leaves both bitmaps
        // selected nowhere and free for use by the caller.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        return copy;
    }
    // Every format but CF_BITMAP is taken to be a global memory block, so other kinds of handle
    // must not be passed in.
    const void* bytes = GlobalLock(source);
    if (!bytes)
        return nullptr;
    SIZE_T size = GlobalSize(source);
    HGLOBAL copy = GlobalAlloc(flags, size);
    if (copy) {
        if (void* out = GlobalLock(copy)) {
            std::memcpy(out, bytes, size);
            GlobalUnlock(copy);
        }
    }
    GlobalUnlock(source);
    return copy;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!t_oleInitialised)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (clsid != CLSID_DragDropHelper || !(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    auto* helper = new DragDropHelper;
    // Holds the helper through QueryInterface. On success the count goes 1, 2, 1 and the caller
    // owns the last reference; for an unknown interface it goes 1, 0 and the helper deletes
    // itself.
    helper->AddRef();
    HRESULT hr = helper->QueryInterface(riid, ppv);
    helper->Release();
    return hr;
}

LPVOID CoTaskMemAlloc(SIZE_T cb)
{
    // malloc(0) may return null, so one byte is requested instead and null means only that the
    // allocation failed.
    return std::malloc(cb ? cb : 1);
}

void CoTaskMemFree(LPVOID pv)
{
    std::free(pv);
}
