#pragma once

// The toolbox part of MainViewModel: whether each toolbox section is open and
// the command that folds the toolbox to its narrow rail, the plugin tools
// the toolbox lists, whether the AI retouch tools can run, and the lens-correction
// entry. Spliced into the view model's own tables. None of it is kept
// between runs.

#define ZAMO_MAIN_VIEW_MODEL_TOOLBOX_PROPERTIES(P)                             \
    P(bool, IsMoveSectionExpanded, true, NoHook, NoAction)                     \
    P(bool, IsSelectSectionExpanded, true, NoHook, NoAction)                   \
    P(bool, IsFrameSectionExpanded, true, NoHook, NoAction)                    \
    P(bool, IsFilterSectionExpanded, true, NoHook, NoAction)                   \
    P(bool, IsPaintSectionExpanded, true, NoHook, NoAction)                    \
    P(bool, IsVectorSectionExpanded, true, NoHook, NoAction)                   \
    P(bool, IsRetouchSectionExpanded, true, NoHook, NoAction)                  \
    P(bool, IsFlowchartSectionExpanded, true, NoHook, NoAction)                \
    P(bool, IsAiSectionExpanded, true, NoHook, NoAction)                       \
    /* Kept in the preferences file ("CompactToolboxHeaders"). */              \
    P(bool, IsToolboxHeaderCompact, false, SavePreferencesOnChange, NoAction)  \
    /* The plugin tool picked last; dropped by every change of tool. */        \
    P(NullableString, ActivePluginToolId, std::nullopt, NoHook, NoAction)      \
    /* Set by the AI provider settings once an inpainting provider can run. */ \
    P(bool, IsAiProviderReady, false, OnIsAiProviderReadyChanged, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_TOOLBOX_COMMANDS(C)                                     \
    C(RelayCommand<>, ToggleToolboxExpandedCommand, ToggleToolboxExpanded, nullptr)  \
    C(RelayCommand<>, ExpandColorHistoryCommand, ExpandColorHistory, nullptr)        \
    C(RelayCommand<std::string>, SelectPluginToolCommand, SelectPluginTool, nullptr) \
    C(AsyncRelayCommand<>, OpenLensCorrectionCommand, OpenLensCorrection, nullptr)

// The members of the toolbox block, inside the class body.
#define ZAMO_MAIN_VIEW_MODEL_TOOLBOX_MEMBERS                                                             \
public:                                                                                                  \
    void ExpandColorHistory() { SetStatusMessage("Color history expanded"); }                            \
    /* The tool plugins as the host listed them at the last refresh. */                                  \
    const std::vector<PluginToolEntry>& PluginTools() const { return pluginTools_; }                     \
    bool HasPluginTools() const { return !pluginTools_.empty(); }                                        \
    /* Refills PluginTools from the plugin host, then announces HasPluginTools. */                       \
    void RefreshPluginTools();                                                                           \
    /* After the plugin host reloaded its plugins. */                                                    \
    void OnPluginsReloaded();                                                                            \
    /* Makes a registered tool plugin the active one; anything else is ignored. */                       \
    void SelectPluginTool(const std::string& id);                                                        \
    bool AreSelectionToolsAvailable() const { return true; }                                             \
    bool AreAiRetouchToolsAvailable() const { return IsAiProviderReady(); }                              \
    /* Shows the lens-correction dialog for a document and completes when it closes; */                  \
    /* unset where no such dialog can be shown. */                                                       \
    std::function<Task<>(std::shared_ptr<EngineService>)> LensCorrectionDialog;                          \
    /* Lights the lens-correction tool while its dialog is open, then gives the */                       \
    /* previous tool back (also when the dialog cannot open). */                                         \
    Task<> OpenLensCorrection();                                                                         \
    /* Saves the preferences a moment after the last of a run of colour changes */                       \
    /* (a drag), or at once where there is no timer. */                                                  \
    static constexpr int ColorPreferenceSaveDelayMilliseconds = 500;                                     \
    void SaveColorPreferencesSoon();                                                                     \
    bool IsColorPreferenceSavePending() const { return colorSaveTimer_ && colorSaveTimer_->IsActive(); } \
                                                                                                         \
private:                                                                                                 \
    void OnIsAiProviderReadyChanged(bool);                                                               \
    /* Makes the toolbox's computed flags readable by name. */                                           \
    void RegisterToolboxReadouts();                                                                      \
    void FlushColorPreferenceSave();                                                                     \
    std::vector<PluginToolEntry> pluginTools_;                                                           \
    std::unique_ptr<IUiTimer> colorSaveTimer_;
