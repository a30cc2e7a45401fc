#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "brush/TipDynamics.h"
#include "document/PixelRect.h"
#include "document/Point2.h"

// Dabs into a byte mask, as the quick mask and a layer mask are painted.
namespace zamo::MaskDabs {

// Dabs of radius r from the last point (none: one dab at `to`) to `to`, half
// a radius apart, each pulling the mask's bytes (w x h) it covers toward
// value by its coverage (hardness 1: a hard edge) times opacity. The box the
// dabs touched, within the mask.
PixelRect PaintSegment(std::span<uint8_t> mask, uint32_t w, uint32_t h, uint8_t value, std::optional<PointF> from,
                       PointF to, float r, float hardness, float opacity = 1);

// How a brush lays a stroke into a mask.
struct Brush {
    // Across, in pixels.
    float Size = 10;
    // 0..1; shapes the round dab (a stamp carries its own edge).
    float Hardness = 1;
    // The most one stroke moves the mask toward its grey.
    float Opacity = 1;
    // How much of that each dab adds where it lands.
    float Flow = 1;
    // The distance between dabs, as a fraction of Size.
    float Spacing = 0.25f;
    // The tip's shape: StampSide x StampSide coverage bytes, measured from
    // StampSide / 2 and spanning Size; empty for the round dab.
    std::vector<uint8_t> Stamp;
    int32_t StampSide = 0;
    // The tip whose pose and size and opacity dynamics take each dab's
    // pressure as they do on a layer's pixels; none: pressure alone.
    std::shared_ptr<const BrushTip> Tip;
};

// A stroke laid into a mask of w x h bytes as the brush paints a layer: its
// dabs lie Spacing x Size apart along the path, carried from one segment to
// the next; each adds its coverage times Flow to the stroke's own coverage,
// as paint builds up, and the mask is what it held when the stroke began
// pulled toward the grey by that coverage times Opacity, so that a stroke
// never goes past its opacity however often it crosses itself. As on pixels,
// a dab's pressure (from one point's to the next's) sets its diameter, down
// to a tenth, and scales what it adds; the tip's dynamics take it too. The stroke
// keeps its coverage, and what the mask held, only in the tiles its dabs
// reached.
class Stroke {
public:
    Stroke(uint32_t w, uint32_t h, Brush brush);

    // The segment from the last point to `to` (the first: one dab there),
    // painted into mask, w x h bytes that only this stroke changes while it
    // lasts, at the pen's pressure there (0..1). The box its dabs touched;
    // empty for a mask of another size.
    PixelRect To(std::span<uint8_t> mask, PointF to, uint8_t value, float pressure = 1);

private:
    static constexpr uint32_t TileSide = 64;
    // A tile's coverage so far and what the mask held there before the
    // stroke.
    struct Tile {
        uint16_t Coverage[TileSide * TileSide] = {};
        uint8_t Base[TileSide * TileSide];
    };

    PixelRect Dab(std::span<uint8_t> mask, float cx, float cy, uint8_t value, float pressure, double distance);
    float Coverage(float dx, float dy, float r) const;
    // The tile of pixel (x, y), made from the mask on first touch.
    Tile& TileAt(std::span<const uint8_t> mask, uint32_t x, uint32_t y);

    uint32_t w_, h_, tilesAcross_;
    Brush brush_;
    float radius_;
    std::vector<std::unique_ptr<Tile>> tiles_;
    TipDynamics dynamics_;
    std::optional<PointF> last_;
    float lastPressure_ = 1;
    // How far the path ran past the last dab, and the path so far.
    double carry_ = 0;
    double distance_ = 0;
};

}  // namespace zamo::MaskDabs
