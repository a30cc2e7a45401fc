/*
 * Keeps selection masks in a map keyed by trimmed name. Save and Find trim the same way, so " Sky
 * " and "Sky" reach one entry. Carried builds a separate store and leaves this one unchanged,
 * which lets Restore later copy the old masks back over the new ones.
 */
#include "document/NamedSelectionStore.h"

#include <utility>

namespace zamo {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view NamedSelectionStore::Trim(std::string_view name) {
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    return name;
}

bool NamedSelectionStore::Save(std::string_view name, CanvasSelection selection) {
    const std::string_view key = Trim(name);
    if (key.empty()) return false;
    // The key is a view into the caller's characters, so the map gets a string of its own.
    masks_.insert_or_assign(std::string(key), std::move(selection));
    return true;
}

const CanvasSelection* NamedSelectionStore::Find(std::string_view name) const {
    auto it = masks_.find(Trim(name));
    // The pointer leads into the map, so a later Save under the same name changes what it shows.
    return it == masks_.end() ? nullptr : &it->second;
}

size_t NamedSelectionStore::Bytes() const {
    size_t bytes = 0;
    // Names count too: "Sky" with a 100 x 50 mask adds 5003.
    for (const auto& entry : masks_) bytes += entry.first.size() + entry.second.Mask.size();
    return bytes;
}

NamedSelectionStore NamedSelectionStore::Carried(
    uint32_t fromWidth, uint32_t fromHeight, uint32_t toWidth, uint32_t toHeight,
    const std::function<std::vector<uint8_t>(std::span<const uint8_t>)>& map) const {
    NamedSelectionStore carried;
    for (const auto& [name, selection] : masks_) {
        if (!selection.Fits(fromWidth, fromHeight)) {
            carried.masks_.emplace(name, selection);
            continue;
        }
        // The result must have exactly toWidth * toHeight bytes to be taken: a 4 x 2 mask turned
        // to 2 x 4 needs 8.
        CanvasSelection moved{map(selection.Mask), toWidth, toHeight};
        // A map that cannot follow the change leaves the mask where it was.
        carried.masks_.emplace(name, moved.Fits(toWidth, toHeight) ? std::move(moved) : selection);
    }
    return carried;
}

void NamedSelectionStore::Restore(const NamedSelectionStore& kept) {
    for (const auto& [name, selection] : kept.masks_) masks_.insert_or_assign(name, selection);
}

std::vector<std::string> NamedSelectionStore::Names() const {
    // std::map over std::string orders bytewise, which is the ordinal order.
    std::vector<std::string> names;
    names.reserve(masks_.size());
    for (const auto& entry : masks_) names.push_back(entry.first);
    return names;
}

}  // namespace zamo
