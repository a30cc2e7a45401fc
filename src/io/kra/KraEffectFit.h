#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/LayerEffect.h"

// The frame the fits of effects to Krita's drawing search in (KraBevelFit,
// KraGlowFit): the layer's pixels within the box of those with some alpha,
// a clear margin around them, an effect drawn there alone and how far two
// drawings lie apart, both seen over white.
namespace zamo::kra::KraEffectFit {

// The largest layer a fit draws on, in pixels (with its margin): a save
// must not stall on a large layer.
inline constexpr int64_t MaxPixels = int64_t{1} << 17;

struct Canvas {
    std::vector<uint8_t> Pixels;  // straight RGBA
    int32_t Width = 0, Height = 0;
};

// The layer's pixels (width x height, straight RGBA, at least that many)
// within the box of those with some alpha and a clear margin around them;
// none for a layer without such pixels or past MaxPixels.
std::optional<Canvas> Framed(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t margin);

// The canvas with the effect drawn on it alone.
std::vector<uint8_t> Drawn(const Canvas& canvas, std::shared_ptr<LayerEffect> effect);

// How far two drawings of one canvas lie apart over an opaque backdrop
// (white unless given): the pixels off by more than 8 levels in a channel,
// then the levels they are off by.
using Cost = std::pair<int64_t, int64_t>;
inline constexpr Rgba White{255, 255, 255, 255};
Cost Apart(std::span<const uint8_t> a, std::span<const uint8_t> b, const Rgba& backdrop = White);

// from, from + step, ... up to to, in count steps.
std::vector<float> Steps(float from, float to, int count);

}  // namespace zamo::kra::KraEffectFit
