/*
 * Keeps the process's store in use in one slot behind a mutex. Current() fills the slot on first
 * need, choosing file or memory by whether a configuration folder exists, and that choice then
 * stands until SetCurrent() replaces it.
 */
#include "shell/settings/SettingsStoreHost.h"

#include <mutex>

#include "core/Errors.h"
#include "shell/settings/MemorySettingsStore.h"

namespace zamo {
namespace {

std::mutex& HostMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ISettingsStore>& CurrentSlot() {
    static std::shared_ptr<ISettingsStore> current;
    return current;
}

}  // namespace

const std::shared_ptr<FileSettingsStore>& SettingsStoreHost::FileStore() {
    static const auto store = std::make_shared<FileSettingsStore>(AppPaths::Process());
    return store;
}

// Returns a shared_ptr by value, so a caller in the middle of an operation keeps its store alive
// when another thread replaces it.
std::shared_ptr<ISettingsStore> SettingsStoreHost::Current() {
    std::lock_guard lock(HostMutex());
    auto& current = CurrentSlot();
    if (!current) {
        if (AppPaths::Process().GetConfigDirectory()) {
            current = FileStore();
        } else {
            current = SessionStore();
        }
    }
    return current;
}

const std::shared_ptr<MemorySettingsStore>& SettingsStoreHost::SessionStore() {
    static const auto store = std::make_shared<MemorySettingsStore>();
    return store;
}

// Compares identity, not type: a different memory store installed through SetCurrent() does not
// count as session only.
bool SettingsStoreHost::IsSessionOnly() { return Current() == SessionStore(); }

void SettingsStoreHost::SetCurrent(std::shared_ptr<ISettingsStore> value) {
    // An empty slot means "not chosen yet" to Current(), so null must not get in.
    if (!value) throw ArgumentNullError("value");
    std::lock_guard lock(HostMutex());
    CurrentSlot() = std::move(value);
}

}  // namespace zamo
