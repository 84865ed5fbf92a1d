// Drawings and pictures of the end-to-end tests: the four-rectangle drawing, and a reader of the
// host's "shot drawing FILE.png x1,y1 x2,y2" pictures by drawing coordinates.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

// Four rectangles: A (0,0)-(10,5), B (10,0)-(16,5), C (30,0)-(34,3), D (40,0)-(42,2); the
// path of the drawing made in the folder.
std::string FourRectangles(const std::string& dir);

// A picture of the drawing window's size taken with the window (x1,y1)-(x2,y2): drawing points
// map to its pixels as the picture fits that window, with a margin of a twentieth on each side.
class Picture {
public:
    Picture(const std::string& path, double x1, double y1, double x2, double y2);
    bool ok() const;
    // 0xRRGGBB of the pixel that shows the drawing point.
    uint32_t at(double x, double y) const;

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> m_surface;
    double m_x1, m_y1, m_x2, m_y2;
};

// The drawing window's background.
const uint32_t kDrawingBackground = 0x212830;

// One 8-bit channel of a colour: shift 16 red, 8 green, 0 blue.
int Channel(uint32_t color, int shift);
