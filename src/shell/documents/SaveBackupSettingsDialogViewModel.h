#pragma once

#include <cstdint>
#include <string>

#include "shell/settings/SaveSettingsData.h"

namespace zamo {

// The choices of the "Save & Backup Settings" dialog, copied from and back
// into a save-settings record. A stored slot count outside 0..9 opens and
// is written back as 2.
struct SaveBackupSettingsDialogViewModel {
    static constexpr int32_t DefaultRingCount = 2;

    bool BackupsEnabled = true;
    bool PermanentOriginalEnabled = true;
    int32_t RingCountIndex = DefaultRingCount;
    NullableString BackupDirectory = std::string();

    SaveBackupSettingsDialogViewModel() = default;
    explicit SaveBackupSettingsDialogViewModel(const SaveSettingsData& settings);
    void ApplyTo(SaveSettingsData& settings) const;
};

}  // namespace zamo
