#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/BlendMode.h"
#include "document/Layer.h"
#include "document/Rgba.h"
#include "engine/LayerInfo.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's edits of the layer stack and of single layers' properties,
// and the queries the layers panel reads (LayerEdits.cpp).
class LayerEdits : public EngineEditFamily<LayerEdits> {
public:
    // ---- The stack ----
    uint64_t AddLayer(std::string name);
    uint64_t AddVectorLayer(std::string name);
    uint64_t AddTextLayer(std::string name);
    void DeleteLayer(uint64_t id);
    void DuplicateLayer(uint64_t id);
    // Neither refreshes nor raises: the caller refreshes.
    void MoveLayer(uint64_t id, int32_t targetIndex);
    void SetActiveLayer(uint64_t id);

    // ---- Properties ----
    void SetLayerVisible(uint64_t id, bool visible);
    // One refresh after the last id; ids that name no layer are skipped.
    void SetLayersVisible(std::span<const uint64_t> ids, bool visible);
    void SetLayerLocked(uint64_t id, bool locked);
    void SetLayerLockFlags(uint64_t id, LayerLockFlags flags);
    void SetLayerOpacity(uint64_t id, float opacity);
    void SetLayerFillOpacity(uint64_t id, float fillOpacity);
    void SetLayerBlendMode(uint64_t id, BlendMode mode);
    void SetLayerClippingMask(uint64_t id, bool enabled);
    void SetLayerColorLabel(uint64_t id, LayerColorLabel label);
    // False for an id that names no layer.
    bool GetLayerClippingMask(uint64_t id) const;
    // Sets the name and the modified flag; no history, no refresh, no Changed.
    void RenameLayer(uint64_t id, std::string name);

    // ---- Queries ----
    std::vector<LayerInfo> Layers() const;
    uint64_t ActiveLayerId() const;
    std::optional<LayerType> ActiveLayerType() const;
    std::string ActiveLayerName() const;
    bool IsLayerLocked(uint64_t layerId) const;
    bool IsLayerPositionLocked(uint64_t layerId) const;
    bool IsLayerPaintLocked(uint64_t layerId) const;
    bool IsLayerTransparencyLocked(uint64_t layerId) const;
    // The active layer's pixel at (x, y), or none outside it or without an
    // active layer.
    std::optional<Rgba> PickActiveLayerPixel(float x, float y) const;

    // ---- Edits with their own history ----
    // What the layers panel, the canvas and the clipboard do: each records
    // its entry in the engine, recomposites what is dirty and raises Changed
    // once.
    uint64_t AddGroup(std::string name);
    // The copy's id, 0 when nothing was copied.
    uint64_t DuplicateLayerUndoable(uint64_t id);
    // False (and nothing raised) for an unknown id, an empty or the same name.
    bool RenameLayerUndoable(uint64_t id, std::string name);
    // The stack into the order topFirst (topmost first); false when it did
    // not change.
    bool ArrangeLayers(std::span<const uint64_t> topFirst, std::string description);
    // The number of layers changed.
    int SetLayersVisibility(std::span<const std::pair<uint64_t, bool>> changes, std::string description);

protected:
    LayerEdits() = default;
};

}  // namespace zamo
