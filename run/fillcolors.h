// Random colours of area fills: three draws of a uniform integer distribution, blue from the
// first, green from the second, red from the third.
#pragma once

#include "database/dbcolor.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <cstdint>

// A fresh seed for every generator, also for two made within one second: the calendar time in
// seconds mixed with a steady clock and a running count.
uint32_t NextFillColorSeed();

class CFillColorGenerator {
public:
    // Components from low to high inclusive, seeded with NextFillColorSeed.
    CFillColorGenerator(int low, int high);
    CFillColorGenerator(int low, int high, uint32_t seed);

    AcCmColor Next();

private:
    boost::random::mt19937 m_Engine;
    boost::random::uniform_int_distribution<int> m_Component;
};
