#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace zamo {

// Document::PushAction for an edit of the layer stack, which also records
// the choice of layers on either side of it (Document::ChosenLayerIds):
// before it previousActive, with the layers chosen along with it; after it
// the active layer alone, as the layers panel leaves it after every edit of
// the stack, or with keepChoice (an edit that only reorders the layers it
// was given) the same choice as before. Undo and redo give the choice back
// with the layers.
void PushLayerStackAction(Document& doc, Document::LayerAction undo, Document::LayerAction redo,
                          std::string description, int64_t bytes, std::optional<uint64_t> previousActive,
                          bool keepChoice = false);
// The same with the layers chosen after the edit given (the active layer
// among them), as an edit that leaves several new layers chosen needs.
void PushLayerStackAction(Document& doc, Document::LayerAction undo, Document::LayerAction redo,
                          std::string description, int64_t bytes, std::optional<uint64_t> previousActive,
                          std::vector<uint64_t> chosenAfter);

}  // namespace zamo
