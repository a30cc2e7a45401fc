#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zamo {

class Document;

// Sets the visibility of several layers as one undo entry named
// `description`. The entry addresses layers by id, so undoing it after the
// stack was reordered still reaches the right layers, and however many
// layers change, exactly one entry is recorded (no older entry is pushed out
// of the bounded history for each of them). Layers already in the wanted
// state, and ids no layer has, are left out; nothing is recorded when
// nothing changes. Returns the number of layers changed.
int ApplyLayerVisibility(Document& document, const std::vector<std::pair<uint64_t, bool>>& changes,
                         std::string description);

}  // namespace zamo
