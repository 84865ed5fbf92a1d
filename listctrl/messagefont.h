// The system's message font, which the list, its editors and its title tip draw with.
#pragma once

#include "windows/win.h"

// The message font of the non-client metrics as a new font, underlined when asked; null when
// the metrics cannot be read or the font cannot be made. The caller owns the font.
HFONT CreateMessageFont(bool underline = false);
