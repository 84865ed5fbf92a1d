/*
 * Makes the test drawing and reads colours back from a PNG picture by drawing coordinates. A
 * Picture keeps the image and the window it was taken with, so ok() has to hold before at()
 * touches the pixels.
 */
#include "hostpicture.h"

#include "hostrunner.h"

#include <gtest/gtest.h>

#include <algorithm>

std::string FourRectangles(const std::string& dir)
{
    const std::string path = dir + "/rectangles.dxf";
    EXPECT_TRUE(MakeDrawing(path,
                            "for x0, y0, x1, y1 in [(0, 0, 10, 5), (10, 0, 16, 5), "
                            "(30, 0, 34, 3), (40, 0, 42, 2)]:\n"
                            "    msp.add_lwpolyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], "
                            "close=True)\n"));
    return path;
}

Picture::Picture(const std::string& path, double x1, double y1, double x2, double y2)
    : m_surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy), m_x1(x1),
      m_y1(y1), m_x2(x2), m_y2(y2)
{}

bool Picture::ok() const
{
    return cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS;
}

uint32_t Picture::at(double x, double y) const
{
    const int w = cairo_image_surface_get_width(m_surface.get());
    const int h = cairo_image_surface_get_height(m_surface.get());
    // The tighter axis sets the scale. An 840x500 picture of (0,0)-(42,5) gives min(20, 100) * 0.9
    // = 18, so x = 5 lands on pixel 420 - 16 * 18 = 132.
    const double scale = std::min(w / (m_x2 - m_x1), h / (m_y2 - m_y1)) * 0.9;
    const int px = static_cast<int>(w / 2.0 + (x - (m_x1 + m_x2) / 2.0) * scale);
    // Image rows count downwards while drawing y grows upwards, hence the minus.
    const int py = static_cast<int>(h / 2.0 - (y - (m_y1 + m_y2) / 2.0) * scale);
    const unsigned char* row = cairo_image_surface_get_data(m_surface.get()) +
                               py * cairo_image_surface_get_stride(m_surface.get());
    return reinterpret_cast<const uint32_t*>(row)[px] & 0xFFFFFF;
}

int Channel(uint32_t color, int shift)
{
    return static_cast<int>((color >> shift) & 0xFF);
}
