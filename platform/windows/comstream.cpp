// Streams over global memory.
#include "windows/clipboard.h"
#include "windows/comtypes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

// Implements IStream over one of two stores: a caller's global memory block of fixed size, or a
// private byte vector that grows. Size, Data and Unlock hide which one is in use, and Read, Write
// and Seek work through them with one shared position. CreateStreamOnHGlobal hands out the stream
// with one reference, and the last Release deletes it. GetHGlobalFromStream gives back the block,
// so it fails for a stream on private memory.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ISequentialStream = {
    0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
const IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

class GlobalStream : public IStream {
public:
    GlobalStream(HGLOBAL block, bool deleteOnRelease) : block_(block), delete_(deleteOnRelease) {}
    ~GlobalStream() override
    {
        if (block_ && delete_)
            GlobalFree(block_);
    }

    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because the object is gone after the delete.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* read) override
    {
        if (!pv)
            return STG_E_INVALIDPOINTER;
        size_t size = Size();
        // A position past the end gives 0 instead of an underflow. With 10 bytes, position 8 and
        // cb 4, n is 2 and the result is S_FALSE, the sign of a short read.
        ULONG n = (ULONG)std::min<size_t>(cb, pos_ < size ? size - pos_ : 0);
        if (n) {
            std::memcpy(pv, Data() + pos_, n);
            Unlock();
        }
        pos_ += n;
        if (read)
            *read = n;
        return n < cb ? S_FALSE : S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override
    {
        if (!pv)
            return STG_E_INVALIDPOINTER;
        // A block can't grow, so a write that doesn't fit fails as a whole and moves nothing.
        // Private memory grows instead, and a gap left by a seek past the end is filled with
        // zeros.
        if (pos_ + cb > Size()) {
            if (block_)
                return STG_E_MEDIUMFULL;
            own_.resize(pos_ + cb);
        }
        std::memcpy(Data() + pos_, pv, cb);
        Unlock();
        pos_ += cb;
        if (written)
            *written = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override
    {
        LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                        : origin == STREAM_SEEK_CUR ? (LONGLONG)pos_
                                                    : (LONGLONG)Size();
        if (origin > STREAM_SEEK_END)
            return STG_E_INVALIDFUNCTION;
        // Targets beyond the end are accepted here; a negative one is refused and the position
        // stays.
        LONGLONG target = base + move.QuadPart;
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        pos_ = (size_t)target;
        if (newPos)
            newPos->QuadPart = pos_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        // The block itself isn't resized: a smaller size is accepted, yet Size still reports the
        // whole block.
        if (block_)
            return size.QuadPart <= Size() ? S_OK : STG_E_MEDIUMFULL;
        own_.resize((size_t)size.QuadPart);
        return S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* st, DWORD) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        std::memset(st, 0, sizeof *st);
        st->type = 2;  // a stream
        st->cbSize.QuadPart = Size();
        return S_OK;
    }
    HRESULT Clone(IStream** out) override
    {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        return E_NOTIMPL;
    }
    HGLOBAL Block() const { return block_; }

private:
    size_t Size() const { return block_ ? GlobalSize(block_) : own_.size(); }
    // Locks the block, so each call needs a matching Unlock; for private memory Unlock does
    // nothing.
    unsigned char* Data() { return block_ ? (unsigned char*)GlobalLock(block_) : own_.data(); }
    void Unlock()
    {
        if (block_)
            GlobalUnlock(block_);
    }

    HGLOBAL block_;
    bool delete_;
    std::vector<unsigned char> own_;
    size_t pos_ = 0;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm)
{
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = new GlobalStream(hGlobal, fDeleteOnRelease != FALSE);
    return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal)
{
    auto* s = dynamic_cast<GlobalStream*>(pstm);
    if (!s || !phglobal || !s->Block())
        return E_INVALIDARG;
    *phglobal = s->Block();
    return S_OK;
}
