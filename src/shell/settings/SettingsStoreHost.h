#pragma once

#include <memory>
#include <string_view>

#include "shell/settings/FileSettingsStore.h"
#include "shell/settings/ISettingsStore.h"

namespace zamo {

class MemorySettingsStore;

// The settings store in use. Every storage goes through Current() on each
// call and keeps no store of its own.
class SettingsStoreHost {
public:
    // The file store over the process's configuration folder.
    static const std::shared_ptr<FileSettingsStore>& FileStore();

    // The store in use. On first use it is the file store, unless the
    // process has no configuration folder (AppPaths): then it is a store in
    // memory, and settings last for the session only.
    static std::shared_ptr<ISettingsStore> Current();
    // Replaces the store in use; a null store fails with an argument-null
    // error naming "value".
    static void SetCurrent(std::shared_ptr<ISettingsStore> value);
    // The store in memory Current() falls back to without a configuration
    // folder.
    static const std::shared_ptr<MemorySettingsStore>& SessionStore();
    // The store in use is that fallback: nothing outlives the session.
    static bool IsSessionOnly();

    // The status text shown when settings cannot be kept beyond the session.
    static constexpr std::string_view SessionOnlyNotice =
        "Settings are not saved: there is no private configuration folder (session only).";
};

}  // namespace zamo
