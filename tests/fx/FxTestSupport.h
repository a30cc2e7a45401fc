#pragma once

// Small masks and effects for the effect renderer's tests.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "composite/IEffectRenderer.h"
#include "core/Numerics.h"
#include "document/LayerEffect.h"

#include <gtest/gtest.h>

namespace zamo::fxtest {

// Blurs each block (x0, y0, x1, y1) of a width x height field on its own and
// expects the bits the whole field's blur gives the block's pixels that lie
// farther than reach from the sides where the block was cut from it.
template <typename Blur>
void ExpectBlocksBlurToTheWholeBits(const std::vector<float>& field, int32_t width, int32_t height, int32_t reach,
                                    std::initializer_list<std::array<int32_t, 4>> blocks, const Blur& blur) {
    const std::vector<float> whole = blur(field, width, height);
    for (const auto& [x0, y0, x1, y1] : blocks) {
        const int32_t w = x1 - x0, h = y1 - y0;
        std::vector<float> block(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y) std::copy_n(field.begin() + (y0 + y) * width + x0, w, block.begin() + y * w);
        const std::vector<float> blurred = blur(block, w, h);
        const int32_t left = x0 == 0 ? 0 : reach, top = y0 == 0 ? 0 : reach;
        const int32_t right = x1 == width ? 0 : reach, bottom = y1 == height ? 0 : reach;
        for (int32_t y = top; y < h - bottom; ++y)
            for (int32_t x = left; x < w - right; ++x)
                ASSERT_EQ(std::bit_cast<uint32_t>(blurred[static_cast<size_t>(y * w + x)]),
                          std::bit_cast<uint32_t>(whole[static_cast<size_t>((y0 + y) * width + x0 + x)]))
                    << "block at " << x0 << "," << y0 << " pixel " << x << "," << y;
    }
}

// A width x height mask with value inside the rectangle [x0, x1) x [y0, y1).
inline std::vector<uint8_t> RectMask(int w, int h, int x0, int y0, int x1, int y1, uint8_t value = 255) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask[static_cast<size_t>(x) + static_cast<size_t>(w) * y] = value;
    return mask;
}

// A width x height mask of a disc of the radius around (cx, cy), each pixel
// covered by how far its centre lies inside the rim, up to a whole pixel.
inline std::vector<uint8_t> DiscMask(int w, int h, float cx, float cy, float radius) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[static_cast<size_t>(x) + static_cast<size_t>(w) * y] = RoundToByte(
                255.0f *
                std::clamp(radius - std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy), 0.0f, 1.0f));
    return mask;
}

// RGBA of the mask in one colour.
inline std::vector<uint8_t> RgbaOf(const std::vector<uint8_t>& mask, Rgba colour) {
    std::vector<uint8_t> rgba(mask.size() * 4);
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == 0) continue;
        rgba[4 * i] = colour[0], rgba[4 * i + 1] = colour[1], rgba[4 * i + 2] = colour[2], rgba[4 * i + 3] = mask[i];
    }
    return rgba;
}

inline std::vector<uint8_t> AlphaOf(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> alpha(rgba.size() / 4);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[4 * i + 3];
    return alpha;
}

// An enabled effect of the kind at opacity 1, configured by set.
template <typename Set>
std::shared_ptr<LayerEffect> Effect(std::string kind, Set&& set) {
    auto effect = std::make_shared<LayerEffect>();
    effect->SetKind(std::move(kind));
    effect->SetEnabled(true);
    effect->SetOpacity(1.0f);
    effect->SetColor({0, 0, 0, 255});
    set(*effect);
    return effect;
}
inline std::shared_ptr<LayerEffect> Effect(std::string kind) {
    return Effect(std::move(kind), [](LayerEffect&) {});
}

inline EffectList List(std::initializer_list<std::shared_ptr<LayerEffect>> effects) {
    return EffectList(effects.begin(), effects.end());
}

// FNV-1a of a buffer, for the reference pictures of effects whose maths
// the tests cannot restate independently.
inline uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace zamo::fxtest
