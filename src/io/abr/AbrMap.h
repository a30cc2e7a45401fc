#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brush/BrushMaskMode.h"
#include "brush/BrushPreset.h"
#include "document/BlendMode.h"
#include "io/abr/AbrFile.h"

namespace zamo::abr {

// The brushes of one brush file as the program's presets, with what did not
// carry over.
struct AbrImport {
    std::vector<BrushPreset> Presets;
    // The file's own warnings in order, then the mapping's, sorted.
    std::vector<std::string> Warnings;
    uint16_t Version = 0;
};

// Turns a parsed brush file into presets. Nothing but a missing file fails:
// every problem becomes a warning and at worst a brush that is left out.
namespace AbrMap {

// setName becomes each preset's source and the first part of its id.
AbrImport MapFile(const AbrFileData* file, std::string_view setName);

// "abr:{set}:{index}:{name}" with the 0-based index.
std::string PresetId(std::string_view setName, size_t index, std::string_view presetName);

// "{d} px Round" and its kin for a computed legacy brush.
std::string LegacyComputedName(int32_t diameter, float roundness, float hardness);

// The blend keys of tool options and of texture and dual-brush masks.
std::optional<BlendMode> BlendModeFor(std::string_view key);
std::optional<BrushMaskMode> MaskMode(std::string_view key);

}  // namespace AbrMap

// Reads a brush file and maps it under the set name.
AbrImport ImportAbr(const std::filesystem::path& path, std::string_view setName);

}  // namespace zamo::abr
