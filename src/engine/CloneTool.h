#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/Point2.h"
#include "document/Rgba.h"

namespace zamo {

class Engine;

// The clone stamp's settings, stored clamped.
struct CloneConfig {
    float Size = 40;  // dab diameter in pixels at full pressure
    float Opacity = 1;
    float Hardness = 1;  // carried along; the dab's edge comes from Smooth
    float Smooth = 0;
    bool Aligned = true;
    bool MirrorX = false;
    bool MirrorY = false;
    bool ColorMatch = false;
    bool SnapshotOnSourceOnly = false;
    float VariationAmount = 0;
    float SourceAngle = 0;  // degrees, [0, 360)
    float SourceScale = 1;

    static CloneConfig Default() { return {}; }
    static CloneConfig Clamped(const CloneConfig& config);
    // The remainder of a division by 360, moved into [0, 360).
    static float NormalizeAngle(float degrees);

    friend bool operator==(const CloneConfig&, const CloneConfig&) = default;
};

struct CloneSourceInfo {
    float X = 0;
    float Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool HasAlignedTarget = false;

    friend bool operator==(const CloneSourceInfo&, const CloneSourceInfo&) = default;
};

// Values are shown to the user as texts of their own.
enum class CloneErrorKind : int32_t {
    SourceNotSelected = 0,
    SourceOutOfBounds = 1,
    DestinationNotEditable = 2,
    LayerMaskEditingUnsupported = 3,
    StrokeAlreadyActive = 4,
    StrokeNotActive = 5,
    DimensionMismatch = 6,
};

// Hue (a fraction of a turn), saturation and lightness shifts.
struct HslShift {
    float Hue = 0;
    float Saturation = 0;
    float Lightness = 0;
    friend bool operator==(const HslShift&, const HslShift&) = default;
};

// The clone stamp of one engine: copies pixels of a snapshot of the
// flattened image, taken at a source point, onto the active raster layer
// along a stroke. Every dab blends from the stroke's baseline through a
// per-stroke coverage mask, so overlapping dabs never exceed the opacity.
// A clone stroke is an engine stroke: it holds the engine's live baseline
// and ends in the stroke-history queue as "Clone Stamp".
class CloneTool {
public:
    explicit CloneTool(Engine& engine) : engine_(engine) {}

    CloneConfig Settings() const { return config_; }
    void SetSettings(const CloneConfig& config) { config_ = CloneConfig::Clamped(config); }
    bool StrokeInProgress() const { return inProgress_; }

    // Empty (nothing changes) while an engine stroke runs or for a point
    // that is not finite or lies off the canvas.
    std::optional<CloneSourceInfo> SetSource(float x, float y);
    void ClearSource();
    std::optional<CloneSourceInfo> SourceInfo() const;
    // The source position a dab at (x, y) would sample, when there is an
    // anchor to measure from.
    std::optional<PointF> SamplePosition(float x, float y) const;

    std::optional<CloneErrorKind> BeginStroke(float x, float y, float pressure);
    std::optional<CloneErrorKind> StrokeTo(float x, float y, float pressure);
    std::optional<CloneErrorKind> EndStroke();
    void CancelStroke();
    // Forgets source and stroke without touching the document, for a
    // document that is being replaced.
    void Reset();

    // The colour and geometry steps.
    static float RadialCoverage(float distance, float radius, float hardness, float smooth);
    static Rgba AverageColor(std::span<const uint8_t> snapshot, int32_t width, int32_t height, int32_t radius, float x,
                             float y);
    static HslShift ColorMatchOffset(const Rgba& source, const Rgba& destination);
    static Rgba VaryColor(const Rgba& colour, const HslShift& shift);
    static HslShift VariationForDab(int64_t strokeCounter, int64_t dabCounter, float amount);
    static PointF MapSample(const CloneConfig& config, PointF source, PointF anchor, float px, float py);
    static Rgba SampleSourceNearest(std::span<const uint8_t> snapshot, int32_t width, int32_t height, float x, float y);
    static std::array<float, 3> RgbToHsl(const Rgba& colour);
    static Rgba HslToRgb(float h, float s, float l, uint8_t alpha);
    static uint64_t SplitMix64(uint64_t state);
    static float SignedUnit(uint64_t value);

private:
    void PaintDab(float x, float y, float pressure);
    void EndStrokeState();

    Engine& engine_;
    CloneConfig config_;
    bool hasSource_ = false;
    PointF source_{};
    std::vector<uint8_t> snapshot_;
    int32_t snapshotWidth_ = 0;
    int32_t snapshotHeight_ = 0;
    std::optional<PointF> alignedAnchor_;

    bool inProgress_ = false;
    std::optional<PointF> strokeAnchor_;
    uint64_t layerId_ = 0;
    std::optional<std::array<float, 3>> last_;  // x, y, pressure
    float spacingRemainder_ = 0;
    bool wasModified_ = false;
    int64_t strokeCounter_ = 0;
    int64_t dabCounter_ = 0;
    HslShift colorMatch_;
    std::vector<uint8_t> coverage_;
};

}  // namespace zamo
