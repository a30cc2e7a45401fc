#pragma once

#include <cstdint>

#include "engine/PendingHistoryItem.h"
#include "engine/StrokeCache.h"

namespace zamo {

class Engine;

// The history of one engine's document: the queue that holds finished
// strokes' entries until the next recorded edit commits them, and the moves
// through the history (undo, redo, jumps and snapshots), after which the
// vector layers whose shapes changed are redrawn, the layer list is marked
// changed and the selection follows what the history put back.
class EngineHistory {
public:
    explicit EngineHistory(Engine& engine) : engine_(engine) {}
    EngineHistory(const EngineHistory&) = delete;
    EngineHistory& operator=(const EngineHistory&) = delete;

    // ---- The stroke-history queue ----

    // Queues a stroke's history entry.
    void EnqueueStrokeHistory(PendingHistoryItem item);
    // Pushes the queued strokes into the document history; true when any was
    // queued.
    bool CommitPendingStrokeHistory();
    // Drops the queued strokes without history.
    void ClearStrokeHistory();
    const StrokeCache& GetStrokeCache() const { return strokeCache_; }

    // ---- Moving through the history ----
    // Each move first drops the effects previews and commits the queued
    // strokes.

    void Undo();
    void Redo();
    bool RestoreHistorySnapshot(int32_t snapshotId);
    void JumpToHistory(int32_t targetIndex);
    // Keeps the first count entries; queued strokes stay queued.
    void TruncateHistoryTo(int32_t count);

private:
    // One step back or forward.
    void StepHistory(bool redo);
    // Runs move on the document with what every history move needs around
    // it; false, with nothing redrawn, when move refused.
    template <typename Move>
    bool MoveThroughHistory(Move&& move);

    Engine& engine_;
    StrokeCache strokeCache_;
};

}  // namespace zamo
