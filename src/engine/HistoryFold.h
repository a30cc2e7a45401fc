#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/Layer.h"

namespace zamo {

class Document;
class Engine;

// Many edits recorded as one history entry, for the work of an assistant's
// turn or a script's run. Only the edits made through Record belong to the
// entry: each is folded in as it is made, so an edit the user makes in
// between is never part of it, and a long run never pushes the user's
// earlier steps out of the history. A user edit on top of the entry closes
// it; the next recorded edit opens another entry above the user's, so that
// Undo takes every edit back in the order it was made. Node ids only grow,
// so an edit's entries are those of the linear history whose ids are above
// the newest id from before it.
class HistoryFold {
public:
    enum class TakeBackResult {
        // Nothing was recorded.
        NothingMade,
        // Its one entry was the newest and was undone (Redo brings it back).
        TakenBack,
        // The user edited after the first recorded edit: taking the work
        // back would take the user's edits with it, so its entries stay.
        KeptBesideUserEdits,
    };

    HistoryFold(Engine& engine, std::string description);
    ~HistoryFold();
    HistoryFold(const HistoryFold&) = delete;
    HistoryFold& operator=(const HistoryFold&) = delete;

    // Makes the edit and folds what it changed into the entry, also when it
    // fails (the failure is raised again).
    void Record(const std::function<void()>& edit);
    // Whether an entry was made.
    bool Made() const { return entries_ > 0; }
    // The end of cancelled work.
    TakeBackResult TakeBack();

protected:
    Engine& FoldedEngine() const { return engine_; }

private:
    // The history and the document before an edit.
    struct Mark {
        int32_t NewestEntry;
        uint64_t Changes;
    };
    static int32_t NewestNode(const Document& doc);
    // The node of the current entry (there must be one).
    static int32_t NewestEntry(const Document& doc);
    // The entry made last is the current one of the history.
    bool EntryIsNewest() const;
    void Fold(const Mark& before, bool opened);

    Engine& engine_;
    std::string description_;
    // The layers and the newest node from before the open entry's first edit.
    LayerList before_;
    int32_t newestBefore_ = -1;
    // The node of the entry made last; -1 before the first.
    int32_t entryNode_ = -1;
    int32_t entries_ = 0;
};

}  // namespace zamo
