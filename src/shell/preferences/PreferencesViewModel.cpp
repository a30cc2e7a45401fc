/*
 * Turns edits in the preferences dialog into changes of one shared record and sends each accepted
 * change out through the creator's callbacks. A setter for a recorded value returns early if
 * nothing changed, stores the value, announces the property names that depend on it and then hands
 * over the whole record to be saved. Panel width takes another path: its callback decides the
 * final value, which is kept in the model and not in the record. The hold-key rows report back
 * through a callback, and the stored tool list is then rebuilt from the rows.
 */
#include "shell/preferences/PreferencesViewModel.h"

#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/i18n/I18nService.h"
#include "shell/settings/AppSettings.h"
#include "shell/theme/TypographyManager.h"

namespace zamo {

namespace {

// Tool names are matched against saved entries without regard to case and written back in this
// spelling, so renaming one orphans the entries users already have.
constexpr std::string_view MoveTool = "Move";
constexpr std::string_view EyedropperTool = "Eyedropper";
// Both defaults must also appear in AvailableTemporaryToolModifiers, or a reset would select a
// modifier the list does not offer.
constexpr std::string_view MoveDefault = "Ctrl/Cmd";
constexpr std::string_view EyedropperDefault = "Alt";

// Falls back to the first option, so the array must not be empty and its first entry should be a
// sensible default: 7 auto-save minutes match nothing and yield "Off". The result refers into the
// array, which therefore has to outlive the caller's use; the callers here pass function-local
// statics.
template <typename T, size_t N>
const PreferenceOption<T>& FindOption(const std::array<PreferenceOption<T>, N>& options, T value) {
    for (const auto& option : options)
        if (option.Value == value) return option;
    return options.front();
}

}  // namespace

void ThemeChoice::SetIsSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    OnPropertyChanged("IsSelected");
}

TemporaryToolItem::TemporaryToolItem(std::string toolName, std::string description, std::string selectedModifier)
    : toolName_(std::move(toolName)), description_(std::move(description)), modifier_(std::move(selectedModifier)) {}

// The new modifier is stored before the callback runs, because the handler reads it back from the
// row when it rebuilds the stored list. An equal modifier returns early, so it triggers no save.
void TemporaryToolItem::SetSelectedModifier(const std::string& modifier) {
    if (modifier_ == modifier) return;
    modifier_ = modifier;
    OnPropertyChanged("SelectedModifier");
    if (OnModifierChanged) OnModifierChanged(*this);
}

// The inputs are moved into in_ first, so the body reads in_ and not the emptied parameter. The
// commands and callbacks capture this, which ties them to the model's address.
PreferencesViewModel::PreferencesViewModel(PreferencesInputs inputs)
    : in_(std::move(inputs)),
      selectTheme_([this](const std::string& key) {
          // A key that names no preset gives null and leaves the current theme alone.
          if (const ThemePreset* preset = ThemePresets::FromKey(key)) SetSelectedTheme(*preset);
      }),
      resetTools_([this] { ResetTemporaryTools(); }),
      resetLayout_([this] { ResetLayout(); }) {
    // These three are called later without a null check, so a missing one has to be refused here.
    if (!in_.ApplyPanelWidth) throw ArgumentNullError("applyPanelWidth");
    if (!in_.ResetLayout) throw ArgumentNullError("resetLayout");
    if (!in_.WindowSize) throw ArgumentNullError("windowSize");
    // NaN, infinity, zero and negative scalings become 1.0, which PanelWidthLabel takes as "no
    // separate physical size to show".
    renderScaling_ = std::isfinite(in_.RenderScaling) && in_.RenderScaling > 0 ? in_.RenderScaling : 1.0;
    // The creator's own record is edited in place, so whoever else holds the pointer sees the
    // changes. Without one, a fresh record with default values is used, and prefs_ is never null
    // afterwards.
    prefs_ = in_.Preferences ? in_.Preferences : std::make_shared<AppPreferencesData>();
    // Status text from the AI page lands in the same status line that ResetLayout and Guarded
    // write, so the latest message replaces the earlier one.
    ai_ = std::make_shared<AiPreferencesViewModel>(in_.AiSettings, in_.ApplyAiSettings, in_.TestAiConnection,
                                                   [this](const std::string& text) {
                                                       statusText_ = text;
                                                       OnPropertyChanged("StatusText");
                                                   });
    ai_->PropertyChanged.Subscribe([this](std::string_view name) { OnPropertyChanged(name); });
    panelWidth_ = in_.PanelWidth;
    // Only the address is kept, so the preset passed in must outlive the model.
    selectedTheme_ = in_.SelectedTheme ? in_.SelectedTheme : &ThemePresets::Dark;
    for (const ThemePreset* preset : ThemePresets::All())
        themeOptions_.push_back(std::make_unique<ThemeChoice>(*preset));
    SyncThemeSelection();

    // Start from the defaults and let saved entries replace them. Empty entries and unknown tools
    // are skipped; if a tool is listed twice, the later entry wins.
    std::string move(MoveDefault), eyedropper(EyedropperDefault);
    if (prefs_->TemporaryTools)
        for (const auto& entry : *prefs_->TemporaryTools) {
            if (!entry) continue;
            const std::string tool = entry->Tool.value_or("");
            if (EqualsIgnoreCase(tool, MoveTool)) move = HoldKeyTools::NormalizeModifierName(entry->Modifier);
            if (EqualsIgnoreCase(tool, EyedropperTool))
                eyedropper = HoldKeyTools::NormalizeModifierName(entry->Modifier);
        }
    tools_.push_back(std::make_unique<TemporaryToolItem>(
        std::string(MoveTool), "Temporarily switch to Move tool (layer/selection drag)", move));
    tools_.push_back(std::make_unique<TemporaryToolItem>(
        std::string(EyedropperTool), "Temporarily switch to Eyedropper tool (color sample)", eyedropper));
    // Each row reports to the model from here on. The rows received their modifiers through the
    // constructor, which calls no callback, so loading saved choices does not write them back.
    for (const auto& row : tools_)
        row->OnModifierChanged = [this](TemporaryToolItem&) { OnTemporaryToolModifierChanged(); };
}

// ---- General ----

void PreferencesViewModel::SyncThemeSelection() {
    // Compares keys and not addresses, so a selected preset that is a separate object with the
    // same key still marks its button. Only choices whose state flips send a notice.
    for (const auto& choice : themeOptions_) choice->SetIsSelected(choice->Preset().Key == selectedTheme_->Key);
}

void PreferencesViewModel::SetSelectedTheme(const ThemePreset& preset) {
    // Identity is tested by address here: another object with the same key counts as a change and
    // is applied and saved.
    if (&preset == selectedTheme_) return;
    selectedTheme_ = &preset;
    OnPropertyChanged("SelectedTheme");
    // Needs selectedTheme_ to be updated already, since the choices are compared with it.
    SyncThemeSelection();
    if (in_.ApplyTheme) in_.ApplyTheme(preset);
    prefs_->ThemePreset = preset.Key;
    PersistPreferences();
}

// Differences under half a pixel are dropped, so 280 to 280.4 does nothing while 280 to 280.5 is
// applied.
void PreferencesViewModel::SetPanelWidth(double width) {
    // A value that is not a number always goes to the creator, which refuses it.
    if (std::abs(panelWidth_ - width) < 0.5) return;
    // The callback may clamp, so its result is stored and not the requested width. If it throws,
    // panelWidth_ keeps its old value. The notices go out even when the old width comes back,
    // which lets a bound control return to it.
    panelWidth_ = in_.ApplyPanelWidth(width);
    OnPropertyChanged("PanelWidth");
    OnPropertyChanged("PanelWidthLabel");
}

// At scaling 1 only the logical width is shown. A width of 280 at 1.5 adds 280 * 1.5 = 420, giving
// "280 px (logical) · 420 physical at 1.5×". The escapes are the UTF-8 bytes of the middle dot and
// the multiplication sign.
std::string PreferencesViewModel::PanelWidthLabel() const {
    std::string label = FormatFixed(panelWidth_, 0) + " px (logical)";
    if (renderScaling_ == 1.0) return label;
    return label + " \xC2\xB7 " + FormatFixed(panelWidth_ * renderScaling_, 0) + " physical at " +
           FormatTrimmed(renderScaling_, 2) + "\xC3\x97";
}

std::string PreferencesViewModel::PanelWidthHint() const {
    return "Applies to both side columns. The default is " + FormatFixed(DefaultPanelWidth, 0) + " logical px.";
}

// Asks for the window size on each call and caches nothing, so the text changes only for a view
// that reads it again after a notice.
std::string PreferencesViewModel::WindowSizeLabel() const {
    const WindowSizeFacts size = in_.WindowSize();
    return "Current size: " + FormatFixed(size.Width, 0) + " x " + FormatFixed(size.Height, 0) + " px. " +
           (size.Fits ? "It fits the available work area."
                      : "It does not fit the available work area and will be reduced on the next open.");
}

std::string PreferencesViewModel::WindowPlacementLabel() const {
    return in_.IsWaylandSession ? "The window remembers its size. This Wayland session lets the compositor choose "
                                  "the window position, so it is not restored."
                                : "The window remembers its size and position.";
}

// ---- Typography ----

const std::array<std::string_view, 4>& PreferencesViewModel::FontFamilyOptions() {
    return AppSettings::UiFontFamilyChoices;
}

const std::array<double, 9>& PreferencesViewModel::FontSizeOptions() {
    static constexpr std::array<double, 9> sizes{9, 10, 11, 12, 13, 14, 16, 18, 20};
    return sizes;
}

void PreferencesViewModel::SetSelectedFontFamily(const NullableString& family) {
    if (prefs_->UiFontFamily == family) return;
    prefs_->UiFontFamily = family;
    OnPropertyChanged("SelectedFontFamily");
    ApplyTypographyAndPersist();
}

// The tolerance keeps rounding noise from a control from causing a save: 12 to 12.005 is ignored,
// 12 to 12.5 is stored. Sizes are not limited to those in FontSizeOptions.
void PreferencesViewModel::SetUiFontSize(double size) {
    if (std::abs(prefs_->UiFontSize - size) <= 0.01) return;
    prefs_->UiFontSize = size;
    OnPropertyChanged("UiFontSize");
    ApplyTypographyAndPersist();
}

void PreferencesViewModel::SetPanelFontSize(double size) {
    if (std::abs(prefs_->PanelFontSize - size) <= 0.01) return;
    prefs_->PanelFontSize = size;
    OnPropertyChanged("PanelFontSize");
    ApplyTypographyAndPersist();
}

// Shared by the three typography setters. All three values are passed together, with an unset
// family as empty text, and the new look is applied before the record is saved.
void PreferencesViewModel::ApplyTypographyAndPersist() {
    TypographyManager::Apply(prefs_->UiFontFamily.value_or(""), prefs_->UiFontSize, prefs_->PanelFontSize);
    PersistPreferences();
}

// ---- Canvas ----

const std::array<PreferenceOption<CanvasBackdrop>, 4>& PreferencesViewModel::BackdropOptions() {
    static const std::array<PreferenceOption<CanvasBackdrop>, 4> options{{{CanvasBackdrop::Checker, "Checkerboard"},
                                                                          {CanvasBackdrop::White, "White"},
                                                                          {CanvasBackdrop::Black, "Black"},
                                                                          {CanvasBackdrop::Grey, "Grey"}}};
    return options;
}

const std::array<PreferenceOption<int32_t>, 7>& PreferencesViewModel::AutoSaveOptions() {
    static const std::array<PreferenceOption<int32_t>, 7> options{
        {{0, "Off"}, {2, "2 min"}, {5, "5 min"}, {10, "10 min"}, {20, "20 min"}, {30, "30 min"}, {60, "60 min"}}};
    return options;
}

// The number is stored unchecked, even if it matches no listed backdrop. Two notices are needed
// because SelectedBackdropOption is derived from the same number.
void PreferencesViewModel::SetSelectedBackdrop(int32_t kind) {
    if (prefs_->CanvasBackdropKind == kind) return;
    prefs_->CanvasBackdropKind = kind;
    OnPropertyChanged("SelectedBackdrop");
    OnPropertyChanged("SelectedBackdropOption");
    PersistPreferences();
}

const PreferenceOption<CanvasBackdrop>& PreferencesViewModel::SelectedBackdropOption() const {
    // An unlisted number shows as "Checkerboard", the first entry, while the record keeps the
    // stored number.
    return FindOption(BackdropOptions(), static_cast<CanvasBackdrop>(prefs_->CanvasBackdropKind));
}

void PreferencesViewModel::SetSelectedBackdropOption(const PreferenceOption<CanvasBackdrop>* option) {
    // A null option, meaning no selection, leaves the stored backdrop as it is.
    if (option) SetSelectedBackdrop(static_cast<int32_t>(option->Value));
}

// The selected option and the hint are both computed from the minutes, so they are announced along
// with them.
void PreferencesViewModel::SetAutoSaveMinutes(int32_t minutes) {
    if (prefs_->AutoSaveMinutes == minutes) return;
    prefs_->AutoSaveMinutes = minutes;
    OnPropertyChanged("AutoSaveMinutes");
    OnPropertyChanged("SelectedAutoSaveOption");
    OnPropertyChanged("AutoSaveHint");
    PersistPreferences();
}

const PreferenceOption<int32_t>& PreferencesViewModel::SelectedAutoSaveOption() const {
    return FindOption(AutoSaveOptions(), prefs_->AutoSaveMinutes);
}

void PreferencesViewModel::SetSelectedAutoSaveOption(const PreferenceOption<int32_t>* option) {
    if (option) SetAutoSaveMinutes(option->Value);
}

// Zero and negative minutes both read as disabled; a positive value is passed on as the argument
// of the translated text.
std::string PreferencesViewModel::AutoSaveHint() const {
    if (prefs_->AutoSaveMinutes <= 0) return I18n::Get("Code.Status.AutoSaveIsDisabled");
    return I18n::T("Code.Status.OpenDocumentsSavedInALayeredFormatThatKeepsEvery", prefs_->AutoSaveMinutes);
}

namespace {

// Maps a name to a pointer to member, so that Flag and SetFlag share one lookup for reading and
// writing. An unknown name throws before anything is changed. A new flag needs a line here and an
// entry in FlagNames, whose array size must grow with it.
bool AppPreferencesData::*FlagField(std::string_view name) {
    if (name == "ShowLayerNames") return &AppPreferencesData::ShowLayerNames;
    if (name == "SelectionAntiAlias") return &AppPreferencesData::SelectionAntiAlias;
    if (name == "ScrollInvert") return &AppPreferencesData::ScrollInvert;
    if (name == "SpeedDynamics") return &AppPreferencesData::SpeedDynamics;
    if (name == "Stabilizer") return &AppPreferencesData::Stabilizer;
    if (name == "PressureSensitivity") return &AppPreferencesData::PressureSensitivity;
    if (name == "DebugOverlay") return &AppPreferencesData::DebugOverlay;
    throw ArgumentError("name", "No preference flag is called " + std::string(name));
}

}  // namespace

const std::array<std::string_view, 7>& PreferencesViewModel::FlagNames() {
    static constexpr std::array<std::string_view, 7> names{
        "ShowLayerNames", "SelectionAntiAlias",  "ScrollInvert", "SpeedDynamics",
        "Stabilizer",     "PressureSensitivity", "DebugOverlay"};
    return names;
}

bool PreferencesViewModel::Flag(std::string_view name) const { return (*prefs_).*FlagField(name); }

void PreferencesViewModel::SetFlag(std::string_view name, bool value) {
    // This is a reference into the shared record, so the assignment below changes the record
    // itself.
    bool& field = (*prefs_).*FlagField(name);
    if (field == value) return;
    field = value;
    // The flag's name doubles as the property name, so views must listen for exactly the spelling
    // in FlagNames.
    OnPropertyChanged(name);
    PersistPreferences();
}

// ---- Shortcuts ----

const std::vector<ShortcutEntry>& PreferencesViewModel::Shortcuts() {
    // Built once on first use. These rows are display text only; nothing here binds a key from
    // them.
    static const std::vector<ShortcutEntry> table{
        {"Ctrl+N", "New image"},
        {"Ctrl+O", "Open file"},
        {"Ctrl+S", "Save"},
        {"Ctrl+Shift+S", "Save as"},
        {"Ctrl+W", "Close document"},
        {"Ctrl+Z", "Undo"},
        {"Ctrl+Shift+Z", "Redo"},
        {"Ctrl+A", "Select all"},
        {"Ctrl+D", "Deselect"},
        {"Ctrl+Shift+N", "New layer"},
        {"Ctrl+J", "Duplicate layer"},
        {"Ctrl+E", "Merge down"},
        {"M / L / W", "Rect / Lasso / Magic wand selection"},
        {"T / I / P", "Move / Eyedropper / Pen"},
        {"B / E / F / G / V", "Brush / Eraser / Fill / Gradient / Text"},
        {"Shift+M", "Toggle symmetry"},
    };
    return table;
}

const std::array<std::string_view, 4>& PreferencesViewModel::AvailableTemporaryToolModifiers() {
    static constexpr std::array<std::string_view, 4> modifiers{"Ctrl/Cmd", "Alt", "Shift", "None"};
    return modifiers;
}

// Rebuilds the whole list from the rows, so changing Move to "Shift" also writes the Eyedropper
// row with its current modifier. Saved entries for tools without a row are dropped.
void PreferencesViewModel::OnTemporaryToolModifierChanged() {
    prefs_->TemporaryTools.emplace();
    for (const auto& row : tools_)
        prefs_->TemporaryTools->push_back(TemporaryToolPreference{row->ToolName(), row->SelectedModifier()});
    // The running hold-key handling gets the new list before it is saved, and reads it from the
    // record itself.
    HoldKeyTools::ApplyPreferences(&*prefs_->TemporaryTools);
    PersistPreferences();
}

// Each row that really changes already triggers a rebuild and a save through its callback. The
// last call covers the case where both rows were at their defaults, so the list is written out
// explicitly even then.
void PreferencesViewModel::ResetTemporaryTools() {
    for (const auto& row : tools_) {
        if (row->ToolName() == MoveTool) row->SetSelectedModifier(std::string(MoveDefault));
        if (row->ToolName() == EyedropperTool) row->SetSelectedModifier(std::string(EyedropperDefault));
    }
    OnTemporaryToolModifierChanged();
}

// ---- Performance and the bottom bar ----

std::string PreferencesViewModel::PerformanceSummary() const {
    std::string summary = in_.PerformanceSummary ? in_.PerformanceSummary() : std::string();
    return summary.empty() ? "Renderer information is unavailable in this context." : summary;
}

// The callback has done the reset by the time it returns true, so panelWidth_ is set directly;
// going through SetPanelWidth would apply the width a second time. On failure the width stays and
// only the status text changes.
void PreferencesViewModel::ResetLayout() {
    if (in_.ResetLayout()) {
        statusText_ = "Layout reset to the " + FormatFixed(DefaultPanelWidth, 0) + " px default.";
        panelWidth_ = DefaultPanelWidth;
        OnPropertyChanged("PanelWidth");
        OnPropertyChanged("PanelWidthLabel");
    } else {
        statusText_ = "Could not reset the layout; the settings file could not be written.";
    }
    OnPropertyChanged("StatusText");
    OnPropertyChanged("WindowSizeLabel");
}

// Catches everything, so no exception leaves this method. What the action changed before throwing
// is not rolled back.
void PreferencesViewModel::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        statusText_ = DescribeException(std::current_exception());
        OnPropertyChanged("StatusText");
    }
}

// Without a callback the change lives only in the record, which the creator can still read if it
// supplied it.
void PreferencesViewModel::PersistPreferences() {
    if (in_.ApplyPreferences) in_.ApplyPreferences(*prefs_);
}

}  // namespace zamo
