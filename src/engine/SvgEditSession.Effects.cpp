/*
 * Hands the selection and the current scene to an svg operation, which answers with a result
 * document rather than changing the scene in place. The editing methods supply only that
 * operation, a history label and a fallback refusal text; one shared runner does the checks,
 * stores the result through ReplaceScene and fills in the reason. TryGetFilter is the reading
 * counterpart: it looks at the first selected object and changes nothing in the session. Failure
 * is reported by a false return with a reason, not by an exception thrown here.
 */
#include <functional>

#include "engine/SvgEditSession.h"
#include "svg/SvgFilterOps.h"
#include "svg/SvgMarkerOps.h"
#include "svg/SvgPatternOps.h"
#include "svg/SvgSceneOps.h"

// Gradients, patterns, markers and filters put on the selected objects of
// the open scene.

namespace zamo {

// Runs in a fixed order: the session must be open on a scene, something must be selected, the
// operation must succeed, and the result must differ from the current scene. Until ReplaceScene
// accepts the result, the session is untouched, so a refusal at an earlier step leaves nothing to
// undo.
bool SvgEditSession::TryApplySelectionOperation(
    const std::function<svg::SvgSceneEditResult(const svg::SvgScenePtr&, const std::vector<Guid>&)>& operation,
    std::string_view label, std::string_view refusal, std::string& reason) {
    svg::SvgScenePtr scene;
    if (!TryBeginSceneEdit(scene, reason)) return false;
    if (selectedObjects_.empty()) {
        reason = "Select an object first";
        return false;
    }
    const svg::SvgSceneEditResult result = operation(scene, selectedObjects_);
    if (!result.Success) {
        // The operation's own reason wins; the caller's general text is used only when it gave
        // none.
        reason = result.Reason ? *result.Reason : std::string(refusal);
        return false;
    }
    // ReplaceScene returns false when the new document is equivalent to the current one, so
    // applying what is already there fails with "Nothing changed" and adds no revision.
    if (!ReplaceScene(result.Document, std::string(label))) {
        reason = "Nothing changed";
        return false;
    }
    return true;
}

bool SvgEditSession::TryApplyGradient(svg::SvgPaintRole role, const svg::SvgGradientPaint& gradient,
                                      std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            // The operation reports a resource id here, which this method's callers have no way to
            // receive, so it ends with the lambda.
            std::string id;
            return svg::SvgGradientOps::ApplyGradient(scene, ids, role, gradient, id);
        },
        "Apply gradient", "The gradient edit was refused", reason);
}

bool SvgEditSession::TryApplyPattern(svg::SvgPaintRole role, const svg::SvgPatternPaint& pattern, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgPatternOps::ApplyPattern(scene, ids, role, pattern, id);
        },
        "Apply pattern", "The pattern edit was refused", reason);
}

// The id is collected in a local and copied out only on acceptance. If the operation makes a
// pattern but ReplaceScene then turns the result down, patternId stays empty rather than naming
// something the session's scene does not hold.
bool SvgEditSession::TryMakePatternFromSelection(std::string& patternId, std::string& reason) {
    patternId.clear();
    std::string made;
    const bool accepted = TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::optional<svg::SvgPatternPaint> pattern;
            return svg::SvgPatternOps::MakePatternFromSelection(scene, ids, pattern, made);
        },
        "Make pattern from selection", "The pattern edit was refused", reason);
    if (accepted) patternId = made;
    return accepted;
}

// The optional values are passed on as given, so an absent one reaches SetPatternTile as absent
// and is not replaced by a default here.
bool SvgEditSession::TrySetPatternTile(svg::SvgPaintRole role, std::optional<float> width, std::optional<float> height,
                                       std::optional<float> x, std::optional<float> y, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgPatternOps::SetPatternTile(scene, ids, role, width, height, x, y, id);
        },
        "Set pattern tile", "The pattern edit was refused", reason);
}

bool SvgEditSession::TryApplyMarker(svg::SvgMarkerSlot slot, const svg::SvgMarkerPaint& marker, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgMarkerOps::ApplyMarker(scene, ids, slot, marker, id);
        },
        "Apply marker", "The marker edit was refused", reason);
}

// As with the pattern tile, absent values travel on as absent; slot picks which marker of the
// selected objects is meant.
bool SvgEditSession::TrySetMarkerShape(svg::SvgMarkerSlot slot, std::optional<float> width, std::optional<float> height,
                                       std::optional<float> refX, std::optional<float> refY,
                                       std::optional<svg::SvgMarkerOrient> orient, std::optional<float> angleDegrees,
                                       std::optional<bool> scaleWithStroke, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            std::string id;
            return svg::SvgMarkerOps::SetMarkerShape(scene, ids, slot, width, height, refX, refY, orient, angleDegrees,
                                                     scaleWithStroke, id);
        },
        "Set marker shape", "The marker edit was refused", reason);
}

// Reads the filter of the first selected object only, even when several are selected. Both outputs
// are reset first, so after a refusal definition is empty and editable is false.
bool SvgEditSession::TryGetFilter(std::optional<svg::SvgFilterDefinition>& definition, bool& editable,
                                  std::string& reason) const {
    definition.reset();
    editable = false;
    svg::SvgScenePtr scene;
    if (!TryBeginSceneEdit(scene, reason)) return false;
    if (selectedObjects_.empty()) {
        reason = "Select an object first";
        return false;
    }
    const svg::SvgNodePtr node = scene->FindNode(selectedObjects_.front());
    if (!node) {
        reason = "The selected object is not in the scene";
        return false;
    }
    std::string reference, id;
    if (!svg::SvgFilterOps::TryReadFilterReference(*node, reference)) {
        reason = "The selection has no filter";
        return false;
    }
    // A reference that does not parse as an id and an id missing from the resources both end up as
    // null here, and share one refusal with a resource of another kind.
    const svg::SvgPaintResource* resource =
        svg::SvgFilterReference::TryParseId(reference, id) ? scene->Resources->Find(id) : nullptr;
    if (!resource || resource->ElementKind != "filter") {
        reason = "The filter reference cannot be resolved";
        return false;
    }
    svg::SvgLosses diagnostics;
    definition = svg::SvgFilterParser::Parse(*resource, diagnostics);
    // True only for a filter that parsed without diagnostics, has exactly one primitive, of a kind
    // whose parameters can be edited, and is applied by the renderer. The size test comes before
    // front() and guards it against an empty list. A filter of two primitives still returns true
    // from the method, with its definition, but with editable false.
    editable = diagnostics.empty() && definition->Primitives->size() == 1 &&
               svg::SvgFilterOps::IsParameterEditablePrimitive(definition->Primitives->front()) &&
               svg::SvgCapability::IsAppliedByRenderer(*definition);
    return true;
}

bool SvgEditSession::TryApplyFilter(const svg::SvgFilterDefinition& definition, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            return svg::SvgFilterOps::ApplyFilterToScene(scene, ids, definition);
        },
        "Assign SVG filter", "The filter edit was refused", reason);
}

// Does the same scene edit as TryApplyFilter; only the history label differs, so that a parameter
// change reads differently from a first assignment.
bool SvgEditSession::TrySetFilterParameters(const svg::SvgFilterDefinition& definition, std::string& reason) {
    return TryApplySelectionOperation(
        [&](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            return svg::SvgFilterOps::ApplyFilterToScene(scene, ids, definition);
        },
        "Edit SVG filter parameters", "The filter edit was refused", reason);
}

bool SvgEditSession::TryRemoveFilter(std::string& reason) {
    return TryApplySelectionOperation(
        [](const svg::SvgScenePtr& scene, const std::vector<Guid>& ids) {
            return svg::SvgFilterOps::RemoveFilterFromScene(scene, ids);
        },
        "Remove SVG filter", "The filter edit was refused", reason);
}

}  // namespace zamo
