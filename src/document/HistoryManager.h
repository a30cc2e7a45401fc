#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

// A named point of the history. A snapshot taken with no entry applied
// names the node of that state (HistoryManager::StartNodeId): -1 before the
// history let any entry go.
struct HistorySnapshot {
    int32_t Id = 0;
    int32_t NodeId = -1;
    std::string Name;
    std::string Description;

    friend bool operator==(const HistorySnapshot&, const HistorySnapshot&) = default;
};

// A node's child ids in the order they were added. Most nodes have one at
// the most, and a branch point most often two (the entry undone and the
// one made after it), which are kept inline: only a node with three or
// more has storage. Ids are never negative, so an inline place that holds
// none says so with None, and the first says Spilled once the ids are in
// the storage: they need no count beside them.
class HistoryChildIds {
public:
    using value_type = int32_t;
    using const_iterator = const int32_t*;
    using iterator = const_iterator;

    size_t size() const {
        if (inline_[0] == Spilled) return more_.size();
        return static_cast<size_t>(inline_[0] >= 0) + static_cast<size_t>(inline_[1] >= 0);
    }
    bool empty() const { return inline_[0] == None; }
    const int32_t* begin() const { return inline_[0] == Spilled ? more_.data() : inline_; }
    const int32_t* end() const { return begin() + size(); }
    int32_t operator[](size_t k) const { return begin()[k]; }

    void push_back(int32_t id) {
        assert(id >= 0);
        if (inline_[0] == None) {
            inline_[0] = id;
            return;
        }
        if (inline_[0] != Spilled) {
            if (inline_[1] == None) {
                inline_[1] = id;
                return;
            }
            more_.reserve(4);
            more_.assign(inline_, inline_ + 2);
            inline_[0] = inline_[1] = Spilled;
        }
        more_.push_back(id);
    }

    // Removes every occurrence of id.
    void erase(int32_t id) {
        if (inline_[0] != Spilled) {
            if (inline_[1] == id) inline_[1] = None;
            if (inline_[0] == id) {
                inline_[0] = inline_[1];
                inline_[1] = None;
            }
            return;
        }
        std::erase(more_, id);
        if (more_.size() > 2) return;
        inline_[0] = !more_.empty() ? more_[0] : None;
        inline_[1] = more_.size() > 1 ? more_[1] : None;
        more_.clear();
    }

    // Keeps the storage for the next node with three children or more.
    void clear() {
        if (inline_[0] == Spilled) more_.clear();
        inline_[0] = inline_[1] = None;
    }

    friend bool operator==(const HistoryChildIds& a, const HistoryChildIds& b) { return std::ranges::equal(a, b); }
    friend bool operator==(const HistoryChildIds& a, const std::vector<int32_t>& b) { return std::ranges::equal(a, b); }

private:
    static constexpr int32_t None = -1, Spilled = -2;

    // The ids while there are two at the most, filled from the front.
    int32_t inline_[2] = {None, None};
    // All of them, once there are more.
    std::vector<int32_t> more_;
};

// One node of the history graph as the history panel sees it.
struct HistoryGraphNode {
    int32_t Id = 0;
    // -1 for a root.
    int32_t ParentId = -1;
    // For a root: the node its state was built on when the graph has let
    // that node go; -1 when it follows the state the history began from.
    int32_t BaseId = -1;
    HistoryChildIds Children;
    int64_t Size = 0;
    // The entry left the linear history by eviction or truncation.
    bool Detached = false;
};

// A read-only run of one column of the linear history, oldest first. It
// looks into the history's storage: valid until the history next changes.
template <typename V>
class HistoryColumn : public std::span<const V> {
public:
    using std::span<const V>::span;
    using const_iterator = typename std::span<const V>::iterator;
    std::vector<V> ToVector() const { return std::vector<V>(this->begin(), this->end()); }
    friend bool operator==(const HistoryColumn& a, const std::vector<V>& b) { return std::ranges::equal(a, b); }
};

namespace history_store {

// The linear list's node ids and sizes, oldest first, in one contiguous
// run each. The oldest entry leaves by moving where the run starts; the
// space before it is taken back once the storage is full and that space is
// at least half of it, so an entry is moved about once in its life.
class LinearList {
public:
    size_t Size() const { return ids_.size() - head_; }
    size_t Capacity() const { return ids_.capacity(); }
    int32_t Id(size_t k) const { return ids_[head_ + k]; }
    int64_t Bytes(size_t k) const { return sizes_[head_ + k]; }
    HistoryColumn<int32_t> Ids() const { return {ids_.data() + head_, Size()}; }
    HistoryColumn<int64_t> Sizes() const { return {sizes_.data() + head_, Size()}; }

    void Reserve(size_t count) {
        ids_.reserve(count);
        sizes_.reserve(count);
    }

    void PushBack(int32_t id, int64_t bytes) {
        if (ids_.size() == ids_.capacity() && head_ > 0 && 2 * head_ >= ids_.size()) {
            ids_.erase(ids_.begin(), ids_.begin() + static_cast<ptrdiff_t>(head_));
            sizes_.erase(sizes_.begin(), sizes_.begin() + static_cast<ptrdiff_t>(head_));
            head_ = 0;
        }
        ids_.push_back(id);
        sizes_.push_back(bytes);
    }

    void PopFront() {
        if (++head_ == ids_.size()) Clear();
    }

    // Keeps the first count entries (count <= Size()).
    void Shrink(size_t count) {
        ids_.resize(head_ + count);
        sizes_.resize(head_ + count);
        if (count == 0) Clear();
    }

    void Clear() {
        ids_.clear();
        sizes_.clear();
        head_ = 0;
    }

    // The list runs from a root down the parents' children, and a parent is
    // older than its children, so its ids ascend.
    bool Contains(int32_t id) const {
        const size_t n = Size();
        if (n == 0) return false;
        const int32_t* first = ids_.data() + head_;
        if (id < first[0] || id > first[n - 1]) return false;
        return id == first[0] || id == first[n - 1] || std::binary_search(first, first + n, id);
    }

private:
    std::vector<int32_t> ids_;
    std::vector<int64_t> sizes_;
    size_t head_ = 0;
};

// The graph's nodes by id. Ids only grow and nodes mostly go oldest first,
// so the nodes sit in a ring in id order, the oldest at the front and a new
// one at the back, and a lookup finds its slot from its distance to either
// end. A node removed from the middle leaves a hole that keeps its id, so
// the ring stays sorted, until the hole reaches an end or the ring is full
// and holes are at least half of it. Slots are reused in place: a new node
// takes over the storage of its slot's children list.
template <typename Payload>
class NodeRing {
public:
    struct Node {
        HistoryGraphNode Info;
        Payload Entry{};
        bool Present = false;
        // Scratch for a walk over the whole graph.
        bool Mark = false;
    };

    size_t Count() const { return present_; }

    Node* Find(int32_t id) {
        if (used_ == 0) return nullptr;
        const int32_t first = At(0).Info.Id, last = At(used_ - 1).Info.Id;
        if (id < first || id > last) return nullptr;
        // With no holes closed up before it, a node is as far from the front
        // as its id from the first; with none after it, as far from the back.
        const auto fromFront = static_cast<size_t>(static_cast<int64_t>(id) - first);
        const auto fromBack = static_cast<size_t>(static_cast<int64_t>(last) - id);
        size_t k = 0;
        if (fromFront < used_ && At(fromFront).Info.Id == id) {
            k = fromFront;
        } else if (fromBack < used_ && At(used_ - 1 - fromBack).Info.Id == id) {
            k = used_ - 1 - fromBack;
        } else {
            size_t low = 0, high = used_;
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                if (At(middle).Info.Id < id)
                    low = middle + 1;
                else
                    high = middle;
            }
            if (low == used_ || At(low).Info.Id != id) return nullptr;
            k = low;
        }
        Node& node = At(k);
        return node.Present ? &node : nullptr;
    }
    const Node* Find(int32_t id) const { return const_cast<NodeRing*>(this)->Find(id); }

    // A node for an id above every id the ring holds. References to nodes
    // do not survive it.
    Node& PushBack(int32_t id) {
        if (used_ == slots_.size()) MakeRoom();
        Node& node = At(used_++);
        ++present_;
        node.Info.Id = id;
        node.Info.ParentId = -1;
        node.Info.BaseId = -1;
        node.Info.Children.clear();
        node.Info.Size = 0;
        node.Info.Detached = false;
        node.Present = true;
        node.Mark = false;
        return node;
    }

    void Remove(Node& node) {
        node.Present = false;
        node.Entry = Payload{};
        node.Info.Children.clear();
        --present_;
        while (used_ > 0 && !At(0).Present) {
            head_ = (head_ + 1) & (slots_.size() - 1);
            --used_;
        }
        while (used_ > 0 && !At(used_ - 1).Present) --used_;
        if (used_ == 0) head_ = 0;
    }

    void Clear() {
        for (size_t k = 0; k < used_; ++k) {
            Node& node = At(k);
            node.Present = false;
            node.Entry = Payload{};
            node.Info.Children.clear();
        }
        used_ = 0;
        head_ = 0;
        present_ = 0;
    }

    // Calls visit with every node, oldest first, until it returns true;
    // the node it stopped at, or null.
    template <typename Visit>
    Node* FirstWhere(Visit&& visit) {
        for (size_t k = 0; k < used_; ++k)
            if (Node& node = At(k); node.Present && visit(node)) return &node;
        return nullptr;
    }
    template <typename Visit>
    const Node* FirstWhere(Visit&& visit) const {
        for (size_t k = 0; k < used_; ++k)
            if (const Node& node = At(k); node.Present && visit(node)) return &node;
        return nullptr;
    }

private:
    Node& At(size_t k) { return slots_[(head_ + k) & (slots_.size() - 1)]; }
    const Node& At(size_t k) const { return slots_[(head_ + k) & (slots_.size() - 1)]; }

    void MakeRoom() {
        if (used_ >= 8 && 2 * (used_ - present_) >= used_) {
            // Swapped rather than moved, so that the holes' lists keep
            // their storage for the nodes to come.
            size_t to = 0;
            for (size_t k = 0; k < used_; ++k) {
                if (!At(k).Present) continue;
                if (to != k) std::swap(At(to), At(k));
                ++to;
            }
            used_ = to;
            return;
        }
        std::vector<Node> grown(std::max<size_t>(8, 2 * slots_.size()));
        for (size_t k = 0; k < slots_.size(); ++k) grown[k] = std::move(At(k));
        slots_ = std::move(grown);
        head_ = 0;
    }

    // A power of two in size.
    std::vector<Node> slots_;
    size_t head_ = 0;
    // Slots from head_ on that hold a node or a hole.
    size_t used_ = 0;
    size_t present_ = 0;
};

}  // namespace history_store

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
// Every node of the linear list is in the graph; the list names the entries
// by node.
//
// The history also knows which node a file holds (the saved node), so that
// its owner can tell after any move whether the state is what was saved.
// The mark goes when that node leaves the graph, and a mark on the state
// with no entry applied goes when an eviction bakes an entry into it.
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
        const int32_t parent = i >= 0 ? line_.Id(static_cast<size_t>(i)) : StartParent();
        const bool cutTail = i + 1 < EntryCount();
        if (cutTail) {
            for (size_t k = static_cast<size_t>(i + 1); k < line_.Size(); ++k) totalBytes_ -= line_.Bytes(k);
            line_.Shrink(static_cast<size_t>(i + 1));
        }
        const int64_t size = std::max<int64_t>(sizeBytes, 0);
        // The list grows to the cap in a session's first edits: room for
        // twice that at once spares those edits their regrowth, and the
        // edits after them all but a move of the list now and then.
        if (line_.Capacity() == 0)
            line_.Reserve(2 * static_cast<size_t>(std::clamp(maxEntries_, 0, ReservedEntriesMost) + 1));

        const int32_t id = nextNodeId_++;
        if (Node* stale = nodes_.Find(id)) RemoveNode(*stale);
        Node& node = nodes_.PushBack(id);
        node.Info.ParentId = parent;
        if (parent == -1) node.Info.BaseId = startNode_;
        node.Info.Size = size;
        node.Entry = std::move(entry);
        graphBytes_ += size;
        if (Node* p = nodes_.Find(parent)) p->Info.Children.push_back(id);

        line_.PushBack(id, size);
        current_ = EntryCount() - 1;
        totalBytes_ += size;

        if (cutTail && parent == -1) rootBranched_ = true;

        if (EntryCount() > maxEntries_) EvictOldest();
        EnforceBudget();
    }

    void Undo(T& state) {
        if (current_ < 0) return;
        EntryAt(current_)->Undo(state);
        --current_;
    }

    void Redo(T& state) {
        if (!CanRedo()) return;
        EntryAt(current_ + 1)->Redo(state);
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
        return EntryAt(index)->Description();
    }

    // A snapshot at the current entry. A blank name gives "Snapshot N".
    HistorySnapshot CreateSnapshot(std::string_view name) {
        HistorySnapshot snapshot;
        snapshot.Name = IsNullOrWhiteSpace(name)
                            ? "Snapshot " + std::to_string(static_cast<int64_t>(nextSnapshotId_) + 1)
                            : std::string(Trim(name));
        if (current_ >= 0) {
            snapshot.NodeId = line_.Id(static_cast<size_t>(current_));
            snapshot.Description = EntryDescription(current_).value_or(std::string());
        } else {
            snapshot.NodeId = startNode_;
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
        while (baked + k < path.size() && k < EntryCount() && path[baked + k] == line_.Id(static_cast<size_t>(k))) ++k;
        while (current_ >= k) Undo(state);

        if (baked + k == path.size()) {
            while (current_ < target) Redo(state);
            return true;
        }

        line_.Clear();
        totalBytes_ = 0;
        for (size_t position = baked; position < path.size(); ++position) {
            Node* node = nodes_.Find(path[position]);
            // Back on the linear list: no longer detached.
            node->Info.Detached = false;
            line_.PushBack(node->Info.Id, node->Info.Size);
            totalBytes_ += node->Info.Size;
        }
        // From the first entry not applied: with the current entry before
        // the fork, the common part up to it is redone first.
        for (int32_t position = current_ + 1; position <= target; ++position) {
            EntryAt(position)->Redo(state);
            current_ = position;
        }
        PruneGraph();
        while (EntryCount() > maxEntries_ && current_ > 0) EvictOldest();
        return true;
    }

    // Nodes with more than one child, plus one for a second root.
    int32_t BranchPointCount() const {
        int32_t count = rootBranched_ ? 1 : 0;
        nodes_.FirstWhere([&](const Node& node) {
            if (node.Info.Children.size() > 1) ++count;
            return false;
        });
        return count;
    }

    // The node the state is at: the current entry's, or with none applied
    // the newest evicted entry the state carries (-1 when it carries none).
    int32_t StateNode() const { return current_ >= 0 ? line_.Id(static_cast<size_t>(current_)) : StartParent(); }

    // The state as it is now is what a file holds.
    void MarkSavedHere() { savedNode_ = StateNode(); }
    // No state the history reaches is what the file holds.
    void ForgetSavedNode() { savedNode_.reset(); }
    // The saved node, to hand back to RestoreSavedNode after a save that
    // wrote another file (a copy).
    std::optional<int32_t> SavedNode() const { return savedNode_; }
    void RestoreSavedNode(std::optional<int32_t> node) {
        savedNode_ = node && (*node == -1 || nodes_.Find(*node) != nullptr) ? node : std::nullopt;
    }
    bool AtSavedNode() const { return savedNode_ && *savedNode_ == StateNode(); }

    // Removes the entries from count on (a negative count removes all).
    void TruncateTo(int32_t count) {
        count = std::max(count, 0);
        if (count >= EntryCount()) return;
        for (size_t k = static_cast<size_t>(count); k < line_.Size(); ++k) {
            totalBytes_ -= line_.Bytes(k);
            if (Node* node = nodes_.Find(line_.Id(k))) node->Info.Detached = true;
        }
        line_.Shrink(static_cast<size_t>(count));
        if (current_ > count - 1) current_ = count - 1;
        PruneGraph();
    }

    // Folds the entries from count on into one, described by description:
    // one user action that took several steps undoes and redoes whole (its
    // parts undone newest first). Only when at least two entries follow count
    // and the newest one is current.
    void MergeFrom(int32_t count, std::string description) {
        if (EntryCount() - std::max(count, 0) >= 2) FoldFrom(count, std::move(description));
    }

    // Folds the entries from count on into one, as MergeFrom does, also when
    // there is only one; an entry folded before gives its parts, so that
    // folding a growing run again after each of its steps keeps one level.
    void FoldFrom(int32_t count, std::string description) {
        count = std::max(count, 0);
        if (EntryCount() - count < 1 || current_ != EntryCount() - 1) return;
        std::vector<EntryPtr> parts;
        int64_t size = 0;
        for (int32_t k = count; k < EntryCount(); ++k) {
            const EntryPtr& entry = EntryAt(k);
            if (const auto* combined = dynamic_cast<const CombinedEntry*>(entry.get()))
                parts.insert(parts.end(), combined->Parts().begin(), combined->Parts().end());
            else
                parts.push_back(entry);
            size += line_.Bytes(static_cast<size_t>(k));
        }
        TruncateTo(count);
        Push(Combined(std::move(parts), std::move(description)), size);
    }

    // MergeFrom for the entries pushed since NextNodeId() read firstNodeId:
    // node ids grow along the line, so the mark holds also when a full
    // history lets its oldest entries go between the steps.
    void MergeSince(int32_t firstNodeId, std::string description) {
        const HistoryColumn<int32_t> ids = line_.Ids();
        const auto first = std::lower_bound(ids.begin(), ids.end(), firstNodeId);
        MergeFrom(static_cast<int32_t>(first - ids.begin()), std::move(description));
    }

    // Takes the entries of `aside` (a history that steps were recorded into
    // while this one was kept out of the way) as one entry described by
    // `description`, or as itself when it is one; `aside` is emptied. Only
    // when every entry of `aside` is applied.
    void PushRecordedAside(HistoryManager& aside, std::string description) {
        if (aside.EntryCount() == 0 || aside.current_ != aside.EntryCount() - 1) return;
        std::vector<EntryPtr> parts;
        int64_t size = 0;
        for (int32_t k = 0; k < aside.EntryCount(); ++k) {
            parts.push_back(aside.EntryAt(k));
            size += aside.line_.Bytes(static_cast<size_t>(k));
        }
        aside.Clear();
        Push(parts.size() == 1 ? parts.front() : Combined(std::move(parts), std::move(description)), size);
    }

    // Exchanges the whole contents with `other`.
    void Swap(HistoryManager& other) noexcept {
        using std::swap;
        swap(line_, other.line_);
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
        swap(savedNode_, other.savedNode_);
        swap(startNode_, other.startNode_);
    }

    // Forgets everything; the id counters keep counting.
    void Clear() {
        line_.Clear();
        totalBytes_ = 0;
        graphBytes_ = 0;
        current_ = -1;
        nodes_.Clear();
        snapshots_.clear();
        rootBranched_ = false;
        savedNode_.reset();
        startNode_ = -1;
    }

    int32_t EntryCount() const { return static_cast<int32_t>(line_.Size()); }
    // Index of the newest applied entry; -1 when none is applied.
    int32_t Current() const { return current_; }
    int32_t MaxEntries() const { return maxEntries_; }
    int64_t ByteBudget() const { return byteBudget_; }
    // The sizes of the linear list.
    int64_t TotalBytes() const { return totalBytes_; }
    // The bytes the entry at a position of the linear list was pushed with.
    int64_t EntryBytes(int32_t index) const { return line_.Bytes(static_cast<size_t>(index)); }
    // The sizes of every node the history keeps: the linear list, branches
    // and nodes kept for snapshots.
    int64_t HeldBytes() const { return graphBytes_; }
    HistoryColumn<int64_t> EntrySizes() const { return line_.Sizes(); }
    HistoryColumn<int32_t> EntryNodeIds() const { return line_.Ids(); }
    const std::vector<HistorySnapshot>& Snapshots() const { return snapshots_; }
    bool RootBranched() const { return rootBranched_; }
    // What the state with no entry applied is: the newest entry evicted into
    // it, or -1 while it is the state the history began from. Unlike the
    // first entry's parent, it stays when the graph lets that node go.
    int32_t StartNodeId() const { return startNode_; }
    int32_t NextNodeId() const { return nextNodeId_; }
    int32_t NextSnapshotId() const { return nextSnapshotId_; }

    size_t NodeCount() const { return nodes_.Count(); }
    // The node, or null when the graph no longer has it.
    const HistoryGraphNode* FindNode(int32_t id) const {
        const Node* node = nodes_.Find(id);
        return node == nullptr ? nullptr : &node->Info;
    }
    // Node ids, oldest first.
    std::vector<int32_t> NodeIds() const {
        std::vector<int32_t> ids;
        ids.reserve(nodes_.Count());
        nodes_.FirstWhere([&](const Node& node) {
            ids.push_back(node.Info.Id);
            return false;
        });
        return ids;
    }

private:
    using Node = typename history_store::NodeRing<EntryPtr>::Node;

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
        const std::vector<EntryPtr>& Parts() const { return parts_; }

    private:
        std::vector<EntryPtr> parts_;
        std::string description_;
    };

    // The entry at a position of the linear list.
    const EntryPtr& EntryAt(int32_t index) const { return nodes_.Find(line_.Id(static_cast<size_t>(index)))->Entry; }

    const HistorySnapshot* FindSnapshot(int32_t snapshotId) const {
        for (const HistorySnapshot& s : snapshots_)
            if (s.Id == snapshotId) return &s;
        return nullptr;
    }

    struct CheckoutPlan {
        // Root first.
        std::vector<int32_t> Path;
        // How many of its first nodes are evicted entries the state carries.
        size_t Baked = 0;
    };

    // The newest evicted entry the state with nothing applied carries, while
    // the graph still holds it; else -1.
    int32_t StartParent() const { return nodes_.Find(startNode_) != nullptr ? startNode_ : -1; }

    // Evicted entries cannot be undone, so a node is reachable only through
    // the start state: its path passes the start node, or begins at a root
    // built on it.
    std::optional<CheckoutPlan> PlanCheckout(int32_t nodeId) const {
        // The state with nothing applied is reached by undoing every entry,
        // also once the graph has let its node go; a state from before the
        // entries evicted into it no longer is.
        if (nodeId == startNode_) {
            std::vector<int32_t> baked = PathTo(StartParent()).value_or(std::vector<int32_t>());
            const size_t count = baked.size();
            return CheckoutPlan{std::move(baked), count};
        }
        if (nodeId == -1) return std::nullopt;
        std::optional<std::vector<int32_t>> path = PathTo(nodeId);
        if (!path) return std::nullopt;
        const auto start = std::find(path->begin(), path->end(), startNode_);
        const size_t baked = start != path->end() ? static_cast<size_t>(start - path->begin()) + 1 : 0;
        if (baked == 0 && nodes_.Find(path->front())->Info.BaseId != startNode_) return std::nullopt;
        return CheckoutPlan{std::move(*path), baked};
    }

    // Root first; empty for -1; absent when a node on the way is missing.
    std::optional<std::vector<int32_t>> PathTo(int32_t nodeId) const {
        std::vector<int32_t> path;
        for (int32_t id = nodeId; id != -1;) {
            const Node* node = nodes_.Find(id);
            // Parents are always older nodes, so the walk cannot loop.
            if (node == nullptr || path.size() > nodes_.Count()) return std::nullopt;
            path.push_back(id);
            id = node->Info.ParentId;
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

    // Erases the node with the links to it: its parent forgets it as a
    // child, and its children become roots. Every removal goes through
    // here, so no link ever names a node the graph no longer has, and a
    // removal costs the node's neighbours rather than a walk over the graph.
    void RemoveNode(Node& node) {
        const int32_t id = node.Info.Id;
        if (savedNode_ == id) savedNode_.reset();
        if (Node* parent = nodes_.Find(node.Info.ParentId)) parent->Info.Children.erase(id);
        for (const int32_t child : node.Info.Children)
            if (Node* c = nodes_.Find(child)) {
                c->Info.ParentId = -1;
                c->Info.BaseId = id;
            }
        graphBytes_ -= node.Info.Size;
        nodes_.Remove(node);
    }

    static EntryPtr Combined(std::vector<EntryPtr> parts, std::string description) {
        return std::make_shared<const CombinedEntry>(std::move(parts), std::move(description));
    }

    void EvictOldest() {
        // The state with no entry applied now carries the evicted entry.
        if (savedNode_ == -1) savedNode_.reset();
        const int32_t id = line_.Id(0);
        startNode_ = id;
        totalBytes_ -= line_.Bytes(0);
        line_.PopFront();
        --current_;
        Node* node = nodes_.Find(id);
        if (node == nullptr) {
            PruneGraph();
            return;
        }
        node->Info.Detached = true;
        // Only the evicted node can have lost its reason to stay: it kept
        // none of its ancestors while it was on the list.
        PruneUpFrom(id);
    }

    // Whether a node off the linear list has a reason to stay (PruneGraph's
    // rule): a snapshot names it, it lies on a branch that was cut rather
    // than evicted, or a node off the list below it stays.
    bool KeepsOffLine(const Node& node) const {
        if (!node.Info.Detached) return true;
        for (const HistorySnapshot& snapshot : snapshots_)
            if (snapshot.NodeId == node.Info.Id) return true;
        for (const int32_t child : node.Info.Children)
            if (!line_.Contains(child)) return true;
        return false;
    }

    // After a change to a graph in which every node had a reason to stay
    // that can take away only the reason of `id` and of its ancestors
    // through it, drops them, nearest first, for as long as they have none:
    // what PruneGraph would drop, found from where the change was rather than
    // by a walk over the whole graph at every push of a long session.
    void PruneUpFrom(int32_t id) {
        while (id != -1 && !line_.Contains(id)) {
            Node* node = nodes_.Find(id);
            if (node == nullptr || KeepsOffLine(*node)) return;
            const int32_t parent = node->Info.ParentId;
            RemoveNode(*node);
            id = parent;
        }
    }

    // The oldest node that is not on the linear list, or -1.
    int32_t OldestOffLineNode() const {
        const Node* node = nodes_.FirstWhere([&](const Node& n) { return !line_.Contains(n.Info.Id); });
        return node == nullptr ? -1 : node->Info.Id;
    }

    // Drops an off-line node with every off-line node below it: a branch
    // cannot be replayed without its ancestors. Linear entries below it keep
    // their place and become roots.
    void EvictOffLine(int32_t id) {
        const Node* top = nodes_.Find(id);
        if (top == nullptr) return;
        const int32_t parent = top->Info.ParentId;
        std::vector<int32_t>& doomed = scratch_;
        doomed.assign(1, id);
        for (size_t k = 0; k < doomed.size(); ++k)
            for (const int32_t child : nodes_.Find(doomed[k])->Info.Children)
                if (!line_.Contains(child)) doomed.push_back(child);
        for (const int32_t gone : doomed)
            if (Node* node = nodes_.Find(gone)) RemoveNode(*node);
        PruneUpFrom(parent);
    }

    void EnforceBudget() {
        while (NodeCount() - line_.Size() > static_cast<size_t>(std::max(maxEntries_, 0))) {
            const int32_t offLine = OldestOffLineNode();
            if (offLine < 0) break;
            EvictOffLine(offLine);
        }
        while (graphBytes_ > byteBudget_) {
            const int32_t offLine = OldestOffLineNode();
            const bool canEvictEntry = line_.Size() > 1;
            if (offLine < 0 && !canEvictEntry) break;
            if (canEvictEntry && (offLine < 0 || line_.Id(0) < offLine))
                EvictOldest();
            else
                EvictOffLine(offLine);
        }
    }

    // Keeps the nodes that the linear list, a snapshot or a branch that was
    // not evicted still needs, with their ancestors.
    void PruneGraph() {
        if (NodeCount() == 0) return;
        nodes_.FirstWhere([](Node& node) {
            node.Mark = false;
            return false;
        });
        for (size_t k = 0; k < line_.Size(); ++k)
            if (Node* node = nodes_.Find(line_.Id(k))) node->Mark = true;
        auto keepWithAncestors = [&](int32_t id) {
            while (id != -1) {
                Node* node = nodes_.Find(id);
                if (node == nullptr || node->Mark) return;
                node->Mark = true;
                id = node->Info.ParentId;
            }
        };
        for (const HistorySnapshot& snapshot : snapshots_) keepWithAncestors(snapshot.NodeId);
        nodes_.FirstWhere([&](Node& node) {
            if (!node.Info.Detached && !node.Mark) keepWithAncestors(node.Info.Id);
            return false;
        });

        std::vector<int32_t>& unkept = scratch_;
        unkept.clear();
        nodes_.FirstWhere([&](Node& node) {
            if (!node.Mark) unkept.push_back(node.Info.Id);
            return false;
        });
        for (const int32_t id : unkept)
            if (Node* node = nodes_.Find(id)) RemoveNode(*node);
    }

    history_store::LinearList line_;
    int32_t current_ = -1;
    int32_t maxEntries_;
    int64_t byteBudget_;
    int64_t totalBytes_ = 0;
    int64_t graphBytes_ = 0;
    history_store::NodeRing<EntryPtr> nodes_;
    int32_t nextNodeId_ = 0;
    int32_t nextSnapshotId_ = 0;
    std::vector<HistorySnapshot> snapshots_;
    // Storage reused by walks that collect ids.
    std::vector<int32_t> scratch_;
    bool rootBranched_ = false;
    // The node a file holds, -1 for the state with no entry applied; none
    // when no state the history reaches is what the file holds.
    std::optional<int32_t> savedNode_;
    int32_t startNode_ = -1;
};

}  // namespace zamo
