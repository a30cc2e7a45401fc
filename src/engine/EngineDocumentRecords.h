#pragma once

#include <optional>
#include <string_view>

#include "core/Guid.h"
#include "document/LayerComp.h"
#include "document/LayerCompApplyReport.h"

namespace zamo {

class Engine;

// The document-level records of one document a user edits from the panels:
// artboards, layer comps and history snapshots. Each records one history
// entry.
class EngineDocumentRecords {
public:
    explicit EngineDocumentRecords(Engine& engine) : engine_(engine) {}
    EngineDocumentRecords(const EngineDocumentRecords&) = delete;
    EngineDocumentRecords& operator=(const EngineDocumentRecords&) = delete;

    // A new artboard "Artboard " + (count + 1) covering the canvas.
    Guid AddCanvasArtboard();
    // Moves the artboard's layers to targetId (none: the default artboard);
    // false for an unknown or only artboard or an unusable target.
    bool RemoveArtboard(const Guid& id, std::optional<Guid> targetId);
    // Sets what the comp records on the layers it names ("Apply Layer Comp: "
    // + its name, undone layer by layer by id); nothing is recorded when it
    // applied nothing.
    LayerCompApplyReport ApplyLayerComp(const LayerComp& comp);
    // A named snapshot of the history as it is now.
    void CreateHistorySnapshot(std::string_view name);

private:
    Engine& engine_;
};

}  // namespace zamo
