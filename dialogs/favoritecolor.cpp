/*
 * Turns a stored favourite colour into an entity colour, setting the automatic value apart from
 * real RGB values.
 */
#include "dialogs/favoritecolor.h"

#include "dialogs/colorbutton.h"

AcCmColor FavoriteEntityColor(uint32_t favoriteColor)
{
    AcCmColor color;
    if (favoriteColor == kAutomaticColor) {
        color.setByLayer();
        return color;
    }
    color.setRGB(GetRValue(favoriteColor), GetGValue(favoriteColor), GetBValue(favoriteColor));
    return color;
}
