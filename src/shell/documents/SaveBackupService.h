#pragma once

#include <filesystem>
#include <vector>

#include "shell/settings/SaveSettingsData.h"

namespace zamo {

// The backups a save makes of the file it is about to replace: a permanent
// copy of the first version ever replaced ("name~orig~") and a ring of the
// most recent ones ("name~1~" newest to "name~N~" oldest, N at most 9).
namespace SaveBackupService {

inline constexpr int32_t MaxRingSlots = 9;

// The folder the backups of `target` go to: the settings' folder when it is
// not blank (a relative one counts from the target's folder, never from the
// process's), else the target's own folder.
std::filesystem::path BackupFolder(const std::filesystem::path& target, const SaveSettingsData& settings);
// The permanent copy's path first (when it is kept), then slots 1..N.
std::vector<std::filesystem::path> GetSlotPaths(const std::filesystem::path& target, const SaveSettingsData& settings);

// Backs up the existing `target` before it is overwritten. Every slot it
// writes is a complete file (copied to a temporary file, then renamed), the
// ring moves down by renames, and a gap left by a deleted slot closes up
// instead of costing the oldest backup. Failures throw; the target itself is
// never touched.
void BackupBeforeOverwrite(const std::filesystem::path& target, const SaveSettingsData& settings);

}  // namespace SaveBackupService
}  // namespace zamo
