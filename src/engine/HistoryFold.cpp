#include "engine/HistoryFold.h"

#include <algorithm>

#include "document/LayerOps.h"
#include "engine/Engine.h"

namespace zamo {

HistoryFold::HistoryFold(Engine& engine, std::string description)
    : engine_(engine), description_(std::move(description)) {}

HistoryFold::~HistoryFold() = default;

int32_t HistoryFold::NewestEntry(const Document& doc) {
    return doc.History.EntryNodeIds()[static_cast<size_t>(doc.History.Current())];
}

bool HistoryFold::EntryIsNewest() const {
    const Document& doc = engine_.GetDocument();
    return entryNode_ >= 0 && doc.History.Current() >= 0 && NewestEntry(doc) == entryNode_;
}

void HistoryFold::Record(const std::function<void()>& edit) {
    // A stroke the user finished meanwhile becomes their own entry first.
    engine_.History().CommitPendingStrokeHistory();
    const bool opened = !EntryIsNewest();
    const Document& doc = engine_.GetDocument();
    if (opened) {
        before_ = LayerOps::CloneLayers(doc.Layers);
        newestBefore_ = NewestNode(doc);
    }
    const Mark mark{doc.History.Current() >= 0 ? NewestEntry(doc) : -1, doc.ChangeCounter};
    try {
        edit();
    } catch (...) {
        Fold(mark, opened);
        throw;
    }
    Fold(mark, opened);
}

void HistoryFold::Fold(const Mark& before, bool opened) {
    Document& doc = engine_.MutableDocument();
    const int32_t newest = doc.History.Current() >= 0 ? NewestEntry(doc) : -1;
    // An edit that changed nothing leaves the entry as it was.
    if (newest == before.NewestEntry && doc.ChangeCounter == before.Changes) return;
    // The edit's entries, and the open entry's earlier fold, are those
    // above the mark from before the open entry.
    const auto& ids = doc.History.EntryNodeIds();
    int32_t keep = doc.History.Current() + 1;
    while (keep > 0 && ids[static_cast<size_t>(keep - 1)] > newestBefore_) --keep;
    // The edit recorded itself: its entries join the fold's as they are,
    // without a copy of the layers for every step of a long run, while they
    // hold less than the two copies of the layers would.
    int64_t folded = 0;
    for (int32_t k = keep; k <= doc.History.Current(); ++k) folded += doc.History.EntryBytes(k);
    if (newest != before.NewestEntry && folded <= LayerOps::EstimateLayerListSnapshotBytes(before_) +
                                                      LayerOps::EstimateLayerListSnapshotBytes(doc.Layers)) {
        doc.History.FoldFrom(keep, description_);
        doc.TopDeclaredMetadata.reset();
    } else {
        // Else, and for a change the edit did not record, the entry holds
        // the layers as they were before its first edit and as they are.
        engine_.History().TruncateHistoryTo(keep);
        const uint64_t active = engine_.LayerList().ActiveLayerId();
        doc.CommitStructureSnapshot(before_, active != 0, active, description_);
    }
    entryNode_ = NewestEntry(doc);
    if (opened) ++entries_;
}

HistoryFold::TakeBackResult HistoryFold::TakeBack() {
    engine_.History().CommitPendingStrokeHistory();
    if (entries_ == 0) return TakeBackResult::NothingMade;
    if (entries_ > 1 || !EntryIsNewest()) return TakeBackResult::KeptBesideUserEdits;
    engine_.History().Undo();
    return TakeBackResult::TakenBack;
}

int32_t HistoryFold::NewestNode(const Document& doc) {
    const auto ids = doc.History.NodeIds();
    return ids.empty() ? -1 : *std::max_element(ids.begin(), ids.end());
}

}  // namespace zamo
