#include "engine/EngineSelection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "composite/CompositePlan.h"
#include "core/Errors.h"
#include "core/Numerics.h"
#include "engine/Engine.h"
#include "engine/MaskDabs.h"
#include "filter/RegionFilters.h"

namespace zamo {

namespace {

bool HasPixels(const Layer& layer) {
    return layer.Width > 0 && layer.Height > 0 &&
           layer.Pixels.size() == static_cast<size_t>(layer.Width) * layer.Height * 4;
}

}  // namespace

Document& EngineSelection::Doc() const { return engine_.MutableDocument(); }

size_t EngineSelection::CheckedCanvasArea() const {
    const int64_t area = static_cast<int64_t>(Doc().Width) * Doc().Height;
    if (Doc().Width < 0 || Doc().Height < 0 || area > std::numeric_limits<int32_t>::max()) throw OverflowError();
    return static_cast<size_t>(area);
}

PixelRect EngineSelection::CanvasBox() const {
    return PixelRect::Clamped(0, 0, Doc().Width, Doc().Height, Doc().Width, Doc().Height);
}

PixelRect EngineSelection::KnownBox() const {
    if (selectionBounds_ && selectionBounds_->Generation == selectionGeneration_) return selectionBounds_->Box;
    return CanvasBox();
}

namespace {

// Runs cost eight bytes each: a few a row, or a sixteenth of the bounds'
// bytes, are worth keeping beside the mask.
size_t RunsWorthKeeping(PixelRect bounds) {
    return std::max<size_t>(4 * static_cast<size_t>(bounds.Height()),
                            static_cast<size_t>(bounds.Width() * bounds.Height() / 16));
}

// A box of up to this many bytes has its bounds found with its runs, in one
// pass on the calling thread; a larger one has them found by the parallel
// scan first, and its runs, when asked for, within them.
constexpr int64_t OnePassBytes = int64_t{256} << 10;

}  // namespace

RegionFilters::MaskRuns& EngineSelection::FreshRuns() const {
    if (!selectionRuns_.Runs || selectionRuns_.Runs.use_count() > 1)
        selectionRuns_.Runs = std::make_shared<RegionFilters::MaskRuns>();
    // Made here as a changeable object and handed out only as a constant
    // one: with no other holder, its storage is the selection's to refill.
    return const_cast<RegionFilters::MaskRuns&>(*selectionRuns_.Runs);
}

void EngineSelection::KeepRuns(bool found) const {
    const RegionFilters::MaskRuns& runs = *selectionRuns_.Runs;
    selectionRuns_.Generation = selectionGeneration_;
    selectionRuns_.Found = true;
    selectionRuns_.Kept = found && runs.Runs.size() <= RunsWorthKeeping(runs.Bounds);
}

const PixelRect& EngineSelection::CanvasSelectionBounds() const {
    if (!selectionBounds_ || selectionBounds_->Generation != selectionGeneration_ || !selectionBounds_->Tight) {
        const PixelRect within = KnownBox();
        const auto w = static_cast<int32_t>(Doc().Width), h = static_cast<int32_t>(Doc().Height);
        std::optional<PixelRect> bounds;
        if (within.Width() * within.Height() <= OnePassBytes) {
            // Too many runs to keep within the box are too many within the
            // bounds, which lie in it; the bounds are then scanned for alone.
            RegionFilters::MaskRuns& runs = FreshRuns();
            const bool found = runs.Find(*selection_, w, h, within, RunsWorthKeeping(within));
            KeepRuns(found);
            if (found) bounds = runs.Bounds;
        }
        selectionBounds_ = KeptBounds{selectionGeneration_,
                                      bounds ? *bounds : RegionFilters::MaskBounds(*selection_, w, h, within), true};
    }
    return selectionBounds_->Box;
}

void EngineSelection::SelectionChanged(PixelRect box) {
    ++selectionGeneration_;
    localSelection_.reset();
    selectionBounds_ = KeptBounds{selectionGeneration_, box.IsEmpty() ? PixelRect{} : box, false};
}

template <typename Op>
void EngineSelection::EditSelection(PixelRect box, Op&& op) {
    if (selection_)
        op(std::span<uint8_t>(*selection_), static_cast<uint32_t>(Doc().Width), static_cast<uint32_t>(Doc().Height));
    SelectionChanged(box);
}

namespace {

// The part of the canvas the layer's pixels lie on.
PixelRect LayerOnCanvas(const Layer& layer, const Document& document) {
    const auto [ox, oy] = layer.CanvasOrigin();
    return PixelRect::Clamped(ox, oy, ox + int64_t{layer.Width}, oy + int64_t{layer.Height}, document.Width,
                              document.Height);
}

// A box grown by by pixels on every side, within the canvas; an empty one
// stays empty.
PixelRect GrownBox(PixelRect box, int64_t by, PixelRect canvas) {
    if (box.IsEmpty()) return {};
    return PixelRect::Clamped(int64_t{box.X0} - by, int64_t{box.Y0} - by, int64_t{box.X1} + by, int64_t{box.Y1} + by,
                              canvas.X1, canvas.Y1);
}

}  // namespace

void EngineSelection::JoinSelection(SelectionMask mask, PixelRect box, SelectionMode mode) {
    const bool fits = selection_ && selection_->size() == mask.size();
    const PixelRect known = KnownBox();
    const PixelRect joined = SelectionOps::CombinedBox(fits, known, box, mode);
    if (!fits || mode == SelectionMode::Replace) {
        ReplaceSelectionWithin(std::move(mask), joined);
        return;
    }
    SelectionOps::CombineMasksWithin(*selection_, mask, static_cast<uint32_t>(Doc().Width), known, box, mode);
    SelectionChanged(joined);
}

namespace {

// Zeroes the box's bytes of a mask width bytes a row.
void ClearBox(SelectionMask& mask, uint32_t width, PixelRect box) {
    for (int32_t y = box.Y0; y < box.Y1; ++y)
        std::fill_n(mask.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * width + box.X0), box.Width(),
                    uint8_t{0});
}

}  // namespace

template <typename Fill>
void EngineSelection::JoinShape(PixelRect box, SelectionMode mode, bool drawsRuns, Fill&& fill) {
    const auto w = static_cast<uint32_t>(Doc().Width), h = static_cast<uint32_t>(Doc().Height);
    const size_t area = static_cast<size_t>(w) * h;
    // The shape alone is the selection: its runs are the selection's. The
    // runs kept are no one's while it is drawn.
    RegionFilters::MaskRuns* runs = nullptr;
    const auto freshRuns = [&] {
        if (!drawsRuns) return;
        runs = &FreshRuns();
        selectionRuns_.Found = false;
    };
    const auto keepRuns = [&] {
        if (!runs) return;
        selectionBounds_ = KeptBounds{selectionGeneration_, runs->Bounds, true, runs->Filled};
        KeepRuns(true);
        // More runs than are worth keeping beside the mask take no room.
        if (!selectionRuns_.Kept) runs->Start();
    };
    if (!selection_ || selection_->size() != area) {
        SelectionMask mask(area, 0);
        freshRuns();
        fill(std::span<uint8_t>(mask), w, h, runs);
        // A selection of another size is replaced whatever the mode.
        JoinSelection(std::move(mask), box, mode);
        keepRuns();
        return;
    }
    const PixelRect known = KnownBox();
    if (mode == SelectionMode::Replace) {
        // The selection's buffer serves again: zero outside its known box,
        // it is cleared within it before the shape is drawn.
        ClearBox(*selection_, w, known);
        freshRuns();
        fill(std::span<uint8_t>(*selection_), w, h, runs);
        SelectionChanged(box);
        keepRuns();
        return;
    }
    // The shape is drawn into a kept buffer of zeros, joined within its box
    // and cleared there again.
    if (!shapeMask_ || shapeMask_->size() != area) shapeMask_.emplace(area, 0);
    fill(std::span<uint8_t>(*shapeMask_), w, h, nullptr);
    SelectionOps::CombineMasksWithin(*selection_, *shapeMask_, w, known, box, mode);
    ClearBox(*shapeMask_, w, box);
    SelectionChanged(SelectionOps::CombinedBox(true, known, box, mode));
}

void EngineSelection::CreateSelectionRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, SelectionMode mode) {
    const auto w = static_cast<uint32_t>(Doc().Width), h = static_cast<uint32_t>(Doc().Height);
    const PixelRect box = SelectionOps::RectMaskBox(w, h, x1, y1, x2, y2);
    // The rectangle is all that is selected after it replaces the selection
    // (a selection of another size is replaced whatever the mode), or is
    // added to one that lies within it: then its box is the bounds, filled.
    const PixelRect known = KnownBox();
    const bool alone = !selection_ || selection_->size() != static_cast<size_t>(w) * h ||
                       mode == SelectionMode::Replace ||
                       (mode == SelectionMode::Add && (known.IsEmpty() || known.Intersect(box) == known));
    // Made alone, its bounds are its runs, kept below.
    JoinShape(box, mode, false, [&](std::span<uint8_t> m, uint32_t mw, uint32_t mh, RegionFilters::MaskRuns*) {
        SelectionOps::RectFillMask(m, mw, mh, x1, y1, x2, y2);
    });
    if (alone) selectionBounds_ = KeptBounds{selectionGeneration_, box.IsEmpty() ? PixelRect{} : box, true, true};
}

void EngineSelection::CreateSelectionEllipse(uint32_t cx, uint32_t cy, uint32_t rx, uint32_t ry, SelectionMode mode) {
    const auto w = static_cast<uint32_t>(Doc().Width), h = static_cast<uint32_t>(Doc().Height);
    JoinShape(SelectionOps::EllipseMaskBox(w, h, cx, cy, rx, ry), mode, true,
              [&](std::span<uint8_t> m, uint32_t mw, uint32_t mh, RegionFilters::MaskRuns* runs) {
                  SelectionOps::EllipseFillMask(m, mw, mh, cx, cy, rx, ry, runs);
              });
}

void EngineSelection::CreateSelectionLasso(std::span<const std::pair<uint32_t, uint32_t>> points, SelectionMode mode) {
    const auto w = static_cast<uint32_t>(Doc().Width), h = static_cast<uint32_t>(Doc().Height);
    const PixelRect box = SelectionOps::LassoMaskBox(w, h, points);
    if (!selection_ || selection_->size() != static_cast<size_t>(w) * h || mode == SelectionMode::Replace) {
        JoinShape(box, mode, true, [&](std::span<uint8_t> m, uint32_t mw, uint32_t mh, RegionFilters::MaskRuns* runs) {
            SelectionOps::LassoFillMask(m, mw, mh, points, runs);
        });
        return;
    }
    // Joined to the selection, the lasso is drawn into it in place, within
    // its box and the selection's, without a canvas-sized mask of its own.
    const PixelRect known = KnownBox();
    SelectionOps::LassoJoinMask(*selection_, w, h, points, mode, known);
    SelectionChanged(SelectionOps::CombinedBox(true, known, box, mode));
}

const Layer* EngineSelection::SelectableSampleLayer() const {
    if (const Layer* active = Doc().ActiveLayerRef(); active && HasPixels(*active)) return active;
    for (auto it = Doc().Layers.rbegin(); it != Doc().Layers.rend(); ++it)
        if (HasPixels(**it)) return it->get();
    return nullptr;
}

void EngineSelection::CreateSelectionMagicWand(uint32_t x, uint32_t y, uint8_t tolerance, SelectionMode mode,
                                               bool antiAlias, bool contiguous) {
    const Layer* layer = SelectableSampleLayer();
    if (!layer || layer->Locked) return;
    const auto [ox, oy] = layer->CanvasOrigin();
    // A point left of or above the layer has no layer-local position.
    const int64_t lx = static_cast<int64_t>(x) - ox, ly = static_cast<int64_t>(y) - oy;
    const bool inside = lx >= 0 && ly >= 0 && lx < layer->Width && ly < layer->Height;
    SelectionMask region =
        inside ? SelectionOps::MagicWandMask(layer->Pixels, layer->Width, layer->Height, static_cast<uint32_t>(lx),
                                             static_cast<uint32_t>(ly), tolerance, contiguous)
               : SelectionMask(static_cast<size_t>(layer->Width) * layer->Height, 0);
    if (antiAlias) SelectionOps::FeatherMask(region, layer->Width, layer->Height, 1.0f);

    const auto w = static_cast<uint32_t>(Doc().Width), h = static_cast<uint32_t>(Doc().Height);
    SelectionMask mask(static_cast<size_t>(w) * h, 0);
    for (int64_t j = 0; j < layer->Height; ++j) {
        const int64_t cy = oy + j;
        if (cy < 0 || cy >= h) continue;
        for (int64_t i = 0; i < layer->Width; ++i) {
            const int64_t cx = ox + i;
            if (cx < 0 || cx >= w) continue;
            mask[static_cast<size_t>(cy) * w + static_cast<size_t>(cx)] =
                region[static_cast<size_t>(j) * layer->Width + static_cast<size_t>(i)];
        }
    }
    // The region lies on the layer.
    JoinSelection(std::move(mask), LayerOnCanvas(*layer, Doc()), mode);
}

// Grow, smooth and feather reach no farther than their radius from a
// selected pixel; shrink and border only ever clear bytes.
void EngineSelection::SelectionGrow(uint32_t pixels) {
    EditSelection(GrownBox(KnownBox(), pixels, CanvasBox()),
                  [&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::GrowMask(m, w, h, pixels); });
}

void EngineSelection::SelectionShrink(uint32_t pixels) {
    EditSelection(KnownBox(),
                  [&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::ShrinkMask(m, w, h, pixels); });
}

void EngineSelection::SelectionBorder(uint32_t pixels) {
    EditSelection(KnownBox(),
                  [&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::BorderMask(m, w, h, pixels); });
}

void EngineSelection::SelectionSmooth(uint32_t pixels) {
    EditSelection(GrownBox(KnownBox(), pixels, CanvasBox()),
                  [&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::SmoothMask(m, w, h, pixels); });
}

void EngineSelection::SelectionFeather(float radius) {
    // A radius past the canvas' size reaches all of it; none changes nothing.
    const double reach = radius > 0.0f ? std::min(std::ceil(double(radius)) + 1.0, double(INT32_MAX)) : 0.0;
    EditSelection(GrownBox(KnownBox(), static_cast<int64_t>(reach), CanvasBox()),
                  [&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::FeatherMask(m, w, h, radius); });
}

void EngineSelection::SelectionInvert() {
    if (!selection_) {
        SelectionAll();
        return;
    }
    EditSelection(CanvasBox(), [](std::span<uint8_t> m, uint32_t, uint32_t) { SelectionOps::InvertMask(m); });
}

void EngineSelection::SelectionAll() { ReplaceSelection(SelectionMask(CheckedCanvasArea(), 255)); }

void EngineSelection::ClearSelection() { ReplaceSelection(std::nullopt); }

void EngineSelection::SetSelectionMask(std::span<const uint8_t> mask) {
    const size_t area = CheckedCanvasArea();
    if (mask.size() != area) throw ArgumentError("Selection mask dimensions do not match the document canvas.", "mask");
    // The bounds are found as the mask is taken in, which reads every byte of
    // it anyway: nothing asks for them later with a scan of its own. A
    // selection of the canvas' size takes the mask into its own storage.
    const auto w = static_cast<int32_t>(Doc().Width), h = static_cast<int32_t>(Doc().Height);
    PixelRect bounds;
    SelectionMask taken;
    if (selection_ && selection_->size() == area) {
        taken = std::move(*selection_);
        bounds = RegionFilters::CopyMaskBounds(mask, taken, w, h);
    } else {
        taken.assign(mask.begin(), mask.end());
        bounds = RegionFilters::MaskBounds(taken, w, h);
    }
    ReplaceSelectionWithin(std::move(taken), bounds);
    selectionBounds_->Tight = true;
}

void EngineSelection::SelectPixelsFromLayer(uint64_t layerId) {
    const Layer* layer = Doc().GetLayerById(layerId);
    if (!layer) {
        ClearSelection();
        return;
    }
    const size_t area = CheckedCanvasArea();
    // An adjustment layer's pixels are never drawn: it acts wherever its
    // mask lets it through, and over the whole canvas without one.
    if (layer->Adjustment || layer->AdjustmentRawKey) {
        SelectionMask covered(area, 255);
        const int32_t width = Doc().Width;
        if (CompositeRows::HasActiveMask(*layer))
            for (int32_t y = 0; y < Doc().Height; ++y)
                CompositeRows::MaskRow(*layer, 0, y, width, covered.data() + static_cast<size_t>(y) * width);
        SetSelectionMask(covered);
        return;
    }
    // The layer's alpha lands on its own place only.
    ReplaceSelectionWithin(
        SelectionOps::FromLayerAlpha(*layer, static_cast<uint32_t>(Doc().Width), static_cast<uint32_t>(Doc().Height)),
        LayerOnCanvas(*layer, Doc()));
}

std::optional<MaskBounds> EngineSelection::TryGetSelectionBounds() const {
    if (!selection_) return std::nullopt;
    const auto w = static_cast<uint32_t>(std::max(Doc().Width, 0)),
               h = static_cast<uint32_t>(std::max(Doc().Height, 0));
    if (selection_->size() != static_cast<size_t>(w) * h) return SelectionOps::GetMaskBoundingBox(*selection_, w, h);
    const PixelRect& b = CanvasSelectionBounds();
    if (b.IsEmpty()) return std::nullopt;
    return MaskBounds{static_cast<uint32_t>(b.X0), static_cast<uint32_t>(b.Y0), static_cast<uint32_t>(b.X1 - 1),
                      static_cast<uint32_t>(b.Y1 - 1)};
}

std::optional<std::span<const uint8_t>> EngineSelection::LayerLocalSelectionMask(const Layer& layer) {
    if (!selection_ || layer.Width == 0 || layer.Height == 0) return std::nullopt;
    const int64_t ox = Layer::WholePixels(layer.OffsetX);
    const int64_t oy = Layer::WholePixels(layer.OffsetY);
    const int64_t w = Doc().Width, h = Doc().Height;
    if (ox == 0 && oy == 0 && layer.Width == w && layer.Height == h) return std::span<const uint8_t>(*selection_);
    if (localSelection_ && localSelection_->SelectionGeneration == selectionGeneration_ &&
        localSelection_->LayerId == layer.Id && NanEquals(localSelection_->OffsetX, layer.OffsetX) &&
        NanEquals(localSelection_->OffsetY, layer.OffsetY) && localSelection_->Width == layer.Width &&
        localSelection_->Height == layer.Height) {
        return std::span<const uint8_t>(localSelection_->Mask);
    }
    if (uint64_t{layer.Width} * layer.Height > INT32_MAX) return std::nullopt;

    LocalSelection cut{selectionGeneration_,
                       layer.Id,
                       layer.OffsetX,
                       layer.OffsetY,
                       layer.Width,
                       layer.Height,
                       std::vector<uint8_t>(static_cast<size_t>(layer.Width) * layer.Height, 0)};
    const std::vector<uint8_t>& canvas = *selection_;
    for (uint32_t i = 0; i < layer.Height; ++i) {
        const int64_t y = oy + i;
        if (y < 0 || y >= h) continue;
        for (uint32_t j = 0; j < layer.Width; ++j) {
            const int64_t x = ox + j;
            if (x < 0 || x >= w) continue;
            const auto index = static_cast<uint64_t>(y * w + x);
            if (index >= canvas.size()) continue;
            cut.Mask[static_cast<size_t>(i) * layer.Width + j] = canvas[index];
        }
    }
    localSelection_ = std::move(cut);
    return std::span<const uint8_t>(localSelection_->Mask);
}

PixelRect EngineSelection::LayerLocalSelectionBounds(const Layer& layer, std::span<const uint8_t> local) {
    const auto lw = static_cast<int32_t>(std::min<uint32_t>(layer.Width, INT32_MAX));
    const auto lh = static_cast<int32_t>(std::min<uint32_t>(layer.Height, INT32_MAX));
    const int64_t w = Doc().Width, h = Doc().Height;
    if (!selection_ || selection_->size() != static_cast<uint64_t>(std::max<int64_t>(w, 0)) * std::max<int64_t>(h, 0))
        return RegionFilters::MaskBounds(local, lw, lh);
    const PixelRect& canvas = CanvasSelectionBounds();
    const int64_t ox = Layer::WholePixels(layer.OffsetX), oy = Layer::WholePixels(layer.OffsetY);
    const PixelRect moved = PixelRect::Clamped(int64_t{canvas.X0} - ox, int64_t{canvas.Y0} - oy,
                                               int64_t{canvas.X1} - ox, int64_t{canvas.Y1} - oy, lw, lh);
    if (ox == 0 && oy == 0 && lw == w && lh == h) return moved;
    // The layer may hold only part of the selection: the bounds of what it
    // holds lie within the moved ones.
    return RegionFilters::MaskBounds(local, lw, lh, moved);
}

std::optional<EngineSelection::LayerLocalParts> EngineSelection::LayerLocalSelection(const Layer& layer) {
    const int64_t w = Doc().Width, h = Doc().Height;
    const uint64_t generation = selectionGeneration_;
    if (selection_ && layer.Width != 0 && layer.Height != 0 && layer.Width == w && layer.Height == h &&
        Layer::WholePixels(layer.OffsetX) == 0 && Layer::WholePixels(layer.OffsetY) == 0 &&
        selection_->size() == static_cast<uint64_t>(w) * h && selectionBounds_ &&
        selectionBounds_->Generation == generation && selectionBounds_->Tight && selectionRuns_.Found &&
        selectionRuns_.Generation == generation && selectionRuns_.Kept) {
        const PixelRect& box = selectionBounds_->Box;
        return LayerLocalParts{
            *selection_,
            PixelRect::Clamped(box.X0, box.Y0, box.X1, box.Y1, static_cast<int32_t>(w), static_cast<int32_t>(h)),
            &selectionRuns_.Runs};
    }
    const auto mask = LayerLocalSelectionMask(layer);
    if (!mask) return std::nullopt;
    const PixelRect bounds = LayerLocalSelectionBounds(layer, *mask);
    return LayerLocalParts{*mask, bounds, &SharedLayerLocalSelectionRuns(layer)};
}

const RegionFilters::MaskRuns* EngineSelection::LayerLocalSelectionRuns(const Layer& layer) {
    return SharedLayerLocalSelectionRuns(layer).get();
}

const std::shared_ptr<const RegionFilters::MaskRuns>& EngineSelection::SharedLayerLocalSelectionRuns(
    const Layer& layer) {
    static const std::shared_ptr<const RegionFilters::MaskRuns> none;
    const int64_t w = Doc().Width, h = Doc().Height;
    if (!selection_ || Layer::WholePixels(layer.OffsetX) != 0 || Layer::WholePixels(layer.OffsetY) != 0 ||
        layer.Width != w || layer.Height != h || selection_->size() != static_cast<uint64_t>(w) * h)
        return none;
    const auto found = [&] { return selectionRuns_.Found && selectionRuns_.Generation == selectionGeneration_; };
    if (!found()) {
        // Finding a small selection's bounds finds its runs.
        const PixelRect bounds = CanvasSelectionBounds();
        if (!found()) {
            RegionFilters::MaskRuns& runs = FreshRuns();
            if (selectionBounds_->Filled) {
                runs.MakeRectangle(bounds);
                KeepRuns(true);
            } else {
                KeepRuns(runs.Find(*selection_, static_cast<int32_t>(w), static_cast<int32_t>(h), bounds,
                                   RunsWorthKeeping(bounds)));
            }
        }
    }
    if (!selectionRuns_.Kept) return none;
    return selectionRuns_.Runs;
}

void EngineSelection::ReplaceSelection(std::optional<SelectionMask> mask) {
    ReplaceSelectionWithin(std::move(mask), CanvasBox());
}

void EngineSelection::ReplaceSelectionWithin(std::optional<SelectionMask> mask, PixelRect box) {
    selection_ = std::move(mask);
    SelectionChanged(box);
}

std::optional<SelectionMask> EngineSelection::TakeSelection() {
    std::optional<SelectionMask> mask = std::move(selection_);
    ReplaceSelection(std::nullopt);
    return mask;
}

void EngineSelection::EnterQuickMask() {
    if (quickMask_) return;
    const size_t area = CheckedCanvasArea();
    quickMask_ = selection_ && selection_->size() == area ? *selection_ : SelectionMask(area, 0);
    quickMaskLastDab_.reset();
    ++quickMaskGeneration_;
}

void EngineSelection::ExitQuickMask() {
    if (!quickMask_) return;
    SelectionMask mask = std::move(*quickMask_);
    quickMask_.reset();
    quickMaskLastDab_.reset();
    ++quickMaskGeneration_;
    const auto w = static_cast<int32_t>(Doc().Width), h = static_cast<int32_t>(Doc().Height);
    if (mask.size() != static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0))) {
        const bool empty = std::all_of(mask.begin(), mask.end(), [](uint8_t v) { return v == 0; });
        ReplaceSelection(empty ? std::nullopt : std::optional<SelectionMask>(std::move(mask)));
        return;
    }
    // One scan tells whether anything is painted and gives the bounds the
    // selection keeps.
    const PixelRect bounds = RegionFilters::MaskBounds(mask, w, h);
    if (bounds.IsEmpty()) {
        ReplaceSelection(std::nullopt);
        return;
    }
    ReplaceSelectionWithin(std::move(mask), bounds);
    selectionBounds_->Tight = true;
}

void EngineSelection::CancelQuickMask() {
    if (!quickMask_) return;
    quickMask_.reset();
    quickMaskLastDab_.reset();
    ++quickMaskGeneration_;
}

void EngineSelection::QuickMaskPaint(float x, float y, bool add, float size, float hardness) {
    const auto w = static_cast<uint32_t>(Doc().Width), h = static_cast<uint32_t>(Doc().Height);
    if (w == 0 || h == 0 || !quickMask_ || quickMask_->size() != static_cast<size_t>(w) * h) return;
    // A point that is no number would join nothing sensible.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    std::optional<PointF> from;
    if (quickMaskLastDab_) from = PointF{quickMaskLastDab_->first, quickMaskLastDab_->second};
    MaskDabs::PaintSegment(*quickMask_, w, h, add ? 255 : 0, from, {x, y}, size * 0.5f, hardness);
    quickMaskLastDab_ = std::make_pair(x, y);
    ++quickMaskGeneration_;
}

}  // namespace zamo
