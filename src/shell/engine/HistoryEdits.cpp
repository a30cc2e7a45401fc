/*
 * Moves the document through its history and drives the fade of the last edit. Undo, Redo and
 * JumpToHistory end a held gesture, let the engine move, then refresh and raise Changed. The
 * history queries read the document's History directly. A fade can be previewed repeatedly before
 * CommitFade or CancelFade ends it.
 */
#include "shell/engine/HistoryEdits.h"

#include "shell/engine/EngineEditing.h"

namespace zamo {

void HistoryEdits::Undo() {
    // The stroke in progress is closed first, so the step back starts from a history that no
    // gesture is still adding to.
    EndHeldGesture();
    Core().History().Undo();
    RefreshAndNotify();
}

void HistoryEdits::Redo() {
    EndHeldGesture();
    Core().History().Redo();
    RefreshAndNotify();
}

void HistoryEdits::JumpToHistory(int32_t targetIndex) {
    EndHeldGesture();
    Core().History().JumpToHistory(targetIndex);
    RefreshAndNotify();
}

void HistoryEdits::TruncateHistoryTo(int32_t count) { Core().History().TruncateHistoryTo(count); }

void HistoryEdits::CommitPendingStrokeHistory() { Core().History().CommitPendingStrokeHistory(); }

bool HistoryEdits::CanFade() const { return Core().Filters().CanFade(); }

// The current index counts from 0, so 0 still leaves one entry to undo, while a negative index
// means the document stands before its first entry.
bool HistoryEdits::CanUndo() const { return Core().GetDocument().History.Current() >= 0; }
bool HistoryEdits::CanRedo() const { return Core().GetDocument().History.CanRedo(); }
int32_t HistoryEdits::HistoryLen() const { return Core().GetDocument().History.EntryCount(); }
int32_t HistoryEdits::HistoryCurrent() const { return Core().GetDocument().History.Current(); }
int32_t HistoryEdits::HistoryStateNode() const { return Core().GetDocument().History.StateNode(); }

std::string HistoryEdits::HistoryDescription(int32_t index) const {
    // An index without a description reads as an empty string.
    return Core().GetDocument().History.EntryDescription(index).value_or(std::string());
}

void HistoryEdits::OnStateChanged() { Notify(); }

void HistoryEdits::CreateHistorySnapshot(std::string_view name) {
    Core().DocumentRecords().CreateHistorySnapshot(name);
}

bool HistoryEdits::RestoreHistorySnapshot(int32_t snapshotId) {
    EndHeldGesture();
    const bool restored = Core().History().RestoreHistorySnapshot(snapshotId);
    // A snapshot that was not restored raises nothing, though the held gesture has already ended.
    if (restored) RefreshAndNotifyOnce();
    return restored;
}

void HistoryEdits::PreviewFade(BlendMode mode, float opacity) {
    Core().Filters().PreviewFade(mode, opacity);
    Refresh();
}

void HistoryEdits::CancelFade() {
    Core().Filters().CancelFade();
    Refresh();
}

void HistoryEdits::CommitFade(BlendMode mode, float opacity) {
    Core().Filters().CommitFade(mode, opacity);
    RefreshAndNotifyOnce();
}

}  // namespace zamo
