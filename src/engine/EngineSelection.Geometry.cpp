/*
 * Turns canvas-sized masks into masks for a moved, resized or turned canvas, and keeps the
 * selection state in step with such changes. Three builders each return a map holding a mask
 * function and the new canvas size, or an empty map. CarrySelectionThrough applies a map to the
 * selection, quick mask and named selections around a caller's change, and AdoptRestoredSelection
 * takes back states left on the document. The mask functions read the document's size when called,
 * so they must run before the canvas changes.
 */
#include "engine/EngineSelection.h"

#include <algorithm>

#include "document/RasterGridOps.h"
#include "engine/Engine.h"

namespace zamo {

namespace {

ConstGrid CanvasGrid(std::span<const uint8_t> mask, const Document& document) {
    return {mask, static_cast<uint32_t>(document.Width), static_cast<uint32_t>(document.Height)};
}

}  // namespace

CanvasMaskMap EngineSelection::ShiftedCanvasMasks(const std::optional<DocumentTransforms::CanvasShift>& shift) const {
    if (!shift) return {};
    const auto move = [this, s = *shift](std::span<const uint8_t> mask) {
        const auto width = static_cast<uint32_t>(s.Width), height = static_cast<uint32_t>(s.Height);
        // Starts as zeros, so pixels the copy does not reach stay unselected.
        SelectionMask moved(static_cast<size_t>(width) * height, 0);
        RasterGridOps::CopyShifted(CanvasGrid(mask, Doc()), {moved, width, height}, 1, s.Dx, s.Dy);
        return moved;
    };
    return {move, static_cast<int32_t>(shift->Width), static_cast<int32_t>(shift->Height)};
}

CanvasMaskMap EngineSelection::ResampledCanvasMasks(int32_t width, int32_t height) const {
    // An empty map makes CarrySelectionThrough drop the selection and quick mask.
    if (width <= 0 || height <= 0) return {};
    const auto scale = [this, width, height](std::span<const uint8_t> mask) {
        const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
        SelectionMask scaled(static_cast<size_t>(w) * h, 0);
        RasterGridOps::Resample(CanvasGrid(mask, Doc()), {scaled, w, h}, 1, true);
        return scaled;
    };
    return {scale, width, height};
}

CanvasMaskMap EngineSelection::OrientedCanvasMasks(DocumentTransform kind) const {
    const bool turned =
        kind == DocumentTransform::Rotate90Clockwise || kind == DocumentTransform::Rotate90CounterClockwise;
    const auto orient = [this, kind](std::span<const uint8_t> mask) {
        return RasterGridOps::Orient(CanvasGrid(mask, Doc()), 1, kind);
    };
    // A quarter turn swaps the sides: a 300 by 200 canvas maps to 200 by 300.
    return {orient, turned ? Doc().Height : Doc().Width, turned ? Doc().Width : Doc().Height};
}

bool EngineSelection::CarrySelectionThrough(const CanvasMaskMap& map, const std::function<bool()>& change) {
    const size_t area = static_cast<size_t>(std::max(Doc().Width, 0)) * std::max(Doc().Height, 0);
    auto mapped = [&](const std::optional<SelectionMask>& mask) -> std::optional<SelectionMask> {
        // A mask whose size is not the canvas' area cannot be mapped and is dropped.
        if (!mask || !map || mask->size() != area) return std::nullopt;
        return map(*mask);
    };
    // Mapped before the change, while the masks still match the old canvas.
    std::optional<SelectionMask> selection = mapped(selection_);
    std::optional<SelectionMask> quickMask = mapped(quickMask_);
    // Set before change() runs, so the change can find both states on the document; cleared once
    // it returns, whether true or false.
    Doc().NextEntrySelection = Document::SelectionStates{selection_, selection, std::nullopt, std::nullopt};
    if (map && !namedSelections_.Empty()) {
        const auto width = static_cast<uint32_t>(std::max(Doc().Width, 0));
        const auto height = static_cast<uint32_t>(std::max(Doc().Height, 0));
        Doc().NextEntrySelection->NamedBefore = namedSelections_;
        Doc().NextEntrySelection->NamedAfter =
            namedSelections_.Carried(width, height, static_cast<uint32_t>(std::max(map.Width, 0)),
                                     static_cast<uint32_t>(std::max(map.Height, 0)), map.Map);
    }
    // Copied out before the entry is reset. Without a map it is empty, and the named selections
    // stay as they were.
    std::optional<NamedSelectionStore> named = Doc().NextEntrySelection->NamedAfter;
    const bool changed = change();
    Doc().NextEntrySelection.reset();
    // A refused change leaves the selection, quick mask and named selections untouched.
    if (!changed) return false;
    if (named) namedSelections_ = std::move(*named);
    // Must follow the change: the selection's known box is taken from the document's size, now the
    // new one.
    ReplaceSelection(std::move(selection));
    if (quickMask_) {
        // The next dab must not join to a point on the old canvas.
        quickMaskLastDab_.reset();
        // A quick mask that could not follow ends without touching the selection.
        quickMask_ = std::move(quickMask);
        ++quickMaskGeneration_;
    }
    return true;
}

void EngineSelection::AdoptRestoredSelection() {
    const size_t area = static_cast<size_t>(std::max(Doc().Width, 0)) * std::max(Doc().Height, 0);
    if (Doc().RestoredNamedSelections) {
        namedSelections_.Restore(*Doc().RestoredNamedSelections);
        Doc().RestoredNamedSelections.reset();
    }
    if (Doc().RestoredSelection) {
        ReplaceSelection(std::move(*Doc().RestoredSelection));
        Doc().RestoredSelection.reset();
        // The quick mask was painted over the canvas as it was before the
        // move (a rotation keeps the area but not the pixels' places).
        CancelQuickMask();
    }
    // Runs after the restored states are adopted, so a restored mask of the wrong size is dropped
    // too.
    if (selection_ && selection_->size() != area) ReplaceSelection(std::nullopt);
    if (quickMask_ && quickMask_->size() != area) CancelQuickMask();
}

}  // namespace zamo
