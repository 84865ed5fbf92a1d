// The favourite colour of the settings as the colour of an entity the program creates.
#pragma once

#include "database/dbcolor.h"

#include <cstdint>

// A COLORREF becomes that true colour; the colour button's "Automatic" (0xFF000000) becomes
// "by layer", so that shapes take their layer's colour rather than the black of its low bytes.
AcCmColor FavoriteEntityColor(uint32_t favoriteColor);
