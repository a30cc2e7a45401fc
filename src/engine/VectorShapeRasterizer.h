#pragma once

#include <memory>

#include "engine/IVectorRasterizer.h"

namespace zamo {

// The engine's vector rasteriser: the vector library's shape drawing, with
// SVG path markup flattened by the SVG library and labels set by the text
// library.
class VectorShapeRasterizer final : public IVectorRasterizer {
public:
    // One instance for every engine; installing it also installs the SVG
    // path flattener the vector library reaches markup through and the
    // renderer every shape label is drawn with.
    static std::shared_ptr<const IVectorRasterizer> Shared();

    void RasterizeShape(Layer& layer, const VectorShape& shape, DrawOps::SelectionMask mask) const override;
    void RasterizeVectorLayer(Layer& layer) const override;
};

}  // namespace zamo
