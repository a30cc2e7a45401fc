/*
 * Keeps the list of selected node ids consistent with the scene and runs the edits that create new
 * nodes from it. An edit starts with TryBeginSceneEdit, works on the scene document it hands out,
 * and stores the result through ReplaceScene. Only then is the selection moved to the new nodes,
 * because SetSelectedObjects accepts just the ids it finds in the current scene.
 */
#include <algorithm>

#include "core/Errors.h"
#include "engine/SvgEditSession.h"
#include "svg/SvgSceneOps.h"

// The selection of scene objects and the edits over it (duplicate, clone,
// make unique).

namespace zamo {
namespace {

constexpr std::string_view ClosedReason = "The SVG session is closed";

}  // namespace

// Ids that repeat or are not in the scene are dropped and the rest keep the given order; without a
// scene the selection becomes empty. Returns true only if the stored selection changed.
bool SvgEditSession::SetSelectedObjects(const std::vector<Guid>& nodeIds) {
    if (isClosed_) return false;
    std::vector<Guid> taken;
    if (scene_) {
        for (const Guid& id : nodeIds)
            if (std::find(taken.begin(), taken.end(), id) == taken.end() && scene_->FindNode(id)) taken.push_back(id);
    }
    // One node alone cannot lie inside another selected one, so the walk over the tree is needed
    // only from two upwards.
    if (taken.size() >= 2) {
        // A node inside a selected group moves with it: only the group stays.
        const auto chosen = [&taken](const Guid& id) {
            return std::find(taken.begin(), taken.end(), id) != taken.end();
        };
        std::vector<Guid> covered;
        struct Frame {
            const svg::SvgSceneNode* Node;
            bool UnderSelected;
        };
        // A depth-first walk with its own stack instead of recursion. Each frame carries whether
        // some ancestor is selected, so a grandchild of a selected group is found even when the
        // group between them is not selected.
        std::vector<Frame> stack{{scene_->Root.get(), false}};
        while (!stack.empty()) {
            const Frame frame = stack.back();
            stack.pop_back();
            const bool selected = chosen(frame.Node->NodeId);
            // Collected apart and removed after the walk, since chosen() still reads taken. With a
            // group and its child both selected, the child lands here and the group stays.
            if (selected && frame.UnderSelected) covered.push_back(frame.Node->NodeId);
            for (const svg::SvgNodePtr& child : *frame.Node->Children)
                stack.push_back({child.get(), frame.UnderSelected || selected});
        }
        std::erase_if(taken,
                      [&](const Guid& id) { return std::find(covered.begin(), covered.end(), id) != covered.end(); });
    }
    // The order counts in this comparison: the same ids in another order are a change and raise
    // the revision.
    if (taken == selectedObjects_) return false;
    selectedObjects_ = std::move(taken);
    ++revision_;
    return true;
}

// The scene output starts as the empty document and receives the session's scene only on success.
// It does not look at the selection; callers test that themselves.
bool SvgEditSession::TryBeginSceneEdit(svg::SvgScenePtr& scene, std::string& reason) const {
    scene = svg::SvgSceneDocument::Empty();
    reason.clear();
    if (isClosed_) {
        reason = ClosedReason;
        return false;
    }
    if (!scene_) {
        reason = "This shape is edited as a flat path";
        return false;
    }
    scene = scene_;
    return true;
}

// Differs from TryApplySelectionOperation in that the edit also names the nodes to select
// afterwards.
bool SvgEditSession::TryApplySceneSelectionEdit(const SelectionEdit& edit, std::string_view label,
                                                std::string& reason) {
    svg::SvgScenePtr scene;
    if (!TryBeginSceneEdit(scene, reason)) return false;
    if (selectedObjects_.empty()) {
        reason = "Select an object first";
        return false;
    }
    std::vector<Guid> select;
    const svg::SvgSceneEditResult result = edit(scene, select);
    if (!result.Success) {
        reason = result.Reason ? *result.Reason : "The operation was refused";
        return false;
    }
    if (!ReplaceScene(result.Document, std::string(label))) {
        reason = "Nothing changed";
        return false;
    }
    // Must follow ReplaceScene, or the new ids would not be found and would be dropped. An edit
    // that names none leaves the selection as it was.
    if (!select.empty()) SetSelectedObjects(select);
    return true;
}

bool SvgEditSession::TryDuplicateSelection(std::string& reason) {
    return TryApplySceneSelectionEdit(
        [this](const svg::SvgScenePtr& scene, std::vector<Guid>& ids) {
            return svg::SvgSceneOps::Duplicate(scene, selectedObjects_, ids);
        },
        "Duplicate selection", reason);
}

bool SvgEditSession::TryCloneSelection(std::string& reason) {
    return TryApplySceneSelectionEdit(
        [this](const svg::SvgScenePtr& scene, std::vector<Guid>& ids) {
            return svg::SvgSceneOps::Clone(scene, selectedObjects_, ids);
        },
        "Clone selection", reason);
}

// Works through the selected objects one by one and succeeds if at least one was detached. With
// three selected and the second refused, the other two are detached and selected, and the refusal
// is not reported.
bool SvgEditSession::TryMakeUniqueSelection(std::string& reason) {
    svg::SvgScenePtr working;
    if (!TryBeginSceneEdit(working, reason)) return false;
    if (selectedObjects_.empty()) {
        reason = "Select a clone instance to make unique";
        return false;
    }
    std::vector<Guid> made;
    std::string kept;
    for (const Guid& id : selectedObjects_) {
        std::optional<Guid> newId;
        // Each step builds on the document left by the step before it, so the detached instances
        // add up and go into history as a single edit.
        const svg::SvgSceneEditResult result = svg::SvgSceneOps::MakeUnique(working, id, newId);
        if (result.Success && newId) {
            working = result.Document;
            made.push_back(*newId);
        } else if (kept.empty()) {
            // Only the first refusal is kept, to be shown if nothing at all could be detached.
            kept = result.Reason ? *result.Reason : "The instance could not be detached";
        }
    }
    if (made.empty()) {
        reason = kept.empty() ? "Nothing could be made unique" : kept;
        return false;
    }
    if (!ReplaceScene(working, "Make unique")) {
        reason = "Nothing changed";
        return false;
    }
    // The selection becomes the detached nodes alone; objects that were refused drop out of it.
    SetSelectedObjects(made);
    return true;
}

}  // namespace zamo
