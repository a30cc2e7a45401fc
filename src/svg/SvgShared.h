#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Shared building blocks of the SVG model: lists and colours are immutable
// and shared, and the model compares them by identity (the same object),
// which makes equality cheap and lets edits detect "nothing changed".
namespace zamo::svg {

template <class T>
using SharedList = std::shared_ptr<const std::vector<T>>;

template <class T>
SharedList<T> MakeList(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

// One shared empty list per element type.
template <class T>
const SharedList<T>& EmptyList() {
    static const SharedList<T> empty = std::make_shared<const std::vector<T>>();
    return empty;
}

using Rgba = std::array<uint8_t, 4>;
// A colour, straight alpha; null means "no colour".
using ColorPtr = std::shared_ptr<const Rgba>;

inline ColorPtr MakeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return std::make_shared<const Rgba>(Rgba{r, g, b, a});
}

// Both absent, or both present with the same four bytes.
inline bool SameBytes(const ColorPtr& a, const ColorPtr& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// A map with ordinal keys that keeps insertion order (written and shown in
// that order). Inserting an existing key replaces its value in place.
// Lookups go through a hash index, so a file with very many attributes or
// definitions costs linear time, not quadratic.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    const V* Find(const std::string& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const std::string& key) const { return index_.count(key) > 0; }
    void Set(std::string key, V value) {
        const auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
    }
    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

using AttributeMap = OrderedMap<std::string>;

}  // namespace zamo::svg
