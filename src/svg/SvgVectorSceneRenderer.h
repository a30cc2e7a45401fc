#pragma once

#include "vector/SvgSceneCache.h"

namespace zamo::svg {

// The vector library's SVG shapes drawn through the structured scene: the
// stored scene markup parsed with its node identities, placed onto the
// shape's box and planned, then painted by the scene rasteriser.
class SvgVectorSceneRenderer final : public vector::ISvgSceneRenderer {
public:
    std::shared_ptr<const Scene> Parse(std::string_view markup,
                                       const std::optional<std::string>& identity) const override;
    std::shared_ptr<const Plan> BuildPlan(const Scene& scene, const SvgShape& shape) const override;
    void Rasterize(Layer& layer, const Plan& plan) const override;
    std::optional<ShapeBox> PaintedBounds(const Scene& scene, const SvgShape& shape) const override;
};

}  // namespace zamo::svg
