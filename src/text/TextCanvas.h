#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    // One plain glyph's outline with its pen at (penX, baselineY), filled in
    // the colour through the face's mask cache: the pen is placed to an
    // eighth of a pixel, and a glyph too large to keep is filled as a path.
    void FillGlyph(const FontFace& face, uint32_t glyph, float size, float penX, float baselineY, const Rgba& color);
    // Where FillGlyph places a pen coordinate (of a glyph it keeps a mask
    // for): on the nearest eighth of a pixel.
    static double PlacedPen(double v);
    // Stroked with round joins and caps.
    void Stroke(const std::function<void(GlyphSink&)>& build, const Rgba& color, float width);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    std::vector<uint8_t> TakePixels() { return std::move(pixels_); }

private:
    void Paint(const std::function<void(GlyphSink&)>& build, const Rgba& color, bool stroke, float width);
    // Composites the colour with the coverage over the box at (left, top) of
    // the raster (rows of `stride` bytes).
    void Composite(const uint8_t* coverage, ptrdiff_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t coverageLeft, int32_t coverageTop, const Rgba& color);

    int32_t width_, height_;
    std::vector<uint8_t> pixels_;
    // The coverage of paths painted whole (strokes, glyphs too large to
    // keep), made on first use.
    void EnsureCoverage();
    bool antialias_;
    cairo_surface_t* coverage_ = nullptr;
    cairo_t* cr_ = nullptr;
    // The masks this canvas used last, by a hash of face and key: most
    // lookups end here, without the face's lock.
    struct RecentMask {
        const FontFace* Face = nullptr;
        GlyphMaskKey Key;
        std::shared_ptr<const GlyphMask> Mask;
    };
    std::vector<RecentMask> recent_;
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
