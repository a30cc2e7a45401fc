#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "document/ChosenLayers.h"
#include "document/DurvLayerHierarchyException.h"
#include "document/LayerOps.h"
#include "document/LayerStackAction.h"
#include "engine/Engine.h"
#include "engine/EngineLayerList.h"

namespace zamo {
namespace {

// The layers in the order of ids (bottom first), or nothing when ids does
// not name every layer exactly once. One pass over each, so a stack of
// hundreds of layers is put in order as cheaply as it is read.
std::optional<LayerList> InOrder(const LayerList& layers, std::span<const uint64_t> ids) {
    if (ids.size() != layers.size()) return std::nullopt;
    std::unordered_map<uint64_t, const std::shared_ptr<Layer>*> byId;
    byId.reserve(layers.size());
    for (const auto& layer : layers) byId.emplace(layer->Id, &layer);
    LayerList sorted;
    sorted.reserve(layers.size());
    for (uint64_t id : ids) {
        auto it = byId.find(id);
        if (it == byId.end() || !it->second) return std::nullopt;
        sorted.push_back(*it->second);
        it->second = nullptr;  // named twice is not an order
    }
    return sorted;
}

// Puts the layers into the order of ids (bottom first); an order that no
// longer names every layer leaves the stack as it is.
void Reorder(LayerList& layers, const std::vector<uint64_t>& ids) {
    if (std::optional<LayerList> sorted = InOrder(layers, ids)) layers = std::move(*sorted);
}

}  // namespace

uint64_t EngineLayerList::DuplicateLayerUndoable(uint64_t id) {
    const std::vector<uint64_t> copies = DuplicateLayersUndoable(std::span<const uint64_t>(&id, 1));
    return copies.empty() ? 0 : copies.front();
}

std::vector<uint64_t> EngineLayerList::DuplicateLayersUndoable(std::span<const uint64_t> ids) {
    Document& document = engine_.RecordingDocument();
    const std::optional<uint64_t> previousActive = document.ActiveLayerId();
    // One source's copies: the copy with the copies of a group's layers
    // below it, bottom first, and where they went.
    struct Copied {
        uint64_t Source;
        int32_t At;
        LayerList Copies;
    };
    auto copied = std::make_shared<std::vector<Copied>>();
    std::vector<uint64_t> copyIds;
    std::optional<uint64_t> activeCopy;
    for (const uint64_t id : ChosenLayers::Outermost(document, ids)) {
        const size_t before = document.Layers.size();
        DuplicateLayer(id);
        const int32_t added = static_cast<int32_t>(document.Layers.size() - before);
        const int32_t index = document.LayerIndexById(ActiveLayerId());
        if (added <= 0 || index + 1 < added) continue;
        const int32_t at = index + 1 - added;
        copied->push_back(
            {id, at,
             LayerOps::CloneLayers(LayerList(document.Layers.begin() + at, document.Layers.begin() + (index + 1)))});
        copyIds.push_back(copied->back().Copies.back()->Id);
        if (previousActive && document.LayerIsDescendantOf(*previousActive, id)) activeCopy = copyIds.back();
    }
    if (copied->empty()) return {};
    document.SetActiveLayer(document.LayerIndexById(activeCopy.value_or(copyIds.back())));
    std::shared_ptr<const std::vector<Copied>> sources = copied;
    // Redo puts each source's copies back above it, found by id (a group is
    // the top of its subtree), in the order they were made; the recorded
    // position serves when the source is gone.
    PushLayerStackAction(
        document,
        [sources](LayerList& layers) {
            for (const Copied& c : *sources)
                std::erase_if(layers, [&](const auto& l) { return LayerOps::FindLayerIn(c.Copies, l->Id) != nullptr; });
        },
        [sources](LayerList& layers) {
            for (const Copied& c : *sources) {
                const uint64_t id = c.Source;
                auto source = std::find_if(layers.begin(), layers.end(), [id](const auto& l) { return l->Id == id; });
                const auto position = source != layers.end() ? static_cast<size_t>(source - layers.begin()) + 1
                                                             : std::min(static_cast<size_t>(c.At), layers.size());
                const LayerList back = LayerOps::CloneLayers(c.Copies);
                layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(position), back.begin(), back.end());
            }
        },
        copied->size() == 1 ? "Duplicate Layer: " + copied->front().Copies.back()->Name : "Duplicate Layers", 0,
        previousActive, copyIds);
    return copyIds;
}

bool EngineLayerList::RenameLayer(uint64_t id, std::string name) {
    Layer* layer = Doc().GetLayerByIdMut(id);
    if (!layer || name.empty() || name == layer->Name) return false;
    Document& document = engine_.RecordingDocument();
    auto setName = [id](std::string value) {
        return [id, value = std::move(value)](LayerList& layers) {
            if (Layer* named = LayerOps::FindLayerIn(layers, id)) named->Name = value;
        };
    };
    std::string before = std::move(layer->Name);
    layer->Name = name;
    document.Modified = true;
    ++document.ChangeCounter;
    document.PushAction(setName(std::move(before)), setName(name), "Rename Layer: " + name, 0);
    return true;
}

bool EngineLayerList::ArrangeLayers(std::span<const uint64_t> topFirst, std::string description) {
    Document& document = engine_.RecordingDocument();
    const std::vector<uint64_t> before = GetAllLayerIds();
    if (!TakeWholeOrder(topFirst)) {
        // Selection-sorts a copy of the order the caller sees, moving each
        // layer the engine takes into its wanted place; a refused step leaves
        // the engine's order apart from the wanted one, which the caller sees.
        std::vector<uint64_t> rows(before.rbegin(), before.rend());
        const auto count = static_cast<int32_t>(rows.size());
        for (int32_t i = 0; i < count && i < static_cast<int32_t>(topFirst.size()); ++i) {
            const uint64_t wanted = topFirst[static_cast<size_t>(i)];
            if (rows[static_cast<size_t>(i)] == wanted) continue;
            auto it = std::find(rows.begin() + i + 1, rows.end(), wanted);
            if (it == rows.end()) continue;
            MoveLayer(wanted, count - 1 - i);
            rows.erase(it);
            rows.insert(rows.begin() + i, wanted);
        }
    }
    const std::vector<uint64_t> after = GetAllLayerIds();
    if (before == after) return false;
    // The order by id, so undo puts every layer back whatever happened to
    // the indexes in between.
    PushLayerStackAction(
        document, [before](LayerList& layers) { Reorder(layers, before); },
        [after](LayerList& layers) { Reorder(layers, after); }, std::move(description), 0, document.ActiveLayerId(),
        true);
    return true;
}

bool EngineLayerList::TakeWholeOrder(std::span<const uint64_t> topFirst) {
    engine_.History().CommitPendingStrokeHistory();
    Document& document = Doc();
    const std::vector<uint64_t> bottomFirst(topFirst.rbegin(), topFirst.rend());
    std::optional<LayerList> sorted = InOrder(document.Layers, bottomFirst);
    if (!sorted) return false;
    const std::optional<uint64_t> activeId = document.ActiveLayerId();
    std::swap(document.Layers, *sorted);
    try {
        document.ValidateLayerHierarchy();
    } catch (const DurvLayerHierarchyException&) {
        std::swap(document.Layers, *sorted);
        return false;
    }
    if (activeId) document.SetActiveLayer(document.LayerIndexById(*activeId));
    document.MarkStructuralChange();
    AfterLayerListChange();
    return true;
}

void EngineLayerList::PreviewLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes) {
    Document& document = Doc();
    for (const auto& [id, visible] : changes) {
        Layer* layer = document.GetLayerByIdMut(id);
        if (!layer || layer->Visible == visible) continue;
        layer->Visible = visible;
        engine_.Rendering().BumpLayerPropertyGeneration(id);
        document.Dirty = true;
    }
}

int EngineLayerList::SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description) {
    using Changes = std::vector<std::pair<uint64_t, bool>>;
    Document& document = engine_.RecordingDocument();
    auto applied = std::make_shared<Changes>();
    for (const auto& [id, visible] : changes) {
        Layer* layer = document.GetLayerByIdMut(id);
        if (!layer || layer->Visible == visible) continue;
        layer->Visible = visible;
        applied->emplace_back(id, visible);
        engine_.Rendering().BumpLayerPropertyGeneration(id);
    }
    if (applied->empty()) return 0;
    document.Dirty = true;
    document.Modified = true;
    ++document.ChangeCounter;
    auto set = [applied](bool forward) {
        return [applied, forward](LayerList& layers) {
            for (const auto& [id, visible] : *applied)
                if (Layer* layer = LayerOps::FindLayerIn(layers, id)) layer->Visible = forward ? visible : !visible;
        };
    };
    document.PushAction(set(false), set(true), std::move(description), 0);
    return static_cast<int>(applied->size());
}

}  // namespace zamo
