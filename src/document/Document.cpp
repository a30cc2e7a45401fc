/*
 * Keeps a document's active layer, dirty rectangles, layer links, artboard checks and light angle
 * consistent, and wraps the moves through its undo history. Pixel changes arrive as canvas or
 * layer rectangles and are merged into one canvas rectangle and one rectangle per layer, until
 * ClearDirty empties them. A history move runs in a fixed order: BeforeHistoryMove notes changes
 * no entry holds, the history rewrites the layer list, and AfterHistoryMove derives the active
 * index and the Modified flag again. Layer ids come from one atomic counter shared by all
 * documents of the process.
 */
#include "document/Document.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

// Layer ids of every document of the process. Documents are decoded on
// worker threads, so the counter is atomic and only ever grows.
std::atomic<uint64_t> g_nextLayerId{1};

uint32_t CanvasSize(int32_t size, const char* name) {
    if (size < 0) throw ArgumentOutOfRangeError(name, "The canvas size must not be negative.");
    return static_cast<uint32_t>(size);
}

// The node of the entry the history stands on; -1 before its first.
int32_t CurrentNode(const HistoryManager<LayerList>& history) {
    const int32_t current = history.Current();
    return current >= 0 ? history.EntryNodeIds()[static_cast<size_t>(current)] : -1;
}

// Before every history move. Every recorded change moves the history off the
// node its file holds, so a document that reads modified there was changed
// by something no entry records, and no move undoes.
void BeforeHistoryMove(Document& doc) {
    // This has to run before the move, as the move changes what AtSavedNode answers.
    // AfterHistoryMove then reads the flag, so returning to the saved node does not clear
    // Modified.
    if (doc.Modified && doc.History.AtSavedNode()) doc.ChangedOutsideHistory = true;
}

}  // namespace

// A size of 0 is accepted; a negative one throws before any layer is made.
Document::Document(std::string name, int32_t width, int32_t height, bool transparent)
    : Name(std::move(name)), Width(width), Height(height) {
    const uint32_t w = CanvasSize(width, "width");
    const uint32_t h = CanvasSize(height, "height");
    std::shared_ptr<Layer> background =
        transparent ? Layer::NewTransparent("Background", w, h) : Layer::NewBlank("Background", w, h);
    background->Id = g_nextLayerId.fetch_add(1);
    Layers.push_back(background);
    ActiveLayerIndex = 0;
    SavedActiveLayerId = background->Id;
    Artboards.push_back(Artboard::CreateDefault("Artboard", width, height));
    Dirty = true;
    ++ChangeCounter;
    // A new document reads unmodified at its first step.
    History.MarkSavedHere();
}

Layer* Document::ActiveLayerRef() const {
    if (ActiveLayerIndex < 0 || static_cast<size_t>(ActiveLayerIndex) >= Layers.size()) return nullptr;
    return Layers[static_cast<size_t>(ActiveLayerIndex)].get();
}

std::optional<uint64_t> Document::ActiveLayerId() const {
    const Layer* active = ActiveLayerRef();
    return active ? std::optional<uint64_t>(active->Id) : std::nullopt;
}

const Layer* Document::GetLayerById(uint64_t id) const {
    const int32_t index = LayerIndexById(id);
    return index < 0 ? nullptr : Layers[static_cast<size_t>(index)].get();
}

Layer* Document::GetLayerByIdMut(uint64_t id) {
    const int32_t index = LayerIndexById(id);
    return index < 0 ? nullptr : Layers[static_cast<size_t>(index)].get();
}

int32_t Document::LayerIndexById(uint64_t id) const { return layerIndex_.Find(Layers, id); }

const Artboard* Document::DefaultArtboard() const { return Artboards.empty() ? nullptr : &Artboards.front(); }

std::string Document::TabLabel() const { return Modified ? Name + " \u25CF" : Name; }

void Document::SetActiveLayer(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= Layers.size()) return;
    ActiveLayerIndex = index;
    SavedActiveLayerId = Layers[static_cast<size_t>(index)]->Id;
}

// Unlike SetActiveLayer, this leaves SavedActiveLayerId alone and falls back to index 0 when the
// id is absent or unknown. With an empty list index 0 is out of range, and ActiveLayerRef gives
// null.
void Document::SetActiveLayerById(bool hasId, uint64_t id) {
    const int32_t index = hasId ? LayerIndexById(id) : -1;
    ActiveLayerIndex = std::max(index, 0);
}

// Only the upper end is clamped; an empty list gives index 0.
void Document::NormalizeActiveLayer() {
    const int32_t last = std::max(static_cast<int32_t>(Layers.size()) - 1, 0);
    ActiveLayerIndex = std::min(ActiveLayerIndex, last);
}

// Layers in the list may carry ids above the shared counter, so the new id must pass both. With
// the counter at 5 and a largest id of 9 the result is 10 and the counter moves to 11; with the
// counter at 20 the result is 20.
uint64_t Document::AllocateLayerId() {
    uint64_t largest = 0;
    for (const auto& layer : Layers) largest = std::max(largest, layer->Id);
    // Raising the counter and taking an id from it is one step, so two
    // threads can never be handed the same id.
    uint64_t current = g_nextLayerId.load();
    for (;;) {
        const uint64_t id = largest != 0 ? std::max(current, largest + 1) : current;
        // A failed exchange reloads current with the counter's present value, and the next round
        // computes the id afresh from it.
        if (g_nextLayerId.compare_exchange_weak(current, id + 1)) return id;
    }
}

// Reserves nothing: another thread may take this id before the caller does.
uint64_t Document::PeekNextLayerId() { return g_nextLayerId.load(); }

void Document::MergeDirtyRect(const PixelRect& rect) { DirtyRect = DirtyRect ? DirtyRect->Union(rect) : rect; }

void Document::ExpandDirty(uint32_t x, uint32_t y, float radius) {
    // The radius is at least 1, so even a radius of 0 marks the pixel and its neighbours. The sums
    // are 64-bit, so a saturated radius cannot overflow them.
    const int64_t r = std::max<int64_t>(SaturateToInt32(radius), 1);
    // The last column and row compared as unsigned: an empty canvas clamps
    // nothing.
    const int64_t cx = std::min<uint32_t>(x, static_cast<uint32_t>(int64_t{Width} - 1));
    const int64_t cy = std::min<uint32_t>(y, static_cast<uint32_t>(int64_t{Height} - 1));
    const int64_t x0 = std::max<int64_t>(cx - r, 0);
    const int64_t y0 = std::max<int64_t>(cy - r, 0);
    // The far edge is exclusive, hence the + 1: on a canvas 100 wide, x = 50 with radius 3 marks
    // 47 up to 54, seven columns. An x of 500 is first pulled back to 99 and marks 96 up to 100.
    const int64_t x1 = std::max<int64_t>(std::min<int64_t>(cx + r + 1, Width), 0);
    const int64_t y1 = std::max<int64_t>(std::min<int64_t>(cy + r + 1, Height), 0);
    // Only an empty canvas gives an empty rectangle; it marks nothing.
    if (x0 >= x1 || y0 >= y1) return;
    MergeDirtyRect(
        {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1)});
    ExpandActiveLayerRect(x0, y0, x1, y1, 0);
}

void Document::ExpandDirtyRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t pad, const Layer* marked) {
    if (x0 >= x1 || y0 >= y1) return;
    const int64_t w = std::max(Width, 0);
    const int64_t h = std::max(Height, 0);
    const int64_t a = std::clamp<int64_t>(int64_t{x0} - pad, 0, w);
    const int64_t b = std::clamp<int64_t>(int64_t{y0} - pad, 0, h);
    // Using a as the lower bound keeps the range from turning inside out. A rectangle wholly to
    // the right of the canvas gives a = c = w and is dropped by the next test.
    const int64_t c = std::clamp<int64_t>(int64_t{x1} + pad, a, w);
    const int64_t d = std::clamp<int64_t>(int64_t{y1} + pad, b, h);
    if (a >= c || b >= d) return;
    MergeDirtyRect(
        {static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c), static_cast<int32_t>(d)});
    // Without padding the active layer's share is already in LayerDirtyRects. With padding the
    // share is larger than what was marked, so it still has to be merged.
    if (pad == 0 && marked && marked == ActiveLayerRef()) return;
    // The unclipped rectangle is passed on, because a layer may reach beyond the canvas and is
    // clipped to its own size later.
    ExpandActiveLayerRect(x0, y0, x1, y1, pad);
}

void Document::ExpandActiveLayerRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t pad) {
    const Layer* layer = ActiveLayerRef();
    if (!layer) return;
    const int64_t ox = Layer::WholePixels(layer->OffsetX);
    const int64_t oy = Layer::WholePixels(layer->OffsetY);
    // Canvas to layer pixels: with an offset of 20 and a pad of 2, canvas columns 30 to 40 become
    // layer columns 8 to 22.
    MergeLayerDirtyRect(*layer, x0 - ox - pad, y0 - oy - pad, x1 + pad - ox, y1 + pad - oy);
}

void Document::MergeLayerDirtyRect(const Layer& layer, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Rectangles are 32-bit: a layer wider than that is tracked to its limit.
    const PixelRect rect = PixelRect::Clamped(x0, y0, x1, y1, layer.Width, layer.Height);
    if (rect.IsEmpty()) return;
    // try_emplace leaves an existing entry untouched, so a layer that is already dirty gets the
    // union and its earlier rectangle is not lost.
    auto [it, inserted] = LayerDirtyRects.try_emplace(layer.Id, rect);
    if (!inserted) it->second = it->second.Union(rect);
}

void Document::MarkLayerPixelsChanged(Layer& layer, const PixelRect& rect) {
    layer.MarkContentChanged();
    layer.EffectCache.InvalidateRegion(rect);
    MergeLayerDirtyRect(layer, rect.X0, rect.Y0, rect.X1, rect.Y1);
}

void Document::MarkLayerPixelsChanged(Layer& layer) {
    const int32_t w = static_cast<int32_t>(std::min<uint32_t>(layer.Width, INT32_MAX));
    const int32_t h = static_cast<int32_t>(std::min<uint32_t>(layer.Height, INT32_MAX));
    MarkLayerPixelsChanged(layer, {0, 0, w, h});
}

// Touches neither DirtyRect, Dirty nor ChangeCounter.
void Document::InvalidateFullEffectOutput() { EffectDirtyRect = PixelRect{0, 0, Width, Height}; }

// Sets Modified but not ChangedOutsideHistory, so a caller that records an entry can still undo
// back to an unmodified document.
void Document::MarkStructuralChange() {
    Dirty = true;
    ++ChangeCounter;
    DirtyRect = PixelRect{0, 0, Width, Height};
    Modified = true;
}

// Modified and ChangeCounter stay: having recomposited a document does not mean it is saved.
void Document::ClearDirty() {
    Dirty = false;
    DirtyRect.reset();
    EffectDirtyRect.reset();
    LayerDirtyRects.clear();
    for (const auto& layer : Layers) layer->Dirty = false;
}

std::optional<Guid> Document::LinkLayers(std::span<const uint64_t> ids) {
    // The set drops repeated ids, so one layer named twice does not count as two. Unknown ids are
    // skipped, and with fewer than two layers left nothing is changed.
    const std::set<uint64_t> wanted(ids.begin(), ids.end());
    std::vector<Layer*> found;
    for (uint64_t id : wanted)
        if (Layer* layer = GetLayerByIdMut(id)) found.push_back(layer);
    if (found.size() < 2) return std::nullopt;

    std::set<Guid> groups;
    for (const Layer* layer : found)
        if (layer->LinkGroupId) groups.insert(*layer->LinkGroupId);
    const Guid link = Guid::NewGuid();
    for (const auto& layer : Layers) {
        const bool isFound = std::find(found.begin(), found.end(), layer.get()) != found.end();
        // Existing groups are joined whole. If A and B are linked and A is now linked with C, all
        // three get the new id; otherwise B would keep a group of its own.
        if (isFound || (layer->LinkGroupId && groups.contains(*layer->LinkGroupId))) layer->LinkGroupId = link;
    }
    return link;
}

bool Document::UnlinkLayer(uint64_t id) {
    Layer* layer = GetLayerByIdMut(id);
    if (!layer || !layer->LinkGroupId) return false;
    const Guid old = *layer->LinkGroupId;
    layer->LinkGroupId.reset();
    Layer* last = nullptr;
    int count = 0;
    for (const auto& other : Layers) {
        if (other->LinkGroupId == old) {
            last = other.get();
            ++count;
        }
    }
    // A group of one is no link: unlinking A from a pair clears B as well, while a group of three
    // leaves the other two linked.
    if (count == 1) last->LinkGroupId.reset();
    return true;
}

void Document::ValidateArtboards() const {
    if (Artboards.empty()) throw InvalidOperationError("Document must contain at least one artboard.");
    std::set<Guid> seen;
    for (const Artboard& artboard : Artboards) {
        // The insert both tests for a duplicate and fills the set that the layer check below
        // relies on, so the artboards must all be gone through first.
        if (artboard.Id.IsEmpty() || !seen.insert(artboard.Id).second)
            throw InvalidOperationError("Duplicate or empty artboard identity " + artboard.Id.ToString() + ".");
        if (artboard.Width == 0 || artboard.Height == 0)
            throw InvalidOperationError("Artboard " + artboard.Name + " has zero bounds.");
    }
    for (const auto& layer : Layers) {
        if (layer->ArtboardId && !seen.contains(*layer->ArtboardId))
            throw InvalidOperationError("Layer " + std::to_string(layer->Id) + " references missing artboard " +
                                        layer->ArtboardId->ToString() + ".");
    }
}

float Document::GlobalLightAngle() const {
    for (const auto& layer : Layers)
        if (layer->HasGlobalLightAngle) return layer->GlobalLightAngle;
    return 120;
}

void Document::SetGlobalLightAngle(float degrees) {
    if (Layers.empty()) return;
    // The same search as in GlobalLightAngle, so the value stored here is the one read back. With
    // no layers there is nowhere to store it.
    Layer* carrier = Layers.front().get();
    for (const auto& layer : Layers) {
        if (layer->HasGlobalLightAngle) {
            carrier = layer.get();
            break;
        }
    }
    // fmod keeps the sign: 750 gives 30, and -30 stays -30 until the next line makes it 330.
    float reduced = std::fmod(degrees, 360.0f);
    if (reduced < 0) reduced += 360.0f;
    // A tiny negative angle rounds up to 360 when shifted.
    if (reduced >= 360.0f) reduced = 0;
    carrier->GlobalLightAngle = reduced;
    carrier->HasGlobalLightAngle = true;
    for (const auto& layer : Layers) layer->EffectCache.Invalidate();
}

void Document::AfterHistoryMove() {
    // The move may have replaced or shifted layers, so the old index means nothing now; the
    // remembered id decides.
    SetActiveLayerById(SavedActiveLayerId.has_value(), SavedActiveLayerId.value_or(0));
    NormalizeActiveLayer();
    Dirty = true;
    ++ChangeCounter;
    Modified = !History.AtSavedNode() || ChangedOutsideHistory;
}

void MarkUnrecordedChange(Document& doc) {
    doc.Modified = true;
    // With Modified alone, AfterHistoryMove would clear it again on reaching the saved node.
    doc.ChangedOutsideHistory = true;
}

void MarkSaved(Document& doc) {
    doc.Modified = false;
    doc.ChangedOutsideHistory = false;
    doc.History.MarkSavedHere();
}

// Modified is left as it is, and no later move can arrive at a saved step.
void MarkSavedWithLosses(Document& doc) { doc.History.ForgetSavedNode(); }

void Document::Undo() {
    LastFadeOperation.reset();
    BeforeHistoryMove(*this);
    History.Undo(Layers);
    AfterHistoryMove();
}

void Document::Redo() {
    LastFadeOperation.reset();
    BeforeHistoryMove(*this);
    History.Redo(Layers);
    AfterHistoryMove();
}

// Only the newest edit can be faded: a move through the history keeps the
// fade where it stays on that edit, and drops it where the fade's before
// and after pixels would be blended over another state.
void Document::JumpToHistory(int32_t index) {
    BeforeHistoryMove(*this);
    // The node has to be read before the move. A jump to the step the document already stands on
    // leaves it equal and keeps the fade.
    const int32_t node = CurrentNode(History);
    History.JumpTo(index, Layers);
    if (CurrentNode(History) != node) LastFadeOperation.reset();
    AfterHistoryMove();
}

bool Document::RestoreHistorySnapshot(int32_t snapshotId) {
    BeforeHistoryMove(*this);
    const int32_t node = CurrentNode(History);
    // A refused restore returns here, leaving the fade, the active layer and the change counter as
    // they were.
    if (!History.RestoreSnapshot(snapshotId, Layers)) return false;
    if (CurrentNode(History) != node) LastFadeOperation.reset();
    AfterHistoryMove();
    return true;
}

void Document::ClearHistory() {
    History.Clear();
    // The content stays: unmodified, it is what its file holds.
    if (!Modified) History.MarkSavedHere();
    TopDeclaredMetadata.reset();
    LastFadeOperation.reset();
}

}  // namespace zamo
