#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The per-pixel formulas of adjustment layers: table sampling, HSL with the
// hue in degrees, hue/saturation and photo filter. Single precision; bytes
// are written rounded half to even.
namespace zamo::AdjustmentOps {

// Per-channel photo filter curves over the 256 input values, 0..1.
struct PhotoFilterTables {
    std::array<float, 256> Red{};
    std::array<float, 256> Green{};
    std::array<float, 256> Blue{};
};

// An empty table leaves the value, a table of one byte gives that byte, 256
// entries are indexed directly; other lengths are sampled at
// (n - 1) x value / 255 with linear interpolation.
uint8_t SampleLut(std::span<const uint8_t> table, uint8_t value);
// The table sampled at a position 0..255 with linear interpolation; an empty
// table gives the position itself, rounded and clamped to a byte.
uint8_t SampleLutFloat(std::span<const uint8_t> table, float position);

// Channels 0..1 to (hue in degrees, saturation, lightness).
std::array<float, 3> RgbToHsl(float r, float g, float b);
// (hue in degrees, saturation, lightness) to channels 0..1.
std::array<float, 3> HslToRgb(float h, float s, float l);

// A value 0..1 moved by -100..100 percent (clamped) towards 0 or 1.
float MovePercent(float value, int32_t percent);

// Shifts the hue by hue degrees, scales the HSL saturation by 1 + sigma
// below 0 and by 1 / (1 - sigma) above (sigma = saturation / 100, -1..1; up
// to full, greys stay grey), then moves every channel by lightness -100..100
// percent towards 0 or 1. output needs three bytes (argument error
// otherwise).
void ApplyHueSaturationInto(uint8_t r, uint8_t g, uint8_t b, int32_t hue, int32_t saturation, int32_t lightness,
                            std::span<uint8_t> output);

// The tables of a filter colour (R, G, B; a missing channel counts as 255) at
// a density of 0..100 percent (clamped): each channel's linear light times
// the filter's, weighted by the density. With preserveLuminosity the filter
// is divided by its own luminance (0.2126 R + 0.7152 G + 0.0722 B of its
// light), so a neutral keeps its light and each channel is clamped to 1.
PhotoFilterTables BuildPhotoFilterLuts(std::span<const uint8_t> colour, int32_t density,
                                       bool preserveLuminosity = false);
// The filtered colour, each channel through its table. output needs three
// bytes (argument error otherwise).
void ApplyPhotoFilterInto(uint8_t r, uint8_t g, uint8_t b, const PhotoFilterTables& tables, std::span<uint8_t> output);

// Vibrance at amount (1 is full): each channel moves away from the smallest
// by (1 - (max - min)) x amount of its distance, so dull colours gain most
// and greys stay. output needs three bytes.
void ApplyVibranceInto(uint8_t r, uint8_t g, uint8_t b, float amount, std::span<uint8_t> output);

// One output channel of a channel mixer: red, green and blue 0..1 weighted by
// the row's first three entries plus its fourth, as fractions of full scale.
uint8_t MixChannel(float r, float g, float b, const std::array<float, 4>& row);

// Colour balance: per channel, the shadows, midtones and highlights shifts
// (-100..100, cyan-red, magenta-green, yellow-blue) weighted by how far that
// channel's own value lies in each range; with preserveLuminosity the input's
// luminance (0.3 R + 0.59 G + 0.11 B) is restored as the Luminosity mode
// does. output needs three bytes.
struct ColorBalanceShifts {
    std::array<int32_t, 3> Shadows{};
    std::array<int32_t, 3> Midtones{};
    std::array<int32_t, 3> Highlights{};
};
void ApplyColorBalanceInto(uint8_t r, uint8_t g, uint8_t b, const ColorBalanceShifts& shifts, bool preserveLuminosity,
                           std::span<uint8_t> output);

// Black & white: each colour's grey is its smallest channel plus the rest
// split into a primary (red, green or blue) and a secondary part (yellow,
// cyan or magenta), each weighted by its fraction (1 is 100 %; reds, yellows,
// greens, cyans, blues, magentas). The grey is then moved onto the tint
// (channels 0..1) by its distance from the tint's own luminance, so a white
// tint leaves it. output needs three bytes.
struct BlackWhiteSettings {
    std::array<float, 6> Weights{0.4f, 0.6f, 0.4f, 0.6f, 0.2f, 0.8f};
    std::array<float, 3> Tint{1.0f, 1.0f, 1.0f};
};
void ApplyBlackAndWhiteInto(uint8_t r, uint8_t g, uint8_t b, const BlackWhiteSettings& settings,
                            std::span<uint8_t> output);

// The colour groups of selective colour, in the order of their ink rows.
enum class SCGroup : int32_t {
    Reds = 0,
    Yellows = 1,
    Greens = 2,
    Cyans = 3,
    Blues = 4,
    Magentas = 5,
    Whites = 6,
    Neutrals = 7,
    Blacks = 8,
};
SCGroup ClassifyPixel(float r, float g, float b);
std::vector<SCGroup> ClassifyPixelRange(float r, float g, float b);
// Selective colour with cyan, magenta, yellow and black fractions (-1..1) per
// group; absolute or relative to the ink already there. output needs three
// bytes.
using SelectiveInkTable = std::array<std::array<float, 4>, 9>;
void ApplySelectiveColorInto(uint8_t r, uint8_t g, uint8_t b, const SelectiveInkTable& inks, bool absolute,
                             std::span<uint8_t> output);

// Fails with the argument error of a destination shorter than three bytes.
void RequireThreeBytes(std::span<uint8_t> output);

}  // namespace zamo::AdjustmentOps
