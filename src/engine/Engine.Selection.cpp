/*
 * Builds and edits a mask with one byte per canvas pixel, from 0 for unselected to 255 for fully
 * selected. The shape tools and the magic wand make a new mask, combine it with the current one by
 * mode and pass it to ReplaceSelection, while grow, feather and the like change the current mask
 * in place through EditSelection. The quick mask is a separate copy: entering fills it from the
 * selection, painting adds dabs, leaving writes it back and cancelling drops it.
 */
#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "engine/Engine.h"

// The canvas selection and the quick mask. Selection changes record no
// history; painting, fills and filters read the selection through
// LayerLocalSelectionMask.
namespace zamo {

namespace {

// The buffer must hold exactly four bytes per pixel, so a layer that passes can be sampled by
// index over its full size.
bool HasPixels(const Layer& layer) {
    return layer.Width > 0 && layer.Height > 0 &&
           layer.Pixels.size() == static_cast<size_t>(layer.Width) * layer.Height * 4;
}

// Blends one round dab into the mask, moving the old byte towards value by the weight of the
// pixel.
void PaintQuickMaskDab(SelectionMask& mask, uint32_t w, uint32_t h, uint8_t value, float cx, float cy, float r,
                       float hardness) {
    const bool soft = hardness < 1.0f;
    // The soft rim is the outer part of the radius. With r 10 and hardness 0.5 it is 5 wide, so a
    // pixel at distance 8 gets weight (10 - 8) / 5 = 0.4 and an empty byte painted with 255
    // becomes 102. The lower bound keeps the division sensible when hardness is nearly 1.
    const float falloff = std::max(0.25f, (1.0f - hardness) * r);
    const double limit = std::trunc(double(r) * r);
    const double x0 = std::max(0.0, std::floor(double(cx) - r)),
                 x1 = std::min(double(w) - 1, std::ceil(double(cx) + r));
    const double y0 = std::max(0.0, std::floor(double(cy) - r)),
                 y1 = std::min(double(h) - 1, std::ceil(double(cy) + r));
    // A dab wholly off the canvas gives an empty range, such as 0 to -7 for centre -10 and radius
    // 3. It has to stop here, as the casts to unsigned below cannot hold a negative edge.
    if (!(x0 <= x1 && y0 <= y1)) return;
    for (auto py = static_cast<uint32_t>(y0); py <= static_cast<uint32_t>(y1); ++py)
        for (auto px = static_cast<uint32_t>(x0); px <= static_cast<uint32_t>(x1); ++px) {
            const float dx = static_cast<float>(px) - cx, dy = static_cast<float>(py) - cy;
            const float d2 = dx * dx + dy * dy;
            if (d2 > limit) continue;
            const float m = soft ? std::clamp((r - std::sqrt(d2)) / falloff, 0.0f, 1.0f) : 1.0f;
            uint8_t& old = mask[static_cast<size_t>(py) * w + px];
            // Adding 0.5 before truncating rounds to the nearest byte.
            old = ClampToByte(std::trunc(m * value + old * (1.0f - m) + 0.5f));
        }
}

}  // namespace

size_t Engine::CheckedCanvasArea() const {
    // The product is taken in 64 bits, so 50000 by 50000 gives 2500000000 and is rejected instead
    // of wrapping. The signs are tested separately because two negative sizes have a positive
    // product.
    const int64_t area = static_cast<int64_t>(document_->Width) * document_->Height;
    if (document_->Width < 0 || document_->Height < 0 || area > std::numeric_limits<int32_t>::max())
        throw OverflowError();
    return static_cast<size_t>(area);
}

// Runs op on the mask in place. Without a selection op is skipped, yet the generation still
// advances and the layer-local mask is dropped, so that no reader keeps one made from the earlier
// state.
template <typename Op>
void Engine::EditSelection(Op&& op) {
    if (selection_)
        op(std::span<uint8_t>(*selection_), static_cast<uint32_t>(document_->Width),
           static_cast<uint32_t>(document_->Height));
    ++selectionGeneration_;
    localSelection_.reset();
}

void Engine::CreateSelectionRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, SelectionMode mode) {
    const auto w = static_cast<uint32_t>(document_->Width), h = static_cast<uint32_t>(document_->Height);
    // A null first mask tells CombineMasks that nothing is selected yet; the other creation
    // methods do the same.
    ReplaceSelection(SelectionOps::CombineMasks(selection_ ? &*selection_ : nullptr,
                                                SelectionOps::CreateRectMask(w, h, x1, y1, x2, y2), mode));
}

void Engine::CreateSelectionEllipse(uint32_t cx, uint32_t cy, uint32_t rx, uint32_t ry, SelectionMode mode) {
    const auto w = static_cast<uint32_t>(document_->Width), h = static_cast<uint32_t>(document_->Height);
    ReplaceSelection(SelectionOps::CombineMasks(selection_ ? &*selection_ : nullptr,
                                                SelectionOps::CreateEllipseMask(w, h, cx, cy, rx, ry), mode));
}

void Engine::CreateSelectionLasso(std::span<const std::pair<uint32_t, uint32_t>> points, SelectionMode mode) {
    const auto w = static_cast<uint32_t>(document_->Width), h = static_cast<uint32_t>(document_->Height);
    SelectionMask mask(static_cast<size_t>(w) * h, 0);
    SelectionOps::LassoFillMask(mask, w, h, points);
    ReplaceSelection(SelectionOps::CombineMasks(selection_ ? &*selection_ : nullptr, std::move(mask), mode));
}

// Prefers the active layer, then searches from the top of the list down for one with pixels.
// Locking is not considered here, so in the magic wand a locked active layer ends the action
// rather than giving way to a layer beneath it.
const Layer* Engine::SelectableSampleLayer() const {
    if (const Layer* active = document_->ActiveLayerRef(); active && HasPixels(*active)) return active;
    for (auto it = document_->Layers.rbegin(); it != document_->Layers.rend(); ++it)
        if (HasPixels(**it)) return it->get();
    return nullptr;
}

// Finds the region in layer coordinates, then copies it to a canvas-sized mask, because the layer
// may be offset from the canvas or differ from it in size.
void Engine::CreateSelectionMagicWand(uint32_t x, uint32_t y, uint8_t tolerance, SelectionMode mode, bool antiAlias) {
    const Layer* layer = SelectableSampleLayer();
    if (!layer || layer->Locked) return;
    const auto [ox, oy] = layer->CanvasOrigin();
    // A point left of or above the layer has no layer-local position.
    const int64_t lx = static_cast<int64_t>(x) - ox, ly = static_cast<int64_t>(y) - oy;
    // A click at canvas column 5 on a layer starting at 20 gives -15, which is outside. The region
    // is then all zeros but is still combined, so the mode decides what becomes of the old
    // selection.
    const bool inside = lx >= 0 && ly >= 0 && lx < layer->Width && ly < layer->Height;
    SelectionMask region =
        inside ? SelectionOps::MagicWandMask(layer->Pixels, layer->Width, layer->Height, static_cast<uint32_t>(lx),
                                             static_cast<uint32_t>(ly), tolerance)
               : SelectionMask(static_cast<size_t>(layer->Width) * layer->Height, 0);
    // Softening happens before the copy, so the result stays within the layer's rectangle.
    if (antiAlias) SelectionOps::FeatherMask(region, layer->Width, layer->Height, 1.0f);

    const auto w = static_cast<uint32_t>(document_->Width), h = static_cast<uint32_t>(document_->Height);
    SelectionMask mask(static_cast<size_t>(w) * h, 0);
    for (int64_t j = 0; j < layer->Height; ++j) {
        const int64_t cy = oy + j;
        // Rows and columns off the canvas are skipped: with an origin of -3, layer column 3 is the
        // first to land, on canvas column 0.
        if (cy < 0 || cy >= h) continue;
        for (int64_t i = 0; i < layer->Width; ++i) {
            const int64_t cx = ox + i;
            if (cx < 0 || cx >= w) continue;
            mask[static_cast<size_t>(cy) * w + static_cast<size_t>(cx)] =
                region[static_cast<size_t>(j) * layer->Width + static_cast<size_t>(i)];
        }
    }
    ReplaceSelection(SelectionOps::CombineMasks(selection_ ? &*selection_ : nullptr, std::move(mask), mode));
}

void Engine::SelectionGrow(uint32_t pixels) {
    EditSelection([&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::GrowMask(m, w, h, pixels); });
}

void Engine::SelectionShrink(uint32_t pixels) {
    EditSelection([&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::ShrinkMask(m, w, h, pixels); });
}

void Engine::SelectionBorder(uint32_t pixels) {
    EditSelection([&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::BorderMask(m, w, h, pixels); });
}

void Engine::SelectionSmooth(uint32_t pixels) {
    EditSelection([&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::SmoothMask(m, w, h, pixels); });
}

void Engine::SelectionFeather(float radius) {
    EditSelection([&](std::span<uint8_t> m, uint32_t w, uint32_t h) { SelectionOps::FeatherMask(m, w, h, radius); });
}

void Engine::SelectionInvert() {
    // Having no selection counts as nothing selected, so its inverse is the whole canvas.
    if (!selection_) {
        SelectionAll();
        return;
    }
    EditSelection([](std::span<uint8_t> m, uint32_t, uint32_t) { SelectionOps::InvertMask(m); });
}

void Engine::SelectionAll() { ReplaceSelection(SelectionMask(CheckedCanvasArea(), 255)); }

// Removes the mask itself instead of filling it with zeros, which is also how ExitQuickMask treats
// an empty result.
void Engine::ClearSelection() { ReplaceSelection(std::nullopt); }

void Engine::SetSelectionMask(std::span<const uint8_t> mask) {
    // The size is checked before anything is replaced, so a rejected mask leaves the current
    // selection as it was.
    if (mask.size() != CheckedCanvasArea())
        throw ArgumentError("Selection mask dimensions do not match the document canvas.", "mask");
    ReplaceSelection(SelectionMask(mask.begin(), mask.end()));
}

void Engine::SelectPixelsFromLayer(uint64_t layerId) {
    const Layer* layer = document_->GetLayerById(layerId);
    // An unknown layer id clears the selection instead of keeping the old one.
    if (!layer) {
        ClearSelection();
        return;
    }
    SetSelectionMask(SelectionOps::FromLayerAlpha(*layer, static_cast<uint32_t>(document_->Width),
                                                  static_cast<uint32_t>(document_->Height)));
}

std::optional<MaskBounds> Engine::TryGetSelectionBounds() const {
    if (!selection_) return std::nullopt;
    return SelectionOps::GetMaskBoundingBox(*selection_, static_cast<uint32_t>(document_->Width),
                                            static_cast<uint32_t>(document_->Height));
}

void Engine::EnterQuickMask() {
    // Entering twice keeps what has been painted so far.
    if (quickMask_) return;
    const size_t area = CheckedCanvasArea();
    // A selection whose size does not match the canvas is not copied; the quick mask then starts
    // empty.
    quickMask_ = selection_ && selection_->size() == area ? *selection_ : SelectionMask(area, 0);
    quickMaskLastDab_.reset();
    ++quickMaskGeneration_;
}

void Engine::ExitQuickMask() {
    if (!quickMask_) return;
    // The mask is moved out and the quick mask closed before the selection is replaced. A mask of
    // zeros becomes no selection at all.
    SelectionMask mask = std::move(*quickMask_);
    quickMask_.reset();
    quickMaskLastDab_.reset();
    ++quickMaskGeneration_;
    const bool empty = std::all_of(mask.begin(), mask.end(), [](uint8_t v) { return v == 0; });
    ReplaceSelection(empty ? std::nullopt : std::optional<SelectionMask>(std::move(mask)));
}

// The selection was only copied on entry, so dropping the quick mask leaves it unchanged.
void Engine::CancelQuickMask() {
    if (!quickMask_) return;
    quickMask_.reset();
    quickMaskLastDab_.reset();
    ++quickMaskGeneration_;
}

// Paints a stroke point by point: the first call sets one dab, and later calls fill the line from
// the previous point with evenly spaced dabs.
void Engine::QuickMaskPaint(float x, float y, bool add, float size, float hardness) {
    const auto w = static_cast<uint32_t>(document_->Width), h = static_cast<uint32_t>(document_->Height);
    if (w == 0 || h == 0 || !quickMask_ || quickMask_->size() != static_cast<size_t>(w) * h) return;
    // A point that is no number would join nothing sensible.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    hardness = std::isnan(hardness) ? 1.0f : std::clamp(hardness, 0.0f, 1.0f);
    const uint8_t value = add ? 255 : 0;
    // The order of the arguments matters: std::max returns its first one when size is NaN, so the
    // radius falls back to 0.5. An infinite size ends at the upper limit.
    const float r = std::min(std::max(0.5f, size * 0.5f), 1e6f);
    if (quickMaskLastDab_) {
        const auto [px, py] = *quickMaskLastDab_;
        // Dabs lie at most half a radius apart, or one pixel for small brushes. With r 10 and a
        // distance of 22, 22 / 5 = 4.4 rounds up to 5 steps.
        const double d = std::hypot(double(x) - px, double(y) - py);
        // Dabs far beyond the canvas paint nothing; the count is bounded.
        const double n = std::min(std::ceil(d / std::max(1.0, 0.5 * r)), double(1 << 20));
        // Counting starts at 1 because the previous call already painted the start point. A
        // repeated point gives n = 0, so the loop does not run and nothing is divided by zero.
        for (int64_t i = 1; i <= static_cast<int64_t>(n); ++i) {
            const double t = double(i) / n;
            PaintQuickMaskDab(*quickMask_, w, h, value, static_cast<float>(px + t * (x - px)),
                              static_cast<float>(py + t * (y - py)), r, hardness);
        }
    } else {
        PaintQuickMaskDab(*quickMask_, w, h, value, x, y, r, hardness);
    }
    // The next call continues from here; entering, leaving or cancelling the quick mask resets it,
    // so strokes of two sessions are not joined.
    quickMaskLastDab_ = std::make_pair(x, y);
    ++quickMaskGeneration_;
}

}  // namespace zamo
