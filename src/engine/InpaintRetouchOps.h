#pragma once

#include <memory>

#include "engine/IRetouchOps.h"

namespace zamo {

// The retouching dabs over the inpainting library: every engine starts with
// this one, so the red-eye and spot-removal brushes paint.
class InpaintRetouchOps final : public IRetouchOps {
public:
    static std::shared_ptr<const IRetouchOps> Shared();

    void DrawRedeyeRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points, float size,
                           float opacity, float tolerance) const override;
    void DrawSpotRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points, float size,
                         float opacity) const override;
};

}  // namespace zamo
