#include "engine/Engine.h"
#include "engine/EngineEventPayload.h"

namespace zamo {

Document& Engine::RecordingDocument() {
    CommitPendingStrokeHistory();
    return *document_;
}

void Engine::EnqueueStrokeHistory(PendingHistoryItem item) { strokeCache_.Enqueue(std::move(item), *document_); }

bool Engine::CommitPendingStrokeHistory() { return strokeCache_.CommitPendingHistory(*document_); }

void Engine::ClearStrokeHistory() { strokeCache_.Clear(); }

void Engine::StepHistory(bool redo) {
    // An effects preview is no step: it goes before the history moves, or
    // its remembered list would later be put back over the step's result.
    effects_.DiscardAllPendingLayerEffectsPreviews();
    Document& document = RecordingDocument();
    const auto shapes = vectors_.VectorShapeHashes();
    redo ? document.Redo() : document.Undo();
    vectors_.RedrawVectorLayersAfterHistory(shapes);
    AfterLayerListChange();
    selection_.AdoptRestoredSelection();
    using namespace EngineEventPayload;
    if (redo)
        PublishEngineEvent("redo", Object({Bool("canRedo", document.History.CanRedo())}));
    else
        PublishEngineEvent("undo", Object({Bool("canUndo", document.History.CanUndo())}));
}

void Engine::Undo() { StepHistory(false); }

void Engine::Redo() { StepHistory(true); }

void Engine::TruncateHistoryTo(int32_t count) {
    // Queued strokes are newer than every entry: they stay queued, so the
    // truncation cannot take them.
    document_->History.TruncateTo(count);
    document_->TopDeclaredMetadata.reset();
}

bool Engine::RestoreHistorySnapshot(int32_t snapshotId) {
    // A queued stroke is committed first, so that moving through the history
    // cannot leave its pixels behind without an entry.
    effects_.DiscardAllPendingLayerEffectsPreviews();
    Document& document = RecordingDocument();
    const auto shapes = vectors_.VectorShapeHashes();
    if (!document.RestoreHistorySnapshot(snapshotId)) return false;
    vectors_.RedrawVectorLayersAfterHistory(shapes);
    AfterLayerListChange();
    selection_.AdoptRestoredSelection();
    using namespace EngineEventPayload;
    PublishEngineEvent("history_snapshot_restored", Object({Int("snapshotId", snapshotId)}));
    return true;
}

void Engine::JumpToHistory(int32_t targetIndex) {
    effects_.DiscardAllPendingLayerEffectsPreviews();
    Document& document = RecordingDocument();
    const auto shapes = vectors_.VectorShapeHashes();
    document.JumpToHistory(targetIndex);
    vectors_.RedrawVectorLayersAfterHistory(shapes);
    AfterLayerListChange();
    selection_.AdoptRestoredSelection();
}

}  // namespace zamo
