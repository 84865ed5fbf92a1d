#include "run/fillcolors.h"

#include <atomic>
#include <chrono>
#include <ctime>

uint32_t NextFillColorSeed()
{
    static std::atomic<uint32_t> counter{0};
    const uint32_t seconds = static_cast<uint32_t>(std::time(nullptr));
    const uint64_t ticks =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Whole seconds alone would give two runs within one second the same colours; the steady
    // clock and the running count keep them apart, the count spread over all bits.
    return seconds ^ static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32) ^
           (++counter * 0x9E3779B9u);
}

CFillColorGenerator::CFillColorGenerator(int low, int high)
    : CFillColorGenerator(low, high, NextFillColorSeed())
{}

CFillColorGenerator::CFillColorGenerator(int low, int high, uint32_t seed)
    : m_Engine(seed), m_Component(low, high)
{}

AcCmColor CFillColorGenerator::Next()
{
    const int blue = m_Component(m_Engine);
    const int green = m_Component(m_Engine);
    const int red = m_Component(m_Engine);
    AcCmColor color;
    color.setRGB(static_cast<Adesk::UInt8>(red), static_cast<Adesk::UInt8>(green),
                 static_cast<Adesk::UInt8>(blue));
    return color;
}
