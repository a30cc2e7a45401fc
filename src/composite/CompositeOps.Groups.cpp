#include <algorithm>
#include <set>

#include "composite/CompositeCall.h"

namespace zamo::CompositeOps {
namespace {

// Group steps look ids up in the index where a later duplicate wins.
auto LastWithId(const LayerIndex& index) {
    return [&index](uint64_t id) -> const Layer* {
        const int32_t i = index.LastIndexOf(id);
        return i < 0 ? nullptr : index.Layers()[static_cast<size_t>(i)].get();
    };
}

// A pass-through group whose fill opacity is lowered composites by itself,
// as PSD merged images show: what it holds adjusts and blends only its own
// content, which then lies over the backdrop at the fill opacity.
bool IsFilledPassThrough(const Layer& group) {
    return group.BlendMode == BlendMode::PassThrough && group.FillOpacity < 1.0f;
}

// A group that composites in place (pass-through) but has a mask or a
// lowered opacity: its content, adjustments included, lands only where the
// mask lets it and at the group's opacity, so it is composited over a copy
// of the backdrop that then lies over the backdrop through the mask at that
// opacity, as PSD merged images show.
bool IsMaskedInPlace(const Layer& group) {
    return group.BlendMode == BlendMode::PassThrough && !group.BlendInteriorAsGroup && !IsFilledPassThrough(group) &&
           !group.ArtboardFrame && (CompositeRows::HasActiveMask(group) || group.Opacity < 1.0f);
}

// A group with a layer of its own that knocks out needs its backdrop kept.
bool HoldsKnockout(const LayerIndex& index, int32_t groupIndex) {
    const std::optional<InteriorBlendSpan> span = GroupSpan(index, groupIndex);
    if (!span) return false;
    const LayerList& layers = index.Layers();
    const uint64_t id = layers[static_cast<size_t>(groupIndex)]->Id;
    for (int32_t i = span->First; i <= span->Last; ++i) {
        const Layer& layer = *layers[static_cast<size_t>(i)];
        if (layer.Knockout && layer.Type != LayerType::Group && layer.ParentId == id) return true;
    }
    return false;
}

// A layer that layers above it clip to: the layer right above it is
// clipped (the base itself is not).
bool IsClipBase(const LayerIndex& index, int32_t baseIndex) {
    const LayerList& layers = index.Layers();
    const auto above = static_cast<size_t>(baseIndex) + 1;
    return !layers[static_cast<size_t>(baseIndex)]->ClippingMask && above < layers.size() &&
           layers[above]->ClippingMask;
}

// A surface that holds a copy of the target as it is now, over the part of
// the region within rect.
int32_t CopyOfSurface(CompositePlan& plan, int32_t target, const PixelRect& rect) {
    const int32_t copy = plan.AcquireTemporary(rect);
    plan.Add(MakeBlendStep(SurfaceRows{target}, PixelBlend::Make(BlendMode::Normal, 1.0f, nullptr, nullptr, nullptr),
                           rect, copy));
    return copy;
}

bool IsSuppressedByIsolation(const InteriorBlendSpan& span, const std::optional<InteriorBlendSpan>& current) {
    return current && span.First <= current->First && current->Last <= span.Last;
}

std::optional<InteriorBlendSpan> FindInteriorSpanAt(const InteriorSpanMap& spans, int32_t index,
                                                    const std::optional<InteriorBlendSpan>& current) {
    auto it = spans.find(index);
    if (it == spans.end()) return std::nullopt;
    for (const InteriorBlendSpan& span : it->second) {
        if (!IsSuppressedByIsolation(span, current)) return span;
    }
    return std::nullopt;
}

// Performs the step found at index c onto the range's target and returns the
// last index it covered.
int32_t PerformGroupBlendStep(CompositeCall& call, const RangeCall& range, int32_t c, const InteriorSpanMap& spans,
                              const ClippedChainMap& chains) {
    CompositePlan& plan = call.Plan;
    const int32_t buffer = plan.AcquireTemporary();
    const PixelRect region{call.X0, call.Y0, call.X1, call.Y1};
    int32_t last;
    if (const std::optional<InteriorBlendSpan> span = FindInteriorSpanAt(spans, c, range.Nest.CurrentSpan)) {
        const Layer& group = *call.Layers[static_cast<size_t>(span->GroupIndex)];
        // A clipped group's content is cut by its base as one layer would be,
        // and shows nothing when the base does not draw.
        ClipSource clip;
        if (group.ClippingMask) {
            if (!call.ClipBaseDraws(span->GroupIndex)) {
                plan.ReleaseTemporary(buffer);
                return span->Last;
            }
            clip = ResolveClipSource(call, call.ClipBases[static_cast<size_t>(span->GroupIndex)].Index);
        }
        KeepClipBackdrop(call, span->GroupIndex, range.Target,
                         GetEffectiveLayerOpacity(group, call.Index, range.Nest.Isolated, range.Nest.IsolationGroupId));
        // A pass-through group that composites in place: a clip base, or one
        // whose knockout layer reveals what lay beneath the group (nothing
        // when it composites by itself).
        const bool knocks = HoldsKnockout(call.Index, span->GroupIndex);
        if (group.BlendMode == BlendMode::PassThrough && !IsMaskedInPlace(group) && !IsFilledPassThrough(group) &&
            !group.BlendInteriorAsGroup && !group.ClippingMask && !group.ArtboardFrame) {
            plan.ReleaseTemporary(buffer);
            const int32_t backdrop = knocks ? CopyOfSurface(plan, range.Target, region) : -1;
            ComposeRange(call, span->First, span->Last + 1,
                         Nesting{range.Nest.Isolated, range.Nest.IsolationGroupId, span, false, backdrop},
                         range.Target);
            if (backdrop >= 0) plan.ReleaseTemporary(backdrop);
            return span->Last;
        }
        if (IsMaskedInPlace(group)) {
            plan.Add(MakeBlendStep(SurfaceRows{range.Target},
                                   PixelBlend::Make(BlendMode::Normal, 1.0f, nullptr, nullptr, nullptr), region,
                                   buffer));
            const int32_t backdrop = knocks ? CopyOfSurface(plan, buffer, region) : -1;
            ComposeRange(call, span->First, span->Last + 1, Nesting{true, group.Id, span, false, backdrop}, buffer);
            if (backdrop >= 0) plan.ReleaseTemporary(backdrop);
            const float opacity =
                GetEffectiveLayerOpacity(group, call.Index, range.Nest.Isolated, range.Nest.IsolationGroupId);
            plan.Add(MakeBlendStep(SurfaceRows{buffer},
                                   PixelBlend::Make(BlendMode::Normal, opacity, nullptr, &group, clip).Within(group),
                                   region, range.Target));
            plan.ReleaseTemporary(buffer);
            return span->Last;
        }
        // An artboard draws its background under its content and shows
        // nothing outside its rectangle, as PSD merged images show.
        PixelRect shown = region;
        if (const std::optional<ArtboardFrame>& frame = group.ArtboardFrame) {
            shown = {std::max(region.X0, frame->Left), std::max(region.Y0, frame->Top),
                     std::min(region.X1, frame->Right), std::min(region.Y1, frame->Bottom)};
            if (shown.X1 <= shown.X0 || shown.Y1 <= shown.Y0) {
                plan.ReleaseTemporary(buffer);
                return span->Last;
            }
            if (const Rgba color = frame->BackgroundRgba(); color[3] != 0)
                plan.Add(FillStep{buffer, shown.X0, shown.Y0, shown.X1, shown.Y1, color});
        }
        const int32_t backdrop = knocks ? plan.AcquireTemporary() : -1;
        Nesting nest{true, group.Id, span, false, backdrop};
        if (IsFilledPassThrough(group)) nest.SeenBackdrop = range.Target, nest.SeenShare = 1.0f - group.FillOpacity;
        ComposeRange(call, span->First, span->Last + 1, nest, buffer);
        if (backdrop >= 0) plan.ReleaseTemporary(backdrop);
        // The group's content composites source-over onto what lies below,
        // so it shows over transparency too; its effects take no part, its
        // fill opacity only in a pass-through group, its mask only when it
        // does not pass through or is an artboard.
        const BlendMode mode = group.BlendMode == BlendMode::PassThrough ? BlendMode::Normal : group.BlendMode;
        const float fill = IsFilledPassThrough(group) ? std::max(group.FillOpacity, 0.0f) : 1.0f;
        const float opacity =
            GetEffectiveLayerOpacity(group, call.Index, range.Nest.Isolated, range.Nest.IsolationGroupId) * fill;
        plan.Add(MakeBlendStep(
            SurfaceRows{buffer},
            PixelBlend::Make(mode, opacity, group.BlendIf ? &*group.BlendIf : nullptr,
                             group.BlendMode == BlendMode::PassThrough && !group.ArtboardFrame ? nullptr : &group, clip)
                .Within(group),
            shown, range.Target));
        last = span->Last;
    } else {
        const ClippedBlendChain& chain = chains.at(c);
        ComposeRange(call, chain.First, chain.Last + 1,
                     Nesting{range.Nest.Isolated, range.Nest.IsolationGroupId, std::nullopt, true}, buffer);
        const Layer& base = *call.Layers[static_cast<size_t>(chain.BaseIndex)];
        if (base.Visible && !IsAnyAncestorHidden(base, call.Index, &call.HiddenGroups) && !call.IsExcluded(base)) {
            plan.Add(MakeBlendStep(
                SurfaceRows{buffer},
                PixelBlend::Make(BlendMode::Normal, 1.0f, nullptr, nullptr, ResolveClipSource(call, chain.BaseIndex)),
                region, range.Target));
        }
        if (chain.BaseIndex >= range.Start && chain.BaseIndex < range.End &&
            range.LastClipped.contains(chain.BaseIndex) && EffectsCoverClippedLayers(base)) {
            plan.Add(DeferredTextureStep{
                &base, GetEffectiveLayerOpacity(base, call.Index, range.Nest.Isolated, range.Nest.IsolationGroupId),
                range.Target});
        }
        last = chain.Last;
    }
    plan.ReleaseTemporary(buffer);
    return last;
}

}  // namespace

bool IsAncestorOf(uint64_t groupId, const Layer& layer, const LayerIndex& index) {
    bool found = false;
    ForEachAncestorId(layer, LastWithId(index), [&](uint64_t id, const Layer* ancestor) {
        found = id == groupId;
        return !found && ancestor;
    });
    return found;
}

std::optional<InteriorBlendSpan> GroupSpan(const LayerIndex& index, int32_t groupIndex) {
    const Layer& group = *index.Layers()[static_cast<size_t>(groupIndex)];
    const LayerIndex::Subtree& subtree = index.SubtreeAt(index.LastIndexOf(group.Id));
    // The group itself is among them only when its own chain comes back to
    // its id; it is counted once, as the group.
    const int64_t count = 1 + subtree.Count - (index.InOwnSubtree(groupIndex) ? 1 : 0);
    const int32_t lowest = subtree.Count > 0 ? std::min(groupIndex, subtree.Lowest) : groupIndex;
    const int32_t highest = std::max(groupIndex, subtree.Highest);
    if (highest - lowest + 1 != count) return std::nullopt;
    return InteriorBlendSpan{lowest, highest, groupIndex};
}

void KeepClipBackdrop(CompositeCall& call, int32_t baseIndex, int32_t target, float opacity) {
    if (!IsClipBase(call.Index, baseIndex)) return;
    const Layer& base = *call.Layers[static_cast<size_t>(baseIndex)];
    if (base.BlendIf && !base.BlendIf->IsPassive()) return;
    if (base.Type == LayerType::Group) {
        if ((base.BlendMode != BlendMode::PassThrough && base.BlendMode != BlendMode::Normal) ||
            IsFilledPassThrough(base) || base.ArtboardFrame) {
            return;
        }
    } else if (base.Adjustment || base.BlendMode != BlendMode::Normal) {
        // A layer comes here only from the plain path: it has no effects.
        return;
    }
    // The layers walk upwards: bases whose clipped layers all lie below this
    // one are done with their copies (one drawn again asks for a new one).
    for (auto it = call.ClipBackdrops.begin(); it != call.ClipBackdrops.end();) {
        const auto top = call.TopClipped.find(it->first);
        if (it->first == baseIndex || top == call.TopClipped.end() || top->second < baseIndex) {
            call.Plan.ReleaseTemporary(it->second.first);
            it = call.ClipBackdrops.erase(it);
        } else {
            ++it;
        }
    }
    // A layer's share lies within its own rectangle, so only that part of
    // the region is kept; a group's content may reach anywhere in it.
    PixelRect kept{call.X0, call.Y0, call.X1, call.Y1};
    if (base.Type != LayerType::Group) {
        const CompositeRows::Origin origin = CompositeRows::LayerOrigin(base);
        const auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        kept =
            kept.Intersect({edge(origin.X), edge(origin.Y), edge(origin.X + base.Width), edge(origin.Y + base.Height)});
        // Nothing of the base here: nothing clipped to it draws either.
        if (kept.IsEmpty()) return;
    }
    call.ClipBackdrops.emplace(baseIndex, std::pair{CopyOfSurface(call.Plan, target, kept), opacity});
}

ClipSource ResolveClipSource(CompositeCall& call, int32_t baseIndex) {
    const Layer* base = call.Layers[static_cast<size_t>(baseIndex)].get();
    auto beneath = call.ClipBackdrops.find(baseIndex);
    const int32_t backdrop = beneath == call.ClipBackdrops.end() ? -1 : beneath->second.first;
    const float opacity = beneath == call.ClipBackdrops.end() ? 1.0f : beneath->second.second;
    if (base->Type != LayerType::Group) return {base, -1, backdrop, opacity};
    if (auto it = call.GroupClipSurfaces.find(baseIndex); it != call.GroupClipSurfaces.end())
        return {base, it->second, backdrop, opacity};
    const std::optional<InteriorBlendSpan> span = GroupSpan(call.Index, baseIndex);
    if (!span) return {base};
    // Kept to the end of the call: every layer clipped to the group reads it.
    const int32_t surface = call.Plan.AcquireTemporary();
    call.ResolvingClipBases.insert(baseIndex);
    ComposeRange(call, span->First, span->Last + 1, Nesting{true, base->Id, span, false}, surface);
    call.ResolvingClipBases.erase(baseIndex);
    call.GroupClipSurfaces.emplace(baseIndex, surface);
    return {base, surface, backdrop, opacity};
}

InteriorSpanMap BuildInteriorBlendSpans(const LayerIndex& index, int32_t rangeStart, int32_t rangeEnd,
                                        const LayerIdSet& hiddenGroups) {
    const LayerList& layers = index.Layers();
    InteriorSpanMap spans;
    for (int32_t i = rangeStart; i < rangeEnd; ++i) {
        const Layer& group = *layers[static_cast<size_t>(i)];
        if (group.Type != LayerType::Group ||
            !(group.BlendInteriorAsGroup || group.BlendMode != BlendMode::PassThrough || IsFilledPassThrough(group) ||
              IsMaskedInPlace(group) || group.ClippingMask || group.ArtboardFrame || HoldsKnockout(index, i) ||
              IsClipBase(index, i)) ||
            !group.Visible || IsAnyAncestorHidden(group, index, &hiddenGroups)) {
            continue;
        }
        const std::optional<InteriorBlendSpan> span = GroupSpan(index, i);
        if (!span || span->First < rangeStart || span->Last >= rangeEnd) continue;
        spans[span->First].push_back(*span);
    }
    for (auto& [first, list] : spans) {
        std::stable_sort(list.begin(), list.end(), [](const InteriorBlendSpan& a, const InteriorBlendSpan& b) {
            return a.Last - a.First > b.Last - b.First;
        });
    }
    return spans;
}

bool IsBlendClippedAsGroupEnabled(const Layer& layer, const LayerIndex& index) {
    bool enabled = false;
    ForEachAncestorId(layer, LastWithId(index), [&](uint64_t, const Layer* ancestor) {
        enabled = ancestor && ancestor->Type == LayerType::Group && ancestor->BlendClippedAsGroup;
        return !enabled && ancestor;
    });
    return enabled;
}

ClippedChainMap BuildClippedBlendChains(const LayerIndex& index, int32_t rangeStart, int32_t rangeEnd,
                                        std::span<const ClipBase> clipBases) {
    const LayerList& layers = index.Layers();
    ClippedChainMap chains;
    int32_t a = rangeStart;
    while (a < rangeEnd) {
        if (!layers[static_cast<size_t>(a)]->ClippingMask) {
            ++a;
            continue;
        }
        int32_t i = a;
        while (i < rangeEnd && layers[static_cast<size_t>(i)]->ClippingMask) ++i;
        const ClipBase base =
            static_cast<size_t>(a) < clipBases.size() ? clipBases[static_cast<size_t>(a)] : ClipBase{};
        if (a < i - 1 && base.Found && IsBlendClippedAsGroupEnabled(*layers[static_cast<size_t>(base.Index)], index)) {
            chains[a] = ClippedBlendChain{a, i - 1, base.Index};
        }
        a = i;
    }
    return chains;
}

void DropConflictingGroupBlendSteps(InteriorSpanMap& spans, ClippedChainMap& chains) {
    std::set<int32_t> droppedChains;
    std::set<int32_t> droppedGroups;
    for (const auto& [first, chain] : chains) {
        for (const auto& [start, list] : spans) {
            for (const InteriorBlendSpan& span : list) {
                const bool overlap = chain.Last >= span.First && chain.First <= span.Last;
                const bool chainInside = chain.First >= span.First && chain.Last <= span.Last;
                if (!overlap || chainInside) continue;
                droppedChains.insert(first);
                if (!(span.First >= chain.First && span.Last <= chain.Last)) droppedGroups.insert(span.GroupIndex);
            }
        }
    }
    for (int32_t first : droppedChains) chains.erase(first);
    for (auto it = spans.begin(); it != spans.end();) {
        std::erase_if(it->second,
                      [&](const InteriorBlendSpan& span) { return droppedGroups.contains(span.GroupIndex); });
        it = it->second.empty() ? spans.erase(it) : std::next(it);
    }
}

int32_t FindNextGroupBlendStep(int32_t rangeStart, int32_t rangeEnd, const InteriorSpanMap& spans,
                               const ClippedChainMap& chains, const std::optional<InteriorBlendSpan>& currentSpan) {
    for (int32_t a = rangeStart; a < rangeEnd; ++a) {
        if (chains.contains(a) || FindInteriorSpanAt(spans, a, currentSpan)) return a;
    }
    return -1;
}

bool ComposeGroupSteps(CompositeCall& call, const RangeCall& range) {
    InteriorSpanMap spans = BuildInteriorBlendSpans(call.Index, range.Start, range.End, call.HiddenGroups);
    ClippedChainMap chains = BuildClippedBlendChains(call.Index, range.Start, range.End, call.ClipBases);
    DropConflictingGroupBlendSteps(spans, chains);
    const int32_t c = FindNextGroupBlendStep(range.Start, range.End, spans, chains, range.Nest.CurrentSpan);
    if (c < 0) return false;
    // A clip base just below a merged chain defers its bevel and overlays to
    // the chain, which draws them once over it.
    if (c > range.Start) ComposeRange(call, range.Start, c, range.Nest, range.Target, range.End);
    const int32_t last = PerformGroupBlendStep(call, range, c, spans, chains);
    if (last + 1 < range.End) ComposeRange(call, last + 1, range.End, range.Nest, range.Target);
    return true;
}

}  // namespace zamo::CompositeOps
