#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "shell/settings/SaveSettingsData.h"

namespace zamo {

// "save_settings.json", read and written directly in the configuration
// folder (not through the settings store) and not sanitised here.
namespace SaveSettingsStorage {

inline constexpr std::string_view FileName = "save_settings.json";

// The file's path; none without a configuration folder.
std::optional<std::filesystem::path> ConfigPath();

// The stored record, or the defaults when there is no file, it holds the
// JSON null, or it cannot be read or parsed (an unparsable file is kept
// aside). Never fails.
SaveSettingsData Load();
SaveSettingsData Load(const std::filesystem::path& path);
// Writes the record atomically (a failed write leaves the old file intact).
// Failures are thrown as IoError, also when there is no configuration folder.
void Save(const SaveSettingsData& settings);
void Save(const SaveSettingsData& settings, const std::filesystem::path& path);

}  // namespace SaveSettingsStorage
}  // namespace zamo
