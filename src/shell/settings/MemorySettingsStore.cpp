/*
 * Keeps each payload in a map guarded by one mutex, refusing the same keys as the file store.
 */
#include "shell/settings/MemorySettingsStore.h"

namespace zamo {

std::optional<std::string> MemorySettingsStore::Read(std::string_view key) {
    if (!IsValidSettingsKey(key)) return std::nullopt;
    std::lock_guard lock(mutex_);
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // The text is copied while the lock is still held, so a later Write cannot change what the
    // caller got.
    return it->second;
}

bool MemorySettingsStore::Write(std::string_view key, std::string_view payload) {
    if (!IsValidSettingsKey(key)) return false;
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(key), std::string(payload));
    return true;
}

bool MemorySettingsStore::Delete(std::string_view key) {
    if (!IsValidSettingsKey(key)) return false;
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    return true;
}

}  // namespace zamo
