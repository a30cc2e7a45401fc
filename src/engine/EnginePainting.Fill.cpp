// Clear, fill, wholesale pixel replacement and masked inpainting results.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/DrawOps.h"
#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EnginePainting.h"
#include "engine/LayerPixelOps.h"
#include "engine/SelectionOps.h"
#include "engine/StrokeBand.h"

namespace zamo {

// Clears the selected pixels, or the whole layer when there is no selection. If no byte changes,
// nothing is marked and no history entry is written.
void EnginePainting::ClearActiveLayerSelectionAware(const Rgba& lockedColour) {
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return;
    const int32_t index = Doc().ActiveLayerIndex;
    std::vector<uint8_t> before = layer->Pixels;
    const uint64_t generation = layer->ContentGeneration();
    // With transparency locked, ClearPixel is told to keep coverage and is given lockedColour to
    // work with.
    const bool keepCoverage = LayerPixelOps::IsTransparencyLocked(*layer);
    if (const std::optional<SelectionMask>& selection = engine_.Selection().GetSelectionMask()) {
        // The mask is laid out in canvas rows, so the loops walk the canvas and subtract the layer
        // offset: with an offset of 10, canvas x = 12 is layer x = 2. Layer pixels beyond the
        // canvas are not visited and stay as they are.
        const int64_t ox = Layer::WholePixels(layer->OffsetX), oy = Layer::WholePixels(layer->OffsetY);
        const int64_t cw = Doc().Width, ch = Doc().Height;
        const std::vector<uint8_t>& mask = *selection;
        for (int64_t y = 0; y < ch; ++y) {
            const int64_t ly = y - oy;
            if (ly < 0 || ly >= static_cast<int64_t>(layer->Height)) continue;
            for (int64_t x = 0; x < cw; ++x) {
                const int64_t lx = x - ox;
                const size_t at = static_cast<size_t>(y * cw + x);
                // A position past the end of the mask counts as unselected. Any other mask value
                // than 0 clears the whole pixel.
                if (at >= mask.size() || mask[at] == 0 || lx < 0 || lx >= static_cast<int64_t>(layer->Width)) continue;
                LayerPixelOps::ClearPixel(layer->Pixels.data() + 4 * static_cast<size_t>(ly * layer->Width + lx),
                                          keepCoverage, lockedColour);
            }
        }
    } else {
        for (size_t at = 0; at + 4 <= layer->Pixels.size(); at += 4)
            LayerPixelOps::ClearPixel(layer->Pixels.data() + at, keepCoverage, lockedColour);
    }
    if (layer->Pixels == before) return;
    engine_.MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
    engine_.MarkDocumentChanged();
    engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), "Clear Layer", generation);
}

// Fills a rectangle the size of the layer through the layer-local selection mask. A fill that
// leaves the pixels equal adds no history entry.
void EnginePainting::FillActiveLayerOrSelection(const Rgba& colour) {
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer) return;
    const int32_t index = Doc().ActiveLayerIndex;
    std::vector<uint8_t> before = layer->Pixels;
    const uint64_t generation = layer->ContentGeneration();
    DrawOps::DrawFilledRect(*layer, colour, engine_.Selection().LayerLocalSelectionMask(*layer), 0, 0,
                            static_cast<float>(layer->Width), static_cast<float>(layer->Height));
    if (layer->Pixels == before) return;
    engine_.MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
    engine_.MarkDocumentChanged();
    engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), "Fill", generation);
}

// Paints a band derived from the selection mask. Returns false without an editable layer or a
// selection, and also when the paint changes no pixel.
bool EnginePainting::StrokeSelection(const Rgba& colour, float width) {
    Layer* layer = engine_.EditableActiveLayer();
    if (!layer || !engine_.Selection().GetSelectionMask()) return false;
    const std::optional<std::span<const uint8_t>> local = engine_.Selection().LayerLocalSelectionMask(*layer);
    if (!local) return false;
    const std::vector<uint8_t> band = StrokeBand(*local, layer->Width, layer->Height, width);
    const int32_t index = Doc().ActiveLayerIndex;
    std::vector<uint8_t> before = layer->Pixels;
    const uint64_t generation = layer->ContentGeneration();
    // The band is passed in place of the selection mask, so it alone decides where colour lands
    // within the layer.
    DrawOps::DrawFilledRect(*layer, colour, std::span<const uint8_t>(band), 0, 0, static_cast<float>(layer->Width),
                            static_cast<float>(layer->Height));
    if (layer->Pixels == before) return false;
    engine_.MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
    engine_.MarkDocumentChanged();
    engine_.RecordingDocument().PushDrawSnapshotFull(index, std::move(before), "Stroke Selection", generation);
    return true;
}

// Overwrites the pixels in place and needs exactly as many bytes as the layer holds. Unlike the
// other edits here it pushes no history entry.
bool EnginePainting::SetLayerPixels(uint64_t layerId, std::span<const uint8_t> rgba) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (!Engine::CanEditRasterLayer(layer) || rgba.size() != layer->Pixels.size()) return false;
    std::copy(rgba.begin(), rgba.end(), layer->Pixels.begin());
    engine_.MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
    engine_.MarkDocumentChanged();
    return true;
}

// Blends a result into a layer through a mask, where start is the copy of the pixels the result
// belongs to. Returns false when the layer cannot be edited or no longer matches start, and throws
// on wrong sizes.
bool EnginePainting::TryApplyMaskedInpaintResult(uint64_t layerId, std::span<const uint8_t> result,
                                                 std::span<const uint8_t> mask, std::span<const uint8_t> start,
                                                 const std::string* label) {
    Layer* layer = Doc().GetLayerByIdMut(layerId);
    if (!Engine::CanEditRasterLayer(layer)) return false;
    const size_t bytes = layer->Pixels.size();
    // The mask has one byte per pixel and the other buffers four: a 10 x 10 layer needs 400, 400
    // and 100 bytes.
    if (result.size() != bytes || start.size() != bytes || mask.size() != bytes / 4)
        throw ArgumentError("Inpaint result dimensions do not match the target layer.");
    // Any difference means the layer was edited in the meantime, and applying the result would
    // overwrite that edit.
    if (!std::equal(start.begin(), start.end(), layer->Pixels.begin())) return false;
    const uint64_t generation = layer->ContentGeneration();
    uint8_t* px = layer->Pixels.data();
    for (size_t i = 0; i < mask.size(); ++i) {
        const uint32_t m = mask[i];
        if (m == 0) continue;
        for (size_t c = 0; c < 4; ++c) {
            const size_t at = 4 * i + c;
            // Adding 127 rounds the division to nearest. With start 100, result 200 and mask 128
            // the sum is 12700 + 25600 + 127 = 38427, which gives 150. Alpha is blended like the
            // colour channels.
            px[at] = m == 255 ? result[at] : static_cast<uint8_t>((start[at] * (255 - m) + result[at] * m + 127) / 255);
        }
    }
    // A transparency-locked layer keeps every pixel's coverage, as under the
    // brush: the fill reaches its painted pixels only.
    if (LayerPixelOps::IsTransparencyLocked(*layer)) LayerPixelOps::ApplyTransparencyLock(layer->Pixels, start);
    engine_.MarkPaintedRegion(*layer, LayerPixelOps::WholeLayerRect(*layer));
    engine_.MarkDocumentChanged();
    // A null, empty or whitespace-only label falls back to the default one. Reading the characters
    // as unsigned keeps bytes above 127 from turning negative in the comparisons.
    const bool blank = !label || std::all_of(label->begin(), label->end(),
                                             [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    int32_t index = 0;
    // History addresses layers by index, and the target need not be the active layer, so its
    // position is looked up by id.
    for (size_t i = 0; i < Doc().Layers.size(); ++i)
        if (Doc().Layers[i]->Id == layerId) index = static_cast<int32_t>(i);
    // start serves as the before image, since it was found equal to the pixels before blending.
    engine_.RecordingDocument().PushDrawSnapshotFull(index, std::vector<uint8_t>(start.begin(), start.end()),
                                                     blank ? "AI Inpaint" : *label, generation);
    return true;
}

}  // namespace zamo
