#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "brush/BrushStyle.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

// The tool's own settings recorded with a recent tool. Opacities, hardness,
// flow, spacing and variant amounts are fractions (1 = 100 %); sizes pixels.
struct NonePayload {
    bool operator==(const NonePayload&) const = default;
};

struct BrushPayload {
    BrushStyle Style = BrushStyle::Round;
    float Size = 30.0f;
    float Opacity = 1.0f;
    float Hardness = 0.8f;
    float Flow = 1.0f;
    float Spacing = 1.0f;
    bool ColorVariant = false;
    float VariantAmount = 0.0f;
    float Angle = 0.0f;
    float SizeVariance = 0.0f;
    float AngleVariance = 0.0f;
    bool CyclicColor = false;
    float CyclicSpeed = 0.5f;
    float Jitter = 0.0f;
    float Scatter = 0.0f;
    float Density = 1.0f;
    bool DrawingAngle = false;
    float RotationRandom = 0.0f;
    bool TimeEnabled = false;
    float TimeSizeStart = 1.0f;
    float TimeSizeEnd = 1.0f;
    float TimeOpacityStart = 1.0f;
    float TimeOpacityEnd = 1.0f;
    float TimeAngleStart = 0.0f;
    float TimeAngleEnd = 0.0f;
    float SmudgeRate = 0.0f;
    float ColorRate = 1.0f;
    float PaintThickness = 0.0f;
    float ImpastoDepth = 0.0f;
    float ImpastoAngle = 45.0f;
    float ImpastoAltitude = 45.0f;
    float WetnessDeposit = 0.0f;
    float PickupRate = 0.0f;
    float PigmentMix = 0.0f;
    float StreakPreservation = 0.0f;
    float DryingHalfLife = 0.0f;
    // The brush card the brush came from, when it came from one.
    std::optional<std::string> PresetId;
    std::string PresetName;

    bool operator==(const BrushPayload&) const = default;
};

struct VectorPayload {
    float StrokeWidth = 0.0f;
    bool Fill = false;
    float Opacity = 0.0f;
    // The shape angle.
    float Radius = 0.0f;
    uint32_t Points = 0;
    uint32_t Sides = 0;
    int32_t CustomShapeIndex = 0;
    uint32_t CreateMode = 0;

    bool operator==(const VectorPayload&) const = default;
};

struct FillPayload {
    uint8_t Tolerance = 0;
    bool operator==(const FillPayload&) const = default;
};

struct GradientPayload {
    // 1 radial, anything else linear.
    uint32_t GradientType = 0;
    float Opacity = 0.0f;
    bool operator==(const GradientPayload&) const = default;
};

struct TextPayload {
    float Size = 0.0f;
    std::string Font;
    bool operator==(const TextPayload&) const = default;
};

struct SpecialPayload {
    float Size = 0.0f;
    float Opacity = 0.0f;
    bool operator==(const SpecialPayload&) const = default;
};

using SnapshotPayload =
    std::variant<NonePayload, BrushPayload, VectorPayload, FillPayload, GradientPayload, TextPayload, SpecialPayload>;

// One recently used tool set-up: the kind, its colours and its settings.
struct ToolSnapshot {
    std::string Id;
    ToolKind Tool = ToolKind::Move;
    std::string Label;
    // Straight RGBA; a file may hold other lengths.
    std::vector<uint8_t> Fg{0, 0, 0, 255};
    std::vector<uint8_t> Bg{255, 255, 255, 255};
    bool Pinned = false;
    // Whole seconds since 1970-01-01 UTC.
    uint64_t WhenUnix = 0;
    std::optional<SnapshotPayload> Payload = SnapshotPayload(NonePayload{});

    // The text that decides which snapshots are the same entry.
    std::string Fingerprint() const;
    const std::vector<uint8_t>& SwatchColor() const { return Fg; }

    std::string IconSource() const;
    bool HasMeaningfulColor() const;
    // The foreground as RGBA, a missing colour byte as 0 and a missing alpha as 255.
    std::array<uint8_t, 4> SwatchRgba() const;
    // The same colour, opaque.
    std::array<uint8_t, 4> ChipMarkerRgba() const;
    bool HasBrushStyleCode() const;
    // At most two characters for the chip.
    std::string ChipCode() const;
    std::string ChipLabel() const;
    // The label, a line break and a line of details.
    std::string TooltipText() const;

    bool operator==(const ToolSnapshot&) const = default;

    // "#RRGGBB" of the first three bytes, a missing byte as 0.
    static std::string Hex(const std::vector<uint8_t>& rgba);
    static std::string BrushStyleCode(BrushStyle style);
    // "??" for a blank value; else the trimmed value cut to two characters
    // (unless it has one) in upper case.
    static std::string CompactCode(std::string_view value);
};

}  // namespace zamo
