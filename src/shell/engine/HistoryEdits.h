#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/BlendMode.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's moves through the history and the fade of the last edit
// (HistoryEdits.cpp).
class HistoryEdits : public EngineEditFamily<HistoryEdits> {
public:
    // Each step refreshes, then raises Changed.
    void Undo();
    void Redo();
    void JumpToHistory(int32_t targetIndex);
    bool CanUndo() const;
    bool CanRedo() const;
    int32_t HistoryLen() const;
    int32_t HistoryCurrent() const;
    // The history node the document is at: another one after any step is
    // recorded, also once a full history lets its oldest go.
    int32_t HistoryStateNode() const;
    std::string HistoryDescription(int32_t index) const;
    void OnStateChanged();
    // A named snapshot of the history as it is now: no refresh, no Changed.
    void CreateHistorySnapshot(std::string_view name);
    // Refreshes and raises Changed once when the snapshot was restored.
    bool RestoreHistorySnapshot(int32_t snapshotId);

    // Keeps the first count entries (a failed commit's partial steps go):
    // no refresh, no Changed.
    void TruncateHistoryTo(int32_t count);
    // Makes the queued strokes history entries now, so that a preview that
    // works with the history starts after them: no refresh, no Changed.
    void CommitPendingStrokeHistory();

    // The fade of the last edit: the preview and the cancel refresh, the
    // commit refreshes and raises Changed once.
    bool CanFade() const;
    void PreviewFade(BlendMode mode, float opacity);
    void CancelFade();
    void CommitFade(BlendMode mode, float opacity);

protected:
    HistoryEdits() = default;
};

}  // namespace zamo
