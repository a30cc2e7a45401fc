#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <functional>
#include "core/Guid.h"
#include "document/VectorShape.h"
#include "engine/SvgEditOrigin.h"
#include "engine/SvgObjectPaint.h"
#include "engine/SvgShapeStyle.h"

#include "svg/SvgCapability.h"
#include "svg/SvgFilters.h"
#include "svg/SvgGradientOps.h"
#include "svg/SvgMarkerPaint.h"
#include "svg/SvgPath.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgScene.h"

namespace zamo {

class Engine;

// How ending an SVG edit session went.
enum class SvgSessionEndStatus : int32_t { Refused = 0, NoChanges = 1, Applied = 2 };

// One SVG shape of one vector layer open for editing: its flat path
// document and, when the shape carries a structured scene, that scene. An
// accepted edit replaces the immutable document, scene or style and
// recomputes the markup; the layer is only written by the engine, which
// previews the markup without history and at the end records the whole
// session as one step or puts the opening copies back.
class SvgEditSession {
public:
    SvgEditSession(uint64_t layerId, int32_t layerWidth, int32_t layerHeight, int32_t shapeIndex, SvgShape shape,
                   std::vector<VectorShape> baselineShapes, std::shared_ptr<const svg::SvgPathDocument> document,
                   std::vector<std::string> diagnostics, svg::SvgScenePtr scene,
                   std::optional<svg::SvgCapabilityReport> capability);

    // The shape the session opened and what ending it without its edits
    // puts back.
    const SvgEditOrigin& Origin() const { return origin_; }
    const SvgShapeStyle& Style() const { return style_; }
    const std::shared_ptr<const svg::SvgPathDocument>& Document() const { return document_; }
    const svg::SvgScenePtr& Scene() const { return scene_; }
    const svg::SvgCapabilityReport& Capability() const { return capability_; }
    const std::vector<std::string>& Diagnostics() const { return diagnostics_; }
    const std::vector<Guid>& SelectedObjects() const { return selectedObjects_; }
    const std::string& HistoryLabel() const { return historyLabel_; }
    const std::string& InitialMarkup() const { return initialMarkup_; }
    const std::string& CurrentMarkup() const { return currentMarkup_; }
    const std::string& PreviewedMarkup() const { return previewedMarkup_; }
    int32_t Revision() const { return revision_; }
    bool IsDirty() const { return isDirty_; }
    bool StyleChanged() const { return styleChanged_; }
    bool FlattenedToPath() const { return flattenedToPath_; }
    bool IsClosed() const { return isClosed_; }
    size_t SubPathCount() const { return document_->SubPaths->size(); }
    double FreeformSmoothingPercent() const { return freeformSmoothingPercent_; }
    void SetFreeformSmoothingPercent(double percent);

    // The markup of the current state: the scene when one is open, else the
    // flat document in the working style.
    std::string BuildSvg() const;
    std::shared_ptr<const svg::SvgPathDocument> StyledDocument(
        const std::shared_ptr<const svg::SvgPathDocument>& document) const;
    static std::shared_ptr<const svg::SvgPathDocument> ApplyStyle(
        const std::shared_ptr<const svg::SvgPathDocument>& document, const svg::SvgStyle& style);
    static svg::SvgStyle ToSvgStyle(const SvgShapeStyle& style);
    // The scene markup a flat session stores on its shape, or none.
    std::optional<std::string> BuildRefreshedScene() const;

    // Each accepted edit returns true, marks the session dirty and names the
    // history step by its label (the default when none or a blank one is
    // given); an edit that changes nothing, or any edit of a closed
    // session, returns false.
    bool ReplaceDocument(const std::shared_ptr<const svg::SvgPathDocument>& document,
                         std::optional<std::string> label = std::nullopt);
    bool ReplaceScene(const svg::SvgScenePtr& scene, std::optional<std::string> label = std::nullopt);
    // The path of one path node of the scene replaced.
    bool ReplaceScenePath(const Guid& nodeId, const std::shared_ptr<const svg::SvgPathDocument>& path,
                          std::optional<std::string> label = std::nullopt);
    // Neither dirties the session nor names its step. The selection keeps
    // the ids of scene nodes only, each once, without descendants of other
    // selected nodes.
    bool SetSelectedObjects(const std::vector<Guid>& nodeIds);
    bool ReplaceStyle(const SvgShapeStyle& style);
    // The style the layer shows now (the last preview wrote it).
    const SvgShapeStyle& PreviewedStyle() const { return previewedStyle_; }

    // ---- Scene edits over the selection ----
    // The open scene, or why a scene edit cannot start (the shared empty
    // scene then).
    bool TryBeginSceneEdit(svg::SvgScenePtr& scene, std::string& reason) const;
    // Runs the edit on the scene and takes its result under the label; the
    // ids it gives back become the selection.
    using SelectionEdit = std::function<svg::SvgSceneEditResult(const svg::SvgScenePtr&, std::vector<Guid>&)>;
    bool TryApplySceneSelectionEdit(const SelectionEdit& edit, std::string_view label, std::string& reason);
    bool TryDuplicateSelection(std::string& reason);
    bool TryCloneSelection(std::string& reason);
    bool TryMakeUniqueSelection(std::string& reason);

    // ---- Flatten to path ----
    // Replaces the scene by one flat path in one style, only when that
    // renders the same pixels (within one unit per byte) where the layer
    // shows the shape; the reason completes "Cannot flatten: ".
    bool TryFlattenToPath(std::string& reason, std::optional<std::string> label = std::nullopt);
    // Scene user units to layer pixels, for stroke widths.
    float PlacementStrokeScale(const svg::SvgSceneDocument& scene) const;
    bool FlattenPreservesPixels(const svg::SvgScenePtr& scene, const std::shared_ptr<const svg::SvgPathDocument>& path,
                                const SvgShapeStyle& style, std::string& reason) const;

    // ---- Paint servers and filters on the selection ----
    bool TryApplyGradient(svg::SvgPaintRole role, const svg::SvgGradientPaint& gradient, std::string& reason);
    bool TryApplyPattern(svg::SvgPaintRole role, const svg::SvgPatternPaint& pattern, std::string& reason);
    bool TryMakePatternFromSelection(std::string& patternId, std::string& reason);
    bool TrySetPatternTile(svg::SvgPaintRole role, std::optional<float> width, std::optional<float> height,
                           std::optional<float> x, std::optional<float> y, std::string& reason);
    bool TryApplyMarker(svg::SvgMarkerSlot slot, const svg::SvgMarkerPaint& marker, std::string& reason);
    bool TrySetMarkerShape(svg::SvgMarkerSlot slot, std::optional<float> width, std::optional<float> height,
                           std::optional<float> refX, std::optional<float> refY,
                           std::optional<svg::SvgMarkerOrient> orient, std::optional<float> angleDegrees,
                           std::optional<bool> scaleWithStroke, std::string& reason);
    // The filter of the first selected object; `editable` when the filter
    // panel can edit its parameters (one primitive it models exactly).
    bool TryGetFilter(std::optional<svg::SvgFilterDefinition>& definition, bool& editable, std::string& reason) const;
    bool TryApplyFilter(const svg::SvgFilterDefinition& definition, std::string& reason);
    bool TrySetFilterParameters(const svg::SvgFilterDefinition& definition, std::string& reason);
    bool TryRemoveFilter(std::string& reason);

    // The solid fill and outline of one scene object; false with an English
    // reason (and a default paint) for a flat session, a missing node, a
    // group, an object without geometry of its own or a gradient or pattern
    // paint.
    bool TryGetObjectPaint(const Guid& nodeId, SvgObjectPaint& paint, std::string& reason) const;
    // Writes the paint as the object's style under the label ("Set object
    // paint" by default); true only when the object then renders
    // differently. A closed or flat session, a missing node and a group
    // refuse.
    bool TrySetObjectPaint(const Guid& nodeId, const SvgObjectPaint& paint,
                           std::optional<std::string> label = std::nullopt);

private:
    friend class EngineSvg;

    void ReportStyleConflictIfAny();
    // One paint-server or filter family's frame over the selection.
    bool TryApplySelectionOperation(
        const std::function<svg::SvgSceneEditResult(const svg::SvgScenePtr&, const std::vector<Guid>&)>& operation,
        std::string_view label, std::string_view refusal, std::string& reason);
    void Accept(std::string markup, std::optional<std::string> label, std::string_view defaultLabel);

    SvgEditOrigin origin_;
    SvgShapeStyle style_, previewedStyle_;
    std::shared_ptr<const svg::SvgPathDocument> document_;
    svg::SvgScenePtr scene_;
    svg::SvgCapabilityReport capability_;
    std::vector<std::string> diagnostics_;
    std::vector<Guid> selectedObjects_;
    std::string historyLabel_ = "Edit SVG Path";
    std::string initialMarkup_, currentMarkup_, previewedMarkup_;
    int32_t revision_ = 0;
    bool isDirty_ = false, styleChanged_ = false, flattenedToPath_ = false, isClosed_ = false;
    double freeformSmoothingPercent_ = 10;
};

}  // namespace zamo
