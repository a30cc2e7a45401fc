#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "composite/CompositeOps.h"
#include "composite/CompositePlan.h"
#include "document/PixelRect.h"

// The compositor's own machinery, for its sources and their tests only: what
// one compositing call shares between its nested calls, and the steps of the
// walk that live in the themed sources of CompositeOps.
namespace zamo::CompositeOps {

using InteriorSpanMap = std::map<int32_t, std::vector<InteriorBlendSpan>>;

// The values a compositing call passes to the calls it nests for group
// steps; outside callers leave them as they are.
struct Nesting {
    // Effective opacities stop below the isolating group.
    bool Isolated = false;
    uint64_t IsolationGroupId = 0;
    // The interior span being composited, so that it is not isolated again.
    std::optional<InteriorBlendSpan> CurrentSpan;
    // Clipped layers are drawn unclipped; no group steps are looked for.
    bool InsideClippedChain = false;
    // The surface that holds what lay beneath the current span's group before
    // its content was drawn, when a layer of it knocks out, or -1.
    int32_t KnockoutBackdrop = -1;
    // The surface beneath a pass-through group whose fill is lowered, and the
    // share at which its layers in a blend mode of their own see it, or -1.
    int32_t SeenBackdrop = -1;
    float SeenShare = 0;
};

// The layer's mask value at canvas pixel (x, y): 255 without an enabled
// mask; outside MaskBounds, or past the end of Mask, MaskDefaultColor; then
// the user mask density.
uint8_t GetMaskValueInline(const Layer& layer, int32_t x, int32_t y);

// The group at groupIndex with its subtree, when the subtree's list indices
// are contiguous.
std::optional<InteriorBlendSpan> GroupSpan(const LayerIndex& index, int32_t groupIndex);

struct CompositeCall;

// Before the clip base at baseIndex is drawn onto target at opacity: keeps a
// copy of the target for the layers clipped to it, which composite atop its
// share of each pixel, when the base is drawn so that its share is known (a
// normal layer without effects or blend-if, a group that passes through or
// is normal, without fill opacity or blend-if, not an artboard). A layer
// that is not a group is passed only when it is drawn on the plain path.
void KeepClipBackdrop(CompositeCall& call, int32_t baseIndex, int32_t target, float opacity);

// What cuts a layer clipped to the base at baseIndex. A group base clips by
// the alpha of its content composited by itself, as the PSD merged images
// show (a group has no pixels of its own).
ClipSource ResolveClipSource(CompositeCall& call, int32_t baseIndex);

// The contiguous, visible groups that composite by themselves whose subtrees
// lie in the range, by First, longest first: BlendInteriorAsGroup, a mode
// other than pass-through (as the preview renderer isolates them), a
// pass-through group with lowered fill or with a mask, a clipped group, a
// group with a knockout layer of its own, and an artboard; and clip base
// groups, whose backdrop their clipped layers read.
InteriorSpanMap BuildInteriorBlendSpans(const LayerIndex& index, int32_t rangeStart, int32_t rangeEnd,
                                        const LayerIdSet& hiddenGroups);

// Removes chains that overlap a span without lying inside it, and spans
// that overlap such a chain without lying inside it.
void DropConflictingGroupBlendSteps(InteriorSpanMap& spans, ClippedChainMap& chains);

// The first index of the range where a chain or a span not suppressed by the
// current span starts, or -1.
int32_t FindNextGroupBlendStep(int32_t rangeStart, int32_t rangeEnd, const InteriorSpanMap& spans,
                               const ClippedChainMap& chains, const std::optional<InteriorBlendSpan>& currentSpan);

struct CompositeCall {
    const LayerList& Layers;
    LayerIndex Index;
    TileMirrorList TileMirrors;
    int32_t Width;
    int32_t Height;
    int32_t X0;
    int32_t Y0;
    int32_t X1;
    int32_t Y1;
    const LayerIdSet* Excluded;
    std::shared_ptr<const IEffectRenderer> Renderer;
    float GlobalLightAngle;
    bool AnyClipping;
    std::vector<ClipBase> ClipBases;
    LayerIdSet HiddenGroups;
    CompositePlan& Plan;
    // Group clip bases by index, each with the surface its content was
    // composited into the first time a clipped layer needed it.
    std::map<int32_t, int32_t> GroupClipSurfaces = {};
    // Clip bases by index, each with the surface that holds what lay beneath
    // it when it was last drawn and the opacity it was drawn at, for the
    // layers clipped to it there.
    std::map<int32_t, std::pair<int32_t, float>> ClipBackdrops = {};
    // Clip bases by index, each with the highest index clipped to it.
    std::map<int32_t, int32_t> TopClipped = {};
    // Pass-through groups that are clip bases, by index: the adjustments
    // they hold reach only where their own content is, as PSD merged images
    // show. While one's clip surface is being composited it is listed in
    // ResolvingClipBases.
    std::set<int32_t> ClipBaseGroups = {};
    std::set<int32_t> ResolvingClipBases = {};

    bool IsExcluded(const Layer& layer) const { return Excluded && Excluded->contains(layer.Id); }
    // A clipped layer's base exists, is visible, has no hidden ancestor and
    // is not excluded.
    bool ClipBaseDraws(int32_t index) const;
};

// Visits the ids on the layer's ParentId chain, bottom up, with the layer
// that find(id) gives for each (null when none), until visit returns false,
// an id repeats or the chain ends.
template <typename Find, typename Visit>
void ForEachAncestorId(const Layer& layer, Find&& find, Visit&& visit) {
    std::unordered_set<uint64_t> seen;
    std::optional<uint64_t> id = layer.ParentId;
    while (id && seen.insert(*id).second) {
        const Layer* ancestor = find(*id);
        if (!visit(*id, ancestor)) return;
        id = ancestor ? ancestor->ParentId : std::nullopt;
    }
}

inline BlendStep MakeBlendStep(std::variant<DenseRows, TileRows, SurfaceRows> source, PixelBlend blend,
                               const PixelRect& rect, int32_t target, std::shared_ptr<const void> keep = nullptr) {
    return BlendStep{std::move(source), blend, rect.X0, rect.Y0, rect.X1, rect.Y1, target, std::move(keep)};
}

// Base index to the topmost drawable clipped layer of the range above it.
using LastClippedMap = std::unordered_map<int32_t, int32_t>;

// The per-range part of a call: one nesting of CompositeTiledIntoRangeCore.
struct RangeCall {
    int32_t Start;
    int32_t End;
    Nesting Nest;
    int32_t Target;
    LastClippedMap LastClipped;
};

// Composites the range onto the target surface: group steps, then the walk.
// The topmost clipped layer of each clip base is looked for up to
// clippedUpTo (the range's end when absent): the part of a range below a
// group step keeps the step's clipped layers as its bases' topmost ones.
void ComposeRange(CompositeCall& call, int32_t start, int32_t end, const Nesting& nesting, int32_t target,
                  std::optional<int32_t> clippedUpTo = std::nullopt);

// The walk of a range without group steps.
void WalkLayers(CompositeCall& call, const RangeCall& range);

// Finds the first group step of the range, composites around it and
// performs it; false when the range has none.
bool ComposeGroupSteps(CompositeCall& call, const RangeCall& range);

// Renders and stores the effect images that the walk of the range will use.
void PrecomputeLayerEffects(CompositeCall& call, const RangeCall& range);

// A layer's way through the effect renderer.
enum class EffectPath {
    // No effects, fill opacity or impasto: its pixels are drawn as they are.
    Plain,
    // Fill opacity 0 and only bevels: the deferred bevel pass alone.
    BevelTextureOnly,
    // Drawn from its effect image.
    Expanded,
};

struct LayerEffects {
    EffectPath Path = EffectPath::Plain;
    EffectList Effects;
    // Effects, or a fill opacity below 1 that the renderer applies.
    bool HasEffects = false;
    // Impasto relief, lit on every composite and never cached.
    bool Impasto = false;
};

LayerEffects ClassifyLayerEffects(const CompositeCall& call, const Layer& layer);

// True when an enabled bevel or overlay is among the layer's own Effects, or
// the layer is a shape whose own stroke lies over its fill: over a clip base
// these lie on its clipped layers, drawn after them.
bool HasDeferrableEffects(const Layer& layer);
// The layer's own shape stroke as the renderer takes it; none once its
// pixels have changed.
ShapeStroke ShapeStrokeOf(const Layer& layer);

// Whether a clip base's overlays and bevel lie over its clipped layers. They
// do unless its interior effects blend with it as a group while its clipped
// layers do not ("blend interior effects as group" on, "blend clipped layers
// as group" off): the base is then drawn whole, effects and all, and its
// clipped layers over it.
bool EffectsCoverClippedLayers(const Layer& base);

// The defer-bevel-texture flag of an unclipped clip base (its overlays are
// deferred with its bevel).
bool DefersBevelTexture(const Layer& layer, int32_t index, const RangeCall& range);

// The effect image of an Expanded layer: the valid cached one, else freshly
// rendered (and stored unless it has impasto).
std::shared_ptr<const LayerEffectCache> EffectImage(const CompositeCall& call, Layer& layer,
                                                    const LayerEffects& effects, bool defer);

}  // namespace zamo::CompositeOps
