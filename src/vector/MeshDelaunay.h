#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zamo::vector {

// Three vertex indices into the coordinate arrays a triangulation was given.
struct MeshTriangle {
    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;

    friend bool operator==(const MeshTriangle&, const MeshTriangle&) = default;
    // "MeshTriangle { A = 0, B = 1, C = 2 }"
    std::string ToString() const;
};

// Delaunay triangulation of the puppet-warp pins (Bowyer-Watson over a super
// triangle, in double precision). Quadratic in the point count, which suits
// hand-placed pins. Collinear, repeated or fewer than three points yield no
// triangle rather than an error: a point that falls in no circumcircle joins
// no triangle.
namespace MeshDelaunay {

// An edge met while re-triangulating: its vertices in the direction first
// met, and how many removed triangles share it.
struct EdgeRecord {
    int32_t First = 0;
    int32_t Second = 0;
    int32_t Count = 0;
};

// ArgumentError "X and Y coordinate arrays must have the same length." when
// the spans differ in length.
std::vector<MeshTriangle> Triangulate(std::span<const float> xs, std::span<const float> ys);

}  // namespace MeshDelaunay

}  // namespace zamo::vector
