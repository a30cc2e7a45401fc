#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zamo {

// The pixels of an embedded pattern or texture for layer effects: RGBA
// samples of Width x Height. Effects share these through PixelSourcePtr.
// Equality compares the samples by content.
struct EffectPixelSource {
    std::vector<uint8_t> Samples;
    uint32_t Width = 0;
    uint32_t Height = 0;

    // Both sizes non-zero and at least Width x Height samples. Consumers that
    // read four bytes per pixel check for Width x Height x 4 themselves.
    bool IsUsable() const {
        return Width != 0 && Height != 0 &&
               Samples.size() >= static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height);
    }

    friend bool operator==(const EffectPixelSource&, const EffectPixelSource&) = default;
};

using PixelSourcePtr = std::shared_ptr<const EffectPixelSource>;

}  // namespace zamo
