#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "document/Rgba.h"
#include "text/GlyphShapes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// A straight-alpha RGBA raster that glyph paths are painted onto: cairo
// draws each path's coverage into an alpha surface, and the colour is
// composited with that coverage by the Normal blend, so colours stay exact
// (no premultiplied round trip).
namespace zamo::text {

class TextCanvas {
public:
    // Zeroed (transparent) pixels; ZamoException when the size passes the
    // renderer's raster limits.
    TextCanvas(int32_t width, int32_t height, bool antialias);
    ~TextCanvas();
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    // The path is whatever build() sends into the sink, in raster pixels.
    void Fill(const std::function<void(GlyphSink&)>& build, const Rgba& color);
    // Stroked with round joins and caps.
    void Stroke(const std::function<void(GlyphSink&)>& build, const Rgba& color, float width);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    std::vector<uint8_t> TakePixels() { return std::move(pixels_); }

private:
    void Paint(const std::function<void(GlyphSink&)>& build, const Rgba& color, bool stroke, float width);

    int32_t width_, height_;
    std::vector<uint8_t> pixels_;
    cairo_surface_t* coverage_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Checks a raster size against the renderer's limits before anything is
// allocated.
void CheckRasterSize(int64_t width, int64_t height);

// The ink box of a path (cairo's fill extents); empty when it has no area.
struct InkBounds {
    float Left = 0, Top = 0, Width = 0, Height = 0;
};
InkBounds MeasureInk(const std::function<void(GlyphSink&)>& build);

}  // namespace zamo::text
