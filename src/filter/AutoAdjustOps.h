#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/Json.h"

namespace zamo {

class Layer;

// One-click tone, contrast and colour corrections. They measure and change
// only visible pixels inside the mask (one byte per pixel, empty = all) and
// report whether a byte changed.
namespace AutoAdjustOps {

using Histogram = std::array<uint64_t, 256>;

bool ApplyAutoTone(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters);
bool ApplyAutoContrast(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters);
bool ApplyAutoColor(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters);

void ValidateMask(const Layer& layer, std::span<const uint8_t> mask);
double ClipFraction(const JsonValue* parameters);
uint8_t Percentile(const Histogram& histogram, uint64_t n, double q);
std::optional<std::pair<uint8_t, uint8_t>> PercentileRange(const Histogram& histogram, uint64_t n, double clip);
uint8_t Stretch(uint8_t value, uint8_t low, uint8_t high);
uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b);
std::array<uint8_t, 3> GainedRgb(uint8_t r, uint8_t g, uint8_t b, const std::array<double, 3>& gains);

}  // namespace AutoAdjustOps

}  // namespace zamo
