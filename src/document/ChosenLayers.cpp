/*
 * Works out which of several chosen layers an edit really touches, and deletes them as one
 * undoable step. Outermost reduces the chosen ids to the layers that stand for themselves, and
 * both the count and the deletion build on it. Delete validates the hierarchy, marks positions,
 * records copies, erases the layers, settles the active layer and only then hands its undo and
 * redo to PushLayerStackAction. The copies have to be taken while the layers are still in the
 * list.
 */
#include "document/ChosenLayers.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "document/Document.h"
#include "document/LayerStackAction.h"

namespace zamo::ChosenLayers {

std::vector<uint64_t> Outermost(const Document& doc, std::span<const uint64_t> ids) {
    std::vector<uint64_t> outermost;
    for (const auto& layer : doc.Layers) {
        const uint64_t id = layer->Id;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
        // The test other != id is needed because LayerIsDescendantOf counts a layer as lying below
        // itself; without it no layer would be outermost.
        const bool inside = std::any_of(
            ids.begin(), ids.end(), [&](uint64_t other) { return other != id && doc.LayerIsDescendantOf(id, other); });
        if (!inside) outermost.push_back(id);
    }
    return outermost;
}

size_t RemovedCount(const Document& doc, std::span<const uint64_t> ids) {
    size_t removed = 0;
    // Outermost subtrees never overlap, so no layer is counted twice: a group of two layers chosen
    // together with one of them gives 3, not 4.
    for (const uint64_t id : Outermost(doc, ids)) {
        const auto [first, end] = doc.SubtreeRange(id);
        removed += static_cast<size_t>(end - first);
    }
    return removed;
}

bool Delete(Document& doc, std::span<const uint64_t> ids) {
    doc.ValidateLayerHierarchy();
    if (ids.empty()) return false;
    // Which list positions go: a layer inside another chosen one is in that
    // one's subtree already.
    std::vector<bool> removing(doc.Layers.size(), false);
    // An unknown id throws here, before anything in the document has changed. Overlapping ranges
    // just set the same flags again.
    for (const uint64_t id : ids) {
        const auto [start, end] = doc.SubtreeRange(id);
        std::fill(removing.begin() + start, removing.begin() + end, true);
    }
    const std::vector<uint64_t> outermost = Outermost(doc, ids);
    const std::string description =
        outermost.size() == 1 ? "Delete Layer: " + doc.GetLayerById(outermost.front())->Name : "Delete Layers";
    const std::optional<uint64_t> previousActive = doc.ActiveLayerId();

    // Each run of removed positions with where it began, bottom first: undo
    // puts the runs back in that order, each at its old position.
    using Run = std::pair<size_t, LayerList>;
    auto runs = std::make_shared<std::vector<Run>>();
    auto gone = std::make_shared<std::set<uint64_t>>();
    for (size_t i = 0; i < doc.Layers.size(); ++i) {
        if (!removing[i]) continue;
        // A new run starts wherever the position below stays. Removing 1, 2 and 4 of six layers
        // gives a run of two at 1 and a run of one at 4; undo inserts at 1 first, which makes 4
        // the right position again.
        if (i == 0 || !removing[i - 1]) runs->emplace_back(i, LayerList{});
        runs->back().second.push_back(Layer::CloneLayer(*doc.Layers[i]));
        gone->insert(doc.Layers[i]->Id);
    }
    int64_t bytes = 0;
    for (const Run& run : *runs) bytes += LayerOps::EstimateLayerListSnapshotBytes(run.second);
    // There is at least one run: ids is not empty, and each id's range holds at least the layer
    // itself.
    const size_t first = runs->front().first;
    const bool activeRemoved = previousActive && gone->contains(*previousActive);
    std::erase_if(doc.Layers, [&](const auto& layer) { return gone->contains(layer->Id); });

    std::optional<uint64_t> newActive = previousActive;
    if (activeRemoved)
        newActive = doc.Layers.empty()
                        ? std::nullopt
                        : std::optional<uint64_t>(doc.Layers[std::min(doc.Layers.size() - 1, first)]->Id);
    doc.SetActiveLayerById(newActive.has_value(), newActive.value_or(0));
    doc.MarkStructuralChange();

    auto undo = [runs = std::shared_ptr<const std::vector<Run>>(runs)](LayerList& layers) {
        for (const auto& [at, run] : *runs) {
            const size_t position = std::min(at, layers.size());
            // Cloned again on each undo, so edits made to the restored layers never reach the
            // recorded run.
            LayerList copies = LayerOps::CloneLayers(run);
            layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(position), copies.begin(), copies.end());
        }
    };
    auto redo = [gone = std::shared_ptr<const std::set<uint64_t>>(gone)](LayerList& layers) {
        std::erase_if(layers, [&](const auto& layer) { return gone->contains(layer->Id); });
    };
    PushLayerStackAction(doc, std::move(undo), std::move(redo), description, bytes, previousActive);
    return true;
}

}  // namespace zamo::ChosenLayers
