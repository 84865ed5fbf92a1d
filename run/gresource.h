// PNG pictures of the module's resources decoded with GDI+.
#pragma once

#include "windows/win.h"
#include "windows/gdipapi.h"

class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    virtual ~CGdiPlusBitmap();
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    Gdiplus::Bitmap* m_pBitmap = nullptr;
};

// A picture decoded from a resource; GDI+ keeps reading the copy of the resource bytes held in
// the memory block, so the block lives as long as the bitmap.
class GResource : public CGdiPlusBitmap {
public:
    GResource() = default;
    ~GResource() override;

    bool Load(UINT id, LPCWSTR type, HMODULE instance);

private:
    void Release();

    HGLOBAL m_hBuffer = nullptr;
};
