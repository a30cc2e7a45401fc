/*
 * Moves preferences between the stored record and the features that own the live values. Loading
 * and applying push values into the features with saving suppressed, while saving gathers them
 * back into a copy of the last record and writes that. Colour changes are saved through a delayed
 * timer, and any full save stops that timer because it already carries the colours. Language
 * changes go through the translation service, notify the bound properties and then save.
 */
#include <chrono>

#include "core/Unicode.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

void MainViewModel::RestoreAppPreferences() {
    preferences_ = AppPreferencesStorage::Load();
    // Setters called during the restore may ask for a save, which would write a record made of
    // restored and not yet restored values.
    suppressPreferenceSave_ = true;
    try {
        i18n_.Initialize(preferences_.Language.value_or("en"));
        RestoreBrushPreferences();
        Features().ViewFeature().RestorePreferences(preferences_);
        Features().ToolsFeature().SetIsToolboxHeaderCompact(preferences_.CompactToolboxHeaders);
        SetAutoSaveMinutes(preferences_.AutoSaveMinutes);
        Features().BrushFeature().RestoreStrokePreviewPreferences(preferences_);
        shortcuts_.RestoreCustomShortcuts();
    } catch (...) {
        // The flag has to drop on this path too; left up, it would turn later saves into silent
        // refusals.
        suppressPreferenceSave_ = false;
        throw;
    }
    suppressPreferenceSave_ = false;
}

bool MainViewModel::SaveAppPreferences() {
    if (suppressPreferenceSave_) return false;
    // This write carries the colours too.
    if (colorSaveTimer_) colorSaveTimer_->Stop();
    // Starting from the last known record keeps the fields that no step below overwrites, such as
    // the temporary tools.
    AppPreferencesData record = preferences_;
    // The version comes from a freshly built record, so a file loaded with another version is
    // written back with the current one.
    record.Version = AppPreferencesData{}.Version;
    record.Language = i18n_.CurrentLanguage();
    StoreBrushPreferences(record);
    Features().ViewFeature().StorePreferences(record);
    record.CompactToolboxHeaders = Features().ToolsFeature().IsToolboxHeaderCompact();
    record.AutoSaveMinutes = AutoSaveMinutes();
    BrushViewModel::StoreStrokePreviewPreferences(record);
    record.CustomShortcuts = shortcuts_.Store();
    // Kept in memory even when the write fails, so the next attempt starts from the newest values.
    preferences_ = record;
    const bool saved = AppPreferencesStorage::Save(record);
    // A run of failures is reported once. With the outcomes fail, fail, success, fail, the message
    // appears at the first and the fourth.
    if (!saved && !reportedPreferenceSaveFailure_) {
        reportedPreferenceSaveFailure_ = true;
        SetStatusMessage("Preferences could not be saved; the settings file was left as it was.");
    }
    if (saved) reportedPreferenceSaveFailure_ = false;
    return saved;
}

// Only what the dialog edits is taken from its record: the record was read
// from the file when the dialog opened, and the colours and other state may
// have moved on since.
// The theme is not among them: the dialog applies it through the theme
// command, which keeps the chosen key.
void MainViewModel::ApplyPreferenceRecord(const AppPreferencesData& record) {
    // Set on the stored record directly, because SaveAppPreferences copies this field from there
    // and not from a feature.
    preferences_.TemporaryTools = record.TemporaryTools;
    suppressPreferenceSave_ = true;
    try {
        ViewViewModel& view = Features().ViewFeature();
        view.SetUiFontFamilyKey(record.UiFontFamily.value_or("System Default"));
        view.SetUiFontSize(record.UiFontSize);
        view.SetPanelFontSize(record.PanelFontSize);
        const int32_t backdrop = record.CanvasBackdropKind;
        // The number is checked before the cast, so a value below zero or above Grey becomes the
        // checker pattern and not an enum value without a name.
        view.SetCanvasBackdrop(backdrop >= 0 && backdrop <= int32_t(CanvasBackdrop::Grey)
                                   ? static_cast<CanvasBackdrop>(backdrop)
                                   : CanvasBackdrop::Checker);
        view.SetScrollInvert(record.ScrollInvert);
        view.SetShowLayerNames(record.ShowLayerNames);
        view.SetPressureSensitivity(record.PressureSensitivity);
        view.SetDebugOverlay(record.DebugOverlay);
        SetAutoSaveMinutes(record.AutoSaveMinutes);
        Features().ToolSettingsFeature().SetSelectionAntiAlias(record.SelectionAntiAlias);
        Features().BrushFeature().SetSpeedDynamics(record.SpeedDynamics);
        Features().BrushFeature().SetStabilizer(record.Stabilizer);
    } catch (...) {
        suppressPreferenceSave_ = false;
        throw;
    }
    suppressPreferenceSave_ = false;
    HoldKeyTools::ApplyPreferences(record.TemporaryTools ? &*record.TemporaryTools : nullptr);
    // One save covers all the changes above. It must come after the flag is lowered, or it would
    // return without writing.
    SaveAppPreferences();
}

void MainViewModel::SaveColorPreferencesSoon() {
    if (suppressPreferenceSave_) return;
    // With no dispatcher there is no timer to delay the write, so it happens at once.
    if (!UiDispatcher) {
        SaveAppPreferences();
        return;
    }
    if (!colorSaveTimer_) colorSaveTimer_ = UiDispatcher->CreateTimer([this] { SaveAppPreferences(); }, true);
    colorSaveTimer_->Start(std::chrono::milliseconds(ColorPreferenceSaveDelayMilliseconds));
}

void MainViewModel::FlushColorPreferenceSave() {
    // The timer is used below without a null test, so this check must report a pending save only
    // when the timer exists.
    if (!IsColorPreferenceSavePending()) return;
    colorSaveTimer_->Stop();
    SaveAppPreferences();
}

bool MainViewModel::IsLanguage(std::string_view code) const { return EqualsIgnoreCase(i18n_.CurrentLanguage(), code); }

void MainViewModel::SetCurrentLanguage(const std::string& code) {
    if (code == i18n_.CurrentLanguage()) return;
    i18n_.SetLanguage(code);
    // Announced after the language is set, so that listeners reading these properties get the new
    // one.
    for (std::string_view name : {"CurrentLanguage", "CurrentLanguageOption", "IsLanguageEn", "IsLanguageTr",
                                  "IsLanguageEs", "IsLanguageDe", "IsLanguageFr", "IsLanguageIt"})
        OnPropertyChanged(name);
    SaveAppPreferences();
}

std::optional<LanguageOption> MainViewModel::CurrentLanguageOption() const {
    const auto& options = SupportedLanguages();
    for (const auto& option : options)
        if (EqualsIgnoreCase(option.Code, i18n_.CurrentLanguage())) return option;
    if (options.empty()) return std::nullopt;
    // A current language missing from the list is shown as the first option; only an empty list
    // gives no option.
    return options.front();
}

void MainViewModel::SetCurrentLanguageOption(const std::optional<LanguageOption>& option) {
    // Choosing the language already in use, in whatever letter case, causes no notifications and
    // no save.
    if (!option || EqualsIgnoreCase(option->Code, i18n_.CurrentLanguage())) return;
    SetCurrentLanguage(option->Code);
}

void MainViewModel::SwitchLanguage(const std::string& code) {
    if (!ui_) {
        SetCurrentLanguage(code);
        return;
    }
    // The posted call may run after this view model is gone, so it carries its own copy of the
    // alive flag and tests it before using this. The code is copied as well, because the reference
    // may no longer be valid by then.
    ui_->Post([this, alive = alive_, code] {
        if (*alive) SetCurrentLanguage(code);
    });
}

}  // namespace zamo
