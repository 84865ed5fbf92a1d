/*
 * Converts between index colours, true colours and the packed transparency value. paletteRGB() is
 * the single source of index colours: lookUpRGB() and AcCmColor::rgb() read it directly, and
 * lookUpACI() searches it for the nearest match. AcCmColor answers through its method first, so
 * the stored index or RGB value counts only when the method calls for it. The channel getters all
 * go through rgb(), which lets them work for index colours as well as true ones.
 */
#include "database/dbcolor.h"

#include <algorithm>
#include <cmath>

namespace {

// The standard index-colour palette: 1..9 named colours, 10..249 hue rings, 250..255 greys.
Adesk::UInt32 paletteRGB(int index)
{
    static const Adesk::UInt32 named[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                            0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    if (index >= 0 && index <= 9)
        return named[index];
    if (index >= 250) {
        static const Adesk::UInt32 greys[6] = {0x333333, 0x505050, 0x696969,
                                               0x828282, 0xBEBEBE, 0xFFFFFF};
        // The clamp keeps an index above 255 inside the table. A default AcCmColor holds 256,
        // which arrives here if setColorMethod() alone switches it to kByACI.
        return greys[std::min(index - 250, 5)];
    }
    // Rings of 24 hues, ten shades each: full/half-saturated at five brightness levels.
    const int hueStep = (index - 10) / 10;
    const int shade = (index - 10) % 10;
    const double hue = hueStep * 15.0;
    static const double value[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    // Shades go in pairs: the even one is fully saturated, the odd one half. Index 30 has hue 30
    // and shade 0, giving 0xFF8000; index 11 has hue 0 and shade 1, giving 0xFF8080.
    const double v = value[shade / 2];
    const double s = (shade % 2 == 0) ? 1.0 : 0.5;
    const double c = v * s;
    const double hp = hue / 60.0;
    // Second-largest channel before the offset m is added; it rises and falls across each pair of
    // 60-degree sectors.
    const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c;
        g = x;
    } else if (hp < 2) {
        r = x;
        g = c;
    } else if (hp < 3) {
        g = c;
        b = x;
    } else if (hp < 4) {
        g = x;
        b = c;
    } else if (hp < 5) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    // Lifts all three channels equally so that the largest one reaches v.
    const double m = v - c;
    auto to8 = [](double f) {
        return static_cast<Adesk::UInt32>(std::lround(std::clamp(f, 0.0, 1.0) * 255.0));
    };
    return (to8(r + m) << 16) | (to8(g + m) << 8) | to8(b + m);
}

}  // namespace

Adesk::UInt32 AcCmEntityColor::lookUpRGB(Adesk::UInt8 colorIndex)
{
    return paletteRGB(colorIndex);
}

Adesk::UInt8 AcCmEntityColor::lookUpACI(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue)
{
    int best = 7;
    long bestDist = -1;
    // Starts at 1 because index 0 stands for by block, not for a colour that can be matched.
    for (int i = 1; i <= 255; ++i) {
        const Adesk::UInt32 c = paletteRGB(i);
        const long dr = static_cast<long>((c >> 16) & 0xFF) - red;
        const long dg = static_cast<long>((c >> 8) & 0xFF) - green;
        const long db = static_cast<long>(c & 0xFF) - blue;
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equals: white gives 7 although 255 is
        // the same colour, and pure red gives 1 rather than 10.
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return static_cast<Adesk::UInt8>(best);
}

Adesk::UInt16 AcCmColor::colorIndex() const
{
    switch (m_method) {
    case AcCmEntityColor::kByLayer:
        return 256;
    case AcCmEntityColor::kByBlock:
        return 0;
    case AcCmEntityColor::kForeground:
        return 7;
    case AcCmEntityColor::kByColor:
        return AcCmEntityColor::lookUpACI(red(), green(), blue());
    case AcCmEntityColor::kNone:
        return 257;
    default:
        return m_index;
    }
}

Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 colorIndex)
{
    // 256 and 0 are turned into their own methods, so kByACI set here always carries 1..255.
    // Anything above 256 is refused and leaves the colour unchanged, including the 257 that
    // colorIndex() answers for kNone.
    if (colorIndex == 256)
        return setByLayer();
    if (colorIndex == 0)
        return setByBlock();
    if (colorIndex > 256)
        return Acad::eInvalidInput;
    m_method = AcCmEntityColor::kByACI;
    m_index = colorIndex;
    return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 r, Adesk::UInt8 g, Adesk::UInt8 b)
{
    m_method = AcCmEntityColor::kByColor;
    m_rgb = (static_cast<Adesk::UInt32>(r) << 16) | (static_cast<Adesk::UInt32>(g) << 8) | b;
    return Acad::eOk;
}

Adesk::UInt32 AcCmColor::rgb() const
{
    if (m_method == AcCmEntityColor::kByColor)
        return m_rgb;
    if (m_method == AcCmEntityColor::kByACI)
        return paletteRGB(m_index);
    if (m_method == AcCmEntityColor::kForeground)
        return paletteRGB(7);
    // By layer, by block and none have no colour of their own and give 0, the same value as black;
    // check the method to tell them apart.
    return 0;
}

Adesk::UInt8 AcCmColor::red() const
{
    return static_cast<Adesk::UInt8>((rgb() >> 16) & 0xFF);
}
Adesk::UInt8 AcCmColor::green() const
{
    return static_cast<Adesk::UInt8>((rgb() >> 8) & 0xFF);
}
Adesk::UInt8 AcCmColor::blue() const
{
    return static_cast<Adesk::UInt8>(rgb() & 0xFF);
}

void AcCmTransparency::setAlphaPercent(double alphaPercent)
{
    m_method = kByAlpha;
    // Rounds to the nearest step, so 0.5 is stored as 128 and alphaPercent() then answers about
    // 0.502.
    m_alpha = static_cast<Adesk::UInt8>(std::lround(std::clamp(alphaPercent, 0.0, 1.0) * 255.0));
}

Adesk::UInt32 AcCmTransparency::serializeOut() const
{
    // The top byte holds the kind and the low byte the alpha, which is written only in the last
    // case: alpha 128 gives 0x02000080.
    switch (m_method) {
    case kByLayer:
        return 0;
    case kByBlock:
        return 0x01000000u;
    default:
        return 0x02000000u | m_alpha;
    }
}

void AcCmTransparency::serializeIn(Adesk::UInt32 value)
{
    // An unknown kind falls back to by layer. Alpha is replaced only for kind 0x02 and otherwise
    // keeps its earlier value.
    const Adesk::UInt32 kind = value >> 24;
    if (kind == 0x01)
        m_method = kByBlock;
    else if (kind == 0x02) {
        m_method = kByAlpha;
        m_alpha = static_cast<Adesk::UInt8>(value & 0xFF);
    } else
        m_method = kByLayer;
}
