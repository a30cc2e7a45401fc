#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zamo {

// One extra channel plane (alpha or spot) of a PSD document, samples row by
// row. A value type: a copy owns its own samples.
struct ExtraChannelPlane {
    std::vector<uint8_t> Data;
    int32_t Width = 0;
    int32_t Height = 0;
    // 1, 2 or 4 (8, 16 or 32 bits per sample).
    int32_t BytesPerSample = 1;
};

enum class ExtraChannelKind : uint8_t {
    Alpha = 0,
    InvertedAlpha = 1,
    Spot = 2,
    Unrecognized = 255,
};

// The description of one extra channel.
struct ExtraChannelInfo {
    // The Unicode channel name of the PSD file, else its Pascal name.
    std::string Name;
    // From the channel's display information; Alpha when the file has none.
    ExtraChannelKind Kind = ExtraChannelKind::Alpha;
};

}  // namespace zamo
