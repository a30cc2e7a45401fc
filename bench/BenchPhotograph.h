#pragma once

// The photograph the PNG-opening benchmarks decode: smooth shading with
// sensor-like noise, as a photograph compresses.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zamo::bench {

inline std::vector<uint8_t> Photograph(int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t noise = 0x9E3779B9u;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const double shade = 0.5 + 0.5 * std::sin(x * 0.003) * std::cos(y * 0.002);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::clamp(
                    static_cast<int>(shade * (170 + 30 * c)) + static_cast<int>((noise >> (8 * c)) & 7), 0, 255));
            p[3] = 255;
        }
    return pixels;
}

// Opaque RGBA of smooth shading with sensor-like noise, as a photograph
// gives: deflate finds little to repeat. The seed shifts the shading and
// the noise.
inline std::vector<uint8_t> Photographic(int seed, uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t{width} * height * 4);
    uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(seed * 7919 + 1);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + size_t{y} * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double shade = 0.5 + 0.5 * std::sin((x + seed * 97) * 0.004) * std::cos(y * 0.003);
            for (int c = 0; c < 3; ++c) {
                const int v = static_cast<int>(shade * (180 + 25 * c)) + static_cast<int>((state >> (8 * c)) & 15) - 8;
                row[x * 4 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
            row[x * 4 + 3] = 255;
        }
    }
    return pixels;
}

}  // namespace zamo::bench
