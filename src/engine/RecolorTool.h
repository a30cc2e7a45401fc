#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/Layer.h"
#include "document/Point2.h"
#include "engine/RecolorOps.h"

namespace zamo {

class Engine;

struct RecolorConfig {
    float Size = 40;  // brush diameter in pixels
    float Opacity = 1;
    float Hardness = 0.45f;
    float Tolerance = 0.595f;
    int32_t Mode = 0;  // 0 brush, 1 flood
    uint32_t SampleSize = 3;
    bool PreserveAlpha = true;
    bool Contiguous = true;
    bool SingleSample = true;
    bool CompletePartial = true;

    static RecolorConfig Default() { return {}; }
    static RecolorConfig Clamped(const RecolorConfig& config);

    friend bool operator==(const RecolorConfig&, const RecolorConfig&) = default;
};

enum class RecolorErrorKind : int32_t {
    DestinationNotEditable = 0,
    DimensionMismatch = 1,
    StrokeAlreadyActive = 2,
    StrokeNotActive = 3,
};

// The recolor tool of one engine: replaces a colour of the active raster
// layer by a target colour while keeping its shading, with round dabs or in
// one flood. Strokes with a locked source form a session whose overlapping
// strokes do not compound; each stroke still records its own "Recolor" step.
class RecolorTool {
public:
    explicit RecolorTool(Engine& engine) : engine_(engine) {}

    const RecolorConfig& Config() const { return config_; }
    void SetConfig(const RecolorConfig& config) { config_ = RecolorConfig::Clamped(config); }
    const std::optional<RecolorSource>& SourceOverride() const { return override_; }
    // A different source (by its bytes) drops the session.
    void SetSourceOverride(const std::optional<RecolorSource>& source);
    std::optional<RecolorSource> SampleAndLockSource(float x, float y);
    void ClearSession() { DropSession(); }
    bool StrokeInProgress() const { return inProgress_; }

    bool FloodRecolor(const Rgba& target, float x, float y);
    std::optional<RecolorErrorKind> BeginStroke(const Rgba& target, float x, float y);
    std::optional<RecolorErrorKind> StrokeBatch(std::span<const PointF> samples);
    std::optional<RecolorErrorKind> EndStroke();
    void CancelStroke();

    // Present, raster, with raster data and without any lock.
    static bool CanEditRasterLayer(const Layer* layer);

private:
    void DropSession();
    void Publish(Layer& layer);
    std::optional<std::span<const uint8_t>> LimitMask() const;

    Engine& engine_;
    RecolorConfig config_;
    std::optional<RecolorSource> override_;
    std::optional<RecolorStroke> stroke_;
    uint64_t sessionLayerId_ = 0;
    bool sessionActive_ = false;
    std::optional<std::vector<uint8_t>> strokeBase_;
    // The layer's content generation when strokeBase_ was taken.
    uint64_t strokeBaseGeneration_ = 0;
    bool inProgress_ = false;
};

}  // namespace zamo
