#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/HistoryManager.h"

namespace zamo {
namespace {

// The state is the stack of applied entry names: redo pushes a name, undo
// pops it and checks that it was on top, so any wrong replay order shows.
using Applied = std::vector<std::string>;
using History = HistoryManager<Applied>;

// Bytes really held by live entries, to check the budget against memory.
int64_t g_liveBytes = 0;

struct Payload {
    explicit Payload(int64_t bytes) : Bytes(bytes) { g_liveBytes += bytes; }
    ~Payload() { g_liveBytes -= Bytes; }
    int64_t Bytes;
};

History::Action Entry(const std::string& name, int64_t payloadBytes = 0) {
    auto payload = std::make_shared<Payload>(payloadBytes);
    History::Action action;
    action.Undo = [name, payload](Applied& state) {
        ASSERT_FALSE(state.empty());
        ASSERT_EQ(state.back(), name);
        state.pop_back();
    };
    action.Redo = [name, payload](Applied& state) { state.push_back(name); };
    action.Description = [name] { return std::optional<std::string>(name); };
    return action;
}

// Applies the entry (as the engine does before pushing) and pushes it.
void Do(History& history, Applied& state, const std::string& name, int64_t size = 0) {
    state.push_back(name);
    history.Push(Entry(name, size), size);
}

std::vector<std::string> Descriptions(const History& history) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < history.EntryCount(); ++i) out.push_back(history.EntryDescription(i).value_or("?"));
    return out;
}

TEST(HistoryManagerTest, CountLimitEvictsTheOldest) {
    History history(128, 536870912);
    Applied state;
    for (int i = 0; i < 129; ++i) Do(history, state, "e" + std::to_string(i));
    EXPECT_EQ(history.EntryCount(), 128);
    EXPECT_EQ(history.Current(), 127);
    EXPECT_EQ(history.EntryDescription(0), "e1");
    EXPECT_EQ(history.NodeCount(), 128u);
}

// A plain history well past its cap: the graph is exactly the list, its
// first node a root, every other the child of the one before; the sizes are
// those of the kept entries; the whole list replays, and a branch made
// after the evictions can still be checked out.
TEST(HistoryManagerTest, EvictionFromAPlainHistoryLeavesExactlyTheList) {
    History history(8, 536870912);
    Applied state;
    for (int i = 0; i < 30; ++i) Do(history, state, "e" + std::to_string(i), 10 + i);
    ASSERT_EQ(history.EntryCount(), 8);
    const std::vector<int32_t> ids = history.EntryNodeIds().ToVector();
    EXPECT_EQ(history.NodeIds(), ids);
    int64_t sizes = 0;
    for (size_t k = 0; k < ids.size(); ++k) {
        const HistoryGraphNode* node = history.FindNode(ids[k]);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ParentId, k == 0 ? -1 : ids[k - 1]) << k;
        EXPECT_EQ(node->Children, k + 1 < ids.size() ? std::vector<int32_t>{ids[k + 1]} : std::vector<int32_t>{});
        EXPECT_FALSE(node->Detached);
        sizes += node->Size;
    }
    EXPECT_EQ(sizes, 8 * 10 + (22 + 29) * 8 / 2);
    EXPECT_EQ(history.TotalBytes(), sizes);
    EXPECT_EQ(history.HeldBytes(), sizes);

    const Applied full = state;
    history.JumpTo(-1, state);
    EXPECT_EQ(state.size(), 22u) << "the evicted entries stay applied";
    history.JumpTo(7, state);
    EXPECT_EQ(state, full);

    history.Undo(state);
    Do(history, state, "branch");
    EXPECT_TRUE(history.CheckoutNode(ids.back(), state));
    EXPECT_EQ(state, full);
    for (int i = 0; i < 20; ++i) Do(history, state, "f" + std::to_string(i));
    EXPECT_EQ(history.EntryCount(), 8);
    EXPECT_EQ(history.EntryDescription(0), "f12");
}

TEST(HistoryManagerTest, ByteBudgetKeepsTheNewestEntryAlways) {
    History small(128, 100);
    Applied state;
    Do(small, state, "a", 60);
    Do(small, state, "b", 60);
    EXPECT_EQ(Descriptions(small), (std::vector<std::string>{"b"}));
    EXPECT_EQ(small.TotalBytes(), 60);

    History huge(128, 100);
    Do(huge, state, "big", 1000);
    EXPECT_EQ(huge.EntryCount(), 1);
    EXPECT_EQ(huge.TotalBytes(), 1000);

    History negative(128, 100);
    Do(negative, state, "n", -5);
    EXPECT_EQ(negative.EntrySizes(), (std::vector<int64_t>{0}));
}

// A node's children keep their order however many it has, across the step
// from two (held inline) to three (held in storage) and back.
TEST(HistoryManagerTest, ChildIdsKeepTheirOrderAsTheyGrowAndShrink) {
    HistoryChildIds children;
    for (const int32_t id : {4, 7, 9, 12}) children.push_back(id);
    EXPECT_EQ(children, (std::vector<int32_t>{4, 7, 9, 12}));
    children.erase(9);
    EXPECT_EQ(children, (std::vector<int32_t>{4, 7, 12}));
    children.erase(4);
    EXPECT_EQ(children, (std::vector<int32_t>{7, 12}));
    children.push_back(15);
    EXPECT_EQ(children, (std::vector<int32_t>{7, 12, 15}));
    children.erase(15);
    children.erase(7);
    EXPECT_EQ(children, (std::vector<int32_t>{12}));
    children.erase(3);
    EXPECT_EQ(children, (std::vector<int32_t>{12}));
    children.erase(12);
    EXPECT_TRUE(children.empty());
    children.clear();
    children.push_back(20);
    children.push_back(21);
    children.push_back(22);
    EXPECT_EQ(children, (std::vector<int32_t>{20, 21, 22}));
}

TEST(HistoryManagerTest, PushAfterUndoKeepsTheOldTailAsABranch) {
    History history(128, 536870912);
    Applied state;
    Do(history, state, "A");
    Do(history, state, "B");
    Do(history, state, "C");
    history.Undo(state);
    history.Undo(state);
    Do(history, state, "D");

    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(state, (Applied{"A", "D"}));
    EXPECT_EQ(history.FindNode(0)->Children, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(history.FindNode(1)->Children, (std::vector<int32_t>{2}));
    EXPECT_EQ(history.FindNode(2)->ParentId, 1);
    EXPECT_EQ(history.BranchPointCount(), 1);

    ASSERT_TRUE(history.CheckoutNode(2, state));
    EXPECT_EQ(state, (Applied{"A", "B", "C"}));
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(history.Current(), 2);
    ASSERT_NE(history.FindNode(3), nullptr);

    // And back to the other branch.
    ASSERT_TRUE(history.CheckoutNode(3, state));
    EXPECT_EQ(state, (Applied{"A", "D"}));
    EXPECT_FALSE(history.CheckoutNode(99, state));
    EXPECT_EQ(state, (Applied{"A", "D"}));
}

TEST(HistoryManagerTest, CheckoutAlongTheCurrentLineKeepsTheRedoTail) {
    History history(128, 536870912);
    Applied state;
    Do(history, state, "A");
    Do(history, state, "B");
    Do(history, state, "C");
    ASSERT_TRUE(history.CheckoutNode(0, state));
    EXPECT_EQ(state, (Applied{"A"}));
    EXPECT_EQ(history.Current(), 0);
    EXPECT_EQ(history.EntryCount(), 3);
    EXPECT_TRUE(history.CanRedo());
    ASSERT_TRUE(history.CheckoutNode(-1, state));
    EXPECT_TRUE(state.empty());
    EXPECT_EQ(history.Current(), -1);
}

// A checkout of a branch from a current entry before the fork redoes the
// part the two lines share before the branch's own entries.
TEST(HistoryManagerTest, CheckoutFromBeforeTheForkRedoesTheSharedPart) {
    History history(128, 536870912);
    Applied state;
    for (const char* name : {"A", "B", "C", "D"}) Do(history, state, name);
    history.Undo(state);
    Do(history, state, "E");
    const int32_t branch = 3;
    history.JumpTo(0, state);
    ASSERT_EQ(state, (Applied{"A"}));
    ASSERT_TRUE(history.CheckoutNode(branch, state));
    EXPECT_EQ(state, (Applied{"A", "B", "C", "D"}));
    EXPECT_EQ(history.Current(), 3);
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(HistoryManagerTest, PushWithNothingAppliedMakesASecondRoot) {
    History history(128, 536870912);
    Applied state;
    Do(history, state, "A");
    history.Undo(state);
    Do(history, state, "B");
    EXPECT_TRUE(history.RootBranched());
    EXPECT_EQ(history.BranchPointCount(), 1);
    ASSERT_TRUE(history.CheckoutNode(0, state));
    EXPECT_EQ(state, (Applied{"A"}));
}

TEST(HistoryManagerTest, SnapshotsRestoreAndName) {
    History history(128, 536870912);
    Applied state;
    const HistorySnapshot empty = history.CreateSnapshot("");
    EXPECT_EQ(empty.Name, "Snapshot 1");
    EXPECT_EQ(empty.NodeId, -1);
    EXPECT_EQ(empty.Description, "");
    Do(history, state, "A");
    Do(history, state, "B");
    Do(history, state, "C");
    const HistorySnapshot atC = history.CreateSnapshot("  \t ");
    EXPECT_EQ(atC.Name, "Snapshot 2");
    EXPECT_EQ(atC.Description, "C");
    EXPECT_EQ(history.CreateSnapshot("  Base  ").Name, "Base");

    history.Undo(state);
    history.Undo(state);
    ASSERT_TRUE(history.RestoreSnapshot(atC.Id, state));
    EXPECT_EQ(state, (Applied{"A", "B", "C"}));
    EXPECT_EQ(history.Current(), 2);

    ASSERT_TRUE(history.RestoreSnapshot(empty.Id, state));
    EXPECT_TRUE(state.empty());
    EXPECT_FALSE(history.RestoreSnapshot(42, state));
    EXPECT_FALSE(history.IsSnapshotResolvable(42));
    EXPECT_TRUE(history.IsSnapshotResolvable(empty.Id));
}

TEST(HistoryManagerTest, JumpToAndOutOfRangeCallsDoNothingHarmful) {
    History history(128, 536870912);
    Applied state;
    history.Undo(state);
    history.Redo(state);
    EXPECT_EQ(history.EntryDescription(0), std::nullopt);
    Do(history, state, "A");
    Do(history, state, "B");
    Do(history, state, "C");
    history.JumpTo(0, state);
    EXPECT_EQ(state, (Applied{"A"}));
    history.JumpTo(1000, state);
    EXPECT_EQ(state, (Applied{"A", "B", "C"}));
    history.JumpTo(-2000000000, state);
    EXPECT_TRUE(state.empty());
    EXPECT_EQ(history.Current(), -1);
    EXPECT_EQ(history.EntryDescription(-1), std::nullopt);
}

TEST(HistoryManagerTest, TruncateAndClear) {
    History history(128, 536870912);
    Applied state;
    Do(history, state, "A", 10);
    Do(history, state, "B", 20);
    Do(history, state, "C", 30);
    history.TruncateTo(1);
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"A"}));
    EXPECT_EQ(history.TotalBytes(), 10);
    EXPECT_EQ(history.NodeCount(), 1u);
    history.TruncateTo(-5);
    EXPECT_EQ(history.EntryCount(), 0);
    EXPECT_EQ(history.Current(), -1);
    EXPECT_EQ(history.NodeCount(), 0u);

    Do(history, state, "D");
    history.CreateSnapshot("s");
    const int32_t nextNode = history.NextNodeId();
    history.Clear();
    EXPECT_EQ(history.EntryCount(), 0);
    EXPECT_TRUE(history.Snapshots().empty());
    EXPECT_EQ(history.HeldBytes(), 0);
    EXPECT_EQ(history.NextNodeId(), nextNode);
    EXPECT_EQ(history.NextSnapshotId(), 1);
}

TEST(HistoryManagerTest, MergeFromFoldsTheNewestEntriesIntoOneStep) {
    History history(128, 536870912);
    Applied state;
    Do(history, state, "A", 10);
    Do(history, state, "B", 20);
    Do(history, state, "C", 30);
    Do(history, state, "D", 40);
    history.MergeFrom(1, "BCD");
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"A", "BCD"}));
    EXPECT_EQ(history.TotalBytes(), 100);
    // The parts undo newest first and redo oldest first (Entry checks the order).
    history.Undo(state);
    EXPECT_EQ(state, (Applied{"A"}));
    history.Redo(state);
    EXPECT_EQ(state, (Applied{"A", "B", "C", "D"}));

    // One entry after count, or an undone newest entry: nothing to fold.
    history.MergeFrom(1, "again");
    history.Undo(state);
    history.MergeFrom(0, "undone");
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"A", "BCD"}));
}

TEST(HistoryManagerTest, SnapshotKeepsItsNodeAfterTruncation) {
    History history(128, 536870912);
    Applied state;
    Do(history, state, "A");
    Do(history, state, "B");
    const HistorySnapshot atB = history.CreateSnapshot("b");
    history.Undo(state);
    history.TruncateTo(1);
    EXPECT_TRUE(history.IsSnapshotResolvable(atB.Id));
    EXPECT_TRUE(history.FindNode(1)->Detached);
    ASSERT_TRUE(history.RestoreSnapshot(atB.Id, state));
    EXPECT_EQ(state, (Applied{"A", "B"}));
    EXPECT_FALSE(history.FindNode(1)->Detached);
}

// An evicted entry stays applied in the state: a branch that hangs off it is
// reached by undoing the line, never by replaying the evicted entry again.
TEST(HistoryManagerTest, CheckoutNeverReplaysEvictedEntries) {
    History history(3, 536870912);
    Applied state;
    Do(history, state, "A");
    Do(history, state, "B");
    history.Undo(state);
    Do(history, state, "C");
    Do(history, state, "D");
    Do(history, state, "E");
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"C", "D", "E"}));
    const HistorySnapshot atE = history.CreateSnapshot("e");

    ASSERT_TRUE(history.CheckoutNode(1, state));
    EXPECT_EQ(state, (Applied{"A", "B"}));
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"B"}));
    ASSERT_TRUE(history.RestoreSnapshot(atE.Id, state));
    EXPECT_EQ(state, (Applied{"A", "C", "D", "E"}));

    // A itself can be reached (everything undone), nothing before it can.
    ASSERT_TRUE(history.CheckoutNode(0, state));
    EXPECT_EQ(state, (Applied{"A"}));
    EXPECT_FALSE(history.CheckoutNode(-1, state));
    EXPECT_EQ(state, (Applied{"A"}));

    // Nothing applied: a new entry follows A rather than starting a root.
    Do(history, state, "F");
    EXPECT_FALSE(history.RootBranched());
    EXPECT_EQ(state, (Applied{"A", "F"}));
}

// The state with nothing applied changes as entries are evicted into it: a
// snapshot of the state the history began from cannot be restored after
// that, and one of the oldest state kept can, whether or not the graph
// still holds the evicted entry's node.
TEST(HistoryManagerTest, SnapshotsWithNothingAppliedFollowTheStartState) {
    for (const bool branched : {false, true}) {
        History history(2, 536870912);
        Applied state;
        EXPECT_EQ(history.StartNodeId(), -1);
        const HistorySnapshot opened = history.CreateSnapshot("opened");
        Do(history, state, "A");
        if (branched) {
            // A branch off A keeps A's node in the graph once it is evicted.
            Do(history, state, "X");
            history.Undo(state);
        }
        Do(history, state, "B");
        Do(history, state, "C");
        ASSERT_EQ(Descriptions(history), (std::vector<std::string>{"B", "C"})) << branched;
        EXPECT_EQ(history.StartNodeId(), 0) << branched;
        EXPECT_FALSE(history.IsSnapshotResolvable(opened.Id)) << branched;
        EXPECT_FALSE(history.RestoreSnapshot(opened.Id, state)) << branched;
        EXPECT_EQ(state, (Applied{"A", "B", "C"})) << branched;

        history.JumpTo(-1, state);
        const HistorySnapshot oldest = history.CreateSnapshot("oldest");
        history.JumpTo(1, state);
        EXPECT_TRUE(history.IsSnapshotResolvable(oldest.Id)) << branched;
        ASSERT_TRUE(history.RestoreSnapshot(oldest.Id, state)) << branched;
        EXPECT_EQ(state, (Applied{"A"})) << branched;
        EXPECT_EQ(history.Current(), -1) << branched;
        EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"B", "C"})) << branched;
    }
}

// A state from before the entries evicted into the start state cannot be
// reached, also once the graph has let the newest of those entries go and
// the oldest entry kept is a root of its own. States built on the start
// state still can, a branch made with nothing applied among them.
TEST(HistoryManagerTest, SnapshotsFromBeforeTheEvictedEntriesAreNotRestored) {
    History history(3, 536870912);
    Applied state;
    Do(history, state, "A");
    const HistorySnapshot atA = history.CreateSnapshot("a");
    for (const char* name : {"B", "C", "D", "E"}) Do(history, state, name);
    ASSERT_EQ(Descriptions(history), (std::vector<std::string>{"C", "D", "E"}));
    ASSERT_EQ(history.FindNode(1), nullptr) << "B, the newest evicted entry, has left the graph";
    EXPECT_FALSE(history.IsSnapshotResolvable(atA.Id));
    EXPECT_FALSE(history.RestoreSnapshot(atA.Id, state));
    EXPECT_EQ(state, (Applied{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(history.Current(), 2);

    // With nothing applied, a new entry follows the start state.
    history.JumpTo(-1, state);
    Do(history, state, "N");
    const HistorySnapshot atN = history.CreateSnapshot("n");
    ASSERT_TRUE(history.CheckoutNode(4, state));
    EXPECT_EQ(state, (Applied{"A", "B", "C", "D", "E"}));
    EXPECT_TRUE(history.IsSnapshotResolvable(atN.Id));
    ASSERT_TRUE(history.RestoreSnapshot(atN.Id, state));
    EXPECT_EQ(state, (Applied{"A", "B", "N"}));
    EXPECT_FALSE(history.RestoreSnapshot(atA.Id, state));
    EXPECT_EQ(state, (Applied{"A", "B", "N"}));
}

// The saved node follows the state wherever it goes, a branch included, and
// leaves with the node: an eviction that drops it, or bakes an entry into
// the state with nothing applied, leaves no state that reads saved.
TEST(HistoryManagerTest, TheSavedNodeIsKnownUntilTheCapsDropIt) {
    {
        History history(128, 536870912);
        Applied state;
        history.MarkSavedHere();
        Do(history, state, "A");
        EXPECT_FALSE(history.AtSavedNode());
        history.Undo(state);
        EXPECT_TRUE(history.AtSavedNode()) << "nothing applied";
        Do(history, state, "B");
        history.MarkSavedHere();
        history.Undo(state);
        Do(history, state, "C");
        EXPECT_FALSE(history.AtSavedNode()) << "B is on a branch";
        ASSERT_TRUE(history.CheckoutNode(1, state));
        EXPECT_TRUE(history.AtSavedNode()) << "B checked out again";

        History other(128, 536870912);
        history.Swap(other);
        EXPECT_FALSE(history.AtSavedNode());
        EXPECT_TRUE(other.AtSavedNode()) << "the mark goes with the history";
        other.Clear();
        EXPECT_EQ(other.SavedNode(), std::nullopt);
    }
    struct Case {
        const char* Name;
        bool Snapshot;
        std::optional<int32_t> Kept;
    };
    // Cap 3: A (saved) is evicted by the fourth entry; a snapshot keeps it
    // as the evicted entry the state carries.
    for (const Case c : {Case{"dropped", false, std::nullopt}, Case{"kept by a snapshot", true, 0}}) {
        SCOPED_TRACE(c.Name);
        History history(3, 536870912);
        Applied state;
        Do(history, state, "A");
        history.MarkSavedHere();
        if (c.Snapshot) history.CreateSnapshot("saved");
        for (const char* name : {"B", "C", "D"}) Do(history, state, name);
        EXPECT_EQ(history.SavedNode(), c.Kept);
        history.JumpTo(-1, state);
        EXPECT_EQ(state, (Applied{"A"}));
        EXPECT_EQ(history.AtSavedNode(), c.Kept.has_value());
    }
    {
        History history(2, 536870912);
        Applied state;
        history.MarkSavedHere();
        for (const char* name : {"A", "B", "C"}) Do(history, state, name);
        history.JumpTo(-1, state);
        EXPECT_FALSE(history.AtSavedNode()) << "the state with nothing applied carries A now";
        EXPECT_EQ(history.SavedNode(), std::nullopt);
    }
    {
        // A saved branch the branch cap drops.
        History history(4, 536870912);
        Applied state;
        Do(history, state, "base");
        Do(history, state, "saved");
        history.MarkSavedHere();
        const int32_t saved = *history.SavedNode();
        history.Undo(state);
        for (int i = 0; i < 10; ++i) {
            Do(history, state, "x" + std::to_string(i));
            history.Undo(state);
        }
        ASSERT_EQ(history.FindNode(saved), nullptr);
        EXPECT_EQ(history.SavedNode(), std::nullopt);
        history.RestoreSavedNode(saved);
        EXPECT_EQ(history.SavedNode(), std::nullopt) << "a node the history dropped is never the saved one";
    }
}
// Cut branches and nodes kept only for snapshots hold memory too: they count
// against the budget and go oldest first, so a session that keeps branching
// never holds more than the budget (plus the newest entry).
TEST(HistoryManagerTest, BranchesAndPinnedNodesStayWithinTheBudget) {
    constexpr int64_t budget = 10000;
    constexpr int64_t size = 700;
    g_liveBytes = 0;
    {
        History history(128, budget);
        Applied state;
        for (int step = 0; step < 400; ++step) {
            Do(history, state, "s" + std::to_string(step), size);
            if (step % 3 == 2) {
                history.Undo(state);
                history.Undo(state);
            }
            if (step % 7 == 0) history.CreateSnapshot("");
            EXPECT_LE(history.HeldBytes(), budget);
            EXPECT_LE(g_liveBytes, budget);
            EXPECT_EQ(g_liveBytes, history.HeldBytes());
        }
        EXPECT_GT(history.BranchPointCount(), 0);
        // Whatever is still reachable replays in order (the entries check
        // the stack), and undoing the whole line unwinds it again.
        for (const HistorySnapshot& snapshot : history.Snapshots()) {
            if (!history.IsSnapshotResolvable(snapshot.Id)) continue;
            ASSERT_TRUE(history.RestoreSnapshot(snapshot.Id, state));
            history.JumpTo(-1, state);
        }
    }
    EXPECT_EQ(g_liveBytes, 0);
}

TEST(HistoryManagerTest, BranchCountIsCappedForZeroSizedEntries) {
    History history(8, 536870912);
    Applied state;
    Do(history, state, "base");
    for (int i = 0; i < 50; ++i) {
        Do(history, state, "x" + std::to_string(i));
        history.Undo(state);
    }
    EXPECT_LE(history.NodeCount(), 16u);
    // The newest branch survives; the oldest are gone.
    EXPECT_NE(history.FindNode(history.NextNodeId() - 1), nullptr);
    EXPECT_EQ(history.FindNode(1), nullptr);
}

TEST(HistoryManagerTest, EvictingAnOldBranchDropsItsWholeSubtree) {
    History history(128, 2500);
    Applied state;
    Do(history, state, "A", 500);
    Do(history, state, "B", 500);
    Do(history, state, "C", 500);
    history.Undo(state);
    history.Undo(state);
    // B and C hang off A as a branch (1000 bytes); the line grows until the
    // branch must go.
    Do(history, state, "D", 500);
    EXPECT_EQ(history.HeldBytes(), 2000);
    Do(history, state, "E", 500);
    EXPECT_EQ(history.HeldBytes(), 2500);
    Do(history, state, "F", 500);
    // A is the oldest: it leaves the line first, then goes as the top of the
    // branch, taking B and C with it.
    EXPECT_EQ(history.FindNode(1), nullptr);
    EXPECT_EQ(history.FindNode(2), nullptr);
    EXPECT_EQ(Descriptions(history), (std::vector<std::string>{"D", "E", "F"}));
    EXPECT_EQ(history.HeldBytes(), 1500);
    EXPECT_EQ(history.BranchPointCount(), 0);
}

// The graph after any step of a session: links name nodes the graph has, in
// both directions; every node off the linear list has a reason to stay (a
// snapshot names it, it heads a cut branch, or a node off the list below it
// stays), so nothing is kept that a prune of the whole graph would drop; and
// the sizes held are those of the nodes, as the entries' bytes alive are.
void ExpectGraphHoldsWhatItNeeds(const History& history, const std::string& step) {
    const HistoryColumn<int32_t> line = history.EntryNodeIds();
    const auto onLine = [&](int32_t id) { return std::find(line.begin(), line.end(), id) != line.end(); };
    int64_t held = 0;
    for (const int32_t id : history.NodeIds()) {
        const HistoryGraphNode* node = history.FindNode(id);
        ASSERT_NE(node, nullptr) << step;
        held += node->Size;
        if (node->ParentId != -1) {
            const HistoryGraphNode* parent = history.FindNode(node->ParentId);
            ASSERT_NE(parent, nullptr) << step << ": node " << id << " names a parent that is gone";
            EXPECT_EQ(std::count(parent->Children.begin(), parent->Children.end(), id), 1) << step;
        }
        bool offLineChild = false;
        for (const int32_t child : node->Children) {
            const HistoryGraphNode* below = history.FindNode(child);
            ASSERT_NE(below, nullptr) << step << ": node " << id << " names a child that is gone";
            EXPECT_EQ(below->ParentId, id) << step;
            offLineChild = offLineChild || !onLine(child);
        }
        const bool named = std::any_of(history.Snapshots().begin(), history.Snapshots().end(),
                                       [&](const HistorySnapshot& s) { return s.NodeId == id; });
        EXPECT_TRUE(onLine(id) || named || !node->Detached || offLineChild)
            << step << ": node " << id << " is kept for nothing";
    }
    EXPECT_EQ(history.HeldBytes(), held) << step;
    // A merged entry holds its parts' bytes, which part nodes kept for a
    // snapshot count again.
    EXPECT_LE(g_liveBytes, held) << step;
}

// A long seeded session of edits, undos, redos, checkouts of any node,
// snapshots, truncations and merges against small caps: the graph holds
// exactly what it needs after every step, and whatever is reachable replays.
TEST(HistoryManagerTest, LongSessionsKeepOnlyTheNodesTheyNeed) {
    g_liveBytes = 0;
    {
        History history(6, 4000);
        Applied state;
        uint32_t seed = 12345;
        const auto draw = [&](uint32_t bound) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % bound;
        };
        for (int step = 0; step < 3000; ++step) {
            const uint32_t kind = draw(100);
            const std::string what = "step " + std::to_string(step) + ", kind " + std::to_string(kind);
            if (kind < 45) {
                Do(history, state, "s" + std::to_string(step), 100 + draw(400));
            } else if (kind < 70) {
                history.Undo(state);
            } else if (kind < 80) {
                history.Redo(state);
            } else if (kind < 90) {
                const std::vector<int32_t> ids = history.NodeIds();
                if (!ids.empty()) history.CheckoutNode(ids[draw(static_cast<uint32_t>(ids.size()))], state);
            } else if (kind < 95) {
                history.CreateSnapshot("");
            } else if (kind < 97) {
                history.TruncateTo(history.Current() + 1);
            } else {
                history.MergeFrom(std::max(history.EntryCount() - 2, 0), "merged");
            }
            ExpectGraphHoldsWhatItNeeds(history, what);
            if (HasFatalFailure()) return;
        }
        for (const HistorySnapshot& snapshot : history.Snapshots()) {
            if (!history.IsSnapshotResolvable(snapshot.Id)) continue;
            ASSERT_TRUE(history.RestoreSnapshot(snapshot.Id, state));
            history.JumpTo(-1, state);
        }
    }
    EXPECT_EQ(g_liveBytes, 0);
}

// The history's rules written the plain way: nodes in a map, the linear
// list in a vector, and after every change a prune of the whole graph (keep
// the list, and every snapshot's node and every node of a cut branch with
// their ancestors up to the list). The history must hold exactly the graph
// this holds.
class HistoryModel {
public:
    struct Node {
        int32_t Parent = -1;
        std::vector<int32_t> Children;
        int64_t Size = 0;
        bool Detached = false;
        // For a root: the node the graph let go that its state was built on.
        int32_t Base = -1;
    };

    HistoryModel(int32_t maxEntries, int64_t budget) : max_(maxEntries), budget_(budget) {}

    void Push(int64_t size) {
        size = std::max<int64_t>(size, 0);
        const int32_t parent = current_ >= 0 ? line_[static_cast<size_t>(current_)] : StartParent();
        const bool cut = current_ + 1 < static_cast<int32_t>(line_.size());
        line_.resize(static_cast<size_t>(current_ + 1));
        const int32_t id = next_++;
        Nodes[id] = Node{parent, {}, size, false, parent == -1 ? start_ : -1};
        if (Nodes.contains(parent)) Nodes[parent].Children.push_back(id);
        line_.push_back(id);
        current_ = static_cast<int32_t>(line_.size()) - 1;
        if (cut && parent == -1) RootBranched = true;
        if (static_cast<int32_t>(line_.size()) > max_) EvictOldest();
        while (Nodes.size() - line_.size() > static_cast<size_t>(std::max(max_, 0))) EvictOffLine(OldestOffLine());
        while (Held() > budget_) {
            const int32_t offLine = OldestOffLine();
            const bool canEvictEntry = line_.size() > 1;
            if (offLine < 0 && !canEvictEntry) break;
            if (canEvictEntry && (offLine < 0 || line_.front() < offLine))
                EvictOldest();
            else
                EvictOffLine(offLine);
        }
    }

    void Undo() { current_ = std::max(current_ - 1, -1); }
    void Redo() { current_ = std::min(current_ + 1, static_cast<int32_t>(line_.size()) - 1); }

    void Truncate(int32_t count) {
        count = std::max(count, 0);
        if (count >= static_cast<int32_t>(line_.size())) return;
        for (size_t k = static_cast<size_t>(count); k < line_.size(); ++k) Nodes[line_[k]].Detached = true;
        line_.resize(static_cast<size_t>(count));
        current_ = std::min(current_, count - 1);
        Prune();
    }

    bool Merge(int32_t count) {
        count = std::max(count, 0);
        const auto n = static_cast<int32_t>(line_.size());
        if (n - count < 2 || current_ != n - 1) return false;
        int64_t size = 0;
        for (size_t k = static_cast<size_t>(count); k < line_.size(); ++k) size += Nodes[line_[k]].Size;
        Truncate(count);
        Push(size);
        return true;
    }

    // The path from a root; empty when a node on the way is missing.
    std::optional<std::vector<int32_t>> Path(int32_t id) const {
        std::vector<int32_t> path;
        for (; id != -1; id = Nodes.at(id).Parent) {
            if (!Nodes.contains(id)) return std::nullopt;
            path.insert(path.begin(), id);
        }
        return path;
    }

    bool Checkout(int32_t id) {
        // The start is every entry undone; what came before it is gone.
        if (id == start_) {
            current_ = -1;
            return true;
        }
        if (id == -1 || !Nodes.contains(id)) return false;
        const auto path = Path(id);
        if (!path) return false;
        // Only states built on the start state: through its node, or from a
        // root built on it once the graph let that node go.
        const auto start = std::find(path->begin(), path->end(), start_);
        if (start == path->end() && Nodes.at(path->front()).Base != start_) return false;
        const std::vector<int32_t> wanted(start == path->end() ? path->begin() : start + 1, path->end());
        current_ = static_cast<int32_t>(wanted.size()) - 1;
        if (wanted.size() <= line_.size() && std::equal(wanted.begin(), wanted.end(), line_.begin())) return true;
        line_ = wanted;
        for (const int32_t node : line_) Nodes[node].Detached = false;
        Prune();
        while (static_cast<int32_t>(line_.size()) > max_ && current_ > 0) EvictOldest();
        return true;
    }

    void Snapshot() { Snapshots.push_back(current_ >= 0 ? line_[static_cast<size_t>(current_)] : start_); }

    int64_t Held() const {
        int64_t held = 0;
        for (const auto& [id, node] : Nodes) held += node.Size;
        return held;
    }
    const std::vector<int32_t>& Line() const { return line_; }
    int32_t Current() const { return current_; }

    std::map<int32_t, Node> Nodes;
    std::vector<int32_t> Snapshots;
    bool RootBranched = false;

private:
    bool OnLine(int32_t id) const { return std::find(line_.begin(), line_.end(), id) != line_.end(); }

    int32_t StartParent() const { return Nodes.contains(start_) ? start_ : -1; }

    void Remove(int32_t id) {
        const Node gone = Nodes.at(id);
        if (Nodes.contains(gone.Parent)) std::erase(Nodes[gone.Parent].Children, id);
        for (const int32_t child : gone.Children) {
            Nodes[child].Parent = -1;
            Nodes[child].Base = id;
        }
        Nodes.erase(id);
    }

    void Prune() {
        std::set<int32_t> kept(line_.begin(), line_.end());
        const auto keep = [&](int32_t id) {
            for (; id != -1 && Nodes.contains(id) && !kept.contains(id); id = Nodes[id].Parent) kept.insert(id);
        };
        for (const int32_t snapshot : Snapshots) keep(snapshot);
        for (const auto& [id, node] : Nodes)
            if (!node.Detached) keep(id);
        std::vector<int32_t> unkept;
        for (const auto& [id, node] : Nodes)
            if (!kept.contains(id)) unkept.push_back(id);
        for (const int32_t id : unkept) Remove(id);
    }

    void EvictOldest() {
        start_ = line_.front();
        Nodes[line_.front()].Detached = true;
        line_.erase(line_.begin());
        --current_;
        Prune();
    }

    int32_t OldestOffLine() const {
        for (const auto& [id, node] : Nodes)
            if (!OnLine(id)) return id;
        return -1;
    }

    void EvictOffLine(int32_t id) {
        std::vector<int32_t> doomed{id};
        for (size_t k = 0; k < doomed.size(); ++k)
            for (const int32_t child : Nodes[doomed[k]].Children)
                if (!OnLine(child)) doomed.push_back(child);
        for (const int32_t gone : doomed) Remove(gone);
        Prune();
    }

    int32_t max_;
    int64_t budget_;
    std::vector<int32_t> line_;
    int32_t current_ = -1;
    int32_t next_ = 0;
    // The newest entry evicted into the state with nothing applied.
    int32_t start_ = -1;
};

void ExpectSameAsModel(const History& history, const HistoryModel& model, const std::string& step) {
    ASSERT_EQ(history.EntryNodeIds(), model.Line()) << step;
    ASSERT_EQ(history.Current(), model.Current()) << step;
    std::vector<int32_t> ids;
    std::vector<int64_t> sizes;
    int64_t total = 0;
    for (const auto& [id, node] : model.Nodes) {
        ids.push_back(id);
        const HistoryGraphNode* found = history.FindNode(id);
        ASSERT_NE(found, nullptr) << step << ": node " << id;
        EXPECT_EQ(found->ParentId, node.Parent) << step << ": node " << id;
        EXPECT_EQ(found->Children, node.Children) << step << ": node " << id;
        EXPECT_EQ(found->Size, node.Size) << step << ": node " << id;
        EXPECT_EQ(found->Detached, node.Detached) << step << ": node " << id;
        EXPECT_EQ(found->BaseId, node.Base) << step << ": node " << id;
    }
    for (const int32_t id : model.Line()) {
        sizes.push_back(model.Nodes.at(id).Size);
        total += sizes.back();
    }
    ASSERT_EQ(history.NodeIds(), ids) << step;
    EXPECT_EQ(history.NodeCount(), ids.size()) << step;
    EXPECT_EQ(history.EntrySizes(), sizes) << step;
    EXPECT_EQ(history.TotalBytes(), total) << step;
    EXPECT_EQ(history.HeldBytes(), model.Held()) << step;
    EXPECT_EQ(history.RootBranched(), model.RootBranched) << step;
    // Ids the graph does not have, below, between and above its nodes.
    for (const int32_t probe : {-1, ids.empty() ? 0 : ids.front() - 1, history.NextNodeId()})
        EXPECT_EQ(history.FindNode(probe), nullptr) << step << ": node " << probe;
    for (int32_t id = ids.empty() ? 0 : ids.front(); !ids.empty() && id < ids.back(); ++id)
        if (!model.Nodes.contains(id)) {
            EXPECT_EQ(history.FindNode(id), nullptr) << step << ": node " << id;
        }
}

// Seeded sessions under several caps and budgets, every step checked against
// the plain model: pushes of varied sizes under budget pressure, undo, redo,
// checkouts of live and missing nodes, snapshots and their restores,
// truncations, merges, entries recorded aside and a swap there and back.
// The state (a stack the entries check) must also end with the line's
// applied entries.
TEST(HistoryManagerTest, SessionsMatchThePlainModelAtEveryStep) {
    struct Case {
        int32_t MaxEntries;
        int64_t Budget;
        uint32_t Seed;
    };
    for (const Case c : {Case{6, 4000, 1}, Case{3, int64_t{1} << 40, 2}, Case{40, 20000, 3}, Case{1, 1000, 4},
                         Case{12, int64_t{1} << 40, 5}, Case{0, 1000, 6}}) {
        History history(c.MaxEntries, c.Budget);
        HistoryModel model(c.MaxEntries, c.Budget);
        Applied state;
        // What each node applies, in order, and the node whose state it was
        // pushed on (-1 for the state the history began from): the whole
        // state of a node is its chain's applies, whatever the graph let go.
        std::map<int32_t, std::vector<std::string>> applies;
        std::map<int32_t, int32_t> pushedOn;
        const auto nodeAt = [&](int32_t position) {
            return position >= 0 ? history.EntryNodeIds()[static_cast<size_t>(position)] : history.StartNodeId();
        };
        uint32_t seed = c.Seed;
        const auto draw = [&](uint32_t bound) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % bound;
        };
        for (int step = 0; step < 1500; ++step) {
            const uint32_t kind = draw(100);
            const std::string what = "cap " + std::to_string(c.MaxEntries) + ", step " + std::to_string(step) +
                                     ", kind " + std::to_string(kind);
            const std::string name = "s" + std::to_string(step);
            if (kind < 40) {
                const auto size = static_cast<int64_t>(draw(700)) - 50;
                applies[history.NextNodeId()] = {name};
                pushedOn[history.NextNodeId()] = nodeAt(history.Current());
                Do(history, state, name, size);
                model.Push(size);
            } else if (kind < 60) {
                history.Undo(state);
                model.Undo();
            } else if (kind < 70) {
                history.Redo(state);
                model.Redo();
            } else if (kind < 80) {
                // Any id up to one past the newest, so missing ones too.
                const auto id = static_cast<int32_t>(draw(static_cast<uint32_t>(history.NextNodeId()) + 1)) - 1;
                ASSERT_EQ(history.CheckoutNode(id, state), model.Checkout(id)) << what;
            } else if (kind < 84) {
                history.CreateSnapshot("");
                model.Snapshot();
            } else if (kind < 88 && !history.Snapshots().empty()) {
                const auto k = draw(static_cast<uint32_t>(history.Snapshots().size()));
                ASSERT_EQ(history.RestoreSnapshot(history.Snapshots()[k].Id, state), model.Checkout(model.Snapshots[k]))
                    << what;
            } else if (kind < 91) {
                // Applied entries are undone first, so that the state
                // carries only what the list says.
                const auto count = static_cast<int32_t>(draw(static_cast<uint32_t>(history.EntryCount()) + 2)) - 1;
                while (history.Current() >= std::max(count, 0)) {
                    history.Undo(state);
                    model.Undo();
                }
                history.TruncateTo(count);
                model.Truncate(count);
            } else if (kind < 95) {
                const int32_t count = history.EntryCount() - 2 - static_cast<int32_t>(draw(3));
                std::vector<std::string> parts;
                for (int32_t k = std::max(count, 0); k < history.EntryCount(); ++k)
                    for (const std::string& part : applies[history.EntryNodeIds()[static_cast<size_t>(k)]])
                        parts.push_back(part);
                const int32_t id = history.NextNodeId();
                const int32_t on = nodeAt(std::max(count, 0) - 1);
                history.MergeFrom(count, "merged");
                if (model.Merge(count)) {
                    applies[id] = parts;
                    pushedOn[id] = on;
                }
            } else if (kind < 98) {
                History aside(c.MaxEntries + 4, int64_t{1} << 40);
                const auto steps = static_cast<int>(draw(3)) + 1;
                std::vector<std::string> parts;
                int64_t size = 0;
                for (int k = 0; k < steps; ++k) {
                    parts.push_back(name + "." + std::to_string(k));
                    Do(aside, state, parts.back(), 100);
                    size += 100;
                }
                applies[history.NextNodeId()] = parts;
                pushedOn[history.NextNodeId()] = nodeAt(history.Current());
                history.PushRecordedAside(aside, "aside");
                EXPECT_EQ(aside.EntryCount(), 0) << what;
                model.Push(size);
            } else {
                History other(1, 1);
                history.Swap(other);
                EXPECT_EQ(history.EntryCount(), 0) << what;
                other.Swap(history);
            }
            ExpectSameAsModel(history, model, what);
            if (HasFatalFailure()) return;
            std::vector<std::string> applied;
            for (int32_t k = 0; k <= history.Current(); ++k)
                for (const std::string& part : applies[history.EntryNodeIds()[static_cast<size_t>(k)]])
                    applied.push_back(part);
            ASSERT_GE(state.size(), applied.size()) << what;
            ASSERT_TRUE(
                std::equal(applied.begin(), applied.end(), state.end() - static_cast<ptrdiff_t>(applied.size())))
                << what;
            std::vector<std::string> whole;
            for (int32_t id = nodeAt(history.Current()); id != -1; id = pushedOn.at(id))
                whole.insert(whole.begin(), applies[id].begin(), applies[id].end());
            ASSERT_EQ(state, whole) << what;
        }
    }
}

}  // namespace
}  // namespace zamo
