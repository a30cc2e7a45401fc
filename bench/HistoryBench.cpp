// The undo history's own cost per edit at the document's caps: an entry that
// does nothing (one shared object, so no entry is made or freed) pushed into
// a history already full, so that each push also evicts the oldest entry.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "document/Document.h"
#include "document/HistoryManager.h"

namespace {

struct NoState {};

class NoChange final : public zamo::HistoryEntry<NoState> {
public:
    void Undo(NoState&) const override {}
    void Redo(NoState&) const override {}
    std::optional<std::string> Description() const override { return std::nullopt; }
};

// Argument 0: a plain line (push only). 1: every other edit undoes first, so
// the undone entry stays as a branch and the cap of branches drops the
// oldest one. 2: a plain line with the session's first entry kept by a
// snapshot, so the oldest node stays far below the newest.
void BM_HistoryPush(benchmark::State& state) {
    const int64_t mode = state.range(0);
    zamo::HistoryManager<NoState> history(zamo::Document::HistoryMaxEntries, zamo::Document::HistoryByteBudget);
    NoState target;
    const auto entry = std::make_shared<const NoChange>();
    int64_t edits = 0;
    const auto edit = [&] {
        if (mode == 1 && edits++ % 2 == 0) history.Undo(target);
        history.Push(entry, 64);
    };
    edit();
    if (mode == 2) history.CreateSnapshot("first");
    for (int i = 0; i < 3 * zamo::Document::HistoryMaxEntries; ++i) edit();
    for (auto _ : state) edit();
    benchmark::DoNotOptimize(history.NodeCount());
    state.SetLabel(mode == 0 ? "full history" : mode == 1 ? "branching history" : "first entry kept by a snapshot");
}
BENCHMARK(BM_HistoryPush)->DenseRange(0, 2);

// A document's first edits: a new history (made and dropped in the
// iteration) takes five entries, so what the first pushes set up counts.
void BM_HistoryFirstPushes(benchmark::State& state) {
    const auto entry = std::make_shared<const NoChange>();
    for (auto _ : state) {
        zamo::HistoryManager<NoState> history(zamo::Document::HistoryMaxEntries, zamo::Document::HistoryByteBudget);
        for (int i = 0; i < 5; ++i) history.Push(entry, 64);
        benchmark::DoNotOptimize(history.NodeCount());
    }
}
BENCHMARK(BM_HistoryFirstPushes);

}  // namespace
