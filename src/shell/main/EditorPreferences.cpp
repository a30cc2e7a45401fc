/*
 * Moves the editor's settings between the preferences file and the features that use them.
 * preferences_ is the base record: restoring loads it and hands its values to the features, and
 * saving copies it, overwrites what the features hold and writes the result. While a restore or a
 * dialog record is being applied, suppressPreferenceSave_ turns both kinds of save away. Colour
 * changes go through a timer, which any full save stops and Detach flushes.
 */
#include "shell/main/EditorPreferences.h"

#include <chrono>

#include "core/Unicode.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/ColorText.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

void EditorPreferences::RestoreAppPreferences() {
    preferences_ = AppPreferencesStorage::Load();
    // A setter below may lead back to a save, and a save halfway would overwrite loaded values
    // with those of features not restored yet.
    suppressPreferenceSave_ = true;
    try {
        i18n_.Initialize(preferences_.Language.value_or("en"));
        RestoreBrushPreferences();
        editor_.Features().ViewFeature().RestorePreferences(preferences_);
        editor_.Features().ToolsFeature().SetIsToolboxHeaderCompact(preferences_.CompactToolboxHeaders);
        editor_.SetAutoSaveMinutes(preferences_.AutoSaveMinutes);
        editor_.Features().BrushFeature().RestoreStrokePreviewPreferences(preferences_);
        editor_.Features().ToolSettingsFeature().Crop().RestorePreferences(preferences_);
        editor_.Shortcuts().RestoreCustomShortcuts();
        // The modifiers the preferences dialog gave the hold-key tools.
        HoldKeyTools::ApplyPreferences(preferences_.TemporaryTools ? &*preferences_.TemporaryTools : nullptr);
    } catch (...) {
        // Lowered on failure too, or every later save would be refused.
        suppressPreferenceSave_ = false;
        throw;
    }
    suppressPreferenceSave_ = false;
}

bool EditorPreferences::SaveAppPreferences() {
    // False here means skipped rather than failed, so no status message is set.
    if (suppressPreferenceSave_) return false;
    // This write carries the colours too.
    if (colorSaveTimer_) colorSaveTimer_->Stop();
    // Values that are not gathered below, such as TemporaryTools, reach the file only through this
    // copy.
    AppPreferencesData record = preferences_;
    // Taken from a fresh record, so preferences loaded with another version number are written
    // with the current one.
    record.Version = AppPreferencesData{}.Version;
    record.Language = i18n_.CurrentLanguage();
    StoreBrushPreferences(record);
    editor_.Features().ViewFeature().StorePreferences(record);
    record.CompactToolboxHeaders = editor_.Features().ToolsFeature().IsToolboxHeaderCompact();
    record.AutoSaveMinutes = editor_.AutoSaveMinutes();
    BrushViewModel::StoreStrokePreviewPreferences(record);
    editor_.Features().ToolSettingsFeature().Crop().StorePreferences(record);
    record.CustomShortcuts = editor_.Shortcuts().Store();
    // Kept before the write, so the next save starts from these values even when this one fails.
    preferences_ = record;
    const bool saved = AppPreferencesStorage::Save(record);
    // One message for a run of failures: fail, fail, success, fail reports the first and the last,
    // since a success clears the flag.
    if (!saved && !reportedPreferenceSaveFailure_) {
        reportedPreferenceSaveFailure_ = true;
        editor_.SetStatusMessage("Preferences could not be saved; the settings file was left as it was.");
    }
    if (saved) reportedPreferenceSaveFailure_ = false;
    return saved;
}

// Only what the dialog edits is taken from its record: the record was read
// from the file when the dialog opened, and the colours and other state may
// have moved on since.
// The theme is not among them: the dialog applies it through the theme
// command, which keeps the chosen key.
void EditorPreferences::ApplyPreferenceRecord(const AppPreferencesData& record) {
    // Set in the base record because the save at the end starts from it and does not read the
    // hold-key tools back.
    preferences_.TemporaryTools = record.TemporaryTools;
    // Holds back saves the setters may cause, so that the file is written once, after all of them.
    suppressPreferenceSave_ = true;
    try {
        ViewViewModel& view = editor_.Features().ViewFeature();
        view.SetUiFontFamilyKey(record.UiFontFamily.value_or("System Default"));
        view.SetUiFontSize(record.UiFontSize);
        view.SetPanelFontSize(record.PanelFontSize);
        // The record holds a plain number, so it is checked before the cast: -1, or anything above
        // Grey, becomes Checker. An enumerator added after Grey would also become Checker until
        // this bound is moved.
        const int32_t backdrop = record.CanvasBackdropKind;
        view.SetCanvasBackdrop(backdrop >= 0 && backdrop <= int32_t(CanvasBackdrop::Grey)
                                   ? static_cast<CanvasBackdrop>(backdrop)
                                   : CanvasBackdrop::Checker);
        view.SetScrollInvert(record.ScrollInvert);
        view.SetShowLayerNames(record.ShowLayerNames);
        view.SetPressureSensitivity(record.PressureSensitivity);
        view.SetDebugOverlay(record.DebugOverlay);
        editor_.SetAutoSaveMinutes(record.AutoSaveMinutes);
        editor_.Features().ToolSettingsFeature().SetSelectionAntiAlias(record.SelectionAntiAlias);
        editor_.Features().BrushFeature().SetSpeedDynamics(record.SpeedDynamics);
        editor_.Features().BrushFeature().SetStabilizer(record.Stabilizer);
    } catch (...) {
        suppressPreferenceSave_ = false;
        throw;
    }
    // Has to be lowered before the save below, which would otherwise return without writing.
    suppressPreferenceSave_ = false;
    HoldKeyTools::ApplyPreferences(record.TemporaryTools ? &*record.TemporaryTools : nullptr);
    SaveAppPreferences();
}

void EditorPreferences::SaveColorPreferencesSoon() {
    if (suppressPreferenceSave_) return;
    if (!editor_.UiDispatcher) {
        SaveAppPreferences();
        return;
    }
    if (!colorSaveTimer_) colorSaveTimer_ = editor_.UiDispatcher->CreateTimer([this] { SaveAppPreferences(); }, true);
    // Each call starts the wait afresh: with changes at 0, 200 and 400 ms, the one save comes at
    // about 900 ms.
    colorSaveTimer_->Start(std::chrono::milliseconds(ColorPreferenceSaveDelayMilliseconds));
}

void EditorPreferences::Detach() {
    // A colour picked just before closing is kept.
    if (IsColorPreferenceSavePending()) {
        colorSaveTimer_->Stop();
        SaveAppPreferences();
    }
    // The timer's callback holds this, so the timer must not outlive the object.
    colorSaveTimer_.reset();
}

void EditorPreferences::RestoreBrushPreferences() {
    const EditorFeatures& features = editor_.Features();
    features.BrushFeature().SetSpeedDynamics(preferences_.SpeedDynamics);
    features.BrushFeature().SetStabilizer(preferences_.Stabilizer);
    // A text that does not parse leaves the feature's colour as it is; the secondary colour
    // follows the same rule.
    if (const std::optional<uint32_t> color = ParseColorText(preferences_.PrimaryColorHex.value_or("")))
        features.ColorsFeature().SetBrushColor(*color);
    if (const std::optional<uint32_t> color = ParseColorText(preferences_.SecondaryColorHex.value_or("")))
        features.ColorsFeature().SetSecondaryColor(*color);
    features.ColorsFeature().SetIsColorPaletteExpanded(preferences_.IsColorPaletteExpanded);
    features.ToolSettingsFeature().SetSelectionAntiAlias(preferences_.SelectionAntiAlias);
    features.ColorsFeature().RestoreSwatchSets(preferences_.SwatchSets);
}

void EditorPreferences::StoreBrushPreferences(AppPreferencesData& record) const {
    const EditorFeatures& features = editor_.Features();
    record.SpeedDynamics = features.BrushFeature().SpeedDynamics();
    record.Stabilizer = features.BrushFeature().Stabilizer();
    const ColorsViewModel& colors = features.ColorsFeature();
    record.PrimaryColorHex = FormatArgbHex(colors.BrushColor());
    record.SecondaryColorHex = FormatArgbHex(colors.SecondaryColor());
    record.IsColorPaletteExpanded = colors.IsColorPaletteExpanded();
    record.SelectionAntiAlias = features.ToolSettingsFeature().SelectionAntiAlias();
    // Starts from an empty list, since the record arrives with the sets of the previous save and
    // appending to those would double them each time. With no swatch sets the record holds an
    // empty list, not an absent one.
    record.SwatchSets.emplace();
    for (const SwatchSetData& set : colors.SwatchSets()) record.SwatchSets->push_back(set);
}

std::string EditorPreferences::ColorToPreferenceHex(uint32_t argb) { return FormatArgbHex(argb); }

uint32_t EditorPreferences::ParsePreferenceColor(std::string_view text, uint32_t fallback) {
    if (IsNullOrWhiteSpace(text)) return fallback;
    // Trimmed first, so " #FF336699 " reads as 0xFF336699.
    return ParseColorText(Trim(text)).value_or(fallback);
}

}  // namespace zamo
