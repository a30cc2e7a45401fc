#include "engine/InpaintRetouchOps.h"

#include <cmath>
#include <vector>

#include "core/Numerics.h"
#include "vision/InpaintOps.h"

namespace zamo {

namespace {

// The dab centres as whole layer pixels; a centre left of or above an offset
// layer stays negative and still reaches into it.
std::vector<InpaintOps::DabPoint> DabCentres(std::span<const PointF> points) {
    std::vector<InpaintOps::DabPoint> centres;
    centres.reserve(points.size());
    for (const PointF& p : points)
        centres.emplace_back(SaturatingCast<int32_t>(std::floor(p.X)), SaturatingCast<int32_t>(std::floor(p.Y)));
    return centres;
}

}  // namespace

std::shared_ptr<const IRetouchOps> InpaintRetouchOps::Shared() {
    static const auto shared = std::make_shared<const InpaintRetouchOps>();
    return shared;
}

void InpaintRetouchOps::DrawRedeyeRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points,
                                          float size, float opacity, float tolerance) const {
    InpaintOps::DrawRedeyeRemoval(layer, mask, DabCentres(points), size, opacity, tolerance);
}

void InpaintRetouchOps::DrawSpotRemoval(Layer& layer, DrawOps::SelectionMask mask, std::span<const PointF> points,
                                        float size, float opacity) const {
    InpaintOps::DrawSpotRemoval(layer, mask, DabCentres(points), size, opacity);
}

}  // namespace zamo
