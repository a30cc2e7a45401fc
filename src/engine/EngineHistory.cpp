#include "engine/EngineHistory.h"

#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"

namespace zamo {

void EngineHistory::EnqueueStrokeHistory(PendingHistoryItem item) {
    strokeCache_.Enqueue(std::move(item), engine_.MutableDocument());
}

bool EngineHistory::CommitPendingStrokeHistory() {
    return strokeCache_.CommitPendingHistory(engine_.MutableDocument());
}

void EngineHistory::ClearStrokeHistory() { strokeCache_.Clear(); }

template <typename Move>
bool EngineHistory::MoveThroughHistory(Move&& move) {
    // An effects preview is no step: it goes before the history moves, or
    // its remembered list would later be put back over the move's result. A
    // stroke still running ends and a queued one is committed first, so that
    // moving through the history cannot leave its pixels behind without an
    // entry, nor a stroke record as its before pixels a state the move left.
    engine_.Effects().DiscardAllPendingLayerEffectsPreviews();
    engine_.Painting().EndRunningStrokes();
    engine_.Masks().EndMaskStroke();
    Document& document = engine_.RecordingDocument();
    const auto shapes = engine_.Vectors().VectorShapeHashes();
    if (!move(document)) return false;
    engine_.Vectors().RedrawVectorLayersAfterHistory(shapes);
    engine_.LayerList().AfterLayerListChange();
    engine_.Selection().AdoptRestoredSelection();
    return true;
}

void EngineHistory::StepHistory(bool redo) {
    MoveThroughHistory([redo](Document& document) {
        redo ? document.Redo() : document.Undo();
        return true;
    });
    const HistoryManager<LayerList>& history = engine_.GetDocument().History;
    using namespace EngineEventPayload;
    if (redo)
        engine_.PublishEngineEvent("redo", Object({Bool("canRedo", history.CanRedo())}));
    else
        engine_.PublishEngineEvent("undo", Object({Bool("canUndo", history.CanUndo())}));
}

void EngineHistory::Undo() { StepHistory(false); }

void EngineHistory::Redo() { StepHistory(true); }

bool EngineHistory::RestoreHistorySnapshot(int32_t snapshotId) {
    if (!MoveThroughHistory([snapshotId](Document& document) { return document.RestoreHistorySnapshot(snapshotId); }))
        return false;
    using namespace EngineEventPayload;
    engine_.PublishEngineEvent("history_snapshot_restored", Object({Int("snapshotId", snapshotId)}));
    return true;
}

void EngineHistory::JumpToHistory(int32_t targetIndex) {
    MoveThroughHistory([targetIndex](Document& document) {
        document.JumpToHistory(targetIndex);
        return true;
    });
}

void EngineHistory::TruncateHistoryTo(int32_t count) {
    // Queued strokes are newer than every entry: they stay queued, so the
    // truncation cannot take them.
    Document& document = engine_.MutableDocument();
    document.History.TruncateTo(count);
    document.TopDeclaredMetadata.reset();
}

}  // namespace zamo
