/*
 * Copies the backup settings into editable fields and back, passing the slot count through the
 * same range check both ways, since the public field can be set to anything in between.
 */
#include "shell/documents/SaveBackupSettingsDialogViewModel.h"

namespace zamo {

namespace {

// Out-of-range counts fall back to the default and are not clamped: 12 becomes 2, not 9.
int32_t RingCountOrDefault(int32_t count) {
    return count >= 0 && count <= 9 ? count : SaveBackupSettingsDialogViewModel::DefaultRingCount;
}

}  // namespace

SaveBackupSettingsDialogViewModel::SaveBackupSettingsDialogViewModel(const SaveSettingsData& settings)
    : BackupsEnabled(settings.BackupsEnabled),
      PermanentOriginalEnabled(settings.PermanentOriginalEnabled),
      RingCountIndex(RingCountOrDefault(settings.MaxRingBackups)),
      BackupDirectory(settings.BackupDirectory) {}

void SaveBackupSettingsDialogViewModel::ApplyTo(SaveSettingsData& settings) const {
    settings.BackupsEnabled = BackupsEnabled;
    settings.PermanentOriginalEnabled = PermanentOriginalEnabled;
    settings.MaxRingBackups = RingCountOrDefault(RingCountIndex);
    settings.BackupDirectory = BackupDirectory.value_or(std::string());
}

}  // namespace zamo
