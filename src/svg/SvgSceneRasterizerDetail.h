#pragma once

#include <memory>
#include <vector>

#include "svg/SvgSceneRasterizer.h"
#include "vector/VectorTypes.h"

// Machinery shared by the rasteriser's files.
namespace zamo::svg::SvgSceneRasterizer::Detail {

// A cleared layer-sized scratch layer borrowed from this thread's free list
// and handed back when the lease ends, also when an error unwinds it.
class ScratchLayer {
public:
    ScratchLayer(uint32_t width, uint32_t height, const char* name);
    ~ScratchLayer();
    ScratchLayer(const ScratchLayer&) = delete;
    ScratchLayer& operator=(const ScratchLayer&) = delete;

    Layer& Get() { return *layer_; }
    std::span<uint8_t> Bytes() { return {layer_->Pixels.data(), size_}; }

private:
    std::shared_ptr<Layer> layer_;
    size_t size_;
};

// Width x height x 4 in 64-bit arithmetic.
size_t LayerBytes(const Layer& layer);

vector::Outline ToTuples(const SvgPolygonList& contours);
vector::PointList ToTuples(std::span<const SvgPoint> points);

// Fills contours into the layer; stroke outlines go through here with the
// non-zero rule so that the crossing offsets at inner corners stay filled.
void FillContours(Layer& layer, const vector::Outline& contours, const Rgba& color, bool evenOdd);

// Draws the contours as coverage (opaque white) into a cleared scratch
// layer; its alpha then weighs paint sampled per pixel.
void PaintCoverage(ScratchLayer& coverage, const vector::Outline& contours, bool evenOdd);

// Paints a gradient through the contours' coverage, sampled in the user
// space of the user-to-layer matrix; boundsContours give the bounding box.
int32_t PaintGradient(Layer& layer, const SvgGradientPaint& gradient, const vector::Outline& contours, bool evenOdd,
                      float alpha, const SvgMatrix& transform, const vector::Outline& boundsContours);

int32_t RasterizeItem(Layer& layer, const SvgSceneDrawItem& item);
int32_t RasterizeFiltered(Layer& layer, const SvgSceneDrawItem& item, const SvgSceneFilterCommand& filter);

// The outline polygons of a stroke.
vector::Outline StrokeOutline(std::span<const SvgPoint> polyline, bool closed, SvgLineCap cap, SvgLineJoin join,
                              std::span<const float> dashes, float width, float miterLimit, float dashOffset);

}  // namespace zamo::svg::SvgSceneRasterizer::Detail
