#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "io/abr/AbrPatternBlock.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::abr {

// One sampled tip: a grey-level mask of Width x Height samples of Depth
// bits (16-bit samples as stored, high byte first), rows top to bottom.
struct AbrSample {
    std::string Id;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Depth = 8;
    std::vector<uint8_t> Data;

    friend bool operator==(const AbrSample&, const AbrSample&) = default;
};

struct AbrComputedTip {
    int32_t Diameter = 0;
    int32_t RoundnessPct = 0;
    int16_t AngleDeg = 0;
    int32_t HardnessPct = 0;

    friend bool operator==(const AbrComputedTip&, const AbrComputedTip&) = default;
};

struct AbrSampledTip {
    AbrSample Sample;

    friend bool operator==(const AbrSampledTip&, const AbrSampledTip&) = default;
};

using AbrTip = std::variant<AbrComputedTip, AbrSampledTip>;

// A brush of a version 1 or 2 file.
struct AbrLegacyBrush {
    std::string Name;
    uint16_t SpacingPct = 0;
    bool AntiAlias = true;
    AbrTip Tip;

    friend bool operator==(const AbrLegacyBrush&, const AbrLegacyBrush&) = default;
};

// A preset of a modern file's "desc" list.
struct AbrPreset {
    std::string Name;
    std::string SampleId;

    friend bool operator==(const AbrPreset&, const AbrPreset&) = default;
};

struct AbrFileData {
    std::vector<AbrLegacyBrush> LegacyBrushes;
    std::vector<AbrSample> Samples;
    std::vector<AbrPreset> Presets;
    // The textures of the "patt" sections, in file order.
    std::vector<AbrPattern> Patterns;
    // One per preset, "" at the top level; empty when the file has no
    // hierarchy.
    std::vector<std::string> GroupPaths;
    std::vector<std::string> Warnings;
    // Parallel to Presets.
    std::vector<psd::DescriptorStructure> PresetDescriptors;
    uint16_t Version = 0;
    uint16_t Subversion = 0;
};

// Reads an ABR brush file without interpreting its brush settings. Damaged
// records are skipped with a warning; only a file that is unusable as a
// whole fails, with a ZamoException. Pixel planes share one 512 MiB decode
// budget, debited before anything is allocated.
namespace AbrFile {

inline constexpr int64_t DecodeBudget = int64_t{512} << 20;
inline constexpr int32_t MaxSampleEdge = 8192;
inline constexpr size_t MaxEntries = 20000;

AbrFileData Parse(std::span<const uint8_t> bytes);

}  // namespace AbrFile

// The run-length decoder of sample planes.
namespace AbrPackBits {

void Decode(std::span<const uint8_t> source, std::span<uint8_t> destination);
std::vector<uint8_t> DecodeChannelRows(std::span<const uint8_t> source, int64_t rows, int64_t bytesPerRow,
                                       bool wideCounts);

}  // namespace AbrPackBits
}  // namespace zamo::abr
