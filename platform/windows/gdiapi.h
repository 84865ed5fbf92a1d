// Device contexts and drawing: pens, brushes, fonts with fixed metrics, bitmaps and memory DCs,
// block transfers, text, system colours, and the capture of a window as a picture.
//
// Everything is drawn into 32-bit pixel surfaces with cairo. Lines and fills are aliased as
// GDI's are; text is drawn with the one bundled typeface (DejaVu Sans, regular and bold) with
// fixed hinting and antialiasing, so that text extents and pixels are the same on every machine.
// Only the text mapping mode exists: one logical unit is one pixel.
#pragma once

#include "windows/wndtypes.h"

#include <string>

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminator counts towards the 32, so a face name can be at most 31 characters long.
    WCHAR lfFaceName[32];
};
// The unsuffixed name stands for the wide structure whatever UNICODE is set to; no narrow variant
// is declared beside it.
typedef LOGFONTW LOGFONT;
typedef LOGFONTW* LPLOGFONTW;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW TEXTMETRIC;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next. At 32 bits per pixel a row 10 pixels wide takes 40 bytes, so
    // step through rows with this value and not with bmWidth.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    // A POINT although a pen has a single width: GDI reads x and ignores y.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct BITMAPINFOHEADER {
    // The caller sets this to sizeof(BITMAPINFOHEADER) before passing the header on; GDI uses it
    // to tell header versions apart.
    DWORD biSize;
    LONG biWidth;
    // The sign carries the row order in a DIB: positive means the bottom row comes first in
    // memory, negative means the top row does.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// Blue comes first, the reverse of a COLORREF, which keeps red in its lowest byte. Pure red is the
// bytes 00 00 FF 00 here but the value 0x000000FF as a COLORREF, so copying one into the other
// swaps red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry but used as the start of a longer table. A header with n colours
    // needs sizeof(BITMAPINFO) + (n - 1) * sizeof(RGBQUAD) bytes, so sizeof alone is too small
    // once n exceeds 1.
    RGBQUAD bmiColors[1];
};

// Gradient channels are 16 bits wide. An 8-bit value goes into the high byte: 0x80 becomes 0x8000,
// while an unshifted 0x80 would be almost black.
typedef USHORT COLOR16;
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
// The members are indices into the TRIVERTEX array given to GradientFill, not coordinates, so both
// have to be below vertexCount.
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source: 255 leaves it as it is, 0 makes it vanish. With AC_SRC_ALPHA it is
    // combined with the per-pixel alpha, and the source colours are expected to be premultiplied
    // by that alpha.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002

#define BI_RGB 0L
#define DIB_RGB_COLORS 0

// Raster operations.
#define SRCCOPY (DWORD)0x00CC0020
// Bits 16 to 23 of these codes are a truth table over pattern (0xF0), source (0xCC) and
// destination (0xAA). SRCPAINT is 0xCC | 0xAA = 0xEE, SRCAND is 0xCC & 0xAA = 0x88, and PATINVERT
// is 0xF0 ^ 0xAA = 0x5A.
#define SRCPAINT (DWORD)0x00EE0086
#define SRCAND (DWORD)0x008800C6
#define SRCINVERT (DWORD)0x00660046
#define NOTSRCCOPY (DWORD)0x00330008
#define PATCOPY (DWORD)0x00F00021
#define PATINVERT (DWORD)0x005A0049
#define DSTINVERT (DWORD)0x00550009
#define BLACKNESS (DWORD)0x00000042
#define WHITENESS (DWORD)0x00FF0062
// Pen modes for SetROP2 use a separate numbering: the four-bit truth table over pen (1100) and
// destination (1010), plus one. Copying the pen gives 1100 = 12, hence 13; xor gives 0110 = 6,
// hence 7. They cannot be passed as a block transfer rop.
#define R2_COPYPEN 13
#define R2_NOT 6
#define R2_XORPEN 7

// Background modes, text alignment, text output options.
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the bit of TA_RIGHT, so a plain test for TA_RIGHT also matches centred text. Mask with
// TA_CENTER and compare for equality; TA_BASELINE and TA_BOTTOM overlap in the same way.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText formats.
#define DT_TOP 0x00000000
// Zero, like DT_TOP, so it cannot be found with a bit test: left alignment is the absence of
// DT_CENTER and DT_RIGHT.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// In GDI this and DT_BOTTOM take effect together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
// Turns DrawText into a measurement: the rectangle is adjusted to fit the text and nothing is
// drawn.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000
#define DT_END_ELLIPSIS 0x00008000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_MODIFYSTRING 0x00010000

// Pens and brushes.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_ALTERNATE 8
// Separates the line style from the end cap and type bits: PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DOT
// is 0x00010202, and the mask leaves 2, PS_DOT.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_FLAT 0x00000200
#define PS_GEOMETRIC 0x00010000
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
// The indices have gaps at 9 and 15, so a table indexed by them needs 20 slots and a check for the
// unused ones.
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Object types.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_PAL 5
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Font weights, charsets, qualities.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define RUSSIAN_CHARSET 204
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FF_DONTCARE (0 << 4)
// The family sits in the high four bits of lfPitchAndFamily and the pitch in the low ones, which
// is why the two are combined with a bitwise or.
#define FF_SWISS (2 << 4)

// Device capabilities.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
// Converts point sizes to lfHeight: -(points * dpi / 72), so 9 points at 96 dpi give -12. The
// minus sign asks for a character height; a positive value means the cell height, including
// internal leading.
#define LOGPIXELSY 90

// Regions.
#define ERROR 0
// An empty result is nonzero, so failure has to be tested against ERROR and emptiness against this
// value.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// Order matters here: the result is the first region minus the second. The and, or and xor modes
// are symmetric.
#define RGN_DIFF 4
#define RGN_COPY 5
#define ALTERNATE 1
#define WINDING 2

#define CLR_INVALID 0xFFFFFFFF
// Same bits as CLR_INVALID, so the meaning depends on where the value appears. Its high byte is
// nonzero, which keeps it apart from an ordinary RGB colour.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

// DrawEdge and DrawFrameControl.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// An edge is one outer and one inner line: raised is 0x0001 | 0x0004 = 0x0005, and etched mixes a
// sunken outer with a raised inner line, 0x0006.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_FLAT 0x4000
#define BF_ADJUST 0x2000
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
// The low values are reused by the control types: 0 is also the scroll up arrow and the caption
// close button. A state therefore means something only together with its DFC_ type; the bits from
// 0x0100 up are modifiers to be or-ed in.
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_CHECKED 0x0400
#define DFCS_FLAT 0x4000
#define DFCS_HOT 0x1000

// Device contexts.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// Takes the level SaveDC returned, or a negative count relative to the current state, where -1 is
// the latest save. Restoring an older level discards the ones saved after it.
BOOL RestoreDC(HDC dc, int savedDc);
int GetDeviceCaps(HDC dc, int index);
// Returns the object that was selected before. Keep it and select it back before deleting your own
// object, since an object still selected into a DC must not be deleted.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
// An inline function and not a macro, so members or functions elsewhere that are called GetObject
// keep their name.
inline int GetObject(HGDIOBJ o, int s, LPVOID b)
{
    return GetObjectW(o, s, b);
}
DWORD GetObjectType(HGDIOBJ object);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetROP2(HDC dc, int mode);
// Repeats the earlier definitions. This compiles because the replacement text is identical;
// changing a value in one place means changing it in the other.
#define ALTERNATE 1
#define WINDING 2
int SetPolyFillMode(HDC dc, int mode);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT point);
BOOL OffsetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
// With one unit per pixel, device = logical - window origin + viewport origin. Window origin 10
// and viewport origin 50 put logical x 15 at device x 55, so raising the window origin moves the
// drawing left.
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT point);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);

// Clipping (rectangular: a clip region keeps its bounding box) and regions (any shape).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// A rectangular clip cannot hold a hole: cutting 40..60 out of the middle of 0..100 leaves area on
// all sides. Do not count on this call to protect an inner area from drawing.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, LPRECT rect);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// The destination has to be an existing region, whose shape is replaced; it may be one of the two
// sources.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);

// Pens, brushes, fonts.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFontIndirectW(const LOGFONTW* font);
inline HFONT CreateFontIndirect(const LOGFONTW* f)
{
    return CreateFontIndirectW(f);
}
// The parameters follow the field order of LOGFONTW, but several are DWORD here and BYTE there, so
// such values have to fit in 0..255.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
DWORD GetSysColor(int index);
// The brush belongs to the system, so the caller does not delete it.
HBRUSH GetSysColorBrush(int index);

// Logical palettes. Every surface here is true colour, so RASTERCAPS never reports RC_PALETTE:
// a palette is kept and can be selected, but realising it maps nothing.
#define RASTERCAPS 38
#define RC_PALETTE 0x0100
#define GDI_ERROR 0xFFFFFFFFL
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
// palNumEntries gives the real length of the trailing array. A palette of 256 entries takes 4 +
// 256 * 4 = 1028 bytes, far more than sizeof(LOGPALETTE).
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// Bitmaps.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// The pixel pointer handed back through bits belongs to the bitmap and dies with it; the caller
// must not free it.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Block transfers.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                DWORD rop);
// There is no source DC, so the rop must not depend on a source: PATCOPY, PATINVERT, DSTINVERT,
// BLACKNESS and WHITENESS qualify.
BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop);
BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                BLENDFUNCTION blend);
// The last argument is a colour, not a rop. Both are plain integers, so a SRCCOPY passed by habit
// from StretchBlt would compile and be taken as the colour to skip.
BOOL TransparentBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1,
                    int cy1, UINT transparent);
// mesh is untyped: the rectangle modes expect GRADIENT_RECT entries and the triangle mode
// GRADIENT_TRIANGLE. meshCount counts those entries, not the indices in them.
BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount,
                  ULONG mode);

// Shapes.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
// Starts at the current position and moves it to the end point, which itself is not drawn: from
// (0,0) to (5,0) covers x 0 to 4.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// Drawn by xor, so a second call with the same rectangle erases the first. Calls have to stay
// paired.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);

// Text.
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx);
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
inline int DrawText(HDC d, LPCWSTR t, int c, LPRECT r, UINT f)
{
    return DrawTextW(d, t, c, r, f);
}
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// dx receives running totals, not single widths. Three characters 7 pixels wide with maxExtent 15
// give fit 2 and totals 7 and 14.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                           LPSIZE size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
int GetTextFaceW(HDC dc, int count, LPWSTR name);

// The picture of a window and everything visible inside it (children, owned windows are not
// included), after pending paints of the tree have been done when called on the owning thread.
// The caller owns the bitmap.
HBITMAP PlvCaptureWindow(HWND hWnd);
// Writes a bitmap, or the capture of a window, as a PNG file; false when it cannot be written.
bool PlvSaveBitmapPng(HBITMAP bitmap, const std::wstring& path);
// Leaves the caller no handle to release. When capturing and saving separately, the bitmap from
// PlvCaptureWindow still has to go to DeleteObject, even if saving fails.
bool PlvSaveWindowPng(HWND hWnd, const std::wstring& path);
// The pixel of a bitmap as a colour, CLR_INVALID outside it.
COLORREF PlvBitmapPixel(HBITMAP bitmap, int x, int y);
