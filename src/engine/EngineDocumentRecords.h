#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Guid.h"
#include "document/DocumentGuides.h"
#include "document/LayerComp.h"
#include "document/LayerCompApplyReport.h"

namespace zamo {

class Engine;

// The document-level records of one document a user edits from the panels
// and the canvas: artboards, layer comps, history snapshots and guides. Each
// records one history entry, but for the guides of a drag under way.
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
    // The guides of a drag under way, without history.
    void WriteGuides(const std::vector<DocumentGuide>& guides);
    // Stores after as one entry that restores before; false (nothing done)
    // when the two are the same.
    bool CommitGuideChange(const std::vector<DocumentGuide>& before, const std::vector<DocumentGuide>& after,
                           std::string description);

private:
    Engine& engine_;
};

}  // namespace zamo
