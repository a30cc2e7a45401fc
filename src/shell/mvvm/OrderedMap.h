#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Unicode.h"

namespace zamo {

// Keys compared exactly (ordinal, case-sensitive).
struct OrdinalKeys {
    static std::string Fold(std::string_view key) { return std::string(key); }
};

// Keys compared ignoring letter case (the invariant simple case mapping).
struct IgnoreCaseKeys {
    static std::string Fold(std::string_view key) { return ToUpperInvariant(key); }
};

// A string-keyed map that keeps insertion order, for everything that is
// written or shown in order. Setting an existing key replaces its value in
// place: the entry keeps its position and the spelling it was added with.
template <typename V, typename Keys = OrdinalKeys>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& e : entries) Set(e.first, e.second);
    }

    void Set(std::string_view key, V value) {
        auto [it, added] = index_.try_emplace(Keys::Fold(key), entries_.size());
        if (added) {
            entries_.emplace_back(std::string(key), std::move(value));
        } else {
            entries_[it->second].second = std::move(value);
        }
    }

    const V* Find(std::string_view key) const {
        auto it = index_.find(Keys::Fold(key));
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    void Clear() {
        entries_.clear();
        index_.clear();
    }

    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // Same entries in the same order.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace zamo
