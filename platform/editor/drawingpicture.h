// Pictures of the drawing: model space painted as a plan (world XY, looking down), with the
// transient graphics over it as the drawing window shows them: fills with their transparency,
// previews, highlights, dragged objects, in their drawing modes' order. The background is the
// drawing window's dark grey; index colour 7 is white on it. FILLMODE 0 shows solid hatches
// and wide polylines as outlines, as the host does.
#pragma once

#include "geometry/gebasics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AcDbDatabase;

class PlvDrawingPicture {
public:
    // The background colour, 0xRRGGBB.
    static const uint32_t kBackground;

    // Paints model space of the database and the transients of the current viewport, fitted
    // (with a small margin) to what there is, or to the window given by two corners.
    static std::unique_ptr<PlvDrawingPicture> render(AcDbDatabase* db, int width, int height);
    static std::unique_ptr<PlvDrawingPicture> render(AcDbDatabase* db, int width, int height,
                                                     const AcGePoint2d& corner1,
                                                     const AcGePoint2d& corner2);
    ~PlvDrawingPicture();
    PlvDrawingPicture(const PlvDrawingPicture&) = delete;
    PlvDrawingPicture& operator=(const PlvDrawingPicture&) = delete;

    int width() const;
    int height() const;
    // 0xRRGGBB of a pixel; the background outside the picture.
    uint32_t pixel(int x, int y) const;
    // The pixel that shows a drawing point; false when it lies outside the picture.
    bool pixelOf(const AcGePoint2d& point, int& x, int& y) const;
    uint32_t colorAt(const AcGePoint2d& point) const;
    // The pixels inside the box (drawing coordinates) whose colour passes the test.
    size_t countPixels(const AcGePoint2d& corner1, const AcGePoint2d& corner2,
                       const std::function<bool(uint32_t)>& test) const;
    bool savePng(const std::wstring& path) const;

private:
    struct Impl;
    explicit PlvDrawingPicture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
