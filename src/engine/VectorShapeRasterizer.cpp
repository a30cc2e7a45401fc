/*
 * Passes shape and vector layer drawing on to the vector library. Shared does the one-time setup
 * that hooks in the path flattener, the image loader and the label renderer; an instance
 * constructed directly does none of it.
 */
#include "engine/VectorShapeRasterizer.h"

#include "engine/LabelTextRenderer.h"
#include "engine/SvgImageLoader.h"
#include "svg/SvgVectorFlattener.h"
#include "vector/ShapeRasterizer.h"
#include "vector/VectorLayerRaster.h"

namespace zamo {

std::shared_ptr<const IVectorRasterizer> VectorShapeRasterizer::Shared() {
    static const std::shared_ptr<const IVectorRasterizer> shared = [] {
        svg::InstallVectorPathFlattener();
        SvgImageLoader::Install();
        vector::VectorOps::SetSharedTextRenderer(
            std::make_shared<const LabelTextRenderer>(std::make_shared<const text::TextRenderer>()));
        return std::make_shared<const VectorShapeRasterizer>();
    }();
    return shared;
}

void VectorShapeRasterizer::RasterizeShape(Layer& layer, const VectorShape& shape, DrawOps::SelectionMask mask) const {
    vector::VectorOps::RasterizeShape(layer, shape, mask.value_or(std::span<const uint8_t>{}));
}

void VectorShapeRasterizer::RasterizeVectorLayer(Layer& layer) const {
    vector::VectorOps::RasterizeVectorLayer(layer);
    // Marked after the drawing, so a reader that syncs on the layer's content generation picks up
    // the finished pixels. RasterizeShape makes no such call itself.
    layer.MarkContentChanged();
}

}  // namespace zamo
