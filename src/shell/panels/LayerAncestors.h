#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>

namespace zamo {

// Calls step with each ancestor id of a layer, nearest first, while it
// answers true; a cycle or a missing parent ends the walk.
template <typename Parent, typename Step>
void WalkLayerAncestors(std::optional<uint64_t> parent, Parent&& parentOf, Step&& step) {
    std::unordered_set<uint64_t> seen;
    while (parent && seen.insert(*parent).second) {
        if (!step(*parent)) return;
        parent = parentOf(*parent);
    }
}

}  // namespace zamo
