#pragma once

#include <memory>

#include "shell/MemorySettingsStore.h"
#include "shell/SettingsRecovery.h"
#include "shell/SettingsStoreHost.h"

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

}  // namespace zamo::test
