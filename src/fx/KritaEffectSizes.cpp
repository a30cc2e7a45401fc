#include "fx/KritaEffectSizes.h"

#include <array>
#include <cmath>
#include <span>

namespace zamo::KritaEffectSizes {
namespace {

using Alike = std::span<const std::array<float, 2>>;

// Sizes here against the sizes Krita draws alike, as measured; past the
// last point they go on as the last two do. An outer glow is blurred as the
// shadows, whether of a colour or a gradient (a gradient glow's colours then
// run as far as here).
constexpr std::array<std::array<float, 2>, 4> ShadowSizes{{{0, 0}, {3, 3}, {6, 9}, {20, 30}}};
constexpr std::array<std::array<float, 2>, 5> GlowSizes{{{0, 0}, {3, 3}, {6, 7.5f}, {11.75f, 16.29f}, {20, 28}}};
constexpr std::array<std::array<float, 2>, 2> SatinSizes{{{0, 0}, {7.5f, 10}}};
constexpr std::array<std::array<float, 2>, 2> StrokeSizes{{{0, 1}, {1, 2}}};

Alike SizesOf(std::string_view kind) {
    if (kind == "DropShadow" || kind == "InnerShadow" || kind == "OuterGlow") return ShadowSizes;
    if (kind == "InnerGlow") return GlowSizes;
    if (kind == "Stroke") return StrokeSizes;
    if (kind == "Satin") return SatinSizes;
    return {};
}

float Through(Alike alike, float size, size_t from, size_t to) {
    if (alike.empty() || !std::isfinite(size)) return size;
    if (size <= alike[0][from]) return alike[0][to];
    size_t i = 1;
    while (i + 1 < alike.size() && size > alike[i][from]) ++i;
    return alike[i - 1][to] +
           (size - alike[i - 1][from]) * (alike[i][to] - alike[i - 1][to]) / (alike[i][from] - alike[i - 1][from]);
}

}  // namespace

float AsKritaDraws(std::string_view kind, float size) { return Through(SizesOf(kind), size, 0, 1); }
float AsDrawnHere(std::string_view kind, float kritaSize) { return Through(SizesOf(kind), kritaSize, 1, 0); }

}  // namespace zamo::KritaEffectSizes
