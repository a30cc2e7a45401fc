#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/Layer.h"

namespace zamo {

// The fill methods of the removal tools and the AI fill, by their stored
// numbers.
enum class InpaintMethod : int32_t {
    Telea = 0,
    PatchMatch = 1,
    Criminisi = 2,
    Annular = 3,
    AiLaMa = 4,
    AiComfy = 5,
    AiOpenAi = 6,
    AiGemini = 7,
    AiOllama = 8,
};

// Filling the holes of a raster layer from the pixels around them, and the
// masks that mark the holes. A hole mask holds one flag per layer pixel in
// the layer's pixel order, non-zero for a pixel to fill; an operation given
// a mask of another length leaves the layer alone. Every fill works on a copy
// and replaces the layer's pixels once, at the end; equal input always gives
// equal output.
namespace InpaintOps {

// A pixel position in the layer's own pixels.
using PixelPoint = std::pair<uint32_t, uint32_t>;
// A dab centre in the layer's pixels; a dab of an offset layer may sit past
// its left or top edge and still reach into it.
using DabPoint = std::pair<int32_t, int32_t>;
using HoleMask = std::vector<uint8_t>;
// A limit or selection mask: one byte per layer pixel, 0 meaning excluded.
using ByteMask = std::optional<std::span<const uint8_t>>;

// The 64-bit linear congruential source of the exemplar search, seeded the
// same for every fill so that fills reproduce.
class Lcg {
public:
    static constexpr uint64_t Seed = 0xDEADBEEFCAFEF00DULL;
    uint64_t Next() {
        state_ = state_ * 0x5851F42D4C957F2DULL + 0x14057B7EF767814FULL;
        return state_;
    }
    // A draw in [0, n), n > 0.
    uint64_t Below(uint64_t n) { return Next() % n; }

private:
    uint64_t state_ = Seed;
};

// Fast-marching diffusion from the hole's edge inwards over a neighbourhood
// of the radius.
void TeleaInpaint(Layer& layer, std::span<const uint8_t> hole, int32_t radius);
// Exemplar fill with patches of (2 radius + 1)^2 pixels, then PoissonRefine
// with 5 sweeps.
void CriminisiInpaintWithRadius(Layer& layer, std::span<const uint8_t> hole, int32_t radius);
// Smooths the hole pixels of an RGBA buffer in place (alpha untouched).
void PoissonRefine(std::span<uint8_t> pixels, std::span<const uint8_t> hole, int32_t width, int32_t height,
                   int32_t iterations);

// Discs of the truncated radius around the points; a given limit mask (at
// least width x height bytes) clears what it excludes.
HoleMask BuildStrokeMask(std::span<const PixelPoint> points, ByteMask limit, uint32_t width, uint32_t height,
                         float radius);
// The closed polygon through the points (even-odd), its vertices and every
// gap it encloses; empty for fewer than three points.
HoleMask BuildPolygonMask(std::span<const PixelPoint> points, uint32_t width, uint32_t height);
// The area a removal brush covers: the stroke mask (no limit) united with the
// polygon mask when there are three points or more.
HoleMask BuildBrushedMask(std::span<const PixelPoint> points, uint32_t width, uint32_t height, float radius);
// Sets every clear flag that is not 4-connected through clear flags to the
// border.
void FillEnclosedHoles(HoleMask& mask, uint32_t width, uint32_t height);

// The brushed patch fill: discs of radius max(1, size / 2) around the points,
// filled by the exemplar method with radius 4.
void DrawSpotRemoval(Layer& layer, ByteMask limit, std::span<const PixelPoint> points, float size);
// The annular spot removal: each dab's disc takes the average colour of the
// ring around it, feathered towards the rim. The selection (layer pixels)
// gates the disc on and off.
void DrawSpotRemoval(Layer& layer, ByteMask selection, std::span<const DabPoint> points, float size, float strength);
// Darkens pixels whose red clearly dominates, inside feathered discs around
// the dabs; the selection (layer pixels) feathers the effect.
void DrawRedeyeRemoval(Layer& layer, ByteMask selection, std::span<const DabPoint> points, float size, float strength,
                       float tolerance);

// Fills the holes by the local method: Telea, Criminisi, the LaMa network,
// and PatchMatch (patch radius max(2, radius), 5 iterations) for every other
// method and when LaMa cannot run. The remote methods have no local form
// here and fill by PatchMatch too.
void RunInpaint(Layer& layer, std::span<const uint8_t> hole, InpaintMethod method, int32_t radius);

// The largest width x height the mask builders accept: the pixel count of the
// largest layer.
inline constexpr uint64_t MaxMaskPixels = Layer::MaxPixelBytes / 4;

}  // namespace InpaintOps

// Patch synthesis: a Telea pre-fill, then a nearest-neighbour field of fully
// known patches improved by propagation and random search, and the hole
// rebuilt by weighted voting after every iteration (at least two).
namespace PatchMatchOps {

struct NnfEntry {
    int32_t X = 0;
    int32_t Y = 0;
    float Cost = 0;
};

void PatchMatchInpaint(Layer& layer, std::span<const uint8_t> hole, int32_t patchRadius, int32_t iterations);

}  // namespace PatchMatchOps

}  // namespace zamo
