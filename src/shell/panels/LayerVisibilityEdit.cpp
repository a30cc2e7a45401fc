/*
 * Changes layer visibility in a document and records one history action for the batch. Only layers
 * that really change reach the shared list that undo and redo read.
 */
#include "shell/panels/LayerVisibilityEdit.h"

#include <memory>

#include "document/Document.h"

namespace zamo {

namespace {

using Changes = std::vector<std::pair<uint64_t, bool>>;

void SetById(LayerList& layers, const Changes& changes, bool forward) {
    for (const auto& [id, visible] : changes)
        for (const auto& layer : layers)
            if (layer && layer->Id == id) layer->Visible = forward ? visible : !visible;
}

}  // namespace

int ApplyLayerVisibility(Document& document, const Changes& changes, std::string description) {
    auto applied = std::make_shared<Changes>();
    for (const auto& [id, visible] : changes) {
        Layer* layer = document.GetLayerByIdMut(id);
        if (!layer || layer->Visible == visible) continue;
        layer->Visible = visible;
        applied->emplace_back(id, visible);
    }
    if (applied->empty()) return 0;
    document.Dirty = true;
    document.Modified = true;
    ++document.ChangeCounter;
    // Undo inverts each stored flag: an entry (7, false) hid layer 7, so undo shows it. This holds
    // because layers already in the wanted state never entered the list.
    document.PushAction([applied](LayerList& layers) { SetById(layers, *applied, false); },
                        [applied](LayerList& layers) { SetById(layers, *applied, true); }, std::move(description), 0);
    return static_cast<int>(applied->size());
}

}  // namespace zamo
