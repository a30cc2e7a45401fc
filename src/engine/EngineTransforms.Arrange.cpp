// Aligning and distributing layers by their content.
#include "engine/EngineTransforms.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/LayerOps.h"
#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"

namespace zamo {

namespace {

// A bit test, so a layer that carries other locks as well still counts, and one that carries only
// others does not.
bool PositionLocked(const Layer& layer) {
    return (layer.EffectiveLockFlags() & LayerLockFlags::Position) != LayerLockFlags::None;
}

// No box value means "empty", and a default one at 0, 0 could pull the result to the origin, so
// callers start from a first real box.
ArrangeBox Union(const ArrangeBox& a, const ArrangeBox& b) {
    return {std::min(a.MinX, b.MinX), std::min(a.MinY, b.MinY), std::max(a.MaxX, b.MaxX), std::max(a.MaxY, b.MaxY)};
}

// The box of the pixels whose alpha is above 0, in the layer's own
// coordinates; none when no pixel shows.
std::optional<RectF> PaintedBounds(const Layer& layer) {
    // The opaque bounds come with the layer's offset in them; taking it off lets ArrangeBoundsOf
    // add the canvas origin itself.
    const RectF opaque = layer.GetOpaqueBounds();
    const RectF local{opaque.X - layer.OffsetX, opaque.Y - layer.OffsetY, opaque.Width, opaque.Height};
    // It is the whole layer also when nothing shows.
    if (local.X == 0 && local.Y == 0 && local.Width == static_cast<float>(layer.Width) &&
        local.Height == static_cast<float>(layer.Height)) {
        bool shows = false;
        // Every fourth byte from 3 is an alpha; the scan stops at the first one above 0, so only a
        // layer with nothing painted is read to its end.
        for (size_t i = 3; i < layer.Pixels.size() && !shows; i += 4) shows = layer.Pixels.data()[i] != 0;
        if (!shows) return std::nullopt;
    }
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(local.Width > 0) || !(local.Height > 0)) return std::nullopt;
    return local;
}

// The mask rectangles of moved layers, named by id, before and after.
struct MaskMove {
    uint64_t LayerId = 0;
    LayerMaskBounds Before;
    LayerMaskBounds After;
};

// Serves both undo and redo. It sets the recorded rectangle rather than adding an offset, so a
// repeated run gives the same place. Layers are found by id, and one that is gone or has lost its
// mask bounds is skipped.
void ApplyMaskMoves(LayerList& layers, const std::vector<MaskMove>& moves, bool useBefore) {
    for (const MaskMove& move : moves) {
        Layer* layer = LayerOps::FindLayerIn(layers, move.LayerId);
        if (!layer || !layer->MaskBounds) continue;
        layer->MaskBounds = useBefore ? move.Before : move.After;
        layer->RenewContentGeneration();
    }
}

}  // namespace

// The box that counts as a layer's content on the canvas: a group's is the union of its layers', a
// vector layer's that of its shapes, a text's or placed graphic's its whole rectangle, and a
// painted layer's only its visible pixels. Neither visibility nor the mask is looked at. None
// means there is nothing to arrange.
std::optional<ArrangeBox> EngineTransforms::ArrangeBoundsOf(const Layer& layer) const {
    const auto [originX, originY] = layer.CanvasOrigin();
    const float left = static_cast<float>(originX), top = static_cast<float>(originY);
    if (layer.IsGroup) {
        std::optional<ArrangeBox> box;
        for (const auto& other : Doc().Layers) {
            // Inner groups are passed over because their layers are descendants of this group as
            // well and add their own boxes.
            if (other->IsGroup || !Doc().LayerIsDescendantOf(other->Id, layer.Id)) continue;
            if (const std::optional<ArrangeBox> inner = ArrangeBoundsOf(*other))
                box = box ? Union(*box, *inner) : *inner;
        }
        return box;
    }
    if (const auto* vector = std::get_if<VectorData>(&layer.Data)) {
        std::optional<ArrangeBox> box;
        for (const VectorShape& shape : vector->Shapes) {
            const ShapeBox b = VectorShapeExtensions::NormalizedBounds(shape);
            // One shape with an infinite or NaN edge would spoil the whole union, so it is left
            // out and the others still count.
            if (!std::isfinite(b.X1) || !std::isfinite(b.Y1) || !std::isfinite(b.X2) || !std::isfinite(b.Y2)) continue;
            const ArrangeBox shapeBox{left + b.X1, top + b.Y1, left + b.X2, top + b.Y2};
            box = box ? Union(*box, shapeBox) : shapeBox;
        }
        return box;
    }
    const bool ownRectangle =
        std::holds_alternative<TextData>(layer.Data) || layer.PlacedGraphicPlacement || layer.PlacedGraphicSource;
    if (ownRectangle) {
        if (layer.Width == 0 || layer.Height == 0) return std::nullopt;
        return ArrangeBox{left, top, left + static_cast<float>(layer.Width), top + static_cast<float>(layer.Height)};
    }
    const std::optional<RectF> painted = PaintedBounds(layer);
    if (!painted) return std::nullopt;
    return ArrangeBox{left + painted->X, top + painted->Y, left + painted->X + painted->Width,
                      top + painted->Y + painted->Height};
}

// Turns the chosen ids into the things that move as one. Ids that match no layer drop out, and so
// do layers without content, which then count neither as arranged nor as locked.
std::vector<EngineTransforms::ArrangeUnit> EngineTransforms::ArrangeUnitsOf(std::span<const uint64_t> ids) const {
    const Document& document = Doc();
    const auto given = [&](uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    std::vector<ArrangeUnit> units;
    // In the stack's order, each layer once; one inside a group given goes
    // with the group.
    for (const auto& layer : document.Layers) {
        if (!given(layer->Id)) continue;
        bool inGivenGroup = false;
        // Climbs through all parents, not just the nearest. With a group and a layer inside it
        // both given, only the group becomes a unit; otherwise the layer would be moved twice.
        for (std::optional<uint64_t> parent = layer->ParentId; parent && !inGivenGroup;) {
            inGivenGroup = given(*parent);
            const Layer* up = document.GetLayerById(*parent);
            parent = up ? up->ParentId : std::nullopt;
        }
        if (inGivenGroup) continue;
        const std::optional<ArrangeBox> box = ArrangeBoundsOf(*layer);
        if (!box) continue;
        // One locked layer inside locks the whole group, so a group is never moved in part. The
        // unit is still returned, as its box matters to AlignLayers.
        bool locked = PositionLocked(*layer);
        if (layer->IsGroup)
            for (const auto& other : document.Layers)
                locked = locked || (PositionLocked(*other) && document.LayerIsDescendantOf(other->Id, layer->Id));
        units.push_back({layer->Id, *box, locked});
    }
    return units;
}

// Moves unit i by offset i and returns how many units moved, a group counting once. The kinds of
// layer record their moves differently, so the history node id is noted first and all that follows
// is merged into one step.
int32_t EngineTransforms::MoveArrangeUnits(const std::vector<ArrangeUnit>& units,
                                           std::span<const std::pair<float, float>> offsets, std::string description) {
    Document& document = engine_.RecordingDocument();
    const int32_t first = document.History.NextNodeId();
    std::vector<LinkedMoveEntry> placed;
    std::vector<MaskMove> masks;
    int32_t moved = 0;
    const auto moveLayer = [&](Layer& layer, float dx, float dy) {
        const bool byContent = LayerOps::MovesByContent(layer);
        // A painted layer's mask goes with its offsets; a group's, whose
        // offsets stay, and a shape or text layer's, which moves by its
        // content, move here.
        if (layer.MaskBounds && layer.Mask && (layer.IsGroup || byContent)) {
            // The mask lies on the canvas in whole pixels.
            const int32_t mx = static_cast<int32_t>(std::round(dx)), my = static_cast<int32_t>(std::round(dy));
            const LayerMaskBounds b = *layer.MaskBounds;
            const LayerMaskBounds after{b.Top + my, b.Left + mx, b.Bottom + my, b.Right + mx};
            // The rounded move can be nothing while the shapes still move: at 0.4 they shift and
            // the mask stays, without an entry.
            if (after != b) {
                masks.push_back({layer.Id, b, after});
                layer.MaskBounds = after;
                MarkLayerGeometryChanged(layer);
            }
        }
        // This comes after the mask step because a group can have a mask of its own; its layers
        // get their own calls from the loop below.
        if (layer.IsGroup) return;
        // TranslateLayer records its own entry, while MoveByOffset only moves and hands back the
        // places, which are recorded together after the loop.
        if (byContent)
            TranslateLayer(layer.Id, description, dx, dy);
        else
            placed.push_back(MoveByOffset(layer, dx, dy));
    };
    for (size_t i = 0; i < units.size() && i < offsets.size(); ++i) {
        const ArrangeUnit& unit = units[i];
        Layer* layer = document.GetLayerByIdMut(unit.Id);
        if (unit.Locked || !layer) continue;
        auto [dx, dy] = offsets[i];
        // Pixels lie on whole pixels; a vector layer's shapes alone take the
        // exact move.
        if (!std::holds_alternative<VectorData>(layer->Data) || layer->IsGroup) {
            dx = std::round(dx);
            dy = std::round(dy);
        }
        // Tested after the rounding, so a painted layer asked to move by 0.4 is neither moved nor
        // counted.
        if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) continue;
        ++moved;
        // The members of a group all take the group's rounded offset, vector layers included, so
        // they keep their places relative to each other.
        std::vector<Layer*> members{layer};
        if (layer->IsGroup)
            for (const auto& other : document.Layers)
                if (document.LayerIsDescendantOf(other->Id, layer->Id)) members.push_back(other.get());
        for (Layer* member : members) moveLayer(*member, dx, dy);
    }
    if (!placed.empty()) RecordOffsetMoves(std::move(placed), description);
    if (!masks.empty()) {
        // Both closures share this one constant record: the first puts the rectangles before the
        // move back, the second those after it.
        auto record = std::make_shared<const std::vector<MaskMove>>(std::move(masks));
        document.PushAction([record](LayerList& layers) { ApplyMaskMoves(layers, *record, true); },
                            [record](LayerList& layers) { ApplyMaskMoves(layers, *record, false); }, description, 0);
    }
    document.History.MergeSince(first, std::move(description));
    return moved;
}

// Locked units are counted and their boxes help to form the target, but MoveArrangeUnits leaves
// them in place.
ArrangeOutcome EngineTransforms::AlignLayers(std::span<const uint64_t> ids, AlignTarget target,
                                             std::optional<PixelRect> reference, std::string description) {
    const std::vector<ArrangeUnit> units = ArrangeUnitsOf(ids);
    ArrangeOutcome outcome;
    outcome.Arranged = static_cast<int32_t>(units.size());
    for (const ArrangeUnit& unit : units) outcome.Locked += unit.Locked ? 1 : 0;
    // A preview's layer would take the move into its baseline unrecorded.
    if (units.empty() || transformPreview_.Active) return outcome;
    // A given reference replaces this box entirely. Without one the units' union is the target:
    // boxes from 10 to 50 and from 30 to 90 align within 10 to 90.
    ArrangeBox to = units.front().Box;
    if (reference)
        to = {static_cast<float>(reference->X0), static_cast<float>(reference->Y0), static_cast<float>(reference->X1),
              static_cast<float>(reference->Y1)};
    else
        for (const ArrangeUnit& unit : units) to = Union(to, unit.Box);
    std::vector<std::pair<float, float>> offsets;
    for (const ArrangeUnit& unit : units) offsets.push_back(ArrangeOps::AlignOffset(unit.Box, to, target));
    outcome.Moved = MoveArrangeUnits(units, offsets, std::move(description));
    return outcome;
}

ArrangeOutcome EngineTransforms::DistributeLayers(std::span<const uint64_t> ids, DistributeAxis axis,
                                                  std::string description) {
    std::vector<ArrangeUnit> units = ArrangeUnitsOf(ids);
    ArrangeOutcome outcome;
    // Unlike in AlignLayers, locked units go before anything is measured, so they take no part in
    // the spacing and are missing from Arranged.
    outcome.Locked = static_cast<int32_t>(std::erase_if(units, [](const ArrangeUnit& unit) { return unit.Locked; }));
    outcome.Arranged = static_cast<int32_t>(units.size());
    // Counted after the locked ones are gone: three units with one locked leave two, and nothing
    // moves.
    if (units.size() < 3 || transformPreview_.Active) return outcome;
    const bool horizontal = axis == DistributeAxis::Horizontal;
    // Reduces each box to its start and length along the chosen axis: 20 to 50 becomes 20 and 30.
    // The order must stay that of the units, since MoveArrangeUnits pairs offsets with them by
    // index.
    std::vector<float> lows, extents;
    for (const ArrangeUnit& unit : units) {
        lows.push_back(horizontal ? unit.Box.MinX : unit.Box.MinY);
        extents.push_back(horizontal ? unit.Box.MaxX - unit.Box.MinX : unit.Box.MaxY - unit.Box.MinY);
    }
    const std::optional<ArrangeOps::Spacing> spacing = ArrangeOps::SpaceEvenly(lows, extents, std::nullopt);
    if (!spacing) return outcome;
    std::vector<std::pair<float, float>> offsets;
    for (float offset : spacing->Offsets)
        offsets.push_back(horizontal ? std::pair(offset, 0.0f) : std::pair(0.0f, offset));
    outcome.Moved = MoveArrangeUnits(units, offsets, std::move(description));
    return outcome;
}

}  // namespace zamo
