#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Unicode.h"

namespace zamo {

// One undoable change as the history keeps it: the two steps act on the
// history's state; the description is what the history panel shows (it may
// have none). An owner that records many entries of one kind derives its
// own, so that an entry is one object rather than a function per step.
template <typename T>
class HistoryEntry {
public:
    virtual ~HistoryEntry() = default;
    virtual void Undo(T& state) const = 0;
    virtual void Redo(T& state) const = 0;
    virtual std::optional<std::string> Description() const = 0;
};

// An entry made of functions.
template <typename T>
struct UndoableAction {
    std::function<void(T&)> Undo;
    std::function<void(T&)> Redo;
    std::function<std::optional<std::string>()> Description;
};

// A named point of the history. NodeId is -1 for a snapshot taken with no
// entry applied.
struct HistorySnapshot {
    int32_t Id = 0;
    int32_t NodeId = -1;
    std::string Name;
    std::string Description;

    friend bool operator==(const HistorySnapshot&, const HistorySnapshot&) = default;
};

// One node of the history graph as the history panel sees it.
struct HistoryGraphNode {
    int32_t Id = 0;
    // -1 for a root.
    int32_t ParentId = -1;
    // In the order they were added.
    std::vector<int32_t> Children;
    int64_t Size = 0;
    // The entry left the linear history by eviction or truncation.
    bool Detached = false;
};

// The branching undo history over a state T. Every pushed entry becomes a
// graph node whose parent is the entry that was current when it was pushed;
// the linear list that Undo and Redo walk is one path through that graph.
// Cutting a redo tail keeps it as a branch that CheckoutNode can switch to,
// and named snapshots point at nodes.
//
// Memory is bounded by the byte budget as a whole: the linear list, the cut
// branches and the nodes that only snapshots still reach all count, and the
// oldest material goes first when the budget is exceeded. The newest entry
// always stays, however large. Branches are also capped at maxEntries nodes,
// so entries estimated at zero bytes cannot pile up either.
//
// Single-threaded.
template <typename T>
class HistoryManager {
public:
    using Action = UndoableAction<T>;
    using Entry = HistoryEntry<T>;
    using EntryPtr = std::shared_ptr<const Entry>;
    static constexpr int32_t ReservedEntriesMost = 1024;

    HistoryManager(int32_t maxEntries, int64_t byteBudget) : maxEntries_(maxEntries), byteBudget_(byteBudget) {}

    HistoryManager(const HistoryManager&) = delete;
    HistoryManager& operator=(const HistoryManager&) = delete;

    // Appends an entry after the current one; a redo tail becomes a branch.
    // A negative size counts as 0.
    void Push(Action entry, int64_t sizeBytes) {
        Push(std::make_shared<const ActionEntry>(std::move(entry)), sizeBytes);
    }

    void Push(EntryPtr entry, int64_t sizeBytes) {
        const int32_t i = current_;
        // With nothing applied, the new entry follows what the state still
        // carries of evicted entries.
        const int32_t parent = i >= 0 ? nodeIds_[static_cast<size_t>(i)] : BakedParent();
        const bool cutTail = i + 1 < EntryCount();
        if (cutTail) {
            for (size_t k = static_cast<size_t>(i + 1); k < sizes_.size(); ++k) totalBytes_ -= sizes_[k];
            entries_.resize(static_cast<size_t>(i + 1));
            sizes_.resize(static_cast<size_t>(i + 1));
            nodeIds_.resize(static_cast<size_t>(i + 1));
        }
        const int64_t size = std::max<int64_t>(sizeBytes, 0);
        // The lists grow to the cap in a session's first edits: room for it
        // at once spares those edits their regrowth.
        if (sizes_.capacity() == 0) {
            const auto room = static_cast<size_t>(std::clamp(maxEntries_, 0, ReservedEntriesMost) + 1);
            sizes_.reserve(room);
            nodeIds_.reserve(room);
        }

        entries_.push_back(entry);
        sizes_.push_back(size);
        current_ = EntryCount() - 1;
        totalBytes_ += size;

        const int32_t id = nextNodeId_++;
        RemoveNode(id);
        Node& node = AddNode(id);
        node.Info.ParentId = parent;
        node.Info.Size = size;
        node.Entry = std::move(entry);
        graphBytes_ += size;
        if (auto p = NodeAt(parent); p != nodes_.end()) p->second.Info.Children.push_back(id);
        nodeIds_.push_back(id);

        if (cutTail && parent == -1) rootBranched_ = true;

        if (EntryCount() > maxEntries_) EvictOldest();
        EnforceBudget();
    }

    void Undo(T& state) {
        if (current_ < 0) return;
        entries_[static_cast<size_t>(current_)]->Undo(state);
        --current_;
    }

    void Redo(T& state) {
        if (!CanRedo()) return;
        entries_[static_cast<size_t>(current_ + 1)]->Redo(state);
        ++current_;
    }

    bool CanUndo() const { return current_ >= 0; }
    bool CanRedo() const { return current_ + 1 < EntryCount(); }

    // Undoes or redoes until index is the current entry (as far as the list
    // allows).
    void JumpTo(int32_t index, T& state) {
        if (index < current_) {
            for (int64_t n = static_cast<int64_t>(current_) - index; n > 0 && CanUndo(); --n) Undo(state);
        } else if (index > current_) {
            for (int64_t n = static_cast<int64_t>(index) - current_; n > 0 && CanRedo(); --n) Redo(state);
        }
    }

    // The entry's description; absent for an index out of range.
    std::optional<std::string> EntryDescription(int32_t index) const {
        if (index < 0 || index >= EntryCount()) return std::nullopt;
        return entries_[static_cast<size_t>(index)]->Description();
    }

    // A snapshot at the current entry. A blank name gives "Snapshot N".
    HistorySnapshot CreateSnapshot(std::string_view name) {
        HistorySnapshot snapshot;
        snapshot.Name = IsNullOrWhiteSpace(name)
                            ? "Snapshot " + std::to_string(static_cast<int64_t>(nextSnapshotId_) + 1)
                            : std::string(Trim(name));
        if (current_ >= 0) {
            snapshot.NodeId = nodeIds_[static_cast<size_t>(current_)];
            snapshot.Description = EntryDescription(current_).value_or(std::string());
        }
        snapshot.Id = nextSnapshotId_++;
        snapshots_.push_back(snapshot);
        return snapshot;
    }

    // Checks out the snapshot's node; false when no snapshot has the id or
    // its node can no longer be reached.
    bool RestoreSnapshot(int32_t snapshotId, T& state) {
        const HistorySnapshot* snapshot = FindSnapshot(snapshotId);
        return snapshot != nullptr && CheckoutNode(snapshot->NodeId, state);
    }

    // True when the snapshot's node can still be checked out.
    bool IsSnapshotResolvable(int32_t snapshotId) const {
        const HistorySnapshot* snapshot = FindSnapshot(snapshotId);
        return snapshot != nullptr && PlanCheckout(snapshot->NodeId).has_value();
    }

    // Makes the linear history the path from a root to the node and brings
    // the state there: undoes back to the common part, then redoes along the
    // path. False (and nothing changed) when the node's chain is broken, or
    // when reaching it would mean undoing entries already evicted.
    bool CheckoutNode(int32_t nodeId, T& state) {
        std::optional<CheckoutPlan> plan = PlanCheckout(nodeId);
        if (!plan) return false;
        const std::vector<int32_t>& path = plan->Path;
        const size_t baked = plan->Baked;
        // Linear positions are path positions after the evicted part.
        const int32_t target = static_cast<int32_t>(path.size() - baked) - 1;

        int32_t k = 0;
        while (baked + k < path.size() && k < EntryCount() && path[baked + k] == nodeIds_[static_cast<size_t>(k)]) ++k;
        while (current_ >= k) Undo(state);

        if (baked + k == path.size()) {
            while (current_ < target) Redo(state);
            return true;
        }

        entries_.clear();
        sizes_.clear();
        nodeIds_.clear();
        totalBytes_ = 0;
        for (size_t position = baked; position < path.size(); ++position) {
            Node& node = nodes_.at(path[position]);
            // Back on the linear list: no longer detached.
            node.Info.Detached = false;
            entries_.push_back(node.Entry);
            sizes_.push_back(node.Info.Size);
            nodeIds_.push_back(node.Info.Id);
            totalBytes_ += node.Info.Size;
        }
        // From the first entry not applied: with the current entry before
        // the fork, the common part up to it is redone first.
        for (int32_t position = current_ + 1; position <= target; ++position) {
            entries_[static_cast<size_t>(position)]->Redo(state);
            current_ = position;
        }
        PruneGraph();
        while (EntryCount() > maxEntries_ && current_ > 0) EvictOldest();
        return true;
    }

    // Nodes with more than one child, plus one for a second root.
    int32_t BranchPointCount() const {
        int32_t count = rootBranched_ ? 1 : 0;
        for (const auto& [id, node] : nodes_)
            if (node.Info.Children.size() > 1) ++count;
        return count;
    }

    // Removes the entries from count on (a negative count removes all).
    void TruncateTo(int32_t count) {
        count = std::max(count, 0);
        if (count >= EntryCount()) return;
        for (size_t k = static_cast<size_t>(count); k < entries_.size(); ++k) {
            totalBytes_ -= sizes_[k];
            if (auto node = NodeAt(nodeIds_[k]); node != nodes_.end()) node->second.Info.Detached = true;
        }
        entries_.resize(static_cast<size_t>(count));
        sizes_.resize(static_cast<size_t>(count));
        nodeIds_.resize(static_cast<size_t>(count));
        if (current_ > count - 1) current_ = count - 1;
        PruneGraph();
    }

    // Folds the entries from count on into one, described by description:
    // one user action that took several steps undoes and redoes whole (its
    // parts undone newest first). Only when at least two entries follow count
    // and the newest one is current.
    void MergeFrom(int32_t count, std::string description) {
        count = std::max(count, 0);
        if (EntryCount() - count < 2 || current_ != EntryCount() - 1) return;
        std::vector<EntryPtr> parts(entries_.begin() + count, entries_.end());
        int64_t size = 0;
        for (size_t k = static_cast<size_t>(count); k < sizes_.size(); ++k) size += sizes_[k];
        TruncateTo(count);
        Push(Combined(std::move(parts), std::move(description)), size);
    }

    // Takes the entries of `aside` (a history that steps were recorded into
    // while this one was kept out of the way) as one entry described by
    // `description`, or as itself when it is one; `aside` is emptied. Only
    // when every entry of `aside` is applied.
    void PushRecordedAside(HistoryManager& aside, std::string description) {
        if (aside.EntryCount() == 0 || aside.current_ != aside.EntryCount() - 1) return;
        std::vector<EntryPtr> parts(aside.entries_.begin(), aside.entries_.end());
        int64_t size = 0;
        for (const int64_t part : aside.sizes_) size += part;
        aside.Clear();
        Push(parts.size() == 1 ? parts.front() : Combined(std::move(parts), std::move(description)), size);
    }

    // Exchanges the whole contents with `other`.
    void Swap(HistoryManager& other) noexcept {
        using std::swap;
        swap(entries_, other.entries_);
        swap(sizes_, other.sizes_);
        swap(nodeIds_, other.nodeIds_);
        swap(current_, other.current_);
        swap(maxEntries_, other.maxEntries_);
        swap(byteBudget_, other.byteBudget_);
        swap(totalBytes_, other.totalBytes_);
        swap(graphBytes_, other.graphBytes_);
        swap(nodes_, other.nodes_);
        swap(nextNodeId_, other.nextNodeId_);
        swap(nextSnapshotId_, other.nextSnapshotId_);
        swap(snapshots_, other.snapshots_);
        swap(rootBranched_, other.rootBranched_);
    }

    // Forgets everything; the id counters keep counting.
    void Clear() {
        entries_.clear();
        sizes_.clear();
        nodeIds_.clear();
        totalBytes_ = 0;
        graphBytes_ = 0;
        current_ = -1;
        nodes_.clear();
        snapshots_.clear();
        rootBranched_ = false;
    }

    int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
    // Index of the newest applied entry; -1 when none is applied.
    int32_t Current() const { return current_; }
    int32_t MaxEntries() const { return maxEntries_; }
    int64_t ByteBudget() const { return byteBudget_; }
    // The sizes of the linear list.
    int64_t TotalBytes() const { return totalBytes_; }
    // The sizes of every node the history keeps: the linear list, branches
    // and nodes kept for snapshots.
    int64_t HeldBytes() const { return graphBytes_; }
    const std::vector<int64_t>& EntrySizes() const { return sizes_; }
    const std::vector<int32_t>& EntryNodeIds() const { return nodeIds_; }
    const std::vector<HistorySnapshot>& Snapshots() const { return snapshots_; }
    bool RootBranched() const { return rootBranched_; }
    int32_t NextNodeId() const { return nextNodeId_; }
    int32_t NextSnapshotId() const { return nextSnapshotId_; }

    size_t NodeCount() const { return nodes_.size(); }
    // The node, or null when the graph no longer has it.
    const HistoryGraphNode* FindNode(int32_t id) const {
        auto it = NodeAt(id);
        return it == nodes_.end() ? nullptr : &it->second.Info;
    }
    // Node ids, oldest first.
    std::vector<int32_t> NodeIds() const {
        std::vector<int32_t> ids;
        ids.reserve(nodes_.size());
        for (const auto& [id, node] : nodes_) ids.push_back(id);
        return ids;
    }

private:
    struct Node {
        HistoryGraphNode Info;
        EntryPtr Entry;
    };

    class ActionEntry final : public Entry {
    public:
        explicit ActionEntry(Action action) : action_(std::move(action)) {}
        void Undo(T& state) const override { action_.Undo(state); }
        void Redo(T& state) const override { action_.Redo(state); }
        std::optional<std::string> Description() const override {
            return action_.Description ? action_.Description() : std::nullopt;
        }

    private:
        Action action_;
    };

    // One entry of several: undone newest first, redone oldest first.
    class CombinedEntry final : public Entry {
    public:
        CombinedEntry(std::vector<EntryPtr> parts, std::string description)
            : parts_(std::move(parts)), description_(std::move(description)) {}
        void Undo(T& state) const override {
            for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) (*part)->Undo(state);
        }
        void Redo(T& state) const override {
            for (const auto& part : parts_) part->Redo(state);
        }
        std::optional<std::string> Description() const override { return description_; }

    private:
        std::vector<EntryPtr> parts_;
        std::string description_;
    };

    const HistorySnapshot* FindSnapshot(int32_t snapshotId) const {
        for (const HistorySnapshot& s : snapshots_)
            if (s.Id == snapshotId) return &s;
        return nullptr;
    }

    // The linear list runs from a root down the parents' children, and a
    // parent is older than its children, so its ids ascend.
    bool OnLinearList(int32_t id) const { return std::binary_search(nodeIds_.begin(), nodeIds_.end(), id); }

    struct CheckoutPlan {
        // Root first.
        std::vector<int32_t> Path;
        // How many of its first nodes are evicted entries the state carries.
        size_t Baked = 0;
    };

    // The parent of the first linear entry: the newest evicted entry the
    // state still carries, or -1.
    int32_t BakedParent() const {
        if (nodeIds_.empty()) return -1;
        auto first = NodeAt(nodeIds_.front());
        return first == nodes_.end() ? -1 : first->second.Info.ParentId;
    }

    // Evicted entries cannot be undone, so a node is reachable only through
    // the chain of them that the state carries.
    std::optional<CheckoutPlan> PlanCheckout(int32_t nodeId) const {
        std::optional<std::vector<int32_t>> path = PathTo(nodeId);
        if (!path) return std::nullopt;
        std::vector<int32_t> baked = PathTo(BakedParent()).value_or(std::vector<int32_t>());
        if (path->size() < baked.size() || !std::equal(baked.begin(), baked.end(), path->begin())) return std::nullopt;
        return CheckoutPlan{std::move(*path), baked.size()};
    }

    // Root first; empty for -1; absent when a node on the way is missing.
    std::optional<std::vector<int32_t>> PathTo(int32_t nodeId) const {
        std::vector<int32_t> path;
        for (int32_t id = nodeId; id != -1;) {
            auto it = NodeAt(id);
            // Parents are always older nodes, so the walk cannot loop.
            if (it == nodes_.end() || path.size() > nodes_.size()) return std::nullopt;
            path.push_back(id);
            id = it->second.Info.ParentId;
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

    // Erases the node with the links to it: its parent forgets it as a
    // child, and its children become roots. Every removal goes through
    // here, so no link ever names a node the graph no longer has, and a
    // removal costs the node's neighbours rather than a walk over the graph.
    void RemoveNode(int32_t id) {
        auto it = NodeAt(id);
        if (it == nodes_.end()) return;
        const HistoryGraphNode& info = it->second.Info;
        if (auto parent = NodeAt(info.ParentId); parent != nodes_.end()) std::erase(parent->second.Info.Children, id);
        for (const int32_t child : info.Children)
            if (auto c = NodeAt(child); c != nodes_.end()) c->second.Info.ParentId = -1;
        graphBytes_ -= info.Size;
        // The node's storage (and its children's list) serves the next push.
        spare_ = nodes_.extract(it);
        spare_.mapped().Entry.reset();
        spare_.mapped().Info.Children.clear();
    }

    // A node for a new id, the newest: the graph's last, in the storage of
    // the last node removed where there is one.
    Node& AddNode(int32_t id) {
        if (spare_.empty())
            return nodes_.emplace_hint(nodes_.end(), id, Node{HistoryGraphNode{id, -1, {}, 0, false}, nullptr})->second;
        spare_.key() = id;
        Node& node = spare_.mapped();
        node.Info = HistoryGraphNode{id, -1, std::move(node.Info.Children), 0, false};
        return nodes_.insert(nodes_.end(), std::move(spare_))->second;
    }

    // Most lookups name the oldest or the newest node, or none (-1): those
    // are found without a walk down the tree.
    typename std::map<int32_t, Node>::iterator NodeAt(int32_t id) {
        if (nodes_.empty() || id < nodes_.begin()->first) return nodes_.end();
        if (id == nodes_.begin()->first) return nodes_.begin();
        const auto last = std::prev(nodes_.end());
        if (id >= last->first) return id == last->first ? last : nodes_.end();
        return nodes_.find(id);
    }
    typename std::map<int32_t, Node>::const_iterator NodeAt(int32_t id) const {
        return const_cast<HistoryManager*>(this)->NodeAt(id);
    }

    static EntryPtr Combined(std::vector<EntryPtr> parts, std::string description) {
        return std::make_shared<const CombinedEntry>(std::move(parts), std::move(description));
    }

    void EvictOldest() {
        const int32_t id = nodeIds_.front();
        totalBytes_ -= sizes_.front();
        entries_.erase(entries_.begin());
        sizes_.erase(sizes_.begin());
        nodeIds_.erase(nodeIds_.begin());
        --current_;
        auto node = NodeAt(id);
        if (node == nodes_.end()) {
            PruneGraph();
            return;
        }
        node->second.Info.Detached = true;
        // Only the evicted node can have lost its reason to stay: it kept
        // none of its ancestors while it was on the list.
        PruneUpFrom(id);
    }

    // Whether a node off the linear list has a reason to stay (PruneGraph's
    // rule): a snapshot names it, it lies on a branch that was cut rather
    // than evicted, or a node off the list below it stays.
    bool KeepsOffLine(int32_t id, const Node& node) const {
        if (!node.Info.Detached) return true;
        for (const HistorySnapshot& snapshot : snapshots_)
            if (snapshot.NodeId == id) return true;
        for (const int32_t child : node.Info.Children)
            if (!OnLinearList(child)) return true;
        return false;
    }

    // After a change to a graph in which every node had a reason to stay
    // that can take away only the reason of `id` and of its ancestors
    // through it, drops them, nearest first, for as long as they have none:
    // what PruneGraph would drop, found from where the change was rather than
    // by a walk over the whole graph at every push of a long session.
    void PruneUpFrom(int32_t id) {
        while (id != -1 && !OnLinearList(id)) {
            auto it = NodeAt(id);
            if (it == nodes_.end() || KeepsOffLine(id, it->second)) return;
            const int32_t parent = it->second.Info.ParentId;
            RemoveNode(id);
            id = parent;
        }
    }

    // The oldest node that is not on the linear list, or -1.
    int32_t OldestOffLineNode() const {
        for (const auto& [id, node] : nodes_)
            if (!OnLinearList(id)) return id;
        return -1;
    }

    // Drops an off-line node with every off-line node below it: a branch
    // cannot be replayed without its ancestors. Linear entries below it keep
    // their place and become roots.
    void EvictOffLine(int32_t id) {
        std::vector<int32_t> doomed{id};
        for (size_t k = 0; k < doomed.size(); ++k) {
            const Node& node = nodes_.at(doomed[k]);
            for (int32_t child : node.Info.Children)
                if (!OnLinearList(child)) doomed.push_back(child);
        }
        const int32_t parent = nodes_.at(id).Info.ParentId;
        for (int32_t gone : doomed) RemoveNode(gone);
        PruneUpFrom(parent);
    }

    void EnforceBudget() {
        while (NodeCount() - entries_.size() > static_cast<size_t>(std::max(maxEntries_, 0)))
            EvictOffLine(OldestOffLineNode());
        while (graphBytes_ > byteBudget_) {
            const int32_t offLine = OldestOffLineNode();
            const bool canEvictEntry = entries_.size() > 1;
            if (offLine < 0 && !canEvictEntry) break;
            if (canEvictEntry && (offLine < 0 || nodeIds_.front() < offLine))
                EvictOldest();
            else
                EvictOffLine(offLine);
        }
    }

    // Keeps the nodes that the linear list, a snapshot or a branch that was
    // not evicted still needs, with their ancestors.
    void PruneGraph() {
        if (nodes_.empty()) return;
        // One flag per id between the oldest node and the newest, so that a
        // push into a history with branches marks what it keeps without a
        // sorted insert per node.
        const int32_t lowest = nodes_.begin()->first;
        std::vector<char> keep(static_cast<size_t>(nodes_.rbegin()->first - lowest) + 1, 0);
        auto flag = [&](int32_t id) -> char* {
            return id >= lowest && static_cast<size_t>(id - lowest) < keep.size()
                       ? &keep[static_cast<size_t>(id - lowest)]
                       : nullptr;
        };
        auto kept = [&](int32_t id) {
            const char* f = flag(id);
            return f != nullptr && *f != 0;
        };
        for (const int32_t id : nodeIds_)
            if (char* f = flag(id)) *f = 1;
        auto keepWithAncestors = [&](int32_t id) {
            while (id != -1 && !kept(id)) {
                auto it = NodeAt(id);
                if (it == nodes_.end()) return;
                *flag(id) = 1;
                id = it->second.Info.ParentId;
            }
        };
        for (const HistorySnapshot& snapshot : snapshots_) keepWithAncestors(snapshot.NodeId);
        for (const auto& [id, node] : nodes_)
            if (!node.Info.Detached && !kept(id)) keepWithAncestors(id);

        std::vector<int32_t> unkept;
        for (const auto& [id, node] : nodes_)
            if (!kept(id)) unkept.push_back(id);
        for (const int32_t id : unkept) RemoveNode(id);
    }

    // A deque, so that evicting the oldest entry moves none of the others.
    std::deque<EntryPtr> entries_;
    std::vector<int64_t> sizes_;
    std::vector<int32_t> nodeIds_;
    int32_t current_ = -1;
    int32_t maxEntries_;
    int64_t byteBudget_;
    int64_t totalBytes_ = 0;
    int64_t graphBytes_ = 0;
    std::map<int32_t, Node> nodes_;
    typename std::map<int32_t, Node>::node_type spare_;
    int32_t nextNodeId_ = 0;
    int32_t nextSnapshotId_ = 0;
    std::vector<HistorySnapshot> snapshots_;
    bool rootBranched_ = false;
};

}  // namespace zamo
