#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/ISettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {

// A settings file that could not be used: kept aside rather than left to be
// overwritten by the next save, so whatever it held can still be recovered.
struct SettingsNotice {
    std::string File;    // "app_preferences.json"
    std::string KeptAs;  // the name it was kept under; empty when keeping it failed
};

// What the settings storages do with a file they cannot read: a payload that
// is larger than MaxPayloadBytes, or that does not parse, is moved aside
// to "<key>.unreadable-<UTC yyyyMMdd-HHmmss>" and a notice is recorded
// for the interface to show; the storage then uses its defaults.
namespace SettingsRecovery {

inline constexpr uint64_t MaxPayloadBytes = 16u << 20;

// The dated name a file is kept aside under.
std::string AsideName(std::string_view fileName, std::chrono::system_clock::time_point now);

// Reads `key` and hands the payload to `use`, which parses it (and throws
// when it cannot). A payload that is too large or that `use` refuses is kept
// aside; false then, and when nothing is stored.
bool ReadStored(ISettingsStore& store, std::string_view key, const std::function<void(std::string_view)>& use);
// The same for a file read directly at its path (a leading byte-order mark
// is skipped); a refused file is renamed aside.
bool ReadFile(const std::filesystem::path& path, const std::function<void(std::string_view)>& use);

// The record stored under `key` in the store in use; none when nothing is
// stored, it is the JSON null, or it cannot be parsed (and is kept aside).
template <typename Record>
std::optional<Record> LoadRecord(std::string_view key) {
    std::optional<Record> record;
    ReadStored(*SettingsStoreHost::Current(), key,
               [&](std::string_view text) { record = AppSettingsJsonContext::Deserialize<Record>(text); });
    return record;
}

// Writes the record's JSON under `key` in the store in use; false on failure.
template <typename Record>
bool WriteRecord(std::string_view key, const Record& record) {
    try {
        return SettingsStoreHost::Current()->Write(key, AppSettingsJsonContext::Serialize(record));
    } catch (const std::exception&) {
        return false;
    }
}

// Keeps the payload aside in the store, or the file beside itself, and
// records the notice.
void KeepAside(ISettingsStore& store, std::string_view key, std::string_view payload);
void KeepAside(const std::filesystem::path& path);

// The notices recorded since the last call, oldest first. Safe from any thread.
std::vector<SettingsNotice> TakeNotices();

}  // namespace SettingsRecovery
}  // namespace zamo
