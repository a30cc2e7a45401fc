#include <algorithm>

#include "core/Errors.h"
#include "engine/SvgEditSession.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneWriter.h"

// The selection of scene objects, the edits over it (duplicate, clone, make
// unique) and the equivalence that decides whether a new scene changes
// anything.

namespace zamo {
namespace {

constexpr std::string_view ClosedReason = "The SVG session is closed";

bool SameAttributes(const std::shared_ptr<const svg::AttributeMap>& a,
                    const std::shared_ptr<const svg::AttributeMap>& b) {
    const bool emptyA = !a || a->Empty(), emptyB = !b || b->Empty();
    if (emptyA || emptyB) return emptyA && emptyB;
    if (a->Size() != b->Size()) return false;
    for (const auto& [key, value] : *a) {
        const std::string* other = b->Find(key);
        if (!other || *other != value) return false;
    }
    return true;
}

bool SamePaintResource(const svg::SvgPaintResource& a, const svg::SvgPaintResource& b) {
    return a.Id == b.Id && a.ElementKind == b.ElementKind && SameAttributes(a.Attributes, b.Attributes) &&
           *a.ChildMarkup == *b.ChildMarkup;
}

bool SameClip(const svg::SvgClipResource& a, const svg::SvgClipResource& b) {
    if (a.Id != b.Id || a.FillRule != b.FillRule || a.IsMask != b.IsMask || a.LuminanceMask != b.LuminanceMask ||
        a.Shapes->size() != b.Shapes->size())
        return false;
    for (size_t i = 0; i < a.Shapes->size(); ++i)
        if (!SvgEditSession::ScenesAreEquivalent(*(*a.Shapes)[i], *(*b.Shapes)[i])) return false;
    return true;
}

template <class Map, class Same>
bool SameMaps(const Map& a, const Map& b, Same same) {
    if (a.Size() != b.Size()) return false;
    for (const auto& [key, value] : a) {
        const auto* other = b.Find(key);
        if (!other || !same(value, *other)) return false;
    }
    return true;
}

// A leaf is compared through its written form, which covers its svg id,
// style, current colour and every field of its kind.
std::string LeafMarkup(const svg::SvgSceneNode& node) {
    auto root = std::make_shared<svg::SvgGroupSceneNode>();
    root->Children = svg::MakeList(std::vector<svg::SvgNodePtr>{node.Clone()});
    svg::SvgSceneDocument scene;
    scene.Root = root;
    return svg::SvgSceneWriter::WriteCore(scene);
}

}  // namespace

bool SvgEditSession::ScenesAreEquivalent(const svg::SvgSceneNode& a, const svg::SvgSceneNode& b) {
    if (typeid(a) != typeid(b)) return false;
    if (a.NodeId != b.NodeId || a.Name != b.Name || a.Visible != b.Visible || a.AuthoredHidden != b.AuthoredHidden ||
        a.Locked != b.Locked)
        return false;
    if (!(a.Transform == b.Transform)) return false;
    // A NaN opacity never equals anything, so such a scene always counts as
    // a change.
    if (!(a.Opacity == b.Opacity) || a.BlendMode != b.BlendMode || a.Isolated != b.Isolated) return false;
    if (a.ClipPathId != b.ClipPathId || a.MaskId != b.MaskId || a.MarkerStartId != b.MarkerStartId ||
        a.MarkerMidId != b.MarkerMidId || a.MarkerEndId != b.MarkerEndId)
        return false;
    if (!SameAttributes(a.ExtraAttributes, b.ExtraAttributes)) return false;
    if (a.Children->size() != b.Children->size()) return false;
    for (size_t i = 0; i < a.Children->size(); ++i)
        if (!ScenesAreEquivalent(*(*a.Children)[i], *(*b.Children)[i])) return false;
    if (a.CanHaveChildren()) return true;
    return LeafMarkup(a) == LeafMarkup(b);
}

bool SvgEditSession::DocumentsAreEquivalent(const svg::SvgSceneDocument& a, const svg::SvgSceneDocument& b) {
    return a.ViewBox == b.ViewBox && a.Width == b.Width && a.Height == b.Height &&
           ScenesAreEquivalent(*a.Root, *b.Root) && SameMaps(*a.Resources, *b.Resources, SamePaintResource) &&
           SameMaps(*a.Clips, *b.Clips, SameClip);
}

bool SvgEditSession::SetSelectedObjects(const std::vector<Guid>& nodeIds) {
    if (isClosed_) return false;
    std::vector<Guid> taken;
    if (scene_) {
        for (const Guid& id : nodeIds)
            if (std::find(taken.begin(), taken.end(), id) == taken.end() && scene_->FindNode(id)) taken.push_back(id);
    }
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
        std::vector<Frame> stack{{scene_->Root.get(), false}};
        while (!stack.empty()) {
            const Frame frame = stack.back();
            stack.pop_back();
            const bool selected = chosen(frame.Node->NodeId);
            if (selected && frame.UnderSelected) covered.push_back(frame.Node->NodeId);
            for (const svg::SvgNodePtr& child : *frame.Node->Children)
                stack.push_back({child.get(), frame.UnderSelected || selected});
        }
        std::erase_if(taken,
                      [&](const Guid& id) { return std::find(covered.begin(), covered.end(), id) != covered.end(); });
    }
    if (taken == selectedObjects_) return false;
    selectedObjects_ = std::move(taken);
    ++revision_;
    return true;
}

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
        const svg::SvgSceneEditResult result = svg::SvgSceneOps::MakeUnique(working, id, newId);
        if (result.Success && newId) {
            working = result.Document;
            made.push_back(*newId);
        } else if (kept.empty()) {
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
    SetSelectedObjects(made);
    return true;
}

}  // namespace zamo
