#include "document/LayerIdIndex.h"

namespace zamo {
namespace {

// Below this many layers a scan costs less than locking and hashing.
constexpr size_t ScannedLength = 32;

int32_t Scan(const LayerList& layers, uint64_t id) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->Id == id) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int32_t LayerIdIndex::Find(const LayerList& layers, uint64_t id) const {
    if (layers.size() < ScannedLength) return Scan(layers, id);
    const std::lock_guard lock(mutex_);
    if (const auto known = positions_.find(id); known != positions_.end()) {
        const size_t at = known->second;
        if (at < layers.size() && layers[at]->Id == id) return static_cast<int32_t>(at);
        positions_.erase(known);
    }
    const int32_t found = Scan(layers, id);
    if (found < 0) return -1;
    // Ids of removed layers stay behind until the map outgrows the list.
    if (positions_.size() > 2 * layers.size()) positions_.clear();
    positions_.emplace(id, static_cast<size_t>(found));
    return found;
}

}  // namespace zamo
