/*
 * Records an edit of the layer stack in the document's history together with the choice of layers
 * before and after it. Both public functions work out the two choices and pass them to Push, which
 * wraps the undo and redo actions so that each also sets its side's choice. They run after the
 * edit, since they take the document's current active layer as the later side.
 */
#include "document/LayerStackAction.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zamo {
namespace {

struct LayerChoice {
    std::optional<uint64_t> Active;
    std::vector<uint64_t> Chosen;
};

// The chosen ids are kept only if previousActive is among them: with {3, 5} chosen, 5 gives {3, 5}
// but 7 gives {7}. Without a previous active layer the choice is empty.
LayerChoice ChoiceBefore(const Document& doc, std::optional<uint64_t> previousActive) {
    const std::vector<uint64_t>& chosen = doc.ChosenLayerIds;
    LayerChoice before{previousActive, {}};
    if (previousActive)
        before.Chosen = std::find(chosen.begin(), chosen.end(), *previousActive) != chosen.end()
                            ? chosen
                            : std::vector<uint64_t>{*previousActive};
    return before;
}

void Push(Document& doc, Document::LayerAction undo, Document::LayerAction redo, std::string description, int64_t bytes,
          LayerChoice before, LayerChoice after) {
    auto sides = std::make_shared<const std::pair<LayerChoice, LayerChoice>>(std::move(before), std::move(after));
    // The stored actions keep this plain pointer, so the document must stay at the same address
    // for as long as they can run.
    Document* target = &doc;
    const auto take = [target](const LayerChoice& choice) {
        target->SavedActiveLayerId = choice.Active;
        target->ChosenLayerIds = choice.Chosen;
    };
    doc.PushAction(
        [undo = std::move(undo), take, sides](LayerList& layers) {
            // The layers change first, so the recorded choice is what remains if the action alters
            // it.
            undo(layers);
            take(sides->first);
        },
        [redo = std::move(redo), take, sides](LayerList& layers) {
            redo(layers);
            take(sides->second);
        },
        std::move(description), bytes);
    take(sides->second);
}

}  // namespace

void PushLayerStackAction(Document& doc, Document::LayerAction undo, Document::LayerAction redo,
                          std::string description, int64_t bytes, std::optional<uint64_t> previousActive,
                          bool keepChoice) {
    LayerChoice before = ChoiceBefore(doc, previousActive);
    const std::optional<uint64_t> active = doc.ActiveLayerId();
    LayerChoice after{active, {}};
    // keepChoice has effect only while the active layer is the same as before the edit.
    if (active) after.Chosen = keepChoice && active == previousActive ? before.Chosen : std::vector<uint64_t>{*active};
    Push(doc, std::move(undo), std::move(redo), std::move(description), bytes, std::move(before), std::move(after));
}

void PushLayerStackAction(Document& doc, Document::LayerAction undo, Document::LayerAction redo,
                          std::string description, int64_t bytes, std::optional<uint64_t> previousActive,
                          std::vector<uint64_t> chosenAfter) {
    LayerChoice before = ChoiceBefore(doc, previousActive);
    Push(doc, std::move(undo), std::move(redo), std::move(description), bytes, std::move(before),
         LayerChoice{doc.ActiveLayerId(), std::move(chosenAfter)});
}

}  // namespace zamo
