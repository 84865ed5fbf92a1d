/*
 * Implements both ends of an OLE drag: a source that watches keys and buttons, a data object that
 * stores or renders media, an enumerator over its formats, and a drop target. The data object
 * keeps formats and media in two vectors matched by index. The target picks a format in DragEnter,
 * holds that match and its medium while the drag hovers, and clears them on leave or drop. The
 * hooks of the target decide the effect, and QueryDrop then narrows it by the modifier keys.
 * Lifetime runs through reference counts, with shared helpers for QueryInterface and Release.
 */
#include "listctrl/dragdropobjects.h"

#include <cstring>
#include <cwchar>

namespace {

// QueryInterface of an object that answers IUnknown and one interface of its own.
template <class Object>
HRESULT AnswerInterface(Object* self, REFIID own, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // The pointer goes out without a cast to the interface, so this relies on the interface's
    // vtable lying at the start of Object.
    if (riid == IID_IUnknown || riid == own) {
        *ppv = self;
        self->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

template <class Object>
ULONG ReleaseObject(Object* self, int& refs)
{
    // The count is a member of the object that may be deleted next, so the result is kept in a
    // local and refs is not read again.
    int n = --refs;
    if (n == 0)
        delete self;
    return (ULONG)n;
}

LPWSTR CopyFileName(LPCWSTR name)
{
    if (!name)
        return nullptr;
    size_t bytes = (std::wcslen(name) + 1) * sizeof(WCHAR);
    // Task memory is required because ReleaseStgMedium frees a TYMED_FILE name with CoTaskMemFree.
    // The length includes the terminator: "a.txt" takes 6 characters.
    auto* copy = (LPWSTR)CoTaskMemAlloc(bytes);
    if (copy)
        std::memcpy(copy, name, bytes);
    return copy;
}

}  // namespace

// ---- CEnumFormatEtc ----

CEnumFormatEtc::CEnumFormatEtc(const std::vector<FORMATETC>& formats, int index)
    : m_Formats(formats), m_Index(index)
{}

HRESULT CEnumFormatEtc::QueryInterface(REFIID riid, void** ppv)
{
    return AnswerInterface(this, IID_IEnumFORMATETC, riid, ppv);
}
ULONG CEnumFormatEtc::AddRef()
{
    return (ULONG)++m_Refs;
}
ULONG CEnumFormatEtc::Release()
{
    return ReleaseObject(this, m_Refs);
}

HRESULT CEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched)
{
    if (fetched)
        *fetched = 0;
    int size = (int)m_Formats.size();
    // A caller may leave out fetched only when asking for one element, since otherwise it could
    // not learn how many arrived.
    if (count == 0 || !out || m_Index >= size || (!fetched && count != 1))
        return S_FALSE;
    ULONG copied = 0;
    // With 3 formats, m_Index 2 and count 2, one element is copied, fetched becomes 1 and the
    // answer is S_FALSE.
    while (copied < count && m_Index < size)
        out[copied++] = m_Formats[m_Index++];
    if (fetched)
        *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG count)
{
    // A skip past the end leaves the position alone. With 3 formats and m_Index 1, Skip(2) moves
    // to 3 and succeeds, while Skip(3) returns S_FALSE and stays at 1.
    if ((size_t)m_Index + count > m_Formats.size())
        return S_FALSE;
    m_Index += (int)count;
    return S_OK;
}

HRESULT CEnumFormatEtc::Reset()
{
    m_Index = 0;
    return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** out)
{
    if (!out)
        return E_POINTER;
    // The clone starts at the current position, not at the beginning, and the AddRef gives the
    // caller its own reference.
    auto* copy = new CEnumFormatEtc(m_Formats, m_Index);
    copy->AddRef();
    *out = copy;
    return S_OK;
}

// ---- CDropSource ----

HRESULT CDropSource::QueryInterface(REFIID riid, void** ppv)
{
    return AnswerInterface(this, IID_IDropSource, riid, ppv);
}
ULONG CDropSource::AddRef()
{
    return (ULONG)++m_Refs;
}
ULONG CDropSource::Release()
{
    return ReleaseObject(this, m_Refs);
}

HRESULT CDropSource::QueryContinueDrag(BOOL escape, DWORD keys)
{
    // Escape is tested first, so it cancels even while a button is held. The drop comes once both
    // the left and the right button are up.
    if (escape)
        return DRAGDROP_S_CANCEL;
    if (keys & (MK_LBUTTON | MK_RBUTTON))
        return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT CDropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- media ----

void CopyStgMedium(const FORMATETC& format, const STGMEDIUM& from, STGMEDIUM& to)
{
    std::memset(&to, 0, sizeof to);
    switch (from.tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // The handle members of STGMEDIUM share a union, so hGlobal carries bitmap and metafile
        // handles too. OleDuplicateData uses cfFormat to choose how to duplicate the handle.
        to.hGlobal = OleDuplicateData(from.hGlobal, format.cfFormat, GMEM_FIXED);
        break;
    case TYMED_FILE:
        to.lpszFileName = CopyFileName(from.lpszFileName);
        break;
    case TYMED_ISTREAM:
        // Streams and storages are shared rather than duplicated: both media point to one object,
        // and each holds a reference that ReleaseStgMedium gives back.
        to.pstm = from.pstm;
        if (to.pstm)
            to.pstm->AddRef();
        break;
    case TYMED_ISTORAGE:
        to.pstg = from.pstg;
        if (to.pstg)
            to.pstg->AddRef();
        break;
    default:
        break;
    }
    to.tymed = from.tymed;
    to.pUnkForRelease = from.pUnkForRelease;
    if (to.pUnkForRelease)
        to.pUnkForRelease->AddRef();
}

// ---- CDataObject ----

CDataObject::CDataObject(CDropSource* source)
    : m_Source(source), m_SwapButtons(GetSystemMetrics(SM_SWAPBUTTON))
{}

CDataObject::~CDataObject()
{
    for (STGMEDIUM& medium : m_Media)
        ReleaseStgMedium(&medium);
}

HRESULT CDataObject::QueryInterface(REFIID riid, void** ppv)
{
    return AnswerInterface(this, IID_IDataObject, riid, ppv);
}
ULONG CDataObject::AddRef()
{
    return (ULONG)++m_Refs;
}
ULONG CDataObject::Release()
{
    return ReleaseObject(this, m_Refs);
}

HRESULT CDataObject::GetData(FORMATETC* asked, STGMEDIUM* medium)
{
    if (!asked || !medium)
        return E_INVALIDARG;
    std::memset(medium, 0, sizeof *medium);
    if (m_Formats.empty())
        return DV_E_FORMATETC;
    for (size_t i = 0; i < m_Formats.size(); ++i) {
        const FORMATETC& stored = m_Formats[i];
        // The asked tymed is a mask, so one common bit is enough, while aspect and clipboard
        // format must be equal. The first stored entry that passes gives the answer.
        if (!(stored.tymed & asked->tymed) || stored.dwAspect != asked->dwAspect ||
            stored.cfFormat != asked->cfFormat)
            continue;
        // An entry with an empty medium is only a promise of data: its content comes from
        // RenderData at the time of the request.
        if (m_Media[i].tymed != TYMED_NULL) {
            CopyStgMedium(stored, m_Media[i], *medium);
            return S_OK;
        }
        // GetAsyncKeyState is negative while a key is down, so >= 0 means released. It reports
        // physical buttons, hence the right one when the buttons are swapped.
        BOOL dropped = GetAsyncKeyState(m_SwapButtons ? VK_RBUTTON : VK_LBUTTON) >= 0;
        return RenderData(stored, *medium, dropped) ? S_OK : DV_E_FORMATETC;
    }
    return DV_E_FORMATETC;
}

HRESULT CDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT CDataObject::QueryGetData(FORMATETC* asked)
{
    if (!asked)
        return E_INVALIDARG;
    if (!(asked->dwAspect & DVASPECT_CONTENT))
        return DV_E_DVASPECT;
    if (m_Formats.empty())
        return DV_E_TYMED;
    bool lastTymedMatched = false;
    for (const FORMATETC& stored : m_Formats) {
        // Overwritten on each pass, so after a miss the error code reflects the last stored format
        // alone.
        lastTymedMatched = (stored.tymed & asked->tymed) != 0;
        if (lastTymedMatched && stored.cfFormat == asked->cfFormat)
            return S_OK;
    }
    return lastTymedMatched ? DV_E_CLIPFORMAT : DV_E_TYMED;
}

HRESULT CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    return out ? DATA_S_SAMEFORMATETC : E_INVALIDARG;
}

HRESULT CDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium)
        return E_INVALIDARG;
    m_Formats.push_back(*format);
    STGMEDIUM kept{};
    // With release set, ownership moves here by a plain structure copy and the caller must not
    // free the medium. Otherwise the caller keeps its own and a copy is stored. One push to each
    // vector keeps their indexes in step.
    if (release)
        kept = *medium;
    else
        CopyStgMedium(*format, *medium, kept);
    m_Media.push_back(kept);
    return S_OK;
}

HRESULT CDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out)
{
    if (!out)
        return E_POINTER;
    if (direction != DATADIR_GET) {
        *out = nullptr;
        return E_NOTIMPL;
    }
    auto* formats = new CEnumFormatEtc(m_Formats);
    formats->AddRef();
    *out = formats;
    return S_OK;
}

HRESULT CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT CDataObject::DUnadvise(DWORD)
{
    return E_NOTIMPL;
}
HRESULT CDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

// Renders nothing, so with this version GetData answers DV_E_FORMATETC for an entry whose medium
// is empty.
BOOL CDataObject::RenderData(const FORMATETC&, STGMEDIUM&, BOOL)
{
    return FALSE;
}

// ---- CDropTarget ----

CDropTarget::CDropTarget(HWND target) : m_TargetWindow(target)
{
    void* helper = nullptr;
    // The shell helper draws the drag image and needs COM initialized on this thread. It is
    // optional: each later use tests the pointer, and dragging goes on without it.
    if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IDropTargetHelper, &helper)))
        m_DropHelper = static_cast<IDropTargetHelper*>(helper);
}

CDropTarget::~CDropTarget()
{
    ReleaseStgMedium(&m_Medium);
    if (m_DropHelper)
        m_DropHelper->Release();
}

HRESULT CDropTarget::QueryInterface(REFIID riid, void** ppv)
{
    return AnswerInterface(this, IID_IDropTarget, riid, ppv);
}
ULONG CDropTarget::AddRef()
{
    return (ULONG)++m_Refs;
}
ULONG CDropTarget::Release()
{
    return ReleaseObject(this, m_Refs);
}

void CDropTarget::AddSupportedFormat(CLIPFORMAT format)
{
    AddSupportedFormat(FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
}

void CDropTarget::AddSupportedFormat(const FORMATETC& format)
{
    // Order matters: DragEnter tries the formats as they were added and stops at the first one the
    // source delivers.
    m_Accepted.push_back(format);
}

// On entry effect is a mask of permitted effects; on return it holds a single effect or none. With
// COPY and MOVE permitted, Shift gives MOVE, no modifier gives COPY, and Control with Shift gives
// none because LINK is not in the mask.
BOOL CDropTarget::QueryDrop(DWORD keys, DWORD& effect) const
{
    if (!m_Accepting) {
        effect = DROPEFFECT_NONE;
        return FALSE;
    }
    DWORD wanted = DROPEFFECT_NONE;
    bool control = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    if (control && shift)
        wanted = DROPEFFECT_LINK;
    else if (control)
        wanted = DROPEFFECT_COPY;
    else if (shift)
        wanted = DROPEFFECT_MOVE;
    if (wanted != DROPEFFECT_NONE) {
        effect = (effect & wanted) ? wanted : DROPEFFECT_NONE;
        return effect != DROPEFFECT_NONE;
    }
    for (DWORD first : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
        if (effect & first) {
            effect = first;
            return TRUE;
        }
    effect = DROPEFFECT_NONE;
    return FALSE;
}

POINT CDropTarget::ClientPoint(POINTL screen) const
{
    POINT p{screen.x, screen.y};
    ScreenToClient(m_TargetWindow, &p);
    return p;
}

// Must run before another medium is fetched into m_Medium, which would otherwise overwrite one
// still owned here.
void CDropTarget::ForgetMatch()
{
    m_Accepting = FALSE;
    m_Matched = FORMATETC{};
    ReleaseStgMedium(&m_Medium);
}

HRESULT CDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect)
{
    if (!data || !effect)
        return E_INVALIDARG;
    POINT screen{pt.x, pt.y};
    if (m_DropHelper)
        m_DropHelper->DragEnter(m_TargetWindow, data, &screen, *effect);
    ForgetMatch();
    for (FORMATETC& format : m_Accepted) {
        // A successful GetData leaves the medium in m_Medium, where it stays for the DragOver
        // calls until ForgetMatch releases it.
        m_Accepting = data->GetData(&format, &m_Medium) == S_OK;
        if (m_Accepting) {
            m_Matched = format;
            *effect = OnDragEnter(m_Matched, m_Medium, keys, ClientPoint(pt));
            break;
        }
    }
    if (!m_Accepting)
        *effect = DROPEFFECT_NONE;
    else
        QueryDrop(keys, *effect);
    return S_OK;
}

HRESULT CDropTarget::DragOver(DWORD keys, POINTL pt, DWORD* effect)
{
    if (!effect)
        return E_INVALIDARG;
    POINT screen{pt.x, pt.y};
    if (m_DropHelper)
        m_DropHelper->DragOver(&screen, *effect);
    if (m_Accepting && m_Matched.cfFormat && m_Medium.tymed != TYMED_NULL)
        *effect = OnDragOver(m_Matched, m_Medium, keys, ClientPoint(pt));
    // Runs without a match too, and then sets the effect to none, so the value the caller passed
    // in does not survive.
    QueryDrop(keys, *effect);
    return S_OK;
}

HRESULT CDropTarget::DragLeave()
{
    if (m_DropHelper)
        m_DropHelper->DragLeave();
    // The hook comes before ForgetMatch, so the match and its medium still exist while it runs.
    OnDragLeave();
    ForgetMatch();
    return S_OK;
}

HRESULT CDropTarget::Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect)
{
    if (!data || !effect)
        return E_INVALIDARG;
    POINT screen{pt.x, pt.y};
    if (m_DropHelper)
        m_DropHelper->Drop(data, &screen, *effect);
    bool dropped = false;
    // QueryDrop reduces the permitted effects to one before OnDrop receives it.
    if (m_Accepting && m_Matched.cfFormat && QueryDrop(keys, *effect)) {
        STGMEDIUM fresh{};
        FORMATETC format = m_Matched;
        // The data is asked for again rather than taken from DragEnter, because a source such as
        // CDataObject can render differently once the button is up.
        if (data->GetData(&format, &fresh) == S_OK) {
            dropped = OnDrop(format, fresh, *effect, ClientPoint(pt)) != FALSE;
            // OnDrop only borrows the medium: it is released here whatever the hook returns, so a
            // hook that needs the data later must copy it.
            ReleaseStgMedium(&fresh);
        }
    }
    // A drop that did not happen must not look like one to the source.
    if (!dropped)
        *effect = DROPEFFECT_NONE;
    ForgetMatch();
    return S_OK;
}

// The default hooks refuse: an effect of none leaves QueryDrop nothing to choose, and the FALSE
// from OnDrop makes Drop report none.
DWORD CDropTarget::OnDragEnter(const FORMATETC&, STGMEDIUM&, DWORD, POINT)
{
    return DROPEFFECT_NONE;
}
DWORD CDropTarget::OnDragOver(const FORMATETC&, STGMEDIUM&, DWORD, POINT)
{
    return DROPEFFECT_NONE;
}
BOOL CDropTarget::OnDrop(const FORMATETC&, STGMEDIUM&, DWORD, POINT)
{
    return FALSE;
}
void CDropTarget::OnDragLeave() {}
