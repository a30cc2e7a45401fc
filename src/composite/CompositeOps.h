#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "composite/CompositeServices.h"
#include "composite/IEffectRenderer.h"
#include "composite/TiledLayer.h"
#include "document/Layer.h"
#include "document/LayerStyles.h"

namespace zamo {

// The clip base of a clipped layer: the nearest unclipped layer below it in
// the list, whatever the group hierarchy.
struct ClipBase {
    bool Found = false;
    int32_t Index = 0;
};

// A group composited by itself before it is blended (BlendInteriorAsGroup):
// its subtree's lowest and highest list index and the group's own index.
struct InteriorBlendSpan {
    int32_t First = 0;
    int32_t Last = 0;
    int32_t GroupIndex = 0;

    friend bool operator==(const InteriorBlendSpan&, const InteriorBlendSpan&) = default;
};

// A run of two or more clipped layers composited by itself before it is cut
// by its clip base (an ancestor of the base has BlendClippedAsGroup).
struct ClippedBlendChain {
    int32_t First = 0;
    int32_t Last = 0;
    int32_t BaseIndex = 0;

    friend bool operator==(const ClippedBlendChain&, const ClippedBlendChain&) = default;
};

// Flattening a layer stack into one straight-alpha RGBA8 image. Layers are
// read, never changed, except for the effect images the compositor keeps on
// them (Layer::EffectCache). Layer effects are drawn by the renderer of the
// services the caller hands in, by default the installed one
// (EffectRenderers).
namespace CompositeOps {

using LayerIdSet = std::unordered_set<uint64_t>;
// Entry i is the tile mirror of layer i, or null; the list may be shorter
// than the layer list. A layer without a mirror is drawn from its pixels.
using TileMirrorList = std::span<const TiledLayer* const>;
using ClippedChainMap = std::map<int32_t, ClippedBlendChain>;

// Layer lookups by id over one layer list, which must outlive it.
class LayerIndex {
public:
    explicit LayerIndex(const LayerList& layers);

    const LayerList& Layers() const { return layers_; }
    // The first layer of the list with the id, or null.
    const Layer* FindFirst(uint64_t id) const;
    // The index of the last layer of the list with the id, or -1.
    int32_t LastIndexOf(uint64_t id) const;

    // The layers whose ParentId chain, read through LastIndexOf, reaches an
    // id: how many, and the lowest and highest list index (-1 for none).
    struct Subtree {
        int32_t Count = 0;
        int32_t Lowest = -1;
        int32_t Highest = -1;
    };
    // The subtree of the id of the layer at lastIndex, the id's last index.
    const Subtree& SubtreeAt(int32_t lastIndex) const { return subtrees_[static_cast<size_t>(lastIndex)]; }
    // Whether the chain of the layer at index comes back to its own id.
    bool InOwnSubtree(int32_t index) const { return inOwnSubtree_[static_cast<size_t>(index)]; }

private:
    const LayerList& layers_;
    std::unordered_map<uint64_t, int32_t> first_;
    std::unordered_map<uint64_t, int32_t> last_;
    // By the id's last index, built once so that finding a group's subtree
    // costs no walk over the list: nested groups look every one up.
    std::vector<Subtree> subtrees_;
    std::vector<bool> inOwnSubtree_;
};

// The whole document over the whole canvas into a new zeroed image of
// width x height x 4 bytes. Sizes that are negative or exceed 2^31 - 1 bytes
// fail with an argument error.
std::vector<uint8_t> CompositeTiled(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                                    const LayerIdSet* excludedIds = nullptr, const CompositeServices& services = {});

// The whole document over the whole canvas into output, a canvas of width x
// height that the caller keeps, replacing what it held; errors as
// CompositeTiledIntoRangeCore's.
void CompositeTiled(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                    std::span<uint8_t> output, const LayerIdSet* excludedIds = nullptr,
                    const CompositeServices& services = {});

// The whole document over the region x0, y0 inclusive to x1, y1 exclusive,
// clamped to the canvas, of output (a canvas of width x height), replacing
// what the region held: each band of rows is cleared as the walk reaches it,
// so the region is passed over once and never zeroed ahead. Errors as
// CompositeTiledIntoRangeCore's.
void CompositeTiledRegionInto(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                              int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::span<uint8_t> output,
                              const LayerIdSet* excludedIds = nullptr, const CompositeServices& services = {});

// CompositeTiledRegionInto, and the region's count of pixels that are not
// opaque afterwards, taken band by band as the walk leaves each.
int64_t CompositeTiledRegionCounting(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                                     int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::span<uint8_t> output,
                                     const LayerIdSet* excludedIds = nullptr, const CompositeServices& services = {});

// Composites layers rangeStart (inclusive) to rangeEnd (exclusive) over the
// region x0, y0 inclusive to x1, y1 exclusive, clamped to the canvas, onto
// output (a canvas of width x height, rows of width x 4 bytes), blending over
// what it holds. Layers whose id is excluded are skipped as if hidden. A bad
// range or an output shorter than the canvas fails with an argument error
// "Invalid composite layer range or output buffer."; errors of the effect
// renderer and of the blend arithmetic propagate (the output may then be
// partly composited).
void CompositeTiledIntoRangeCore(const LayerList& layers, TileMirrorList tileMirrors, int32_t width, int32_t height,
                                 int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::span<uint8_t> output,
                                 int32_t rangeStart, int32_t rangeEnd, const LayerIdSet* excludedIds = nullptr,
                                 const CompositeServices& services = {});

// Calls row(y) for every y from first to end (exclusive): on the thread pool
// when parallel is set and there is more than one row, else in order here.
void RunRows(int32_t first, int32_t end, bool parallel, const std::function<void(int32_t)>& row);

// The layer's opacity times that of each ancestor group, each clamped to
// 0..1 (NaN as 0), stopping below the isolation group when isolated.
float GetEffectiveLayerOpacity(const Layer& layer, const LayerIndex& index, bool isolated, uint64_t isolationGroupId);

// True when an ancestor of the layer is in hiddenGroups (null: none is).
bool IsAnyAncestorHidden(const Layer& layer, const LayerIndex& index, const LayerIdSet* hiddenGroups);

// ---- Layer styles ----

// The effect equivalent to a style record, enabled as the record is.
std::shared_ptr<LayerEffect> StyleToEffect(const LayerStyle& style);

// The GlobalLightAngle of the first layer that carries one, else 120.
float ResolveGlobalLightAngle(const LayerList& layers);

// Replaces every effect with UseGlobalLight by a copy at the angle.
void ApplyGlobalLight(EffectList& effects, float angle);

// The layer's enabled effects, then its enabled converted style records,
// with the global light applied. With a renderer, less those it finds cannot
// draw on the layer.
EffectList CollectLayerEffects(const Layer& layer, float globalLightAngle, const IEffectRenderer* renderer = nullptr);

// Whether two effects render alike: the same object, or the same kind and
// choices with every amount within 0.0001 and equal colours, names,
// pattern sources, contours and gradients.
bool AreEffectsEquivalent(const LayerEffect& a, const LayerEffect& b);

// True when an enabled "BevelEmboss" is among the layer's own Effects.
bool HasEnabledBevelTexture(const Layer& layer);

// Draws the deferred bevel texture of a clip base over the region of output
// (a canvas of width x height), where its clipped layers now lie.
void ApplyDeferredBaseTexture(std::span<uint8_t> output, int32_t width, int32_t height, int32_t x0, int32_t y0,
                              int32_t x1, int32_t y1, const Layer& layer, const LayerIndex& index, bool isolated,
                              uint64_t isolationGroupId, const CompositeServices& services = {});

// ---- Isolated groups and merged clipping chains ----

// The clip base of every layer of the index's list, indexed like it: the
// nearest unclipped layer below a clipped one, whatever the group hierarchy.
// A clipped group is cut by what lies below its subtree, not by its own
// content, and the layers clipped above it share its base.
std::vector<ClipBase> BuildClipBases(const LayerIndex& index);

// True when groupId is on the layer's ParentId chain.
bool IsAncestorOf(uint64_t groupId, const Layer& layer, const LayerIndex& index);

// True when an ancestor group of the layer has BlendClippedAsGroup.
bool IsBlendClippedAsGroupEnabled(const Layer& layer, const LayerIndex& index);

// The runs of two or more clipped layers in the range whose base merges its
// clipped layers as a group, by First. clipBases is indexed like the list.
ClippedChainMap BuildClippedBlendChains(const LayerIndex& index, int32_t rangeStart, int32_t rangeEnd,
                                        std::span<const ClipBase> clipBases);

}  // namespace CompositeOps
}  // namespace zamo
