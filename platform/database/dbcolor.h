// Colours and transparency of entities and layers.
#pragma once

#include "runtime/rxobject.h"

#include <string>

// Describes how entities and layers get their colour and transparency: inherited from the layer or
// block, or given explicitly. AcCmEntityColor supplies the method codes and the palette lookups,
// which need no object. AcCmColor pairs a method with an index, an RGB value and optional names,
// while AcCmTransparency pairs its own method with an alpha. In both value classes the method
// decides which stored field counts, so read it before trusting a number.
class AcCmEntityColor {
public:
    enum ColorMethod : Adesk::UInt8 {
        kByLayer = 0xC0,
        kByBlock = 0xC1,
        kByColor = 0xC2,
        kByACI = 0xC3,
        kByPen = 0xC4,
        kForeground = 0xC5,
        kByDgnIndex = 0xC7,
        kNone = 0xC8
    };
    // Special values of the number that colorIndex() returns. Some names share a value, such as
    // kACIclear with kACIbyBlock, so the number alone can't tell them apart.
    enum ACIcolorMethod {
        kACIbyBlock = 0,
        kACIforeground = 7,
        kACIbyLayer = 256,
        kACIclear = 0,
        kACIRed = 1,
        kACIYellow = 2,
        kACIGreen = 3,
        kACICyan = 4,
        kACIBlue = 5,
        kACIMagenta = 6,
        kACIstandard = 7,
        kACImaximum = 255,
        kACInone = 257,
        kACIminimum = -255
    };
    // The red, green and blue of an index colour (1..255), as the standard palette gives them.
    static Adesk::UInt32 lookUpRGB(Adesk::UInt8 colorIndex);
    // The index colour nearest to a red, green and blue.
    static Adesk::UInt8 lookUpACI(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
};

// A colour whose setters keep method and value in step, apart from setColorMethod(). A new one is
// by layer with index 256.
class AcCmColor {
public:
    AcCmColor() = default;

    AcCmEntityColor::ColorMethod colorMethod() const { return m_method; }
    // Changes the method alone. The index and RGB value stay as they were, so switching to kByACI
    // or kByColor brings back whatever was stored last; setColorIndex() and setRGB() set both
    // together.
    Acad::ErrorStatus setColorMethod(AcCmEntityColor::ColorMethod method)
    {
        m_method = method;
        return Acad::eOk;
    }

    bool isByColor() const { return m_method == AcCmEntityColor::kByColor; }
    bool isByLayer() const { return m_method == AcCmEntityColor::kByLayer; }
    bool isByBlock() const { return m_method == AcCmEntityColor::kByBlock; }
    bool isByACI() const { return m_method == AcCmEntityColor::kByACI; }
    bool isForeground() const { return m_method == AcCmEntityColor::kForeground; }
    bool isNone() const { return m_method == AcCmEntityColor::kNone; }

    Acad::ErrorStatus setByLayer()
    {
        m_method = AcCmEntityColor::kByLayer;
        m_index = 256;
        return Acad::eOk;
    }
    Acad::ErrorStatus setByBlock()
    {
        m_method = AcCmEntityColor::kByBlock;
        m_index = 0;
        return Acad::eOk;
    }
    Acad::ErrorStatus setForeground()
    {
        m_method = AcCmEntityColor::kForeground;
        m_index = 7;
        return Acad::eOk;
    }
    // The index can stay as it is, since colorIndex() answers 257 from the method alone.
    Acad::ErrorStatus setNone()
    {
        m_method = AcCmEntityColor::kNone;
        return Acad::eOk;
    }

    // 0 by block, 256 by layer, 1..255 an index colour; a true colour answers its nearest index.
    Adesk::UInt16 colorIndex() const;
    // Accepts 0..256, with 0 and 256 selecting by block and by layer; higher values return
    // eInvalidInput.
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 colorIndex);
    Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
    // The single-channel setters read the other two channels through rgb() and always end in a
    // true colour. Index 1 (red) after setGreen(255) becomes true colour 0xFFFF00; a by-layer
    // colour starts from 0, so its other channels become 0.
    Acad::ErrorStatus setRed(Adesk::UInt8 v) { return setRGB(v, green(), blue()); }
    Acad::ErrorStatus setGreen(Adesk::UInt8 v) { return setRGB(red(), v, blue()); }
    Acad::ErrorStatus setBlue(Adesk::UInt8 v) { return setRGB(red(), green(), v); }
    Adesk::UInt8 red() const;
    Adesk::UInt8 green() const;
    Adesk::UInt8 blue() const;
    // 0x00RRGGBB of a true colour or of an index colour.
    Adesk::UInt32 rgb() const;

    // The pointer belongs to this object and may become invalid after setNames() or once the
    // object is gone.
    const ACHAR* colorName() const { return m_colorName.c_str(); }
    const ACHAR* bookName() const { return m_bookName.c_str(); }
    // A null name is stored as empty, so leaving out bookName clears an earlier one.
    Acad::ErrorStatus setNames(const ACHAR* colorName, const ACHAR* bookName = nullptr)
    {
        m_colorName = colorName ? colorName : L"";
        m_bookName = bookName ? bookName : L"";
        return Acad::eOk;
    }

    bool operator==(const AcCmColor& o) const
    {
        // The names take no part: colours that differ only in colour or book name are equal.
        return m_method == o.m_method && m_index == o.m_index && m_rgb == o.m_rgb;
    }
    bool operator!=(const AcCmColor& o) const { return !(*this == o); }

private:
    AcCmEntityColor::ColorMethod m_method = AcCmEntityColor::kByLayer;
    Adesk::UInt16 m_index = 256;
    // Packed as 0x00RRGGBB and read only while the method is kByColor.
    Adesk::UInt32 m_rgb = 0;
    std::wstring m_colorName;
    std::wstring m_bookName;
};

// Transparency as a method plus an alpha, where the alpha has meaning only under kByAlpha. A new
// one is by layer.
class AcCmTransparency {
public:
    enum transparencyMethod { kByLayer = 0, kByBlock = 1, kByAlpha = 2, kErrorValue = 3 };
    enum {
        kTransparencyByLayer = 0,
        kTransparencyByBlock = 1,
        kTransparencySolid = 255,
        kTransparencyClear = 0
    };

    AcCmTransparency() = default;
    explicit AcCmTransparency(Adesk::UInt8 alpha) { setAlpha(alpha); }

    transparencyMethod method() const { return m_method; }
    // Leaves the alpha alone, so going to kByBlock and back to kByAlpha restores the earlier
    // value.
    void setMethod(transparencyMethod m) { m_method = m; }
    // Alpha 255 is opaque, 0 fully clear.
    void setAlpha(Adesk::UInt8 alpha)
    {
        m_method = kByAlpha;
        m_alpha = alpha;
    }
    // Answers the stored alpha whatever the method, 255 on a new object; check isByAlpha() first.
    Adesk::UInt8 alpha() const { return m_alpha; }
    // 1.0 opaque, 0.0 clear; values outside are clamped.
    void setAlphaPercent(double alphaPercent);
    double alphaPercent() const { return m_alpha / 255.0; }
    bool isByAlpha() const { return m_method == kByAlpha; }
    bool isByBlock() const { return m_method == kByBlock; }
    bool isByLayer() const { return m_method == kByLayer; }
    // Needs the explicit method too: a by-layer object is neither clear nor solid, whatever alpha
    // it holds.
    bool isClear() const { return m_method == kByAlpha && m_alpha == 0; }
    bool isSolid() const { return m_method == kByAlpha && m_alpha == 255; }
    bool isInvalid() const { return m_method == kErrorValue; }
    // The packed value of drawing files (group 440).
    Adesk::UInt32 serializeOut() const;
    // Takes the value made by serializeOut(); a kind it doesn't know becomes by layer.
    void serializeIn(Adesk::UInt32 value);

    bool operator==(const AcCmTransparency& o) const
    {
        // Alpha is compared only under kByAlpha, so a leftover value doesn't make two by-layer
        // objects differ.
        return m_method == o.m_method && (m_method != kByAlpha || m_alpha == o.m_alpha);
    }
    bool operator!=(const AcCmTransparency& o) const { return !(*this == o); }

private:
    transparencyMethod m_method = kByLayer;
    Adesk::UInt8 m_alpha = 255;
};
