#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "document/Layer.h"

namespace zamo {

// Where each layer of a long list was last found by id, so that lookups per
// row or per frame do not scan the list. The list is public and changes in
// many ways (adds, removals, reorders, a history move or a load replacing
// it), so a remembered position is trusted only while the layer there still
// has the id; otherwise one scan finds it and remembers the new position.
// Short lists are scanned, which is faster than the map there. Safe to call
// from several threads at once, as the document's const lookups are.
class LayerIdIndex {
public:
    // The list position of the layer with the id (ids are unique in a
    // document), or -1.
    int32_t Find(const LayerList& layers, uint64_t id) const;

private:
    mutable std::mutex mutex_;
    mutable std::unordered_map<uint64_t, size_t> positions_;
};

}  // namespace zamo
