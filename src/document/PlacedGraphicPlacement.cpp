/*
 * Numbers a flat, row-by-row list of points with their column and row in the mesh.
 */
#include "document/PlacedGraphicPlacement.h"

namespace zamo {

std::vector<PlacedGraphicWarpMeshPoint> PlacedGraphicWarp::MeshFromPoints(std::span<const PointD> points,
                                                                          int32_t uOrder) {
    const size_t count = points.size();
    // Six points with uOrder 3 put k = 4 at column 1, row 1; uOrder 4 does not divide six, so all
    // share row 0.
    const size_t columns =
        uOrder >= 1 && count % static_cast<size_t>(uOrder) == 0 ? static_cast<size_t>(uOrder) : count;
    std::vector<PlacedGraphicWarpMeshPoint> mesh;
    mesh.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        mesh.push_back(
            {points[k].X, points[k].Y, static_cast<int32_t>(k % columns), static_cast<int32_t>(k / columns)});
    }
    return mesh;
}

}  // namespace zamo
