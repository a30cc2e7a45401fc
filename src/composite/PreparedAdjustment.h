#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "composite/AdjustmentOps.h"
#include "document/Adjustment.h"

namespace zamo {

// An adjustment record turned into tables once per compositing call. Curves
// and gradient-map tables that are absent act as empty ones: a curve leaves
// its channel unchanged, a gradient map gives the pixel's luminance.
class PreparedAdjustment {
public:
    // The per-channel byte tables of an adjustment that has them.
    struct ChannelLuts {
        std::span<const uint8_t> Red;
        std::span<const uint8_t> Green;
        std::span<const uint8_t> Blue;
    };

    explicit PreparedAdjustment(Adjustment adjustment);
    PreparedAdjustment(const PreparedAdjustment&) = delete;
    PreparedAdjustment& operator=(const PreparedAdjustment&) = delete;

    const Adjustment& Record() const { return adjustment_; }

    // Writes the adjusted red, green and blue to output (at least three
    // bytes; argument error otherwise). Unknown kinds leave the colour.
    void ApplyInto(uint8_t r, uint8_t g, uint8_t b, std::span<uint8_t> output) const;

    // Curves, brightness/contrast and a photo filter without preserved
    // luminosity are channel by channel; the tables describe them exactly.
    // The spans live as long as this object.
    std::optional<ChannelLuts> Luts() const;

    // Brightness -150..150 and contrast -100..100 (clamped; NaN or an
    // infinity counts as 0) as curves.
    static std::array<uint8_t, 256> BrightnessContrastLut(float brightness, float contrast);
    // The older linear form: brightness shifts by its value in levels (at
    // most 150), contrast (-100..100) scales about the middle.
    static std::array<uint8_t, 256> LegacyBrightnessContrastLut(float brightness, float contrast);
    // 0 for NaN or an infinity, otherwise clamped to -100..100.
    static float FinitePercent(float value);

private:
    // Hue/saturation with per-range settings: each range's settings weighted
    // by how far the pixel's hue lies in it, added to the master ones.
    void ApplyHueRangesInto(uint8_t r, uint8_t g, uint8_t b, std::span<uint8_t> output) const;
    // Colorize: the colorize hue and saturation at the pixel's lightness.
    void ApplyColorizeInto(uint8_t r, uint8_t g, uint8_t b, std::span<uint8_t> output) const;

    Adjustment adjustment_;
    std::array<uint8_t, 256> brightnessContrast_{};
    std::optional<AdjustmentOps::PhotoFilterTables> photoFilter_;
    std::optional<std::array<std::array<uint8_t, 256>, 3>> photoFilterBytes_;
    // Channel mixer rows and selective colour inks as fractions.
    std::array<std::array<float, 4>, 3> mixer_{};
    AdjustmentOps::SelectiveInkTable inks_{};
    AdjustmentOps::BlackWhiteSettings blackWhite_{};
};

}  // namespace zamo
