/*
 * Edits a layer's effect list in two stages: a preview changes the live layer at once, and a later
 * commit or cancel settles it. Both stages meet in pendingPreviews_, which holds the list a layer
 * had before its first preview until the commit or cancel takes it out. A commit pairs that list
 * with the layer as it stands and pushes one undoable action built from two whole-layer snapshots.
 * Lists are deep-copied as they pass between caller, layer and history, so an in-place change to
 * one holder's effects does not show in another.
 */
#include "engine/EngineEffects.h"

#include <algorithm>

#include "engine/Engine.h"

namespace zamo {
namespace {

// A copy of the layer whose effects are copies too, for history.
std::shared_ptr<Layer> DetachedCopy(const Layer& layer, const EffectStack& effects) {
    std::shared_ptr<Layer> copy = Layer::CloneLayer(layer);
    // The list comes from the argument, not from the layer, so that a commit can pair the layer as
    // it is now with the effects it had before the preview.
    copy->Effects = EngineEffects::CloneLayerEffects(effects);
    return copy;
}

}  // namespace

Document& EngineEffects::Doc() const { return engine_.MutableDocument(); }

// Null entries are dropped, so the result can be shorter than the input and an index into one list
// need not fit the other. Callers may dereference each entry of the result unchecked.
EffectStack EngineEffects::CloneLayerEffects(const EffectStack& effects) {
    EffectStack copies;
    copies.reserve(effects.size());
    for (const auto& effect : effects) {
        if (!effect) continue;
        // Passing the effect its own angle makes this a plain clone. The contour and gradient are
        // then replaced by fresh objects, so the copy does not point at the source's.
        std::shared_ptr<LayerEffect> copy = effect->CloneWithAngle(effect->Angle());
        if (effect->Contour()) copy->SetContour(std::make_shared<const ContourCurve>(*effect->Contour()));
        if (effect->Gradient()) copy->SetGradient(std::make_shared<const GradientDef>(*effect->Gradient()));
        copies.push_back(std::move(copy));
    }
    return copies;
}

EffectStack EngineEffects::GetLayerEffects(uint64_t layerId) const {
    const Layer* layer = Doc().GetLayerById(layerId);
    return layer ? CloneLayerEffects(layer->Effects) : EffectStack{};
}

void EngineEffects::InvalidateLayerEffectsPreview(Layer& layer, uint64_t layerId) {
    layer.EffectCache.Invalidate();
    Doc().Dirty = true;
    ++Doc().ChangeCounter;
    // No rectangle: the whole canvas is recomposited, since effects reach
    // beyond the layer.
    Doc().DirtyRect.reset();
    Doc().EffectDirtyRect.reset();
    engine_.Rendering().BumpLayerPropertyGeneration(layerId);
}

void EngineEffects::PreviewLayerEffects(uint64_t layerId, const EffectStack& effects) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (!layer || layer->Locked) return;
    // Only the first preview stores a list. With list A on the layer, previews of B and then C
    // leave A stored: a cancel brings back A, and a commit of D records A to D.
    const auto pending = std::find_if(pendingPreviews_.begin(), pendingPreviews_.end(),
                                      [&](const auto& entry) { return entry.first == layerId; });
    if (pending == pendingPreviews_.end()) pendingPreviews_.emplace_back(layerId, CloneLayerEffects(layer->Effects));
    layer->Effects = CloneLayerEffects(effects);
    InvalidateLayerEffectsPreview(*layer, layerId);
}

// The actions capture this object, so it must outlive the history entries made here. A restore
// puts a new Layer object in the list, so a Layer pointer taken before an undo or redo must be
// looked up again.
void EngineEffects::PushLayerEffectsStep(const Layer& beforeLayer, const Layer& afterLayer,
                                         std::pair<float, float> globalLight) {
    const uint64_t id = afterLayer.Id;
    std::shared_ptr<const Layer> before = DetachedCopy(beforeLayer, beforeLayer.Effects);
    std::shared_ptr<const Layer> after = DetachedCopy(afterLayer, afterLayer.Effects);
    // With 120 on both sides the restore touches one layer. With 90 and 120, undo sets 90, redo
    // sets 120, and both mark the other layers changed too.
    const bool relit = globalLight.first != globalLight.second;
    // Each restore hands the layer its own copies of the effects, so that
    // switching an effect in place never reaches the history.
    auto restore = [this, id, relit](const Layer& saved, float light, LayerList& layers) {
        // Looked up by id, because the layer may sit at another index by the time the action runs.
        auto it = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l && l->Id == id; });
        if (it == layers.end()) return;
        *it = DetachedCopy(saved, saved.Effects);
        Doc().MarkLayerPixelsChanged(**it);
        if (!relit) return;
        // The light reaches the effects of every layer.
        Doc().SetGlobalLightAngle(light);
        for (const auto& layer : layers)
            if (layer) Doc().MarkLayerPixelsChanged(*layer);
        Doc().InvalidateFullEffectOutput();
    };
    // Both snapshots count, since the two actions keep both alive as long as the entry exists.
    const int64_t bytes = LayerOps::EstimateLayerSnapshotBytes(*before) + LayerOps::EstimateLayerSnapshotBytes(*after);
    engine_.RecordingDocument().PushAction(
        [restore, before, light = globalLight.first](LayerList& layers) { restore(*before, light, layers); },
        [restore, after, light = globalLight.second](LayerList& layers) { restore(*after, light, layers); },
        "Layer Effects", bytes);
}

void EngineEffects::CommitLayerEffects(uint64_t layerId, const EffectStack& effects,
                                       const std::optional<EditStart>& start) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (!layer || layer->Locked) return;
    EffectStack remembered;
    const auto pending = std::find_if(pendingPreviews_.begin(), pendingPreviews_.end(),
                                      [&](const auto& entry) { return entry.first == layerId; });
    if (pending != pendingPreviews_.end()) {
        // Moved out before the erase, which invalidates the iterator.
        remembered = std::move(pending->second);
        pendingPreviews_.erase(pending);
    } else {
        remembered = CloneLayerEffects(layer->Effects);
    }
    // Must be taken before the new list is assigned below. It holds the layer's present state
    // except for the effects and, when a start is given, the blend-if ranges.
    const std::shared_ptr<Layer> before = DetachedCopy(*layer, remembered);
    const float light = Doc().GlobalLightAngle();
    if (start) before->BlendIf = start->BlendIf;
    // The argument may be the layer's own list, as when pending previews are committed together.
    // That works because the copy is complete before the assignment replaces the list.
    layer->Effects = CloneLayerEffects(effects);
    InvalidateLayerEffectsPreview(*layer, layerId);
    // A start angle of 90 with the document now at 120 gives the pair 90, 120. Without a start
    // both values are equal and the step leaves the light alone.
    PushLayerEffectsStep(*before, *layer, {start ? start->GlobalLightAngle : light, light});
    Doc().Modified = true;
}

void EngineEffects::CancelLayerEffectsPreview(uint64_t layerId) {
    const auto pending = std::find_if(pendingPreviews_.begin(), pendingPreviews_.end(),
                                      [&](const auto& entry) { return entry.first == layerId; });
    if (pending == pendingPreviews_.end()) return;
    // The entry is dropped even when the layer no longer exists. The list can be moved back
    // without cloning, since the entry was its sole holder.
    EffectStack remembered = std::move(pending->second);
    pendingPreviews_.erase(pending);
    if (Layer* layer = Doc().GetLayerByIdMut(layerId)) {
        layer->Effects = std::move(remembered);
        InvalidateLayerEffectsPreview(*layer, layerId);
    }
}

void EngineEffects::CommitAllPendingLayerEffectsPreviews() {
    // The ids are collected first because a commit erases from pendingPreviews_, which would break
    // a loop running over it.
    std::vector<uint64_t> ids;
    for (const auto& entry : pendingPreviews_) ids.push_back(entry.first);
    for (uint64_t id : ids) {
        if (const Layer* layer = Doc().GetLayerById(id)) {
            CommitLayerEffects(id, layer->Effects);
        } else {
            std::erase_if(pendingPreviews_, [&](const auto& entry) { return entry.first == id; });
        }
    }
}

void EngineEffects::DiscardAllPendingLayerEffectsPreviews() {
    std::vector<uint64_t> ids;
    for (const auto& entry : pendingPreviews_) ids.push_back(entry.first);
    for (uint64_t id : ids) CancelLayerEffectsPreview(id);
}

bool EngineEffects::ToggleLayerEffects(uint64_t layerId) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (!layer) return false;
    // One enabled entry among three counts as on, so this call turns all three off and the next
    // turns all three on; the earlier mix is not remembered. A layer with no effects or styles
    // reports true.
    const bool anyOn =
        std::any_of(layer->Effects.begin(), layer->Effects.end(), [](const auto& e) { return e && e->Enabled(); }) ||
        std::any_of(layer->Styles.begin(), layer->Styles.end(),
                    [](const LayerStyle& style) { return std::visit([](const auto& s) { return s.Enabled; }, style); });
    const bool on = !anyOn;
    // The effect objects may be shared with a duplicate of the layer and
    // with history: the layer switches copies of its own.
    layer->Effects = CloneLayerEffects(layer->Effects);
    for (const auto& effect : layer->Effects) effect->SetEnabled(on);
    for (LayerStyle& style : layer->Styles) {
        LayerStyle copy = style;
        std::visit([on](auto& s) { s.Enabled = on; }, copy);
        style = std::move(copy);
    }
    InvalidateLayerEffectsPreview(*layer, layerId);
    MarkUnrecordedChange(Doc());
    return on;
}

}  // namespace zamo
