/*
 * Carries a drag of selected pixels from press to release or cancel. BeginMove checks everything,
 * opens a live stroke and cuts the pixels out of the layer into a floating buffer; MoveTo only
 * updates the offset; EndMove composites the buffer back and shifts the selection, while
 * CancelMove has the stroke undone. Whatever opens the stroke must end in one of those two, and
 * both finish through Clear. The layer is remembered by id and looked up again at the release.
 */
#include "engine/MoveSelectionTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"

namespace zamo {

namespace {

// The layer pixel under a canvas pixel, or none outside the layer.
std::optional<size_t> LayerPixelIndex(const Layer& layer, int64_t x, int64_t y) {
    // Done in 64 bits, so that far-off canvas positions and offsets cannot overflow before the
    // range test.
    const int64_t lx = x - Layer::WholePixels(layer.OffsetX);
    const int64_t ly = y - Layer::WholePixels(layer.OffsetY);
    if (lx < 0 || ly < 0 || lx >= layer.Width || ly >= layer.Height) return std::nullopt;
    const auto index = (static_cast<size_t>(ly) * layer.Width + static_cast<size_t>(lx)) * 4;
    // Guards against a pixel buffer shorter than the layer's size implies.
    if (index + 4 > layer.Pixels.size()) return std::nullopt;
    return index;
}

// A canvas rectangle in the layer's own pixels, for its dirty region.
PixelRect LayerRect(const Layer& layer, int64_t x, int64_t y, uint32_t width, uint32_t height) {
    const int64_t lx = x - Layer::WholePixels(layer.OffsetX), ly = y - Layer::WholePixels(layer.OffsetY);
    // Clamps instead of wrapping, so a rectangle beyond the 32-bit range keeps its edges in order.
    auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {edge(lx), edge(ly), edge(lx + width), edge(ly + height)};
}

// Source-over on straight alpha.
void CompositeOver(uint8_t* dst, const uint8_t* src) {
    // Colours are weighted by alpha and divided by the resulting alpha u. Grey 100 at alpha 128
    // over an opaque 200 gives 100 x 0.502 + 200 x 0.498, about 150.
    const float o = src[3] / 255.0f;
    const float w = dst[3] / 255.0f;
    const float u = w * (1 - o) + o;
    // Both pixels are fully transparent: there is no colour to mix, and the division below would
    // be by zero.
    if (!(u > 0)) return;
    for (int c = 0; c < 3; ++c)
        dst[c] =
            static_cast<uint8_t>(std::clamp(std::nearbyint((dst[c] * w * (1 - o) + src[c] * o) / u), 0.0f, 255.0f));
    dst[3] = static_cast<uint8_t>(std::clamp(std::nearbyint(u * 255), 0.0f, 255.0f));
}

}  // namespace

std::optional<MoveErrorKind> MoveSelectionTool::BeginMove(float x, float y) {
    if (moving_) return MoveErrorKind::AlreadyInProgress;
    Document& document = engine_.MutableDocument();
    Layer* layer = document.ActiveLayerRef();
    if (!Engine::CanEditRasterLayer(layer) || engine_.Masks().IsLayerPositionLocked(layer->Id))
        return MoveErrorKind::LayerNotEditable;
    const std::optional<std::vector<uint8_t>>& selection = engine_.Selection().GetSelectionMask();
    const int64_t w = document.Width, h = document.Height;
    if (!selection || selection->empty() || w <= 0 || h <= 0) return MoveErrorKind::NoSelection;
    const std::vector<uint8_t>& mask = *selection;

    const float px = std::floor(x), py = std::floor(y);
    // The negated test also turns away NaN, and it must precede the casts below, which are
    // undefined for values out of range.
    if (!(px >= 0 && py >= 0 && px < static_cast<float>(w) && py < static_cast<float>(h)))
        return MoveErrorKind::PointOutsideSelection;
    const auto pressed = static_cast<size_t>(static_cast<int64_t>(py) * w + static_cast<int64_t>(px));
    if (pressed >= mask.size() || mask[pressed] == 0) return MoveErrorKind::PointOutsideSelection;

    const std::optional<MaskBounds> box = SelectionOps::GetMaskBoundingBox(
        std::span<const uint8_t>(mask).first(std::min<size_t>(mask.size(), static_cast<size_t>(w * h))),
        static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    if (!box) return MoveErrorKind::NoSelection;

    // Older queued strokes get their entries first, so that the release's
    // entry is the only one that carries the selection.
    engine_.History().CommitPendingStrokeHistory();
    // Must come before the first pixel is lifted: CancelMove keeps no copy of the layer and relies
    // on this stroke to bring the pixels back.
    engine_.Painting().BeginStrokeInternal();

    // The box's maximum is inclusive: columns 10 to 14 make a width of 5.
    width_ = box->MaxX - box->MinX + 1;
    height_ = box->MaxY - box->MinY + 1;
    originX_ = static_cast<int32_t>(box->MinX);
    originY_ = static_cast<int32_t>(box->MinY);
    floatingPixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    for (uint32_t i = 0; i < height_; ++i) {
        for (uint32_t j = 0; j < width_; ++j) {
            const int64_t cx = originX_ + int64_t{j}, cy = originY_ + int64_t{i};
            const uint8_t m = mask[static_cast<size_t>(cy * w + cx)];
            const size_t f = static_cast<size_t>(i) * width_ + j;
            // Unselected pixels and those outside the layer stay transparent in the buffer, and
            // the release skips them.
            const std::optional<size_t> at = m != 0 ? LayerPixelIndex(*layer, cx, cy) : std::nullopt;
            if (!at) continue;
            uint8_t* source = layer->Pixels.data() + *at;
            uint8_t* lifted = floatingPixels_.data() + f * 4;
            std::copy(source, source + 3, lifted);
            // Alpha is split in proportion to the mask, rounded down: alpha 200 under mask 128
            // lifts 100 and leaves 100. Subtracting the lifted part, rather than scaling again,
            // keeps the sum exact.
            lifted[3] = static_cast<uint8_t>(source[3] * m / 255);
            // What the selection did not take stays behind.
            source[3] = static_cast<uint8_t>(source[3] - lifted[3]);
            // A pixel taken whole loses its colour as well, so no hidden colour remains under zero
            // alpha.
            if (source[3] == 0) std::fill(source, source + 4, uint8_t{0});
        }
    }

    layerId_ = layer->Id;
    wasModified_ = document.Modified;
    // A full copy, as the engine's own mask is replaced at the release.
    selectionBefore_ = mask;
    startX_ = x;
    startY_ = y;
    dx_ = dy_ = 0;
    moving_ = true;
    // Only the lifted box changed: the tile mirror redraws that much.
    document.MarkLayerPixelsChanged(*layer, LayerRect(*layer, originX_, originY_, width_, height_));
    document.Dirty = true;
    ++document.ChangeCounter;
    return std::nullopt;
}

void MoveSelectionTool::MoveTo(float x, float y) {
    if (!moving_) return;
    // Measured from the press and not added up from event to event, so rounding errors do not
    // gather. The fraction is kept until the release.
    dx_ = x - startX_;
    dy_ = y - startY_;
}

std::optional<MoveErrorKind> MoveSelectionTool::EndMove() {
    if (!moving_ || !layerId_ || !selectionBefore_) return MoveErrorKind::NotInProgress;
    Document& document = engine_.MutableDocument();
    // Rounded once, so pixels and selection shift by the same whole number. In the default
    // rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const float dx = std::nearbyint(dx_), dy = std::nearbyint(dy_);
    const int64_t w = document.Width, h = document.Height;
    const int64_t left = originX_ + static_cast<int64_t>(dx), top = originY_ + static_cast<int64_t>(dy);

    // If the layer is no longer found, only the drop is skipped; the selection still moves and the
    // stroke is still closed.
    if (Layer* layer = document.GetLayerByIdMut(*layerId_)) {
        // The layer takes the drop rectangle in, as far as the canvas goes.
        engine_.Painting().GrowLayerToIncludeCanvasRect(*layer, static_cast<float>(left), static_cast<float>(top),
                                                        static_cast<float>(left + width_),
                                                        static_cast<float>(top + height_));
        for (uint32_t i = 0; i < height_; ++i) {
            const int64_t cy = top + i;
            // Floating pixels that land off the canvas are discarded.
            if (cy < 0 || cy >= h) continue;
            for (uint32_t j = 0; j < width_; ++j) {
                const int64_t cx = left + j;
                const uint8_t* source = floatingPixels_.data() + (static_cast<size_t>(i) * width_ + j) * 4;
                if (cx < 0 || cx >= w || source[3] == 0) continue;
                // Looked up afresh after the growth above, which can change the layer's offset,
                // size and buffer.
                if (const std::optional<size_t> at = LayerPixelIndex(*layer, cx, cy))
                    CompositeOver(layer->Pixels.data() + *at, source);
            }
        }
        document.MarkLayerPixelsChanged(*layer, LayerRect(*layer, left, top, width_, height_));
    }

    // The entry the release records restores the selection with the pixels.
    if (selectionBefore_->size() == static_cast<size_t>(std::max<int64_t>(w, 0) * std::max<int64_t>(h, 0))) {
        std::vector<uint8_t> moved =
            SelectionOps::TranslateMask(*selectionBefore_, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                        static_cast<int32_t>(dx), static_cast<int32_t>(dy));
        // Has to run before the mask is moved from in the next statement.
        engine_.Selection().SetSelectionMask(moved);
        document.NextEntrySelection =
            Document::SelectionStates{*selectionBefore_, std::move(moved), std::nullopt, std::nullopt};
    }
    // Taken before the stroke ends, so a changed next id afterwards shows that an entry was
    // recorded.
    const int32_t node = document.History.NextNodeId();
    engine_.Painting().EndStrokeInternal(*layerId_, "Move Selection");
    engine_.History().CommitPendingStrokeHistory();
    // Cleared even when nothing was recorded, or a later, unrelated entry could pick up this
    // selection.
    document.NextEntrySelection.reset();
    // A move that recorded an entry changed the document.
    if (document.History.NextNodeId() != node) document.Modified = true;

    Clear();
    document.Dirty = true;
    ++document.ChangeCounter;
    return std::nullopt;
}

void MoveSelectionTool::CancelMove() {
    if (!moving_ || !layerId_) return;
    // Hands back the modified flag from before the press, so a cancelled move need not leave the
    // document marked as changed.
    engine_.Painting().CancelStrokeInternal(*layerId_, wasModified_);
    const auto [w, h] = engine_.GetCanvasSize();
    // The old mask is put back only if it still matches the canvas size.
    if (selectionBefore_ && selectionBefore_->size() == static_cast<size_t>(std::max(w, 0)) * std::max(h, 0))
        engine_.Selection().SetSelectionMask(*selectionBefore_);
    Clear();
    Document& document = engine_.MutableDocument();
    document.Dirty = true;
    ++document.ChangeCounter;
}

std::optional<FloatingSelectionBounds> MoveSelectionTool::FloatingBounds() const {
    if (!moving_) return std::nullopt;
    // The origin stays where the pixels were lifted; the drag is reported separately and
    // unrounded.
    return FloatingSelectionBounds{originX_, originY_, width_, height_, dx_, dy_};
}

// The origin, start point and modified flag may keep old values, because they are read only during
// a move and BeginMove sets them anew.
void MoveSelectionTool::Clear() {
    moving_ = false;
    layerId_.reset();
    selectionBefore_.reset();
    floatingPixels_.clear();
    width_ = height_ = 0;
    dx_ = dy_ = 0;
}

}  // namespace zamo
