#pragma once

#include <map>
#include <mutex>

#include "shell/settings/ISettingsStore.h"

namespace zamo {

// Settings kept in memory for the session only: the store in use when there
// is no private per-user configuration folder, and a store for tests.
class MemorySettingsStore final : public ISettingsStore {
public:
    bool IsPersistent() const override { return false; }
    std::optional<std::string> Read(std::string_view key) override;
    bool Write(std::string_view key, std::string_view payload) override;
    bool Delete(std::string_view key) override;

private:
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace zamo
