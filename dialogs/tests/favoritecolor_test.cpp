// The favourite colour of the settings on the shapes the program creates.
#include "dialogs/colorbutton.h"
#include "dialogs/favoritecolor.h"

#include <gtest/gtest.h>

namespace {

// A COLORREF keeps red in its lowest byte, while rgb() has red in the highest. RGB(0, 128, 255) is
// 0xFF8000 as a COLORREF and must come out as 0x0080FF. Black is zero in both orders and must
// still be a true colour.
TEST(FavoriteColor, AutomaticGivesTheLayersColourAndAnyOtherItsTrueColour)
{
    EXPECT_TRUE(FavoriteEntityColor(kAutomaticColor).isByLayer());
    const struct {
        COLORREF favorite;
        Adesk::UInt32 rgb;
    } cases[] = {{RGB(255, 0, 0), 0xFF0000}, {RGB(0, 128, 255), 0x0080FF}, {RGB(0, 0, 0), 0}};
    for (const auto& c : cases) {
        const AcCmColor color = FavoriteEntityColor(c.favorite);
        EXPECT_TRUE(color.isByColor()) << std::hex << c.favorite;
        EXPECT_EQ(color.rgb(), c.rgb) << std::hex << c.favorite;
    }
}

}  // namespace
