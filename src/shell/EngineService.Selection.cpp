/*
 * Keeps selection masks for reuse and builds new ones from a colour range. A mask has one byte per
 * canvas pixel, row by row, so its size must equal CanvasArea() before it may be applied. Reading
 * and applying go through GetSelectionMask and SetSelectionMask, which both throw, so the
 * notifications placed after them are not reached; refusals decided earlier still return false.
 */
#include "shell/EngineService.h"

#include <cmath>

#include "core/Errors.h"
#include "core/Numerics.h"

// The selection operations. The engine does not hold selections or the
// quick mask yet, so the operations that read or change them fail with
// "Selections are not available yet."; what the service does on its own
// (the saved selections, the colour-range mask) is in place for them.
namespace zamo {

namespace {

// Being noreturn lets GetSelectionMask end here without a return value.
[[noreturn]] void SelectionsNotAvailable() { throw NotSupportedError("Selections are not available yet."); }

// The size test ensures four bytes for every pixel, which the indexing in ColorRangeMask depends
// on.
bool HasPixels(const Layer& layer) {
    return layer.Width > 0 && layer.Height > 0 &&
           layer.Pixels.size() == static_cast<size_t>(layer.Width) * layer.Height * 4;
}

// Drops the fraction and saturates to 32 bits, then widens, so adding offsets and pixel indexes
// cannot overflow: 1.9 becomes 1 and -0.5 becomes 0.
int64_t Placement(float offset) { return SaturatingCast<int32_t>(offset); }

}  // namespace

const std::vector<uint8_t>* EngineService::GetSelectionMask() const { SelectionsNotAvailable(); }

void EngineService::SetSelectionMask(const std::vector<uint8_t>&) { SelectionsNotAvailable(); }

void EngineService::SaveSelectionMask() {
    // When there is no mask, the one saved earlier stays; otherwise a copy is kept, independent of
    // later selection changes.
    if (const std::vector<uint8_t>* mask = GetSelectionMask()) lastSelectionMask_ = *mask;
}

bool EngineService::Reselect() {
    // A mask kept from before a crop or a canvas resize no longer fits the
    // canvas: it is refused rather than handed to the engine.
    if (!lastSelectionMask_ || lastSelectionMask_->size() != CanvasArea()) return false;
    SetSelectionMask(*lastSelectionMask_);
    RefreshAndNotify();
    return true;
}

bool EngineService::SaveSelectionAs(std::string_view name) {
    // A blank name is turned down before the mask is read, so it gives false rather than an
    // exception.
    if (NamedSelectionStore::Trim(name).empty()) return false;
    const std::vector<uint8_t>* mask = GetSelectionMask();
    return mask && namedSelections_.Save(name, *mask);
}

bool EngineService::LoadSelection(std::string_view name) {
    const std::vector<uint8_t>* mask = namedSelections_.Find(name);
    // An unknown name and a mask saved at another canvas size both give false, and the selection
    // is left alone.
    if (!mask || mask->size() != CanvasArea()) return false;
    SetSelectionMask(*mask);
    RefreshAndNotify();
    return true;
}

// The active layer wins if it has pixels; otherwise the search runs from the end of the layer list
// to its start. Null means that no layer has usable pixels.
const Layer* EngineService::ColorRangeSampleLayer() const {
    const Document& document = engine_->GetDocument();
    if (const Layer* active = document.ActiveLayerRef(); active && HasPixels(*active)) return active;
    for (auto it = document.Layers.rbegin(); it != document.Layers.rend(); ++it)
        if (HasPixels(**it)) return it->get();
    return nullptr;
}

std::vector<uint8_t> EngineService::ColorRangeMask(const Layer& layer, uint8_t red, uint8_t green, uint8_t blue,
                                                   uint8_t fuzziness, uint32_t width, uint32_t height) {
    // The bounds are worked out as int and held to 0..255, so they cannot wrap: with a fuzziness
    // of 20, 10 gives 0..30 and 250 gives 230..255. Both ends are included, so a fuzziness of 0
    // asks for the exact colour.
    const auto low = [fuzziness](uint8_t v) { return v > fuzziness ? v - fuzziness : 0; };
    const auto high = [fuzziness](uint8_t v) { return std::min(255, v + fuzziness); };
    const int lo[3] = {low(red), low(green), low(blue)};
    const int hi[3] = {high(red), high(green), high(blue)};

    int64_t ox = Placement(layer.OffsetX);
    int64_t oy = Placement(layer.OffsetY);
    // A text layer has an offset of its own, which is added to that of the layer.
    if (const auto* text = std::get_if<TextData>(&layer.Data)) {
        ox += Placement(text->OffsetX);
        oy += Placement(text->OffsetY);
    }
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 0);
    // Without usable pixels the mask is still canvas-sized, with nothing selected.
    if (!HasPixels(layer)) return mask;
    for (int64_t j = 0; j < layer.Height; ++j) {
        const int64_t y = oy + j;
        // Signed 64-bit positions keep rows above the canvas negative, so they are skipped. With
        // an offset of -3, layer rows 0 to 2 drop out and row 3 lands on canvas row 0.
        if (y < 0 || y >= height) continue;
        for (int64_t i = 0; i < layer.Width; ++i) {
            const int64_t x = ox + i;
            if (x < 0 || x >= width) continue;
            // Four bytes per pixel, row by row: in a layer 10 wide, row 2, column 3 starts at byte
            // (20 + 3) * 4 = 92.
            const uint8_t* p = layer.Pixels.data() + (static_cast<size_t>(j) * layer.Width + i) * 4;
            // Alpha is not looked at: the range is one of colour alone.
            if (p[0] >= lo[0] && p[0] <= hi[0] && p[1] >= lo[1] && p[1] <= hi[1] && p[2] >= lo[2] && p[2] <= hi[2])
                mask[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = 255;
        }
    }
    return mask;
}

bool EngineService::CreateSelectionByColorRange(uint8_t red, uint8_t green, uint8_t blue, uint8_t fuzziness) {
    const Layer* layer = ColorRangeSampleLayer();
    if (!layer) return false;
    // The mask is built with the canvas size, not the layer's, so it always has CanvasArea()
    // bytes.
    SetSelectionMask(ColorRangeMask(*layer, red, green, blue, fuzziness, CanvasWidth(), CanvasHeight()));
    Changed();
    return true;
}

void EngineService::SelectPixelsFromLayer(uint64_t) { SelectionsNotAvailable(); }
void EngineService::SelectionGrow(uint32_t) { SelectionsNotAvailable(); }
void EngineService::SelectionShrink(uint32_t) { SelectionsNotAvailable(); }
void EngineService::SelectionSmooth(uint32_t) { SelectionsNotAvailable(); }
void EngineService::SelectionFeather(float) { SelectionsNotAvailable(); }
void EngineService::SelectionBorder(uint32_t) { SelectionsNotAvailable(); }
void EngineService::EnterQuickMask() { SelectionsNotAvailable(); }
void EngineService::ExitQuickMask() { SelectionsNotAvailable(); }
void EngineService::CancelQuickMask() { SelectionsNotAvailable(); }
void EngineService::QuickMaskPaint(float, float, bool, float, float) { SelectionsNotAvailable(); }
void EngineService::QuickMaskResetStroke() { SelectionsNotAvailable(); }

// Widened before multiplying, so where size_t has 64 bits a canvas of 70000 by 70000 gives
// 4,900,000,000 instead of wrapping at 32 bits.
size_t EngineService::CanvasArea() const { return static_cast<size_t>(CanvasWidth()) * CanvasHeight(); }

}  // namespace zamo
