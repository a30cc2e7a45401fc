#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/Layer.h"
#include "document/Rgba.h"

namespace zamo::vector {

// The alpha of a whole stroke gathered before it is drawn: every segment
// sweeps soft discs over a box of the layer, each pixel keeps the strongest
// alpha any disc gives it, and the stroke is then composited once. Drawing
// discs one over another instead would pile a translucent stroke's alpha up
// towards opaque and double it again where segments join.
class StrokeCoverage {
public:
    // Covers the pixels of the box (canvas pixels, disc radius included) that
    // lie in a layer of the given size; a non-finite box covers nothing.
    StrokeCoverage(int32_t layerWidth, int32_t layerHeight, float left, float top, float right, float bottom);
    // The same for the rows of the layer this thread may draw into.
    StrokeCoverage(const Layer& layer, float left, float top, float right, float bottom);

    // The segment's discs of the radius and hardness (clamped to 0..0.99)
    // placed as VectorOps::DrawLine places them, at full coverage the alpha
    // given. A zero-length or non-finite segment adds nothing.
    void AddSegment(float x1, float y1, float x2, float y2, float radius, float hardness, uint8_t alpha);

    // Composites the colour, its alpha replaced by the gathered alpha, onto
    // every covered pixel where the clip mask (one byte per layer pixel;
    // empty for none) is not 0.
    void CompositeInto(Layer& layer, const Rgba& color, std::span<const uint8_t> clip) const;

private:
    void Cover(int32_t firstRow, int32_t lastRow, float left, float top, float right, float bottom);

    int32_t layerWidth_ = 0;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> alpha_;
    // Cells that hold the strongest alpha so far; once all do, no segment
    // can add anything, which keeps huge strokes over small layers cheap.
    uint8_t strongest_ = 0;
    size_t strongestCells_ = 0;
};

}  // namespace zamo::vector
