#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/PixelRect.h"
#include "document/Rgba.h"

namespace zamo {

struct Oklab {
    float L = 0;
    float A = 0;
    float B = 0;
    friend bool operator==(const Oklab&, const Oklab&) = default;
};

// The colour a recolour replaces: its bytes and their Oklab. Two sources are
// the same colour when their bytes are equal.
struct RecolorSource {
    ::zamo::Rgba Rgba{0, 0, 0, 0};
    Oklab Lab;
    friend bool operator==(const RecolorSource& a, const RecolorSource& b) { return a.Rgba == b.Rgba; }
};

// Recolouring in Oklab: pixels are matched against a source colour by a
// hue-aware distance, and a matched pixel keeps its lightness offset and
// relative saturation around the source while taking the target's hue and
// lightness. Pure operations over straight RGBA buffers, single precision.
namespace RecolorOps {

float SrgbToLinear(uint8_t v);
uint8_t LinearToSrgb(float x);
// The R, G and B of rgb (at least three bytes).
Oklab RgbToOklab(std::span<const uint8_t> rgb);
std::array<float, 3> OklabToLinearRgb(float L, float a, float b);
bool LinearRgbIsInGamut(float r, float g, float b);
// The colour itself when in gamut, else the same lightness and hue with the
// largest chroma that is.
Oklab FitOklabGamut(float L, float a, float b);
std::array<uint8_t, 3> OklabToRgb(float L, float a, float b);

float OklabDistance(const Oklab& p, const Oklab& q);
float OklabMatchDistance(const Oklab& pixel, const Oklab& reference);
float ToleranceCoverage(float distance, float tolerance, float softness);
float RadialFalloff(float r, float hardness);
Oklab MixOklab(const Oklab& p, const Oklab& q, float t);
uint8_t LerpU8(uint8_t a, uint8_t b, float t);
Oklab TransferTonality(const Oklab& pixel, const Oklab& source, const Oklab& target);
// Odd, 1..31.
uint32_t NormalizeSampleSize(uint32_t n);
// The average of the non-transparent pixels of the window around (x, y).
std::optional<RecolorSource> SampleSource(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, uint32_t x,
                                          uint32_t y, uint32_t sampleSize);

// The buffers and colours one dab works with. Base is never written: every
// pixel is recoloured from its base colour, at the strongest strength any
// dab gave it (kept in coverage).
struct DabTarget {
    std::span<uint8_t> Working;
    std::span<const uint8_t> Base;
    std::span<uint8_t> Coverage;
    std::optional<std::span<const uint8_t>> Mask;
    uint32_t Width = 0;
    uint32_t Height = 0;
    Oklab Source;
    Oklab Target;
    Rgba TargetRgba{0, 0, 0, 0};
    bool PreserveAlpha = true;
    bool CompletePartial = true;
};
// One round dab; true when a working pixel changed. changed, when given,
// grows by the pixels the dab wrote.
bool ApplyRecolorDab(const DabTarget& dab, float cx, float cy, float radius, float hardness, float tolerance,
                     float opacity, std::optional<PixelRect>* changed = nullptr);

// The whole image, or the region connected to (x, y) by colour continuity,
// recoloured; none when nothing changed or no source could be found.
std::optional<std::vector<uint8_t>> FloodRecolor(std::span<const uint8_t> pixels,
                                                 std::optional<std::span<const uint8_t>> mask, uint32_t width,
                                                 uint32_t height, uint32_t x, uint32_t y, float hardness,
                                                 float tolerance, float opacity, uint32_t sampleSize,
                                                 const std::optional<RecolorSource>& source, const Rgba& target,
                                                 bool preserveAlpha, bool contiguous);

}  // namespace RecolorOps

// One recolour session painted with a round brush: the pixels it started
// from, the working copy every dab writes and the strongest strength each
// pixel reached, across all gestures of the session.
class RecolorStroke {
public:
    struct RecolorSessionConfig {
        float Hardness = 0;
        float Tolerance = 0;
        float Opacity = 0;
        bool PreserveAlpha = false;
        bool CompletePartial = false;
        // Two NaN values are equal.
        friend bool operator==(const RecolorSessionConfig& a, const RecolorSessionConfig& b);
    };

    static std::optional<RecolorStroke> Create(std::vector<uint8_t> basePixels,
                                               std::optional<std::vector<uint8_t>> mask, uint32_t width,
                                               uint32_t height, uint32_t sampleSize, const Rgba& target, float x,
                                               float y, const std::optional<RecolorSource>& source);

    void ApplyTo(uint32_t width, uint32_t height, bool preserveAlpha, bool completePartial, float x, float y,
                 float radius, float hardness, float tolerance, float opacity);
    void BeginGesture(float x, float y);
    bool CanContinueExtended(std::span<const uint8_t> layerPixels, std::optional<std::span<const uint8_t>> mask,
                             uint32_t width, uint32_t height, const Rgba& target, float hardness, float tolerance,
                             float opacity, const RecolorSource& source, bool preserveAlpha,
                             bool completePartial) const;
    void ContinueSessionExtended(const Rgba& target, bool preserveAlpha, bool completePartial, float x, float y,
                                 float hardness, float tolerance, float opacity, const RecolorSource& source);
    bool SelectionEquals(std::optional<std::span<const uint8_t>> mask) const;

    const std::vector<uint8_t>& WorkingPixels() const { return working_; }
    bool Changed() const { return changed_; }
    // The working pixels written since the last call, then forgotten.
    std::optional<PixelRect> TakeChangedRect() { return std::exchange(changedRect_, std::nullopt); }
    void ClearChanged() { changed_ = false; }

private:
    RecolorStroke() = default;
    void StoreSettings(float hardness, float tolerance, float opacity, bool preserveAlpha, bool completePartial);

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<uint8_t> base_;
    std::vector<uint8_t> working_;
    std::vector<uint8_t> coverage_;
    std::optional<std::vector<uint8_t>> mask_;
    Rgba target_{0, 0, 0, 0};
    Oklab targetLab_;
    Oklab sourceLab_;
    float lastX_ = 0;
    float lastY_ = 0;
    bool changed_ = false;
    std::optional<PixelRect> changedRect_;
    std::optional<RecolorSessionConfig> settings_;
};

}  // namespace zamo
