#pragma once

// Small masks and effects for the effect renderer's tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "composite/IEffectRenderer.h"
#include "document/LayerEffect.h"

namespace zamo::fxtest {

// A width x height mask with value inside the rectangle [x0, x1) x [y0, y1).
inline std::vector<uint8_t> RectMask(int w, int h, int x0, int y0, int x1, int y1, uint8_t value = 255) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask[static_cast<size_t>(x) + static_cast<size_t>(w) * y] = value;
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
