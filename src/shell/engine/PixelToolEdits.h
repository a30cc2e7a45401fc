#pragma once

#include <optional>
#include <span>

#include "engine/CloneTool.h"
#include "engine/RecolorTool.h"
#include "shell/engine/EngineEditFamily.h"
#include "shell/engine/PaintEdits.h"

namespace zamo {

// EngineService's clone stamp and recolor tool (PixelToolEdits.cpp).
class PixelToolEdits : public EngineEditFamily<PixelToolEdits> {
public:
    // ---- Clone stamp ----
    void SetCloneSettings(const CloneConfig& config);
    CloneConfig CloneSettings() const;
    // The clone stamp as it stands: its source, settings and stroke.
    const CloneTool& GetCloneTool() const;
    std::optional<CloneSourceInfo> SetCloneSource(float x, float y);
    // The source point and snapshot size, once a source is set.
    std::optional<CloneSourceInfo> GetCloneSourceInfo() const;
    void ClearCloneSource();
    std::optional<CloneErrorKind> BeginCloneStroke(float x, float y, float pressure);
    std::optional<CloneErrorKind> CloneStrokeBatch(std::span<const PaintEdits::StrokeSample> samples);
    // Ends the stroke and makes it undoable at once.
    std::optional<CloneErrorKind> EndCloneStroke();
    void CancelCloneStroke();

    // ---- Recolor ----
    void SetRecolorConfig(const RecolorConfig& config);
    const RecolorConfig& GetRecolorConfig() const;
    void SetRecolorSource(const std::optional<RecolorSource>& source);
    std::optional<RecolorSource> SampleRecolorSource(float x, float y);
    void ClearRecolorSession();
    bool RecolorStrokeInProgress() const;
    // In the current brush colour.
    bool FloodRecolor(float x, float y);
    std::optional<RecolorErrorKind> BeginRecolorStroke(float x, float y);
    std::optional<RecolorErrorKind> RecolorStrokeBatch(std::span<const PaintEdits::StrokeSample> samples);
    // Ends the stroke and makes it undoable at once.
    std::optional<RecolorErrorKind> EndRecolorStroke();
    void CancelRecolorStroke();

protected:
    PixelToolEdits() = default;

private:
    // The end of a stroke step: a recomposite, then Changed, whatever the
    // step reports.
    template <typename Kind>
    std::optional<Kind> Refreshed(std::optional<Kind> result);
};

}  // namespace zamo
