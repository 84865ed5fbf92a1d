/*
 * Copies a resource into global memory, opens a stream on it and has GDI+ decode the bitmap from
 * that stream.
 */
#include "run/gresource.h"

#include <cstring>

CGdiPlusBitmap::~CGdiPlusBitmap()
{
    delete m_pBitmap;
}

GResource::~GResource()
{
    Release();
}

// The bitmap goes first because it may still read the block; the nulled pointer makes the base
// destructor's delete harmless.
void GResource::Release()
{
    delete m_pBitmap;
    m_pBitmap = nullptr;
    if (m_hBuffer) {
        GlobalUnlock(m_hBuffer);
        GlobalFree(m_hBuffer);
        m_hBuffer = nullptr;
    }
}

bool GResource::Load(UINT id, LPCWSTR type, HMODULE instance)
{
    // Dropping the previous picture lets one object load repeatedly.
    Release();
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), type);
    if (!resource)
        return false;
    const DWORD size = SizeofResource(instance, resource);
    if (size == 0)
        return false;
    const void* bytes = LockResource(LoadResource(instance, resource));
    if (!bytes)
        return false;
    m_hBuffer = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!m_hBuffer)
        return false;
    void* copy = GlobalLock(m_hBuffer);
    if (!copy) {
        Release();
        return false;
    }
    std::memcpy(copy, bytes, size);
    IStream* stream = nullptr;
    // FALSE leaves the block to this object; releasing the stream does not free it.
    if (CreateStreamOnHGlobal(m_hBuffer, FALSE, &stream) != S_OK || !stream) {
        Release();
        return false;
    }
    m_pBitmap = new Gdiplus::Bitmap(stream);
    stream->Release();
    if (m_pBitmap->GetLastStatus() != Gdiplus::Ok) {
        Release();
        return false;
    }
    return true;
}
