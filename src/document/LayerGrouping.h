#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zamo {

class Document;

// Layers gathered into a group and groups dissolved, as structural edits of
// the document's list that record one entry each.
namespace LayerGrouping {

// The layers (with their subtrees) gathered into a new group named name, in
// their stacking order, where the topmost of them was; the group is active.
// "Group Layers". 0, nothing changed, for an empty list, an unknown id or
// layers of different parents.
uint64_t Group(Document& doc, std::span<const uint64_t> ids, const std::string& name);

// The group's children take its place in its parent and the group goes; the
// topmost child is active. "Ungroup Layers". The picture stays as it was: a
// hidden group's children are hidden, and a lone child takes the group's
// opacity. False, nothing changed, for a layer that is not a group and for a
// group whose look its children cannot carry (see KeepsLookWhenUngrouped).
bool Ungroup(Document& doc, uint64_t groupId);

// Whether the group's children, standing in its place, draw what the group
// draws: false when the group's mask, clipping, blend mode, opacity (over
// more than one child), fill, blending ranges, channels or styles shape its
// layers, or when layers above are clipped to it. A hidden group keeps its
// look through its children, hidden.
bool KeepsLookWhenUngrouped(const Document& doc, uint64_t groupId);

}  // namespace LayerGrouping

}  // namespace zamo
