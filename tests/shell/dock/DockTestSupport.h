/*
 * Gives a test its own in-memory settings store in place of the process-wide one. StoreScope
 * remembers the current store, installs a fresh RecordingStore and puts the old one back when it
 * is destroyed, so entries do not leak from one test into the next.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "shell/settings/ISettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo::test {

// A settings store in memory that counts writes and can refuse them.
class RecordingStore final : public ISettingsStore {
public:
    bool IsPersistent() const override { return true; }
    std::optional<std::string> Read(std::string_view key) override {
        auto it = Entries.find(std::string(key));
        if (it == Entries.end()) return std::nullopt;
        return it->second;
    }
    bool Write(std::string_view key, std::string_view payload) override {
        // Counted before the refusal check, so a refused write raises the count too while Entries
        // keeps its old value.
        ++Writes;
        if (FailWrites) return false;
        Entries[std::string(key)] = std::string(payload);
        return true;
    }
    bool Delete(std::string_view key) override {
        // Reports success even when the key was absent, and FailWrites has no effect here.
        Entries.erase(std::string(key));
        return true;
    }

    std::map<std::string, std::string> Entries;
    int Writes = 0;
    bool FailWrites = false;
};

// Installs a RecordingStore as the settings store for one test.
class StoreScope {
public:
    StoreScope() : previous_(SettingsStoreHost::Current()), store_(std::make_shared<RecordingStore>()) {
        SettingsStoreHost::SetCurrent(store_);
    }
    ~StoreScope() { SettingsStoreHost::SetCurrent(previous_); }
    RecordingStore& Store() { return *store_; }

private:
    std::shared_ptr<ISettingsStore> previous_;
    std::shared_ptr<RecordingStore> store_;
};

}  // namespace zamo::test
