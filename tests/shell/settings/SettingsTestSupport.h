#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// Takes the names a damaged file beside `path` would be kept aside under
// over the next minute, so that keeping it aside fails whatever the
// process's rights (a read-only folder does not stop one with all rights).
inline void TakeAsideNames(const std::filesystem::path& path) {
    const auto now = std::chrono::system_clock::now();
    for (int s = -1; s <= 60; ++s)
        std::ofstream(path.parent_path() /
                      SettingsRecovery::AsideName(path.filename().string(), now + std::chrono::seconds(s)))
            << "taken";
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
