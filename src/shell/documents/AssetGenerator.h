#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Layer.h"

namespace zamo {

// What a layer name asks to be written as: "hero.jpg@2x" is hero, jpg, 2.
struct AssetSpec {
    std::string BaseName;
    std::string Extension;
    int32_t Scale = 1;
    friend bool operator==(const AssetSpec&, const AssetSpec&) = default;
};

struct AssetGenerationResult {
    int32_t Matched = 0;
    int32_t Written = 0;
    int32_t Skipped = 0;
    std::vector<std::string> Errors;
    friend bool operator==(const AssetGenerationResult&, const AssetGenerationResult&) = default;
};

// Raster layers named like image files ("logo.png", "icon@3x.png",
// "hero.jpg@2x") written into the "assets" folder of a chosen folder, an
// integer scale enlarging them with nearest-neighbour sampling.
namespace AssetGenerator {

inline constexpr int32_t MaxScale = 8;

std::optional<AssetSpec> TryParse(std::string_view layerName);
// "icon.png@2x" → "icon.png", 2.
std::optional<int32_t> TrySplitTrailingScale(std::string& name);
// "icon@3x.png" → "icon.png", 3.
std::optional<int32_t> TrySplitInlineScale(std::string& name);
// "1x" to "8x", digits then a lower-case x.
std::optional<int32_t> TryParseScale(std::string_view token);
bool IsSafeStem(std::string_view stem);
bool IsSupportedExtension(std::string_view extension);

struct Scaled {
    std::vector<uint8_t> Pixels;
    uint32_t Width = 0;
    uint32_t Height = 0;
};
Scaled ScaleNearest(std::span<const uint8_t> source, uint32_t width, uint32_t height, int32_t scale);

// Writes every asset-named raster layer; a layer that fails is listed in
// Errors and the run goes on.
AssetGenerationResult Generate(const LayerList& layers, const std::string& outputDirectory);

}  // namespace AssetGenerator

}  // namespace zamo
