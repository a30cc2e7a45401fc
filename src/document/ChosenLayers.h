#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zamo {

class Document;

// What the edits of several layers chosen together act on.
namespace ChosenLayers {

// The ids that name a layer, each once and in list order (bottom first),
// without those that lie inside another of them: a group takes its layers
// along.
std::vector<uint64_t> Outermost(const Document& doc, std::span<const uint64_t> ids);

// How many layers Delete would take away: each outermost chosen layer with
// its subtree.
size_t RemovedCount(const Document& doc, std::span<const uint64_t> ids);

// Removes each layer with its subtree as one entry ("Delete Layer: " + name
// for one layer, "Delete Layers" for several); the active layer, when
// removed, becomes the one now at the lowest removed position. Throws
// DurvLayerHierarchyException on a broken list or an unknown id.
bool Delete(Document& doc, std::span<const uint64_t> ids);

}  // namespace ChosenLayers

}  // namespace zamo
