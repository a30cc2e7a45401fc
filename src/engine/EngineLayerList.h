#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/Adjustment.h"
#include "engine/LayerInfo.h"

namespace zamo {

class Document;
class Engine;

// The layer list of one engine's document: adding, removing, moving,
// grouping and linking layers, the active layer, the layer edits that record
// their own history, and what the panels read of the list.
class EngineLayerList {
public:
    explicit EngineLayerList(Engine& engine) : engine_(engine) {}
    EngineLayerList(const EngineLayerList&) = delete;
    EngineLayerList& operator=(const EngineLayerList&) = delete;

    // ---- Layer list edits (EngineLayerList.cpp) ----

    // Canvas-sized layers on top of the stack, active; "Add Layer: " + name.
    uint64_t AddLayer(std::string name);
    uint64_t AddVectorLayer(std::string name);
    uint64_t AddTextLayer(std::string name);
    // An empty group on top, active; "Add Group: " + name.
    uint64_t AddGroup(std::string name);
    // An adjustment layer of those settings directly above the active layer
    // and beside it in its group, active; "New Adjustment Layer: " + name.
    uint64_t AddAdjustmentLayer(std::string name, Adjustment adjustment);
    // The settings a new adjustment layer of the kind starts with: the
    // picture as it was where the kind has such settings (curves, levels
    // of hue, saturation, brightness, contrast, vibrance, colour balance,
    // channel mixer, selective colour), else the usual start (a black to
    // white gradient map, a warming photo filter, the default grey mix).
    static Adjustment NeutralAdjustment(AdjustmentKind kind);
    // The layers gathered into a new active group where the topmost of them
    // was ("Group Layers"), 0 when refused (layers of different parents);
    // a group's children take its place ("Ungroup Layers").
    uint64_t GroupLayers(std::span<const uint64_t> ids, const std::string& name);
    bool UngroupLayer(uint64_t groupId);
    // Moves the layer's subtree into the group (as its topmost child) or to
    // the top of the stack; false when refused.
    bool ReparentLayer(uint64_t layerId, bool intoGroup, uint64_t groupId);
    // True when any layer's link group changed ("Link Layers").
    bool LinkLayers(std::span<const uint64_t> ids);
    // True when a link changed and a layer was unlinked ("Unlink Layers").
    bool UnlinkLayers(std::span<const uint64_t> ids);
    void SetActiveLayer(uint64_t id);
    // Removes the layer with its subtree; LayerNotFound for an unknown id.
    void DeleteLayer(uint64_t id);
    // Removes the layers with their subtrees as one entry, a layer inside
    // another of them once; "layer_deleted" for each id asked for.
    void DeleteLayers(std::span<const uint64_t> ids);
    // A copy named name + " copy" directly above the layer, active; a group
    // is copied with its layers (their copies keep their names). No history.
    void DuplicateLayer(uint64_t id);
    // Moves the layer, with its subtree, so that it takes the list position
    // targetIndex: below the layer there when moving down, above it when
    // moving up. Refused (false, nothing changed) for unknown ids, targets
    // outside the list or inside the subtree, and moves that would break the
    // group hierarchy. No history.
    bool MoveLayer(uint64_t id, int32_t targetIndex);
    // Bumps the topology generation after the layer list changed; the mirror
    // follows by itself at the next sync.
    void AfterLayerListChange();

    // ---- Layer edits that record their own history (EngineLayerList.RecordedEdits.cpp) ----
    // Each entry names its layers by id, so undo reaches them whatever moved
    // unrecorded since.

    // DuplicateLayer as one entry "Duplicate Layer: " + the copy's name;
    // the copy's id, 0 when nothing was copied.
    uint64_t DuplicateLayerUndoable(uint64_t id);
    // Copies each layer (a layer inside another of them once, with that
    // one) directly above itself as one entry, "Duplicate Layers" for
    // several; the copies are chosen after it, the copy of the active layer
    // active. The copies' ids, bottom first; none when nothing was copied.
    std::vector<uint64_t> DuplicateLayersUndoable(std::span<const uint64_t> ids);
    // "Rename Layer: " + name; false for an unknown id, an empty name or the
    // name the layer has.
    bool RenameLayer(uint64_t id, std::string name);
    // Puts the stack in the order topFirst (the topmost layer first), as one
    // entry; false when the order did not change. An order that names every
    // layer once and keeps the groups whole is taken in one go; any other is
    // reached by moving layers one at a time, skipping the steps MoveLayer
    // refuses.
    bool ArrangeLayers(std::span<const uint64_t> topFirst, std::string description);
    // Sets the visibility of several layers as one entry; layers already in
    // the wanted state and unknown ids are left out, and nothing is recorded
    // when nothing changes. The number of layers changed.
    int SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description);
    // Shows or hides the layers at once without an entry, for a gesture
    // that records its whole course as one entry when it ends; unknown ids
    // are skipped.
    void PreviewLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes);

    // ---- Queries (EngineLayerList.Queries.cpp) ----

    std::vector<LayerInfo> LayerInfos() const;
    // 0 when no layer is active.
    uint64_t ActiveLayerId() const;
    std::vector<uint64_t> GetAllLayerIds() const;
    static std::optional<LayerInfo> LayerInfoFrom(const Layer* layer);
    // The other layers of the layer's link group that may move, in stack
    // order; valid until the layer list next changes.
    std::vector<const Layer*> LinkedMoveSiblingsOf(uint64_t layerId) const;
    // What a move of the layer carries along, in stack order: its linked
    // layers and, when it or one of them is a group, every layer inside
    // such a group that may move; valid until the layer list next changes.
    std::vector<const Layer*> LayersMovingWith(uint64_t layerId) const;

private:
    // Runs add (which appends one layer and records it) and follows the list
    // change; returns the new layer's id.
    template <typename Add>
    uint64_t AddOnTop(Add&& add);
    // Records every layer's link group around change, and one history entry
    // when any changed.
    template <typename Change>
    bool PushLinkChange(std::string label, Change&& change);

    // Takes topFirst as the stack's order when it names every layer once and
    // keeps the group hierarchy; false, nothing changed, otherwise. No history.
    bool TakeWholeOrder(std::span<const uint64_t> topFirst);

    Document& Doc() const;

    Engine& engine_;
};

}  // namespace zamo
