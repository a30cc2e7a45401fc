#pragma once

#include <cstdint>

#include "shell/settings/SettingsValues.h"

namespace zamo {

// The record of "save_settings.json": the backups made when a save
// overwrites a document file.
struct SaveSettingsData {
    bool BackupsEnabled = true;
    bool PermanentOriginalEnabled = true;
    int32_t MaxRingBackups = 2;                      // the backup step limits it to 0..9
    NullableString BackupDirectory = std::string();  // empty: the saved file's folder
};

}  // namespace zamo
