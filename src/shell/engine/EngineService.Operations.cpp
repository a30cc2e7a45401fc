/*
 * Callers edit and query the document here without touching the engine themselves. Edits run in
 * the engine first and refresh second, so the refresh sees the new state, and an id or result is
 * kept in a local to be returned after it. Queries read the engine's document and answer with an
 * empty value when there is no matching layer or entry. SetLayersVisible and RenameLayer change
 * the document directly, so they do the bookkeeping for it themselves.
 */
#include "shell/engine/EngineService.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

// The document, layer, history and symmetry edits: each forwards to the
// engine, then refreshes the presentation, raises Changed, or both.
namespace zamo {

// ---- Layers ----

uint64_t EngineService::AddLayer(std::string name) {
    const uint64_t id = engine_->AddLayer(std::move(name));
    Refresh();
    return id;
}

uint64_t EngineService::AddVectorLayer(std::string name) {
    const uint64_t id = engine_->AddVectorLayer(std::move(name));
    Refresh();
    return id;
}

// Fits the requested rectangle to the canvas before the engine sees it, so the crop has at least
// one pixel and stays inside. On a canvas 100 wide, x 90 with width 50 gives left 90 and width 10;
// x 150 gives left 99 and width 1.
void EngineService::ApplyCrop(float x, float y, float width, float height) {
    const uint32_t w = CanvasWidth(), h = CanvasHeight();
    // With an empty canvas w - 1 and h - 1 would wrap round to the largest uint32.
    if (w == 0 || h == 0) return;
    const uint32_t left = std::min(SaturateToUInt32(x), w - 1);
    const uint32_t top = std::min(SaturateToUInt32(y), h - 1);
    // The limit is applied while the width is still a float, before the conversion to an integer;
    // the outer max turns a zero width into one pixel.
    const uint32_t cropWidth = std::max(1u, SaturateToUInt32(std::min(width, static_cast<float>(w - left))));
    const uint32_t cropHeight = std::max(1u, SaturateToUInt32(std::min(height, static_cast<float>(h - top))));
    engine_->Crop(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(cropWidth),
                  static_cast<int32_t>(cropHeight));
    RefreshAndNotify();
}

bool EngineService::ApplyPerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height) {
    const bool cropped = engine_->PerspectiveCrop(corners, width, height);
    // A refused crop leaves the presentation as it was and raises nothing.
    if (cropped) RefreshAndNotify();
    return cropped;
}

uint64_t EngineService::AddTextLayer(std::string name) {
    const uint64_t id = engine_->AddTextLayer(std::move(name));
    Refresh();
    return id;
}

void EngineService::DeleteLayer(uint64_t id) {
    engine_->DeleteLayer(id);
    Refresh();
}

void EngineService::DuplicateLayer(uint64_t id) {
    engine_->DuplicateLayer(id);
    RefreshAndNotify();
}

uint64_t EngineService::AddGroup(std::string name) {
    const uint64_t id = engine_->AddGroup(std::move(name));
    RefreshAndNotifyOnce();
    return id;
}

uint64_t EngineService::DuplicateLayerUndoable(uint64_t id) {
    const uint64_t copy = engine_->DuplicateLayerUndoable(id);
    RefreshAndNotifyOnce();
    return copy;
}

bool EngineService::RenameLayerUndoable(uint64_t id, std::string name) {
    const bool renamed = engine_->RenameLayer(id, std::move(name));
    // A rename the engine did not carry out causes no refresh and no notification.
    if (renamed) RefreshAndNotifyOnce();
    return renamed;
}

bool EngineService::ArrangeLayers(std::span<const uint64_t> topFirst, std::string description) {
    const bool moved = engine_->ArrangeLayers(topFirst, std::move(description));
    RefreshAndNotifyOnce();
    return moved;
}

int EngineService::SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description) {
    const int changed = engine_->SetLayersVisibility(changes, std::move(description));
    // The refresh does not depend on the count, so it also runs when no layer changed.
    RefreshAndNotifyOnce();
    return changed;
}

bool EngineService::CommitGuideChange(const std::vector<DocumentGuide>& before, const std::vector<DocumentGuide>& after,
                                      std::string description) {
    const bool committed = engine_->CommitGuideChange(before, after, std::move(description));
    if (committed) RefreshAndNotifyOnce();
    return committed;
}

bool EngineService::CutVectorLayerContents(uint64_t id) {
    const bool cut = engine_->CutVectorLayerContents(id);
    RefreshAndNotifyOnce();
    return cut;
}

void EngineService::MoveLayer(uint64_t id, int32_t targetIndex) { engine_->MoveLayer(id, targetIndex); }

void EngineService::SetActiveLayer(uint64_t id) {
    engine_->SetActiveLayer(id);
    Changed();
}

void EngineService::SetLayerVisible(uint64_t id, bool visible) {
    // Views the parameter as a list of one, which is fine because the call is over before id goes
    // out of scope.
    SetLayersVisible(std::span<const uint64_t>(&id, 1), visible);
}

void EngineService::SetLayersVisible(std::span<const uint64_t> ids, bool visible) {
    // The visibility entries go to the history directly, so no queued
    // stroke may land after them.
    engine_->CommitPendingStrokeHistory();
    Document& document = engine_->MutableDocument();
    for (const uint64_t id : ids) {
        // Ids without a layer are skipped, and the others in the list still take effect.
        const int32_t index = document.LayerIndexById(id);
        if (index == -1) continue;
        document.SetLayerVisible(index, visible);
        // The document was changed without going through an engine setter, so the engine has to be
        // told that this layer's properties differ.
        engine_->BumpLayerPropertyGeneration(id);
    }
    // One refresh serves the whole list, however many layers it names.
    Refresh();
}

// A lock changes no pixel, but a locked text or vector layer is no longer
// drawn at the display scale, so the composite may have to take it back.
void EngineService::SetLayerLocked(uint64_t id, bool locked) {
    engine_->LockLayer(id, locked);
    Refresh();
    Changed();
}

void EngineService::SetLayerLockFlags(uint64_t id, LayerLockFlags flags) {
    engine_->SetLayerLockFlags(id, flags);
    Refresh();
    Changed();
}

void EngineService::SetLayerOpacity(uint64_t id, float opacity) {
    engine_->SetLayerOpacity(id, opacity);
    Refresh();
}

void EngineService::SetLayerFillOpacity(uint64_t id, float fillOpacity) {
    engine_->SetLayerFillOpacity(id, fillOpacity);
    Refresh();
}

void EngineService::SetLayerBlendMode(uint64_t id, BlendMode mode) {
    engine_->SetLayerBlendMode(id, mode);
    Refresh();
}

void EngineService::SetLayerClippingMask(uint64_t id, bool enabled) {
    engine_->SetLayerClippingMask(id, enabled);
    Refresh();
}

// Raises Changed without a refresh, since the label is not treated as something that alters the
// picture.
void EngineService::SetLayerColorLabel(uint64_t id, LayerColorLabel label) {
    engine_->SetLayerColorLabel(id, label);
    Changed();
}

bool EngineService::GetLayerClippingMask(uint64_t id) const {
    const Layer* layer = engine_->GetDocument().GetLayerById(id);
    return layer && layer->ClippingMask;
}

// Writes the name straight into the layer and marks the document modified. Unlike
// RenameLayerUndoable it does not go through the engine's rename, and it neither refreshes nor
// notifies.
void EngineService::RenameLayer(uint64_t id, std::string name) {
    Document& document = engine_->MutableDocument();
    Layer* layer = document.GetLayerByIdMut(id);
    if (!layer) return;
    layer->Name = std::move(name);
    document.Modified = true;
}

std::optional<LayerType> EngineService::ActiveLayerType() const {
    const Layer* layer = engine_->GetDocument().ActiveLayerRef();
    if (!layer) return std::nullopt;
    return layer->Type;
}

// Without an active layer the result is an empty string, which looks the same as a layer with an
// empty name; ActiveLayerType can tell the two apart.
std::string EngineService::ActiveLayerName() const {
    const Layer* layer = engine_->GetDocument().ActiveLayerRef();
    return layer ? layer->Name : std::string();
}

// Sets state for later painting and draws nothing, so no refresh follows. The colour is also the
// one that FloodRecolor and BeginRecolorStroke pass to the recolor tool.
void EngineService::SetBrush(BrushTip tip, const Rgba& color, bool eraser) {
    engine_->SetBrushTip(tip);
    engine_->BrushColor = color;
    engine_->Eraser = eraser;
}

std::optional<Rgba> EngineService::PickActiveLayerPixel(float x, float y) const {
    const Layer* layer = engine_->GetDocument().ActiveLayerRef();
    if (!layer) return std::nullopt;
    Rgba pixel{};
    // Floor rather than truncation: -0.5 becomes -1 and stays left of the canvas origin, where a
    // plain cast would turn it into column 0.
    if (!layer->TryGetPixel(SaturatingCast<int32_t>(std::floor(x)), SaturatingCast<int32_t>(std::floor(y)), pixel))
        return std::nullopt;
    return pixel;
}

// Reads one pixel for a sample size of 1 or less, otherwise the mean of a square around the point.
// The square is cut off at the canvas edges and the mean is taken over the pixels actually read.
std::optional<Rgba> EngineService::PickCompositePixel(float x, float y, int32_t sampleSize) const {
    const uint32_t w = CanvasWidth();
    const uint32_t h = CanvasHeight();
    // Negative and NaN coordinates count as the first row or column, like
    // every point the canvas hands over.
    const uint32_t px = SaturatingCast<uint32_t>(x);
    const uint32_t py = SaturatingCast<uint32_t>(y);
    if (w == 0 || h == 0 || px >= w || py >= h) return std::nullopt;
    // The document as shown, with the layers drawn at the display scale.
    const std::shared_ptr<const std::vector<uint8_t>> bytes = DocumentCompositeBytes();
    const std::span<const uint8_t> composite = bytes ? std::span<const uint8_t>(*bytes) : Composite();
    if (sampleSize <= 1) {
        // Four bytes per pixel, row by row: on a canvas 100 wide, pixel (3, 2) starts at (2 * 100
        // + 3) * 4 = 812. The cast to size_t comes first so that the product is not computed in 32
        // bits.
        const size_t offset = (static_cast<size_t>(py) * w + px) * 4;
        if (composite.size() < offset + 4) return std::nullopt;
        return Rgba{composite[offset], composite[offset + 1], composite[offset + 2], composite[offset + 3]};
    }
    // Size 5 gives half 2 and five columns, from px - 2 to px + 2; size 4 gives the same five. The
    // signed 64-bit type lets px - half go below zero before it is clamped, so size 5 at the
    // corner (0, 0) reads 3 by 3 pixels.
    const int64_t half = sampleSize / 2;
    const int64_t rowFirst = std::max<int64_t>(0, py - half);
    const int64_t rowLast = std::min<int64_t>(py + half, h - 1);
    const int64_t colFirst = std::max<int64_t>(0, px - half);
    const int64_t colLast = std::min<int64_t>(px + half, w - 1);
    std::array<uint64_t, 4> sum{};
    uint64_t n = 0;
    for (int64_t row = rowFirst; row <= rowLast; ++row) {
        for (int64_t col = colFirst; col <= colLast; ++col) {
            const size_t offset = (static_cast<size_t>(row) * w + static_cast<size_t>(col)) * 4;
            // A composite smaller than the canvas size implies is not read past its end; its
            // absent pixels do not count in n either.
            if (composite.size() < offset + 4) continue;
            for (size_t c = 0; c < 4; ++c) sum[c] += composite[offset + c];
            ++n;
        }
    }
    if (n == 0) return std::nullopt;
    Rgba mean{};
    // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
    // Alpha is averaged like the colours, which are not weighted by it.
    for (size_t c = 0; c < 4; ++c) mean[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    return mean;
}

// ---- History ----

void EngineService::Undo() {
    engine_->Undo();
    RefreshAndNotify();
}

void EngineService::Redo() {
    engine_->Redo();
    RefreshAndNotify();
}

void EngineService::JumpToHistory(int32_t targetIndex) {
    engine_->JumpToHistory(targetIndex);
    RefreshAndNotify();
}

// Current is an index, so 0 still leaves an entry to undo and a negative value means none.
bool EngineService::CanUndo() const { return engine_->GetDocument().History.Current() >= 0; }
bool EngineService::CanRedo() const { return engine_->GetDocument().History.CanRedo(); }
int32_t EngineService::HistoryLen() const { return engine_->GetDocument().History.EntryCount(); }
int32_t EngineService::HistoryCurrent() const { return engine_->GetDocument().History.Current(); }

std::string EngineService::HistoryDescription(int32_t index) const {
    // An index the history has no description for yields an empty string instead of an error.
    return engine_->GetDocument().History.EntryDescription(index).value_or(std::string());
}

// ---- Symmetry ----

void EngineService::ResetMirrorCenter() {
    // The engine keeps the mirror tool to itself; its centre is set through
    // the setter with the middle of the canvas.
    engine_->SetMirrorCenter(static_cast<float>(CanvasWidth()) / 2, static_cast<float>(CanvasHeight()) / 2);
}

void EngineService::DrawSymmetricVectorShape(const VectorShape& shape) {
    // On a locked active layer neither the drawing nor the refresh takes place.
    if (engine_->IsLayerLocked(engine_->ActiveLayerId())) return;
    engine_->DrawSymmetricVectorShape(shape);
    Refresh();
}

void EngineService::AddVectorShape(const VectorShape& shape) {
    engine_->AddVectorShape(shape);
    Refresh();
}

}  // namespace zamo
