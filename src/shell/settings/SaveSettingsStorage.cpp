/*
 * Reads and writes the backup settings as one JSON file. The overloads without a path find the
 * configuration file and hand over to those that take one, where the parsing and writing happen.
 * Loading answers problems with defaults, while saving throws.
 */
#include "shell/settings/SaveSettingsStorage.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "shell/platform/AppPaths.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/SettingsRecovery.h"

namespace zamo::SaveSettingsStorage {

std::optional<std::filesystem::path> ConfigPath() { return AppPaths::Process().GetConfigFile(FileName); }

SaveSettingsData Load() {
    const auto path = ConfigPath();
    return path ? Load(*path) : SaveSettingsData{};
}

SaveSettingsData Load(const std::filesystem::path& path) {
    std::optional<SaveSettingsData> record;
    SettingsRecovery::ReadFile(
        path, [&](std::string_view text) { record = AppSettingsJsonContext::Deserialize<SaveSettingsData>(text); });
    // The record is still empty if the callback never ran, its parse threw or the text was the
    // JSON null, so all three end in the defaults.
    return record.value_or(SaveSettingsData{});
}

void Save(const SaveSettingsData& settings) {
    const auto path = ConfigPath();
    if (!path) throw IoError("There is no private configuration folder to save the backup settings in.");
    AppPaths::Process().PreparePrivateFolder(path->parent_path());
    Save(settings, *path);
}

void Save(const SaveSettingsData& settings, const std::filesystem::path& path) {
    // Serialising first means an exception here leaves the disk untouched.
    const std::string text = AppSettingsJsonContext::Serialize(settings);
    // A bare file name has no folder to create.
    if (path.has_parent_path()) {
        std::error_code ec;
        // An error is not reported at this point; if the folder is still missing, the write below
        // fails and throws.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    AtomicWriteFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace zamo::SaveSettingsStorage
