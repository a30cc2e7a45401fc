/*
 * Copies or cuts the active layer's pixels as a region that carries its canvas position, and
 * inserts pixel buffers as new raster layers. Cut runs copy first and clears the same pixels
 * afterwards, so both walk the selection through one shared helper. A paste validates its buffer,
 * picks a top-level place near the active layer, records the insertion, and then updates the layer
 * list and notifies plugins.
 */
#include "engine/EngineClipboard.h"

#include <algorithm>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"

namespace zamo {

namespace {

// Calls visit(canvasIndex, layerOffset) for every canvas pixel of the box
// that lies on the layer, whose pixels show at its canvas origin (a text's
// includes its layout's offset).
template <typename Visit>
void ForLayerPixelsInBox(const Layer& layer, const MaskBounds& box, uint32_t canvasWidth, Visit&& visit) {
    const auto [ox, oy] = layer.CanvasOrigin();
    for (int64_t y = box.MinY; y <= box.MaxY; ++y) {
        const int64_t ly = y - oy;
        if (ly < 0 || ly >= layer.Height) continue;
        for (int64_t x = box.MinX; x <= box.MaxX; ++x) {
            const int64_t lx = x - ox;
            if (lx < 0 || lx >= layer.Width) continue;
            // On a canvas 100 wide, with the box and a layer 20 wide both starting at (10, 5),
            // canvas pixel (12, 6) gives layer offset (1 * 20 + 2) * 4 = 88, canvas index 612, row
            // 1 and column 2.
            const size_t offset = (static_cast<size_t>(ly) * layer.Width + static_cast<size_t>(lx)) * 4;
            // A pixel buffer shorter than the layer's size is skipped rather than read past its
            // end.
            if (offset + 4 > layer.Pixels.size()) continue;
            visit(static_cast<size_t>(y) * canvasWidth + static_cast<size_t>(x), offset,
                  static_cast<size_t>(y - box.MinY), static_cast<size_t>(x - box.MinX));
        }
    }
}

}  // namespace

// Without a selection the whole layer buffer is copied, parts beyond the canvas included; with
// one, the region is the selection's bounding box.
std::optional<ClipboardRegion> EngineClipboard::CopyActiveLayerRegion() const {
    const Document& document = engine_.GetDocument();
    const EngineSelection& selection = engine_.Selection();
    const Layer* layer = document.ActiveLayerRef();
    if (!layer || layer->Width == 0 || layer->Height == 0) return std::nullopt;
    if (!selection.GetSelectionMask()) {
        // Where the pixels show: a text's lie further off by its layout's.
        const auto [ox, oy] = layer->CanvasOrigin();
        // Keeps the fraction of the offset, which the whole-pixel origin has lost: an offset of
        // 10.4 counted as 10 whole pixels, with an origin of 13, gives 13.4.
        const float x = layer->OffsetX + static_cast<float>(ox - Layer::WholePixels(layer->OffsetX));
        const float y = layer->OffsetY + static_cast<float>(oy - Layer::WholePixels(layer->OffsetY));
        return ClipboardRegion{layer->Pixels, layer->Width, layer->Height, x, y};
    }
    const auto canvasWidth = static_cast<uint32_t>(document.Width);
    // A selection left over from before a canvas change no longer says which
    // pixels are meant: nothing is copied (nor cut) rather than the wrong ones.
    if (selection.GetSelectionMask()->size() !=
        static_cast<size_t>(canvasWidth) * static_cast<uint32_t>(document.Height))
        return std::nullopt;
    const std::optional<MaskBounds> box = selection.TryGetSelectionBounds();
    if (!box) return std::nullopt;
    ClipboardRegion region;
    // The bounds are inclusive, so columns 3 to 5 make a width of 3.
    region.Width = box->MaxX - box->MinX + 1;
    region.Height = box->MaxY - box->MinY + 1;
    region.X = static_cast<float>(box->MinX);
    region.Y = static_cast<float>(box->MinY);
    // Starts transparent: box pixels that are unselected or off the layer stay zero, so a
    // selection that misses the layer still yields a region, an empty-looking one.
    region.Pixels.assign(static_cast<size_t>(region.Width) * region.Height * 4, 0);
    const SelectionMask& mask = *selection.GetSelectionMask();
    ForLayerPixelsInBox(*layer, *box, canvasWidth, [&](size_t canvas, size_t offset, size_t row, size_t column) {
        // Any nonzero mask value takes the pixel whole; partial selection does not scale its
        // alpha.
        if (!mask[canvas]) return;
        std::copy_n(layer->Pixels.begin() + static_cast<ptrdiff_t>(offset), 4,
                    region.Pixels.begin() + static_cast<ptrdiff_t>((row * region.Width + column) * 4));
    });
    return region;
}

std::optional<ClipboardRegion> EngineClipboard::CutActiveLayerRegion(const Rgba& lockedColour) {
    // Must come before clearing. A result here also proves that an existing mask fits the canvas
    // and has bounds, which the clearing below relies on when it dereferences them.
    std::optional<ClipboardRegion> copy = CopyActiveLayerRegion();
    if (!copy) return copy;
    Document& document = engine_.MutableDocument();
    const EngineSelection& selection = engine_.Selection();
    Layer* layer = document.ActiveLayerRef();
    // A layer that cannot be painted on keeps its pixels, and the cut acts as a plain copy.
    if (!Engine::CanEditRasterLayer(layer)) return copy;
    // Serves both as the undo state and as the reference for detecting whether anything changed.
    std::vector<uint8_t> before = layer->Pixels;
    const uint64_t generation = layer->ContentGeneration();
    const bool keepCoverage = LayerPixelOps::IsTransparencyLocked(*layer);
    if (selection.GetSelectionMask()) {
        const SelectionMask& mask = *selection.GetSelectionMask();
        ForLayerPixelsInBox(*layer, *selection.TryGetSelectionBounds(), static_cast<uint32_t>(document.Width),
                            [&](size_t canvas, size_t offset, size_t, size_t) {
                                if (mask[canvas])
                                    LayerPixelOps::ClearPixel(layer->Pixels.data() + offset, keepCoverage,
                                                              lockedColour);
                            });
    } else {
        for (size_t at = 0; at + 4 <= layer->Pixels.size(); at += 4)
            LayerPixelOps::ClearPixel(layer->Pixels.data() + at, keepCoverage, lockedColour);
    }
    // Clearing pixels that were already clear adds no history entry and leaves the document
    // unmarked.
    if (layer->Pixels == before) return copy;
    const int32_t index = document.ActiveLayerIndex;
    document.MarkLayerPixelsChanged(*layer);
    engine_.MarkDocumentChanged();
    engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), "Cut", generation);
    return copy;
}

// Climbs from the active layer to its outermost parent and returns the index just after it. With
// layers A, B, G, C, where B is a child of G and active, the climb goes from 1 to 2 and the result
// is 3.
int32_t EngineClipboard::TopLevelInsertIndexAboveActive() const {
    const Document& document = engine_.GetDocument();
    const LayerList& layers = document.Layers;
    const auto count = static_cast<int32_t>(layers.size());
    const int32_t active = document.ActiveLayerIndex;
    if (active < 0 || active >= count) return count;
    const auto indexOf = [&](uint64_t id) -> int32_t {
        for (int32_t i = 0; i < count; ++i)
            if (layers[static_cast<size_t>(i)]->Id == id) return i;
        return -1;
    };
    int32_t current = active;
    // The step limit ends the climb even if parent links form a loop.
    for (int32_t steps = 0; steps < count; ++steps) {
        const std::optional<uint64_t> parent = layers[static_cast<size_t>(current)]->ParentId;
        if (!parent) break;
        const int32_t next = indexOf(*parent);
        if (next < 0) break;
        current = next;
    }
    // Still having a parent here means the chain was broken or looped, so the place just after the
    // active layer is used instead.
    if (!layers[static_cast<size_t>(current)]->ParentId) return current + 1;
    return std::min(count, active + 1);
}

uint64_t EngineClipboard::AddLayerFromPixels(std::string name, std::vector<uint8_t> pixels, uint32_t width,
                                             uint32_t height, float offsetX, float offsetY) {
    // Pixels from the clipboard, a script or a model: a buffer that does not
    // match its size would be read past its end later on.
    if (pixels.size() != static_cast<uint64_t>(width) * height * 4)
        throw ArgumentError("Pixel buffer length does not match the layer size.", "pixels");
    Document& document = engine_.RecordingDocument();
    // The name is not moved here because the event at the end still needs it.
    std::shared_ptr<Layer> layer = Layer::WithPixels(name, width, height, std::move(pixels), LayerType::Raster);
    layer->OffsetX = offsetX;
    layer->OffsetY = offsetY;
    // Recorded, so that undo takes the pasted layer away rather than an
    // older step below it.
    const uint64_t id = document.InsertLayerAt(std::move(layer), TopLevelInsertIndexAboveActive(), "Paste");
    engine_.MarkDocumentChanged();
    engine_.LayerList().AfterLayerListChange();
    // Has to follow the insertion, since it tests for more than one layer: pasting into a
    // single-layer raster document promotes it.
    engine_.PromoteRasterDocumentIfNeeded();
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("layer_added", Object({UInt("id", id), String("name", std::move(name))}));
    return id;
}

}  // namespace zamo
