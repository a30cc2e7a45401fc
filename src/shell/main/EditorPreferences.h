#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/main/IPreferencesHost.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/settings/AppPreferencesData.h"

namespace zamo {

class I18nService;
class MainViewModel;

// The preferences file of the editor: restored into the features once,
// written back from them, a moment after a run of colour changes, and when
// the preferences dialog's record takes effect.
class EditorPreferences final : public IPreferencesHost {
public:
    EditorPreferences(MainViewModel& editor, I18nService& i18n) : editor_(editor), i18n_(i18n) {}

    // The preferences as restored: saving starts from them, so stored values
    // that no view model holds are kept.
    AppPreferencesData& Record() { return preferences_; }

    // Restores the preferences without writing them; the editor calls it
    // once when it starts.
    void RestoreAppPreferences();
    // Writes the preferences file from the features; false when the write
    // failed (reported once in the status line).
    bool SaveAppPreferences();
    // Saves a moment after the last of a run of colour changes (a drag), or
    // at once where there is no timer.
    static constexpr int ColorPreferenceSaveDelayMilliseconds = 500;
    void SaveColorPreferencesSoon();
    bool IsColorPreferenceSavePending() const { return colorSaveTimer_ && colorSaveTimer_->IsActive(); }
    // A colour saved soon is saved now, and no timer is left behind; the
    // main window's close calls it.
    void Detach();
    // A record from the preferences dialog takes effect, then is saved once.
    void ApplyPreferenceRecord(const AppPreferencesData& record) override;

    // Colours in the preferences file: "#AARRGGBB" upper case; a blank or
    // unreadable text gives the fallback.
    static std::string ColorToPreferenceHex(uint32_t argb);
    static uint32_t ParsePreferenceColor(std::string_view text, uint32_t fallback);

private:
    // The brush and colour settings the preferences file keeps.
    void RestoreBrushPreferences();
    void StoreBrushPreferences(AppPreferencesData& record) const;

    MainViewModel& editor_;
    I18nService& i18n_;
    AppPreferencesData preferences_;
    bool suppressPreferenceSave_ = false;
    bool reportedPreferenceSaveFailure_ = false;
    std::unique_ptr<IUiTimer> colorSaveTimer_;
};

}  // namespace zamo
