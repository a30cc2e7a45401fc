#pragma once

#include <cstdint>
#include <string>

#include "document/BlendMode.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's moves through the history and the fade of the last edit
// (HistoryEdits.cpp).
class HistoryEdits : public EngineEditFamily<HistoryEdits> {
public:
    void Undo();
    void Redo();
    void JumpToHistory(int32_t targetIndex);
    bool CanUndo() const;
    bool CanRedo() const;
    int32_t HistoryLen() const;
    int32_t HistoryCurrent() const;
    std::string HistoryDescription(int32_t index) const;
    void OnStateChanged();

    // The fade of the last edit: the preview and the cancel refresh, the
    // commit refreshes and raises Changed once.
    void PreviewFade(BlendMode mode, float opacity);
    void CancelFade();
    void CommitFade(BlendMode mode, float opacity);

protected:
    HistoryEdits() = default;
};

}  // namespace zamo
