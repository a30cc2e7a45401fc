#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsRecovery.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo::test {

// Puts a fresh store in memory in place of the process's store for one test,
// with no notices left over from earlier tests.
class ScopedMemoryStore {
public:
    ScopedMemoryStore() : previous_(SettingsStoreHost::Current()), store_(std::make_shared<MemorySettingsStore>()) {
        SettingsStoreHost::SetCurrent(store_);
        SettingsRecovery::TakeNotices();
    }
    ~ScopedMemoryStore() {
        SettingsStoreHost::SetCurrent(previous_);
        SettingsRecovery::TakeNotices();
    }
    MemorySettingsStore& Store() { return *store_; }

private:
    std::shared_ptr<ISettingsStore> previous_;
    std::shared_ptr<MemorySettingsStore> store_;
};

// Makes keeping a damaged file at `path` aside fail: by taking the names it
// would be kept under over the next minute, which stops the move whatever
// the process's rights, or by making its folder read-only. False, with
// nothing changed, when the folder's mode does not stop this process (one
// with all rights).
inline bool StopKeepingAside(const std::filesystem::path& path, bool readOnly) {
    namespace fs = std::filesystem;
    if (readOnly) {
        fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        if (::access(path.parent_path().c_str(), W_OK) != 0) return true;
        fs::permissions(path.parent_path(), fs::perms::owner_all);
        return false;
    }
    const auto now = std::chrono::system_clock::now();
    for (int s = -1; s <= 60; ++s)
        std::ofstream(path.parent_path() /
                      SettingsRecovery::AsideName(path.filename().string(), now + std::chrono::seconds(s)))
            << "taken";
    return true;
}

// Counts the writes of the preferences file over an in-memory store.
class CountingStore final : public ISettingsStore {
public:
    bool IsPersistent() const override { return true; }
    std::optional<std::string> Read(std::string_view key) override { return inner_.Read(key); }
    bool Write(std::string_view key, std::string_view payload) override {
        if (key == AppPreferencesStorage::SettingsKey) ++PreferenceWrites;
        return inner_.Write(key, payload);
    }
    bool Delete(std::string_view key) override { return inner_.Delete(key); }
    int PreferenceWrites = 0;

private:
    MemorySettingsStore inner_;
};

}  // namespace zamo::test
