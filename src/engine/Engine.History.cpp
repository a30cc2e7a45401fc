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

void Engine::Undo() {
    Document& document = RecordingDocument();
    const std::vector<uint64_t> ids = GetAllLayerIds();
    document.Undo();
    RealignTileLayers(ids, true);
    BumpTopologyGeneration();
    using namespace EngineEventPayload;
    PublishEngineEvent("undo", Object({Bool("canUndo", document.History.CanUndo())}));
}

void Engine::Redo() {
    Document& document = RecordingDocument();
    const std::vector<uint64_t> ids = GetAllLayerIds();
    document.Redo();
    RealignTileLayers(ids, true);
    BumpTopologyGeneration();
    using namespace EngineEventPayload;
    PublishEngineEvent("redo", Object({Bool("canRedo", document.History.CanRedo())}));
}

void Engine::TruncateHistoryTo(int32_t count) {
    // Queued strokes are newer than every entry: they stay queued, so the
    // truncation cannot take them.
    document_->History.TruncateTo(count);
    document_->TopDeclaredMetadata.reset();
}

bool Engine::RestoreHistorySnapshot(int32_t snapshotId) {
    // A queued stroke is committed first, so that moving through the history
    // cannot leave its pixels behind without an entry.
    if (!RecordingDocument().RestoreHistorySnapshot(snapshotId)) return false;
    RealignTileLayers({}, false);
    BumpTopologyGeneration();
    using namespace EngineEventPayload;
    PublishEngineEvent("history_snapshot_restored", Object({Int("snapshotId", snapshotId)}));
    return true;
}

void Engine::JumpToHistory(int32_t targetIndex) {
    RecordingDocument().JumpToHistory(targetIndex);
    RealignTileLayers({}, false);
    BumpTopologyGeneration();
}

}  // namespace zamo
