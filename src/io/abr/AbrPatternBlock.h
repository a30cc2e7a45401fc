#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zamo::abr {

// A texture pattern embedded in a brush file: its colour mode as stored (0
// bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK, 7 multichannel, 8 duotone, 9
// Lab), one full-size plane per colour channel and an optional alpha plane.
// A plane holds Height rows of ceil(Width / 8) bytes at depth 1 (most
// significant bit first) or Width x Depth / 8 bytes, wider samples big-endian.
struct AbrPattern {
    uint32_t Mode = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::string Name;
    std::string Id;
    // 256 RGB triples, for indexed patterns only.
    std::optional<std::vector<uint8_t>> Palette;
    uint16_t Depth = 8;
    std::vector<std::vector<uint8_t>> Channels;
    std::optional<std::vector<uint8_t>> Alpha;

    friend bool operator==(const AbrPattern&, const AbrPattern&) = default;
};

// Reads the "patt" sections of a brush file. Every failure is a
// ZamoException that ends the section; the file reader turns it into a
// warning and keeps what earlier sections gave.
namespace AbrPatternBlock {

inline constexpr int32_t MaxEdge = 30000;
inline constexpr uint32_t MaxSlots = 64;
inline constexpr uint32_t MaxNameUnits = 65536;
inline constexpr int64_t MaxDecodedPlanes = int64_t{8} << 30;
inline constexpr int64_t MaxPaddedPlanes = int64_t{512} << 20;

// One channel slot as stored, before it is placed into a full plane.
struct ChannelSlot {
    std::vector<uint8_t> Data;
    uint8_t Compression = 0;
    uint16_t Depth = 8;
    int32_t Width = 0;
    int32_t Height = 0;
    // Offset from the pattern's top-left corner.
    int32_t X = 0;
    int32_t Y = 0;
};

// The patterns of one section. remainingBudget is what the file may still
// decode; budgetUsed receives the bytes of the full-size planes made.
std::vector<AbrPattern> DecodeBlock(std::span<const uint8_t> payload, int64_t remainingBudget, int64_t& budgetUsed);

// Colour channels a mode needs: 3 for RGB and Lab, 4 for CMYK, else 1.
int32_t ModeChannels(uint32_t mode);

// A slot's payload (raw or PackBits) as a slot-sized plane.
std::vector<uint8_t> DecodeSlot(const ChannelSlot& slot);

// A slot-sized plane placed into a pattern-sized one, zero elsewhere.
std::vector<uint8_t> PlaceSlot(const ChannelSlot& slot, std::vector<uint8_t> plane, int32_t patternWidth,
                               int32_t patternHeight, uint16_t depth);

}  // namespace AbrPatternBlock
}  // namespace zamo::abr
