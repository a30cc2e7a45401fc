/*
 * Puts the engine's selection, quick mask and selection move behind one interface and adds the
 * notifications. A mask has one byte per canvas pixel, row by row, so it fits only the canvas size
 * it was made for; kept selections carry that size and are checked before they are applied. Calls
 * differ in what they raise: some refresh and notify, some only notify, and SetSelectionMask and
 * the shape selections raise nothing, which leaves it to the caller. A move runs from
 * BeginMoveSelection through MoveSelectionTo to EndMoveSelection or CancelMoveSelection.
 */
#include "shell/engine/SelectionEdits.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "engine/PixWorkImage.h"
#include "shell/engine/EngineEditing.h"

// The selection operations: the engine holds the selection and the quick
// mask; the service keeps the saved selections and builds the colour-range
// mask.
namespace zamo {

namespace {

// Guards code that reads Pixels by the layer's dimensions: a 3 x 2 layer must hold exactly 24
// bytes.
bool HasPixels(const Layer& layer) {
    return layer.Width > 0 && layer.Height > 0 &&
           layer.Pixels.size() == static_cast<size_t>(layer.Width) * layer.Height * 4;
}

}  // namespace

// Null means no selection. The pointer leads into the engine's own mask, so copy the bytes before
// a call that changes the selection.
const std::vector<uint8_t>* SelectionEdits::GetSelectionMask() const {
    const std::optional<SelectionMask>& mask = Core().Selection().GetSelectionMask();
    return mask ? &*mask : nullptr;
}

uint64_t SelectionEdits::SelectionGeneration() const { return Core().Selection().SelectionGeneration(); }

std::optional<MaskBounds> SelectionEdits::SelectionBounds() const { return Core().Selection().TryGetSelectionBounds(); }

// True only when a selection and an active layer both exist and no selected pixel lies on the
// layer. Without either of them the answer is false.
bool SelectionEdits::SelectionMissesActiveLayer() const {
    const std::vector<uint8_t>* mask = GetSelectionMask();
    const Layer* layer = Core().GetDocument().ActiveLayerRef();
    const int64_t width = Service().CanvasWidth(), height = Service().CanvasHeight();
    // A mask of another size is refused by the edits themselves.
    if (!mask || !layer || mask->size() != static_cast<size_t>(width * height)) return false;
    // The bounds the selection keeps narrow the look to where it and the
    // layer meet.
    const std::optional<MaskBounds> bounds = SelectionBounds();
    // A mask without bounds selects nothing, so it misses whatever the layer covers.
    if (!bounds) return true;
    const auto [ox, oy] = layer->CanvasOrigin();
    // The ends are exclusive, hence the 1 added to the inclusive MaxX. A layer 50 wide at x = -10
    // on a canvas 100 wide, with bounds 30 to 60, gives left 30 and right 40, so columns 30 to 39
    // are looked at.
    const int64_t left = std::max<int64_t>({ox, 0, bounds->MinX}),
                  right = std::min<int64_t>({ox + layer->Width, width, int64_t{bounds->MaxX} + 1});
    const int64_t top = std::max<int64_t>({oy, 0, bounds->MinY}),
                  bottom = std::min<int64_t>({oy + layer->Height, height, int64_t{bounds->MaxY} + 1});
    // Must come before the loop: with left beyond right, the row search would get a range that
    // runs backwards.
    if (left >= right || top >= bottom) return true;
    for (int64_t y = top; y < bottom; ++y) {
        const auto row = mask->begin() + static_cast<ptrdiff_t>(y * width);
        // Any value above zero counts, so one faintly selected pixel is enough for a hit.
        if (std::any_of(row + left, row + right, [](uint8_t v) { return v != 0; })) return false;
    }
    return true;
}

void SelectionEdits::SetSelectionMask(const std::vector<uint8_t>& mask) { Core().Selection().SetSelectionMask(mask); }

std::optional<CanvasSelection> SelectionEdits::CurrentCanvasSelection() const {
    const std::vector<uint8_t>* mask = GetSelectionMask();
    if (!mask) return std::nullopt;
    // Copies the mask together with the canvas size, which is what FitsCanvas later compares.
    return CanvasSelection{*mask, Service().CanvasWidth(), Service().CanvasHeight()};
}

bool SelectionEdits::FitsCanvas(const CanvasSelection& selection) const {
    return selection.Fits(Service().CanvasWidth(), Service().CanvasHeight());
}

void SelectionEdits::SaveSelectionMask() {
    // With no selection the one kept earlier stays, so saving after a deselect does not lose it.
    if (std::optional<CanvasSelection> selection = CurrentCanvasSelection()) lastSelection_ = std::move(selection);
}

bool SelectionEdits::Reselect() {
    // A mask kept from before a crop, a resize or a quarter turn no longer
    // fits the canvas: it is refused rather than handed to the engine.
    if (!lastSelection_ || !FitsCanvas(*lastSelection_)) return false;
    SetSelectionMask(lastSelection_->Mask);
    RefreshAndNotify();
    return true;
}

// Tells apart the two reasons Reselect returns false: true here means a selection is kept but the
// canvas size has changed, false that none is kept or that it fits.
bool SelectionEdits::KeptSelectionMisfits() const { return lastSelection_ && !FitsCanvas(*lastSelection_); }

std::vector<std::string> SelectionEdits::NamedSelectionNames() const {
    return Core().Selection().NamedSelections().Names();
}

bool SelectionEdits::SaveSelectionAs(std::string_view name) {
    // Trimmed only for this test; Save gets the name as given. A name of blanks is refused before
    // the mask is copied.
    if (NamedSelectionStore::Trim(name).empty()) return false;
    std::optional<CanvasSelection> selection = CurrentCanvasSelection();
    return selection && Core().Selection().NamedSelections().Save(name, std::move(*selection));
}

bool SelectionEdits::LoadSelection(std::string_view name) {
    const CanvasSelection* selection = Core().Selection().NamedSelections().Find(name);
    if (!selection || !FitsCanvas(*selection)) return false;
    SetSelectionMask(selection->Mask);
    RefreshAndNotify();
    return true;
}

// False for an unknown name too, so it explains a failed LoadSelection only when it returns true.
bool SelectionEdits::SavedSelectionMisfits(std::string_view name) const {
    const CanvasSelection* selection = Core().Selection().NamedSelections().Find(name);
    return selection && !FitsCanvas(*selection);
}

const Layer* SelectionEdits::ColorRangeSampleLayer() const { return Core().Selection().SelectableSampleLayer(); }

// Thresholds the layer in its own coordinates, then copies the result to its place on a
// canvas-sized mask. Canvas pixels outside the layer stay 0, and a layer without usable pixels
// gives an all-zero mask.
std::vector<uint8_t> SelectionEdits::ColorRangeMask(const Layer& layer, uint8_t red, uint8_t green, uint8_t blue,
                                                    uint8_t fuzziness, uint32_t width, uint32_t height) {
    // Both ends are clamped because the cast alone would wrap. With fuzziness 30, a value of 10
    // gives the range 0 to 40 and 250 gives 220 to 255; unclamped, 10 - 30 would become 236 and
    // 250 + 30 would become 24.
    const auto low = [fuzziness](uint8_t v) { return static_cast<uint8_t>(v > fuzziness ? v - fuzziness : 0); };
    const auto high = [fuzziness](uint8_t v) { return static_cast<uint8_t>(std::min(255, v + fuzziness)); };
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 0);
    if (!HasPixels(layer)) return mask;

    // Alpha is not looked at: the range is one of colour alone.
    PixWorkImage work(static_cast<int32_t>(layer.Width), static_cast<int32_t>(layer.Height));
    std::copy(layer.Pixels.begin(), layer.Pixels.end(), work.Pixels.begin());
    const std::vector<PwColorRange> range{{low(red), low(green), low(blue), high(red), high(green), high(blue)}};
    // The two output colours, white and black, have equal channels, so the first byte of a pixel
    // can serve as its mask value below.
    PixWorkColor::ColorThreshold(&work, &range, {255, 255, 255}, {0, 0, 0}, false);

    const auto [ox, oy] = layer.CanvasOrigin();
    for (int64_t j = 0; j < layer.Height; ++j) {
        const int64_t y = oy + j;
        // The layer may hang over the canvas edge: at origin -2 its first two rows are skipped and
        // the third lands on row 0. Columns are treated alike.
        if (y < 0 || y >= height) continue;
        for (int64_t i = 0; i < layer.Width; ++i) {
            const int64_t x = ox + i;
            if (x < 0 || x >= width) continue;
            // The target steps by canvas width, the source by layer width. For a layer 4 wide at
            // (3, 1) on a canvas 10 wide, layer pixel (2, 1) is read at byte 24 and written to
            // mask index 25.
            mask[static_cast<size_t>(y) * width + static_cast<size_t>(x)] =
                work.Pixels[(static_cast<size_t>(j) * layer.Width + static_cast<size_t>(i)) * 4];
        }
    }
    return mask;
}

bool SelectionEdits::CreateSelectionByColorRange(uint8_t red, uint8_t green, uint8_t blue, uint8_t fuzziness) {
    const Layer* layer = ColorRangeSampleLayer();
    if (!layer) return false;
    // Replaces the selection rather than combining with it. When no colour matches, the mask is
    // all zero and the result is still true.
    SetSelectionMask(
        ColorRangeMask(*layer, red, green, blue, fuzziness, Service().CanvasWidth(), Service().CanvasHeight()));
    Notify();
    return true;
}

void SelectionEdits::SelectPixelsFromLayer(uint64_t id) {
    Core().Selection().SelectPixelsFromLayer(id);
    Notify();
}

void SelectionEdits::SelectionGrow(uint32_t px) {
    Core().Selection().SelectionGrow(px);
    Notify();
}

void SelectionEdits::SelectionShrink(uint32_t px) {
    Core().Selection().SelectionShrink(px);
    Notify();
}

void SelectionEdits::SelectionSmooth(uint32_t px) {
    Core().Selection().SelectionSmooth(px);
    Notify();
}

void SelectionEdits::SelectionFeather(float radius) {
    Core().Selection().SelectionFeather(radius);
    Notify();
}

void SelectionEdits::SelectionBorder(uint32_t px) {
    Core().Selection().SelectionBorder(px);
    Notify();
}

void SelectionEdits::SelectAll() {
    Core().Selection().SelectionAll();
    RefreshAndNotifyOnce();
}

void SelectionEdits::ClearSelection() {
    Core().Selection().ClearSelection();
    RefreshAndNotifyOnce();
}

void SelectionEdits::InvertSelection() {
    Core().Selection().SelectionInvert();
    RefreshAndNotifyOnce();
}

// Starts from the mask passed in, not from the current selection, so repeated calls with new
// amounts do not add up: Grow by 3 and then by 5 from the same mask ends at 5, not 8.
void SelectionEdits::ModifySelectionFrom(const std::vector<uint8_t>& mask, SelectionModifierType modifier,
                                         int32_t amount) {
    zamo::Engine& engine = Core();
    engine.Selection().SetSelectionMask(mask);
    // Zero or less leaves the mask as given. The test also protects the cast, which would turn -1
    // into 4294967295.
    if (amount > 0) {
        const auto pixels = static_cast<uint32_t>(amount);
        switch (modifier) {
            case SelectionModifierType::Grow: engine.Selection().SelectionGrow(pixels); break;
            case SelectionModifierType::Shrink: engine.Selection().SelectionShrink(pixels); break;
            case SelectionModifierType::Border: engine.Selection().SelectionBorder(pixels); break;
            // Feather rounds the outline as Smooth does: the same radius
            // gives the same selection.
            case SelectionModifierType::Feather:
            case SelectionModifierType::Smooth: engine.Selection().SelectionSmooth(pixels); break;
        }
    }
    RefreshAndNotifyOnce();
}

void SelectionEdits::RestoreSelection(const std::optional<std::vector<uint8_t>>& mask) {
    // A mask of the wrong size is treated like none and clears the selection: a 4 x 3 canvas takes
    // exactly 12 bytes.
    if (mask && mask->size() == CanvasArea())
        Core().Selection().SetSelectionMask(*mask);
    else
        Core().Selection().ClearSelection();
    RefreshAndNotifyOnce();
}

// Neither refreshes nor notifies, like the other shape selections below; NotifySelectionChanged
// lets the caller do the latter once it is done.
void SelectionEdits::SelectRectangle(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, SelectionMode mode) {
    Core().Selection().CreateSelectionRect(x1, y1, x2, y2, mode);
}

void SelectionEdits::SelectEllipse(uint32_t cx, uint32_t cy, uint32_t rx, uint32_t ry, SelectionMode mode) {
    Core().Selection().CreateSelectionEllipse(cx, cy, rx, ry, mode);
}

void SelectionEdits::SelectPolygon(std::span<const std::pair<uint32_t, uint32_t>> points, SelectionMode mode) {
    Core().Selection().CreateSelectionLasso(points, mode);
}

void SelectionEdits::SelectSimilarPixels(uint32_t x, uint32_t y, uint8_t tolerance, SelectionMode mode, bool antiAlias,
                                         bool contiguous) {
    Core().Selection().CreateSelectionMagicWand(x, y, tolerance, mode, antiAlias, contiguous);
}

// Clears like ClearSelection but silently, and keeps no copy: a caller that wants the selection
// back must copy the mask first and hand it to RestoreSelection.
void SelectionEdits::SetSelectionAside() { Core().Selection().ClearSelection(); }

bool SelectionEdits::QuickMaskActive() const { return Core().Selection().QuickMaskActive(); }

void SelectionEdits::EnterQuickMask() {
    Core().Selection().EnterQuickMask();
    Notify();
}

void SelectionEdits::ExitQuickMask() {
    Core().Selection().ExitQuickMask();
    Notify();
}

void SelectionEdits::CancelQuickMask() {
    Core().Selection().CancelQuickMask();
    Notify();
}

void SelectionEdits::QuickMaskPaint(float x, float y, bool add, float size, float hardness) {
    Core().Selection().QuickMaskPaint(x, y, add, size, hardness);
    Notify();
}

void SelectionEdits::QuickMaskResetStroke() { Core().Selection().QuickMaskResetStroke(); }

void SelectionEdits::NotifySelectionChanged() { Notify(); }

size_t SelectionEdits::CanvasArea() const {
    // Widened before multiplying, so a large canvas does not overflow 32 bits.
    return static_cast<size_t>(Service().CanvasWidth()) * Service().CanvasHeight();
}

std::optional<MoveErrorKind> SelectionEdits::BeginMoveSelection(float x, float y) {
    // An error goes back before the refresh, so a move that did not start raises nothing.
    if (std::optional<MoveErrorKind> error = Core().Transforms().MoveSelection().BeginMove(x, y)) return error;
    RefreshAndNotify();
    return std::nullopt;
}

// Raises nothing for a step of the drag; GetMoveSelectionBounds and MoveSelectionPixels give the
// floating part for drawing.
void SelectionEdits::MoveSelectionTo(float x, float y) { Core().Transforms().MoveSelection().MoveTo(x, y); }

std::optional<MoveErrorKind> SelectionEdits::EndMoveSelection() {
    if (std::optional<MoveErrorKind> error = Core().Transforms().MoveSelection().EndMove()) return error;
    RefreshAndNotify();
    return std::nullopt;
}

std::optional<FloatingSelectionBounds> SelectionEdits::GetMoveSelectionBounds() const {
    return Core().Transforms().MoveSelection().FloatingBounds();
}

// A view of the engine's pixels, not a copy: do not hold it across a call that ends or cancels the
// move.
std::span<const uint8_t> SelectionEdits::MoveSelectionPixels() const {
    return Core().Transforms().MoveSelection().FloatingPixels();
}

void SelectionEdits::CancelMoveSelection() {
    // With no move under way this does nothing, so a caller may cancel without checking and causes
    // no needless refresh.
    if (!Core().Transforms().MoveSelection().Moving()) return;
    Core().Transforms().MoveSelection().CancelMove();
    RefreshAndNotify();
}

}  // namespace zamo
