#pragma once

#include <filesystem>

#include "shell/platform/AppPaths.h"
#include "shell/settings/ISettingsStore.h"

namespace zamo {

// The settings store over files in the configuration folder: the file of a
// key is the folder joined with the key. Every call looks the folder up
// again. Reads take the file as UTF-8 (a byte-order mark is skipped, invalid
// bytes read as U+FFFD). Writes go to a uniquely named temporary file in the
// folder, which is synced and then renamed over the file, so a reader, a
// crash or a second writer of the same key never sees a partial file; the
// folder gets mode 0700 and the file 0600 whatever they had before.
class FileSettingsStore final : public ISettingsStore {
public:
    explicit FileSettingsStore(AppPaths& paths);

    bool IsPersistent() const override { return true; }
    std::optional<std::string> Read(std::string_view key) override;
    bool Write(std::string_view key, std::string_view payload) override;
    bool Delete(std::string_view key) override;

    // Payloads larger than this are not read (answered as none).
    static constexpr uint64_t MaxPayloadBytes = 1ull << 31;

private:
    AppPaths& paths_;
    // Temporary files older than this are leftovers of an earlier run.
    std::filesystem::file_time_type createdAt_;
};

}  // namespace zamo
