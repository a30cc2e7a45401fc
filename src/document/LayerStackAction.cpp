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

}  // namespace

void PushLayerStackAction(Document& doc, Document::LayerAction undo, Document::LayerAction redo,
                          std::string description, int64_t bytes, std::optional<uint64_t> previousActive,
                          bool keepChoice) {
    const std::vector<uint64_t>& chosen = doc.ChosenLayerIds;
    const auto isChosen = [&chosen](uint64_t id) {
        return std::find(chosen.begin(), chosen.end(), id) != chosen.end();
    };
    const std::optional<uint64_t> active = doc.ActiveLayerId();
    LayerChoice before{previousActive, {}};
    if (previousActive) before.Chosen = isChosen(*previousActive) ? chosen : std::vector<uint64_t>{*previousActive};
    LayerChoice after{active, {}};
    if (active) after.Chosen = keepChoice && active == previousActive ? before.Chosen : std::vector<uint64_t>{*active};
    auto sides = std::make_shared<const std::pair<LayerChoice, LayerChoice>>(std::move(before), std::move(after));
    Document* target = &doc;
    const auto take = [target](const LayerChoice& choice) {
        target->SavedActiveLayerId = choice.Active;
        target->ChosenLayerIds = choice.Chosen;
    };
    doc.PushAction(
        [undo = std::move(undo), take, sides](LayerList& layers) {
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

}  // namespace zamo
