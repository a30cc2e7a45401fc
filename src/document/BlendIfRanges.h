#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zamo {

// One blend-if slider pair: the two halves of a split black slider and of a
// split white slider. A new range is the full range (0, 0, 255, 255), which
// lets every value pass.
struct BlendIfRange {
    uint8_t BlackStart = 0;
    uint8_t BlackEnd = 0;
    uint8_t WhiteStart = 255;
    uint8_t WhiteEnd = 255;

    static BlendIfRange FullRange() { return {}; }
    bool IsFullRange() const { return *this == FullRange(); }

    friend bool operator==(const BlendIfRange&, const BlendIfRange&) = default;
};

// The blend-if ranges of a layer, laid out like the PSD blending-ranges
// record: the gray pair, then one pair per channel. A value type: a copy is
// independent of its source. A layer whose ranges are all full stores none.
struct BlendIfRanges {
    // Gray range tested on the layer's own pixels.
    BlendIfRange ThisLayer;
    // Gray range tested on the pixels below.
    BlendIfRange Underlying;
    std::array<BlendIfRange, 4> ThisLayerChannels = CreateFullChannels();
    std::array<BlendIfRange, 4> UnderlyingChannels = CreateFullChannels();

    // True when every range is full: the ranges change nothing.
    bool IsPassive() const;

    static std::array<BlendIfRange, 4> CreateFullChannels() { return {}; }
    // True when every range is full (true for none).
    static bool AreAllFull(std::span<const BlendIfRange> ranges);

    friend bool operator==(const BlendIfRanges&, const BlendIfRanges&) = default;
};

}  // namespace zamo
