#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"

namespace zamo {

class Layer;

// Colour reduction to a palette of at most 256 colours: adaptive (median
// cut), perceptual (k-means in linear light), web-safe or grey, mapped
// directly or with Floyd-Steinberg diffusion. Only eligible pixels (alpha not
// 0 and selected by the mask, one byte per pixel, empty = all) are counted,
// recoloured or receive diffused error; alpha is never changed.
namespace QuantizeOps {

using Color = std::array<uint8_t, 3>;
using Palette = std::vector<Color>;

struct ColorCount {
    Color Value{};
    uint64_t Count = 0;
    friend bool operator==(const ColorCount&, const ColorCount&) = default;
};

bool ApplyReduceColors(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters);

// The distinct eligible colours ordered by R + 256 G + 65536 B.
std::vector<ColorCount> ColorCounts(const Layer& layer, std::span<const uint8_t> mask);
Palette AdaptivePalette(std::span<const ColorCount> entries, uint32_t n);
Palette PerceptualPalette(std::span<const ColorCount> entries, uint32_t n);
Palette WebPalette(uint32_t n);
Palette GrayscalePalette(uint32_t n);
// The palette named by a lower-cased kind; an unknown name fails.
Palette BuildPalette(std::string_view kind, std::span<const ColorCount> entries, uint32_t n);

bool QuantizeDirect(Layer& layer, std::span<const uint8_t> mask, const Palette& palette);
bool QuantizeDithered(Layer& layer, std::span<const uint8_t> mask, const Palette& palette);

// The first palette entry with the smallest distance.
size_t NearestColorIndex(const Color& color, const Palette& palette, bool perceptual);
uint64_t ColorDistance(const Color& a, const Color& b, bool perceptual);
Color ChannelRanges(std::span<const ColorCount> box);
Color WeightedCentroid(std::span<const ColorCount> box);

uint32_t GetUInt(std::string_view key, uint32_t fallback, const JsonValue* parameters);
bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters);
std::string GetString(std::string_view key, const std::string& fallback, const JsonValue* parameters);

}  // namespace QuantizeOps

}  // namespace zamo
