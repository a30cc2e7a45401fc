/*
 * Checks that the flat layer list encodes a proper tree, and answers ancestry and subtree
 * questions about it. Validation first proves that ids are unique and parent chains sound, then
 * rebuilds the one order the tree allows and compares the list with it. In that order a group
 * follows everything inside it, which is what lets a subtree be given as a single index range.
 */
#include <unordered_map>
#include <unordered_set>

#include "document/Document.h"
#include "document/DurvLayerHierarchyException.h"

namespace zamo {

void Document::ValidateLayerHierarchy() const {
    std::unordered_map<uint64_t, const Layer*> byId;
    for (const auto& layer : Layers)
        if (!byId.emplace(layer->Id, layer.get()).second)
            throw DurvLayerHierarchyException::DuplicateLayerId(layer->Id);

    for (const auto& layer : Layers) {
        if (!layer->ParentId) continue;
        const uint64_t parentId = *layer->ParentId;
        if (parentId == layer->Id) throw DurvLayerHierarchyException::SelfParent(layer->Id);
        auto parent = byId.find(parentId);
        if (parent == byId.end()) throw DurvLayerHierarchyException::MissingParent(layer->Id, parentId);
        if (parent->second->Type != LayerType::Group)
            throw DurvLayerHierarchyException::ParentIsNotGroup(layer->Id, parentId);
        // For A inside B inside A, the set starts as {A}, takes B, and then refuses A, which is
        // reported as the cycle.
        std::unordered_set<uint64_t> visited{layer->Id};
        for (const Layer* at = layer.get(); at->ParentId;) {
            const uint64_t next = *at->ParentId;
            if (!visited.insert(next).second) throw DurvLayerHierarchyException::Cycle(next);
            auto found = byId.find(next);
            // A missing parent further up is reported when the outer loop checks the layer that
            // names it.
            if (found == byId.end()) break;
            at = found->second;
        }
    }

    // The expected order: each root's subtree in post-order, children in list
    // order. Built without recursion so deep nesting cannot exhaust the stack.
    std::unordered_map<uint64_t, std::vector<const Layer*>> children;
    // Children are gathered in list order, so siblings may stand in any order as long as their
    // subtrees stay whole.
    for (const auto& layer : Layers)
        if (layer->ParentId) children[*layer->ParentId].push_back(layer.get());
    std::vector<uint64_t> expected;
    expected.reserve(Layers.size());
    struct Frame {
        const Layer* Node;
        size_t NextChild;
    };
    std::vector<Frame> stack;
    for (const auto& root : Layers) {
        if (root->ParentId) continue;
        stack.push_back({root.get(), 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            auto kids = children.find(top.Node->Id);
            if (kids != children.end() && top.NextChild < kids->second.size()) {
                // The index advances before the push, because the push may reallocate the stack
                // and leave top dangling.
                const Layer* child = kids->second[top.NextChild++];
                stack.push_back({child, 0});
            } else {
                expected.push_back(top.Node->Id);
                stack.pop_back();
            }
        }
    }
    // With A and B inside group G, the list A, B, G passes. G, A, B fails at index 0, where A is
    // expected, and the error names G.
    for (size_t i = 0; i < Layers.size(); ++i)
        if (i >= expected.size() || expected[i] != Layers[i]->Id)
            throw DurvLayerHierarchyException::NonContiguousSubtree(Layers[i]->Id);
}

namespace {

// Follows parents from id until ancestorId; find maps an id to its layer or
// null. A broken list may hold a cycle: no chain is longer than the list.
template <typename Find>
bool IsDescendant(uint64_t id, uint64_t ancestorId, size_t layerCount, const Find& find) {
    // A layer counts as its own descendant, since equal ids end the loop before any lookup.
    for (size_t steps = 0; id != ancestorId; ++steps) {
        const Layer* layer = find(id);
        if (!layer || !layer->ParentId || steps >= layerCount) return false;
        id = *layer->ParentId;
    }
    return true;
}

}  // namespace

bool Document::LayerIsDescendantOf(uint64_t id, uint64_t ancestorId) const {
    return IsDescendant(id, ancestorId, Layers.size(), [this](uint64_t key) { return GetLayerById(key); });
}

// Returns a half-open index range ending just past the layer itself. It relies on the order
// validation enforces: in A, B, G with both inside G, G gives {0, 3} and B gives {1, 2}.
std::pair<int32_t, int32_t> Document::SubtreeRange(uint64_t id) const {
    const int32_t i = LayerIndexById(id);
    if (i < 0) throw DurvLayerHierarchyException::LayerNotFound(id);
    std::unordered_map<uint64_t, const Layer*> byId;
    for (const auto& layer : Layers) byId.emplace(layer->Id, layer.get());
    auto find = [&byId](uint64_t key) -> const Layer* {
        auto it = byId.find(key);
        return it == byId.end() ? nullptr : it->second;
    };
    // The first descendant found from the front starts the range; a layer with none before it
    // spans only itself.
    for (int32_t k = 0; k < i; ++k)
        if (IsDescendant(Layers[static_cast<size_t>(k)]->Id, id, Layers.size(), find)) return {k, i + 1};
    return {i, i + 1};
}

}  // namespace zamo
