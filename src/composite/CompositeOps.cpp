/*
 * Composites a list of layers into an RGBA buffer in two stages: walking the layers only records
 * steps in a CompositePlan, and the plan's Run at the end of ComposeInto carries them out. The
 * public entry points differ in range, clearing and counting, and meet in ComposeInto, which
 * validates the input, clamps the region and fills a CompositeCall with the layer index, clip
 * bases and hidden groups. ComposeRange and WalkLayers read that shared call, so it must be
 * complete before they start. Steps are recorded bottom layer first, and their order decides what
 * lies over what.
 */
#include "composite/CompositeOps.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "composite/CompositeCall.h"
#include "composite/EffectRenderers.h"
#include "core/Errors.h"
#include "core/LargeBuffer.h"
#include "core/Parallel.h"
#include "document/RgbaView.h"

namespace zamo::CompositeOps {
namespace {

// Regions up to this many pixels run on the calling thread.
constexpr int64_t ParallelPixelThreshold = 65536;

[[noreturn]] void InvalidCall() { throw ArgumentError("Invalid composite layer range or output buffer."); }

// Clamps to 0..1. The comparison is written so that NaN fails it and gives 0 instead of spreading
// through the opacity products.
float UnitOpacity(float opacity) { return opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f; }

// Maps each clip base index to the highest index in start..end of a layer clipped to it. Later
// layers overwrite earlier ones, so clipped layers 4 and 6 on base 3 leave 3 -> 6. WalkLayers uses
// the entry to decide after which layer the base's bevel texture goes.
LastClippedMap BuildLastClipped(const CompositeCall& call, int32_t start, int32_t end) {
    LastClippedMap last;
    if (!call.AnyClipping) return last;
    for (int32_t i = start; i < end; ++i) {
        const Layer& layer = *call.Layers[static_cast<size_t>(i)];
        const ClipBase& base = call.ClipBases[static_cast<size_t>(i)];
        // These are the visibility and exclusion tests WalkLayers makes. Without them an entry
        // could name a hidden layer that the walk skips, and the base's bevel texture would not be
        // added after it.
        if (!layer.ClippingMask || !base.Found || !layer.Visible || call.IsExcluded(layer) ||
            IsAnyAncestorHidden(layer, call.Index, &call.HiddenGroups)) {
            continue;
        }
        last[base.Index] = i;
    }
    return last;
}

// The rectangle clipped to the region and the canvas; false when empty.
bool ClipToRegion(const CompositeCall& call, int64_t x, int64_t y, int64_t width, int64_t height, PixelRect& rect) {
    // The sums are taken in 64 bits, so a layer placed near the limits of 32-bit coordinates does
    // not overflow before it is clamped.
    rect = PixelRect::Clamped(x, y, x + width, y + height, call.Width, call.Height)
               .Intersect({call.X0, call.Y0, call.X1, call.Y1});
    return !rect.IsEmpty();
}

// How a drawn layer's pixels blend: its mode, opacity, blend-if and mask,
// cut by the clip base when it has one.
struct LayerDraw {
    const Layer& Source;
    // Callers pass the result of GetEffectiveLayerOpacity, with the group opacities already
    // multiplied in, so Source.Opacity must not be applied on top of it.
    float Opacity;
    ClipSource Clip;
    // Only the layer's shape: its alpha at its opacity, mask and clip.
    bool ShapeOnly = false;

    PixelBlend Pixels() const {
        // The outline leaves out blend mode, blend-if, the Within restriction and text gamma.
        // AddKnockout needs coverage from it, not colour.
        if (ShapeOnly) return PixelBlend::Make(BlendMode::Normal, Opacity, nullptr, &Source, Clip);
        PixelBlend blend =
            PixelBlend::Make(Source.BlendMode, Opacity, Source.BlendIf ? &*Source.BlendIf : nullptr, &Source, Clip)
                .Within(Source);
        if (Source.Type == LayerType::Text) blend.Gamma = Source.TextEdgeGamma;
        return blend;
    }
};

// The surface of the content of the nearest pass-through clip base group
// that holds the layer, or -1: the layer's adjustment reaches only there.
int32_t ClipBaseContentSurface(CompositeCall& call, const Layer& layer) {
    // No clipped layer has a pass-through group as its base, so the ancestor walk can be skipped.
    if (call.ClipBaseGroups.empty()) return -1;
    int32_t found = -1;
    ForEachAncestorId(
        layer, [&](uint64_t id) { return call.Index.FindFirst(id); },
        [&](uint64_t id, const Layer* ancestor) {
            // ClipBaseGroups holds list indices while the ancestor chain yields ids. Where an id
            // occurs twice, the last layer carrying it is the one looked up here, as in the
            // subtrees of LayerIndex.
            const int32_t i = call.Index.LastIndexOf(id);
            if (!ancestor || i < 0) return false;
            if (call.ClipBaseGroups.contains(i)) {
                found = i;
                return false;
            }
            // The walk goes on outward only through pass-through groups. A group with any other
            // blend mode ends it, so a clip base group further out is not reached.
            return ancestor->BlendMode == BlendMode::PassThrough;
        });
    // A group listed in ResolvingClipBases gives -1 rather than a further ResolveClipSource call,
    // so adjustments inside it do not start resolving the same base again.
    if (found < 0 || call.ResolvingClipBases.contains(found)) return -1;
    return ResolveClipSource(call, found).Surface;
}

// False when nothing was drawn.
bool AddPlainLayer(CompositeCall& call, int32_t target, int32_t index, const LayerDraw& draw) {
    const Layer& layer = draw.Source;
    const CompositeRows::Origin origin = CompositeRows::LayerOrigin(layer);
    PixelRect rect;
    // The result is kept rather than acted on at once, because the mirror branch and the dense
    // branch each test it before adding a step.
    const bool meets = ClipToRegion(call, origin.X, origin.Y, layer.Width, layer.Height, rect);
    const TiledLayer* mirror =
        static_cast<size_t>(index) < call.TileMirrors.size() ? call.TileMirrors[static_cast<size_t>(index)] : nullptr;
    // Text layers are drawn from layer.Pixels even when they have a tile mirror. TileMirrors may
    // be shorter than the layer list, and layers past its end take the dense path too.
    if (mirror && layer.Type != LayerType::Text) {
        // A mirror without tiles counts as nothing drawn. The false result reaches WalkLayers,
        // which then adds no bevel texture after this layer.
        if (mirror->Tiles.empty() || !meets) return false;
        call.Plan.Add(MakeBlendStep(TileRows{mirror, origin.X, origin.Y, layer.Width}, draw.Pixels(), rect, target));
        return true;
    }
    if (!meets) return false;
    call.Plan.Add(MakeBlendStep(DenseRows{layer.Pixels, origin.X, origin.Y, layer.Width}, draw.Pixels(), rect, target));
    return true;
}

// The behind surfaces and then the effect image over the expanded
// rectangle; false when it does not meet the region.
bool AddEffectImage(CompositeCall& call, const RangeCall& range, int32_t index, const LayerEffects& effects,
                    const LayerDraw& draw) {
    Layer& layer = *call.Layers[static_cast<size_t>(index)];
    // The image is fetched before the region test because its padding sets the rectangle to test.
    // A layer wholly outside the region can still reach into it with its shadow or glow.
    const std::shared_ptr<const LayerEffectCache> image =
        EffectImage(call, layer, effects, DefersBevelTexture(layer, index, range));
    const CompositeRows::Origin origin = CompositeRows::LayerOrigin(layer);
    // The image is larger than the layer, so its corner lies up and to the left of the layer's
    // origin: an origin of 10 with a PadLeft of 4 puts the left edge at 6.
    const int64_t x = origin.X - image->PadLeft;
    const int64_t y = origin.Y - image->PadTop;
    PixelRect rect;
    if (!ClipToRegion(call, x, y, image->ExpandedWidth, image->ExpandedHeight, rect)) return false;
    // These surfaces are added before the effect image so that it covers them. The shared image is
    // handed to each step with rows taken from its pixels, because the plan runs after this
    // function has returned.
    for (const BehindStyleSurface& surface : image->BehindSurfaces) {
        // Shadows and glows fade with the layer; fill opacity, applied by the
        // renderer, is what leaves them at full strength.
        call.Plan.Add(MakeBlendStep(
            DenseRows{surface.Pixels, x, y, image->ExpandedWidth},
            PixelBlend::Make(surface.BlendMode, surface.Opacity * draw.Opacity, nullptr, &layer, draw.Clip)
                .Within(layer),
            rect, range.Target, image));
    }
    // Of the effect image only the content's own pixels mix at the type's
    // gamma; what the effects draw around it blends plainly.
    PixelBlend blend = draw.Pixels();
    if (blend.Gamma != 1.0f) blend.GammaWithin = &layer;
    call.Plan.Add(
        MakeBlendStep(DenseRows{image->Pixels, x, y, image->ExpandedWidth}, blend, rect, range.Target, image));
    return true;
}

// A layer in a blend mode of its own right inside a pass-through group
// whose fill is lowered blends against the group's content so far laid over
// the backdrop at the share the fill leaves, as PSD merged images show; what
// that share gave is taken out again, so the layer adds only to the content
// (the group's adjustments still touch the content alone). drawOnto draws
// the layer onto a surface; false when nothing was drawn.
template <typename DrawOnto>
bool DrawSeeingBackdrop(CompositeCall& call, const RangeCall& range, const Layer& layer, DrawOnto drawOnto) {
    // The detour is taken for an unclipped layer that is a direct child of the group now being
    // composited and whose mode is not Normal. Other layers are drawn once, straight onto the
    // target.
    if (range.Nest.SeenBackdrop < 0 || !range.Nest.CurrentSpan || layer.ClippingMask ||
        layer.BlendMode == BlendMode::Normal ||
        layer.ParentId != call.Layers[static_cast<size_t>(range.Nest.CurrentSpan->GroupIndex)]->Id) {
        return drawOnto(range.Target);
    }
    CompositePlan& plan = call.Plan;
    const PixelRect region{call.X0, call.Y0, call.X1, call.Y1};
    const PixelBlend over = PixelBlend::Make(BlendMode::Normal, 1.0f, nullptr, nullptr, nullptr);
    // The scratch surface is built from the bottom up: with a SeenShare of 0.4 it first gets the
    // backdrop at 40% opacity, then the group's content so far.
    const int32_t seen = plan.AcquireTemporary();
    plan.Add(MakeBlendStep(SurfaceRows{range.Nest.SeenBackdrop},
                           PixelBlend::Make(BlendMode::Normal, range.Nest.SeenShare, nullptr, nullptr, nullptr), region,
                           seen));
    // This copy has to be planned before the layer is drawn onto the target. Otherwise the scratch
    // surface would already contain the layer and the next step would blend it in twice.
    plan.Add(MakeBlendStep(SurfaceRows{range.Target}, over, region, seen));
    // drawOnto runs twice, here for the scratch surface and then for the real target, so it must
    // depend on nothing but the surface it is given. The result of the second run is the one
    // reported.
    drawOnto(seen);
    const bool drawn = drawOnto(range.Target);
    // Needs both finished draws: it reads the scratch surface and the backdrop with the same share
    // that was laid in above. The surface is released after this last step that names it.
    plan.Add(TakeOutBackdropStep{seen, range.Nest.SeenBackdrop, range.Target, range.Nest.SeenShare});
    plan.ReleaseTemporary(seen);
    return drawn;
}

// A knockout layer of the group being composited first cuts what the
// group's layers below it drew back to the group's backdrop, over its shape
// (fill opacity takes no part: a layer with no fill reveals the backdrop).
void AddKnockout(CompositeCall& call, const RangeCall& range, int32_t index, const LayerDraw& draw) {
    const Layer& layer = draw.Source;
    // Adjustments do not knock out, and neither does a layer nested in a deeper group, since its
    // parent must be the group of the current span. A negative KnockoutBackdrop means there is no
    // surface to cut back to.
    if (!layer.Knockout || layer.Adjustment || range.Nest.KnockoutBackdrop < 0 || !range.Nest.CurrentSpan ||
        layer.ParentId != call.Layers[static_cast<size_t>(range.Nest.CurrentSpan->GroupIndex)]->Id) {
        return;
    }
    const int32_t shape = call.Plan.AcquireTemporary();
    // A copy, because the caller goes on to draw the layer itself with the unchanged draw. The
    // shape comes from the plain layer pixels, so effects around the layer do not widen the cut.
    LayerDraw outline = draw;
    outline.ShapeOnly = true;
    if (AddPlainLayer(call, shape, index, outline))
        call.Plan.Add(RevealStep{shape, range.Nest.KnockoutBackdrop, range.Target});
    call.Plan.ReleaseTemporary(shape);
}

}  // namespace

// Walks upward, with below holding the nearest base so far and beneath[i] what it was just before
// layer i. A clipped layer with nothing under it keeps the default entry, and ClipBaseDraws
// refuses a base that was not found.
std::vector<ClipBase> BuildClipBases(const LayerIndex& index) {
    const LayerList& layers = index.Layers();
    std::vector<ClipBase> bases(layers.size());
    std::vector<ClipBase> beneath(layers.size());
    ClipBase below;
    for (size_t i = 0; i < layers.size(); ++i) {
        beneath[i] = below;
        if (!layers[i]->ClippingMask) {
            below = ClipBase{true, static_cast<int32_t>(i)};
            continue;
        }
        bases[i] = below;
        if (layers[i]->Type == LayerType::Group) {
            // A group follows its members in the list, so below would be one of the group's own
            // layers here. The value from before its first member is taken instead, and kept for
            // the layers above. With plain layers 0 and 1 and a clipped group at 2 whose span
            // starts at 1, below is 1 on arrival; beneath[1] is 0, so the group and a clipped
            // layer at 3 both get base 0.
            if (const std::optional<InteriorBlendSpan> span = GroupSpan(index, static_cast<int32_t>(i)))
                bases[i] = below = beneath[static_cast<size_t>(span->First)];
        }
    }
    return bases;
}

// False also when no base was found, so WalkLayers leaves out a clipped layer that has nothing to
// clip to.
bool CompositeCall::ClipBaseDraws(int32_t index) const {
    const ClipBase& base = ClipBases[static_cast<size_t>(index)];
    if (!base.Found) return false;
    const Layer& layer = *Layers[static_cast<size_t>(base.Index)];
    return layer.Visible && !IsAnyAncestorHidden(layer, Index, &HiddenGroups) && !IsExcluded(layer);
}

LayerIndex::LayerIndex(const LayerList& layers)
    : layers_(layers), subtrees_(layers.size()), inOwnSubtree_(layers.size()) {
    for (size_t i = 0; i < layers.size(); ++i) {
        // emplace keeps the first layer of a repeated id, while the assignment after it keeps the
        // last. If layers 0 and 3 share an id, FindFirst gives layer 0 and LastIndexOf gives 3.
        first_.emplace(layers[i]->Id, static_cast<int32_t>(i));
        last_[layers[i]->Id] = static_cast<int32_t>(i);
    }
    // Each layer joins the subtree of every id on its chain, which ends at an
    // id without a layer or where an id repeats. Distinct ids have distinct
    // last indices, so a repeat shows as an index this layer already met.
    std::vector<int32_t> metBy(layers.size(), -1);
    for (size_t j = 0; j < layers.size(); ++j) {
        const int32_t member = static_cast<int32_t>(j);
        const int32_t own = LastIndexOf(layers[j]->Id);
        for (std::optional<uint64_t> id = layers[j]->ParentId; id;) {
            const int32_t k = LastIndexOf(*id);
            // Ends the chain at an id without a layer or at a loop of parents. Because metBy
            // stores the member instead of a flag, it needs no clearing between layers.
            if (k < 0 || metBy[static_cast<size_t>(k)] == member) break;
            metBy[static_cast<size_t>(k)] = member;
            // The chain has come back to the layer's own id, so its parents form a loop. The layer
            // is then counted in its own subtree.
            if (k == own) inOwnSubtree_[j] = true;
            Subtree& subtree = subtrees_[static_cast<size_t>(k)];
            // Members arrive in list order.
            if (subtree.Count++ == 0) subtree.Lowest = member;
            // Members come in rising order, so the latest is the highest. Members 1 and 4 give
            // Lowest 1, Highest 4 and Count 2, which shows that the subtree has gaps.
            subtree.Highest = member;
            id = layers[static_cast<size_t>(k)]->ParentId;
        }
    }
}

const Layer* LayerIndex::FindFirst(uint64_t id) const {
    auto it = first_.find(id);
    return it == first_.end() ? nullptr : layers_[static_cast<size_t>(it->second)].get();
}

int32_t LayerIndex::LastIndexOf(uint64_t id) const {
    auto it = last_.find(id);
    return it == last_.end() ? -1 : it->second;
}

std::vector<uint8_t> CompositeTiled(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                                    const LayerIdSet* excludedIds, const CompositeServices& services) {
    size_t bytes = 0;
    // The size is checked before anything is allocated, and a size that fails ends in an
    // ArgumentError.
    if (!CheckedRgbaSize(width, height, std::numeric_limits<int32_t>::max(), bytes)) InvalidCall();
    std::vector<uint8_t> output = NewLargeBuffer(bytes);
    CompositeTiledIntoRangeCore(layers, tileMirrors, width, height, 0, 0, width, height, output, 0,
                                static_cast<int32_t>(layers.size()), excludedIds, services);
    return output;
}

namespace {

// The walk of CompositeTiledIntoRangeCore; with replace set, each band of
// the output is cleared as the walk reaches it instead of blended over.
void ComposeInto(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height, int32_t x0,
                 int32_t y0, int32_t x1, int32_t y1, std::span<uint8_t> output, int32_t rangeStart, int32_t rangeEnd,
                 const LayerIdSet* excludedIds, const CompositeServices& services, bool replace,
                 std::atomic<int64_t>* transparent = nullptr) {
    // Both sides below 2^31: the product fits in 64 bits.
    if (rangeStart < 0 || rangeEnd < rangeStart || static_cast<size_t>(rangeEnd) > layers.size() || width < 0 ||
        height < 0 || !RgbaView::Tight(output, width, height)) {
        InvalidCall();
    }
    // The code below dereferences layers without testing them, including those outside the
    // requested range, so a null entry anywhere in the list is rejected here.
    if (std::any_of(layers.begin(), layers.end(), [](const auto& layer) { return !layer; })) InvalidCall();
    const PixelRect region = PixelRect{x0, y0, x1, y1}.ClampTo(width, height);
    // A region wholly off the canvas is not an error: the output stays untouched, even with
    // replace set.
    if (region.IsEmpty()) return;
    x0 = region.X0, y0 = region.Y0, x1 = region.X1, y1 = region.Y1;

    // The product is taken in 64 bits. A region of 256 by 256 is exactly 65536 pixels and stays on
    // the calling thread; 257 by 256 runs in parallel.
    const bool parallel = static_cast<int64_t>(x1 - x0) * (y1 - y0) > ParallelPixelThreshold;
    std::shared_ptr<const IEffectRenderer> renderer = services.Renderer();
    CompositePlan plan(output, width, height, x0, y0, x1, y1, parallel, renderer);
    const bool anyClipping = std::any_of(layers.begin(), layers.end(), [](const auto& l) { return l->ClippingMask; });
    LayerIndex index(layers);
    // Built while index is still whole, since it is moved into the call below. Without clipping
    // the vector still has one default entry per layer, so indexing it stays valid.
    std::vector<ClipBase> clipBases = anyClipping ? BuildClipBases(index) : std::vector<ClipBase>(layers.size());
    CompositeCall call{layers,
                       std::move(index),
                       tileMirrors,
                       width,
                       height,
                       x0,
                       y0,
                       x1,
                       y1,
                       excludedIds,
                       std::move(renderer),
                       ResolveGlobalLightAngle(layers),
                       anyClipping,
                       std::move(clipBases),
                       {},
                       plan};
    // Fills the parts of the call that need the index and clip bases. This has to finish before
    // ComposeRange, whose visibility tests read HiddenGroups. As in BuildLastClipped, a later
    // layer overwrites an earlier one, so TopClipped ends with the topmost.
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]->Type == LayerType::Group && !layers[i]->Visible) call.HiddenGroups.insert(layers[i]->Id);
        const ClipBase& base = call.ClipBases[i];
        if (layers[i]->ClippingMask && base.Found) {
            call.TopClipped[base.Index] = static_cast<int32_t>(i);
            const Layer& group = *layers[static_cast<size_t>(base.Index)];
            if (group.Type == LayerType::Group && group.BlendMode == BlendMode::PassThrough)
                call.ClipBaseGroups.insert(base.Index);
        }
    }
    // Has to be the first step, or it would wipe what the layers drew.
    if (replace) plan.Add(ClearStep{CompositePlan::OutputSurface});
    ComposeRange(call, rangeStart, rangeEnd, Nesting{}, CompositePlan::OutputSurface);
    // Added last so that it counts the finished pixels. The pointer is used during Run, so the
    // counter must live until this function returns.
    if (transparent) plan.Add(CountTransparentStep{CompositePlan::OutputSurface, transparent});
    plan.Run();
}

}  // namespace

// Blends the chosen layers over what output already holds, so the caller decides the starting
// content.
void CompositeTiledIntoRangeCore(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                                 int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::span<uint8_t> output,
                                 int32_t rangeStart, int32_t rangeEnd, const LayerIdSet* excludedIds,
                                 const CompositeServices& services) {
    ComposeInto(layers, tileMirrors, width, height, x0, y0, x1, y1, output, rangeStart, rangeEnd, excludedIds, services,
                false);
}

// Takes the whole layer list and replaces the region's earlier content. Pixels outside the clamped
// region are left alone.
void CompositeTiledRegionInto(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                              int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::span<uint8_t> output,
                              const LayerIdSet* excludedIds, const CompositeServices& services) {
    ComposeInto(layers, tileMirrors, width, height, x0, y0, x1, y1, output, 0, static_cast<int32_t>(layers.size()),
                excludedIds, services, true);
}

// The count covers the clamped region, and is 0 when that region is empty because ComposeInto then
// returns early. The counter is atomic since a large region runs in parallel.
int64_t CompositeTiledRegionCounting(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                                     int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::span<uint8_t> output,
                                     const LayerIdSet* excludedIds, const CompositeServices& services) {
    std::atomic<int64_t> transparent{0};
    ComposeInto(layers, tileMirrors, width, height, x0, y0, x1, y1, output, 0, static_cast<int32_t>(layers.size()),
                excludedIds, services, true, &transparent);
    return transparent.load();
}

void CompositeTiled(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                    std::span<uint8_t> output, const LayerIdSet* excludedIds, const CompositeServices& services) {
    CompositeTiledRegionInto(layers, tileMirrors, width, height, 0, 0, width, height, output, excludedIds, services);
}

void ComposeRange(CompositeCall& call, int32_t start, int32_t end, const Nesting& nesting, int32_t target,
                  std::optional<int32_t> clippedUpTo) {
    // clippedUpTo lets the map look past the end of the range. With a range of 2..5, a limit of 8
    // and layers 4 and 6 clipped to the same base, the entry is 6; this walk stops before 6 and so
    // leaves the base's bevel texture out.
    const RangeCall range{start, end, nesting, target, BuildLastClipped(call, start, clippedUpTo.value_or(end))};
    PrecomputeLayerEffects(call, range);
    // A true result means the range has been dealt with, and walking it as well would draw the
    // layers twice. Inside a clipped chain the group steps are skipped and the layers are walked
    // directly.
    if (!nesting.InsideClippedChain && ComposeGroupSteps(call, range)) return;
    WalkLayers(call, range);
}

void WalkLayers(CompositeCall& call, const RangeCall& range) {
    for (int32_t i = range.Start; i < range.End; ++i) {
        Layer& layer = *call.Layers[static_cast<size_t>(i)];
        // Groups add no pixels of their own here. Their opacity reaches the members through
        // GetEffectiveLayerOpacity, and a hidden group hides them through IsAnyAncestorHidden.
        if (call.IsExcluded(layer) || !layer.Visible || IsAnyAncestorHidden(layer, call.Index, &call.HiddenGroups) ||
            layer.Type == LayerType::Group) {
            continue;
        }
        if (layer.ClippingMask && !call.ClipBaseDraws(i)) continue;
        const float opacity =
            GetEffectiveLayerOpacity(layer, call.Index, range.Nest.Isolated, range.Nest.IsolationGroupId);
        // Inside a clipped chain the layers are drawn uncut, with an empty ClipSource. The same
        // flag keeps the base's bevel texture from being added at the end of the loop.
        const bool clip = layer.ClippingMask && !range.Nest.InsideClippedChain;
        const ClipSource clipSource =
            clip ? ResolveClipSource(call, call.ClipBases[static_cast<size_t>(i)].Index) : ClipSource{};
        const Layer* base = clipSource.Base;
        const LayerDraw draw{layer, opacity, clipSource};
        // Must come before the layer's own steps, or the cut would remove the layer along with
        // what lies below it.
        AddKnockout(call, range, i, draw);

        bool drawn = true;
        if (layer.Adjustment) {
            // A clipped adjustment recolours only where its clip base is, as
            // PSD merged images show.
            call.Plan.Add(AdjustStep{&layer, std::make_shared<const PreparedAdjustment>(*layer.Adjustment), opacity,
                                     layer.BlendMode, range.Target, ClipBaseContentSurface(call, layer), clipSource});
        } else {
            const LayerEffects effects = ClassifyLayerEffects(call, layer);
            switch (effects.Path) {
                case EffectPath::BevelTextureOnly:
                    call.Plan.Add(DeferredTextureStep{&layer, opacity, range.Target});
                    // Continues the layer loop, not just the switch, so nothing below the switch
                    // runs for this layer.
                    continue;
                case EffectPath::Expanded:
                    drawn = DrawSeeingBackdrop(call, range, layer, [&](int32_t target) {
                        RangeCall onto = range;
                        onto.Target = target;
                        return AddEffectImage(call, onto, i, effects, draw);
                    });
                    break;
                case EffectPath::Plain:
                    // Planned before the layer is drawn, while the target does not yet contain it.
                    KeepClipBackdrop(call, i, range.Target, opacity);
                    drawn = DrawSeeingBackdrop(call, range, layer,
                                               [&](int32_t target) { return AddPlainLayer(call, target, i, draw); });
                    break;
            }
        }
        // A clip base's bevel lies over its whole clipping chain: it follows
        // the topmost clipped layer that was drawn.
        if (!drawn || !clip) continue;
        auto last = range.LastClipped.find(call.ClipBases[static_cast<size_t>(i)].Index);
        if (last != range.LastClipped.end() && last->second == i && EffectsCoverClippedLayers(*base)) {
            // The texture belongs to the base, so it takes the base's effective opacity and not
            // that of the clipped layer it follows.
            call.Plan.Add(DeferredTextureStep{
                base, GetEffectiveLayerOpacity(*base, call.Index, range.Nest.Isolated, range.Nest.IsolationGroupId),
                range.Target});
        }
    }
}

// Calls row once for each y from first up to but not including end, and not at all for an empty
// range. With parallel set, calls may overlap and come in any order, so row must not rely on an
// earlier row.
void RunRows(int32_t first, int32_t end, bool parallel, const std::function<void(int32_t)>& row) {
    if (parallel && end - first > 1) {
        ParallelFor(first, end, [&](int64_t from, int64_t to) {
            for (int64_t y = from; y < to; ++y) row(static_cast<int32_t>(y));
        });
        return;
    }
    for (int32_t y = first; y < end; ++y) row(y);
}

uint8_t GetMaskValueInline(const Layer& layer, int32_t x, int32_t y) {
    uint8_t value = 255;
    CompositeRows::MaskRow(layer, x, y, 1, &value);
    return value;
}

// Multiplies the layer's opacity by that of each enclosing group, every factor clamped to 0..1. A
// layer at 0.5 in a group at 0.8 inside a group at 0.5 gives 0.2. If the outer group is the
// isolation group, the walk stops before it and the result is 0.4, leaving its opacity to be
// applied to the group as a whole.
float GetEffectiveLayerOpacity(const Layer& layer, const LayerIndex& index, bool isolated, uint64_t isolationGroupId) {
    float opacity = UnitOpacity(layer.Opacity);
    ForEachAncestorId(
        layer, [&](uint64_t id) { return index.FindFirst(id); },
        [&](uint64_t id, const Layer* ancestor) {
            if ((isolated && id == isolationGroupId) || !ancestor) return false;
            if (ancestor->Type == LayerType::Group) opacity *= UnitOpacity(ancestor->Opacity);
            return true;
        });
    return opacity;
}

// Visibility of the layer itself is not tested, so callers check that separately. The early return
// spares the ancestor walk when there are no hidden groups or no parent.
bool IsAnyAncestorHidden(const Layer& layer, const LayerIndex& index, const LayerIdSet* hiddenGroups) {
    if (!hiddenGroups || hiddenGroups->empty() || !layer.ParentId) return false;
    bool hidden = false;
    ForEachAncestorId(
        layer, [&](uint64_t id) { return index.FindFirst(id); },
        [&](uint64_t id, const Layer* ancestor) {
            // The id is tested before the missing-ancestor check ends the walk, and the walk stops
            // at the first hidden group so that a later ancestor cannot reset the result.
            hidden = hiddenGroups->contains(id);
            return !hidden && ancestor;
        });
    return hidden;
}

}  // namespace zamo::CompositeOps
