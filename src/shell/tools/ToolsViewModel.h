#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/plugins/PluginToolHost.h"
#include "shell/settings/SettingsValues.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/RecentToolsService.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolOption.h"
#include "shell/tools/ToolSlot.h"
#include "shell/tools/ToolSnapshot.h"

namespace zamo {

class IBrushSettings;
class IPalette;

class EngineService;

using OptionalToolOption = std::optional<ToolOption>;

// The current tool and the sizes and opacities of the retouch and shape
// tools that a change of tool shows in the brush size, one row each.
#define ZAMO_TOOLS_PROPERTIES(P)                                                                                  \
    P(ToolKind, CurrentTool, ToolKind::Brush, OnCurrentToolChanged, NoAction)                                     \
    P(OptionalToolOption, SelectedToolOption, ToolOption{ToolKind::Brush}, OnSelectedToolOptionChanged, NoAction) \
    P(float, CloneSize, 40.0f, OnRetouchSizeChanged, NoAction)                                                    \
    P(double, CloneOpacity, 100.0, OnRetouchOpacityChanged, NoAction)                                             \
    P(float, RecolorSize, 40.0f, OnRetouchSizeChanged, NoAction)                                                  \
    P(double, RecolorOpacity, 100.0, OnRetouchOpacityChanged, NoAction)                                           \
    P(float, RedEyeSize, 20.0f, OnRedEyeSizeChanged, NoAction)                                                    \
    P(double, RedEyeOpacity, 100.0, OnRedEyeOpacityChanged, NoAction)                                             \
    P(float, SpotRemovalSize, 20.0f, OnSpotRemovalSizeChanged, NoAction)                                          \
    P(double, SpotRemovalOpacity, 100.0, OnSpotRemovalOpacityChanged, NoAction)                                   \
    P(double, ShapeStrokeSize, 10.5, OnShapeStrokeSizeChanged, NoAction)                                          \
    P(int32_t, SelectedCustomShapeIndex, 0, NoHook, NoAction)                                                     \
    ZAMO_TOOLBOX_PROPERTIES(P)                                                                                    \
    ZAMO_QUICK_OPTIONS_PROPERTIES(P)

// Whether each toolbox section is open, the plugin tool picked last and
// whether the AI retouch tools can run. Only the compact headers are kept
// between runs.
#define ZAMO_TOOLBOX_PROPERTIES(P)                                             \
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

// The per-tool options of the quick options toolbar that no other part of
// the editor owns; the toolbar's sliders keep them in range.
#define ZAMO_QUICK_OPTIONS_PROPERTIES(P)                           \
    P(double, RedEyeTolerance, 20.0, NoHook, NoAction)             \
    P(int, MagicWandTolerance, 32, NoHook, NoAction)               \
    P(bool, SelectionContiguous, true, NoHook, NoAction)           \
    P(int, FloodFillTolerance, 32, NoHook, NoAction)               \
    P(int, PolygonSides, 5, NoHook, NoAction)                      \
    P(int, StarPoints, 5, NoHook, NoAction)                        \
    P(float, TextToolSize, 32.0f, OnTextToolSizeChanged, NoAction) \
    P(double, GradientOpacity, 100.0, NoHook, NoAction)            \
    /* Set by the canvas while a crop waits for confirmation. */   \
    P(bool, IsCropPending, false, NoHook, NoAction)

#define ZAMO_TOOLS_COMMANDS(C)                                                                     \
    C(RelayCommand<std::string>, SelectToolCommand, SelectTool, nullptr)                           \
    C(RelayCommand<std::string>, SelectSubToolCommand, SelectSubTool, nullptr)                     \
    C(RelayCommand<std::string>, SelectCustomShapeToolCommand, SelectCustomShapeTool, nullptr)     \
    C(RelayCommand<std::string>, EyedropperSetSampleSizeCommand, EyedropperSetSampleSize, nullptr) \
    C(RelayCommand<std::string>, RestoreRecentToolCommand, RestoreRecentTool, nullptr)             \
    C(RelayCommand<std::string>, TogglePinRecentToolCommand, TogglePinRecentTool, nullptr)         \
    C(RelayCommand<std::string>, RemoveRecentToolCommand, RemoveRecentTool, nullptr)               \
    C(RelayCommand<>, ExpandColorHistoryCommand, ExpandColorHistory, nullptr)                      \
    C(RelayCommand<std::string>, SelectPluginToolCommand, SelectPluginTool, nullptr)               \
    C(AsyncRelayCommand<>, OpenLensCorrectionCommand, OpenLensCorrection, nullptr)

// The tools: which one is current and how it was picked (toolbox slots,
// families and flyouts, spring-loaded keys), the toolbox's sections and
// plugin tools, the quick options toolbar's values, the eyedropper's sample
// size and the recent tools. It offers itself, and the choice of tool as
// IToolSelection; it uses the brush (IBrushSettings), the colours
// (IPalette) and the shape templates (ICustomShapeLibrary), tells the shape
// inspector of a new stroke width (IShapeSelection) and follows the AI
// settings' readiness for the AI retouch tools.
class ToolsViewModel final : public FeatureViewModel, public IToolSelection {
public:
    explicit ToolsViewModel(EditorContext& context);
    ~ToolsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_TOOLS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_TOOLS_COMMANDS, ToolsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // ---- The tools and the toolbox's slots, families and flyouts ----
    const std::vector<ToolKind>& Tools() const;
    const std::vector<ToolOption>& ToolOptions() const { return toolOptions_; }
    std::span<const ToolSlot> ToolSlots() const;
    static constexpr int32_t SelectFamilySlot = 1;
    static constexpr int32_t PaintFamilySlot = 6;
    static constexpr int32_t RetouchFamilySlot = 24;
    static constexpr int32_t TransformFamilySlot = 29;
    static constexpr int32_t FilterFamilySlot = 30;
    static constexpr std::array<ToolKind, 6> SelectFamilyTools = {ToolKind::Select,        ToolKind::EllipseSelect,
                                                                  ToolKind::Lasso,         ToolKind::PolygonSelect,
                                                                  ToolKind::MagneticLasso, ToolKind::MagicWand};
    static constexpr std::array<ToolKind, 3> PaintFamilyTools = {ToolKind::Brush, ToolKind::Eraser, ToolKind::Spray};
    static constexpr std::array<ToolKind, 3> RetouchFamilyTools = {ToolKind::CloneStamp, ToolKind::SpotRemoval,
                                                                   ToolKind::RedEyeRemoval};
    static constexpr std::array<ToolKind, 2> TransformFamilyTools = {ToolKind::Transform, ToolKind::Symmetry};
    static constexpr std::array<ToolKind, 1> FilterFamilyTools = {ToolKind::LensCorrection};
    // The other toolbox flyouts whose rows pick a tool by slot.
    static constexpr int32_t ShapesFlyoutSlot = 23;
    static constexpr int32_t AiRetouchFlyoutSlot = 26;
    static constexpr int32_t AiSelectionFlyoutSlot = 27;
    static constexpr int32_t FlowchartFlyoutSlot = 28;
    static constexpr std::array<ToolKind, 12> ShapesFlyoutTools = {
        ToolKind::VectorArrow, ToolKind::VectorStar,     ToolKind::VectorPolygon, ToolKind::VectorRhombus,
        ToolKind::VectorHeart, ToolKind::VectorCylinder, ToolKind::VectorBubble,  ToolKind::VectorGear,
        ToolKind::VectorCross, ToolKind::VectorCrescent, ToolKind::VectorBolt,    ToolKind::VectorArrow4};
    static constexpr std::array<ToolKind, 2> AiRetouchFlyoutTools = {ToolKind::SmartPatch, ToolKind::AiObjectRemoval};
    static constexpr std::array<ToolKind, 2> AiSelectionFlyoutTools = {ToolKind::SmartSelect, ToolKind::VisionSelect};
    static constexpr std::array<ToolKind, 14> FlowchartFlyoutTools = {
        ToolKind::OrthogonalConnector,        ToolKind::SmoothConnector,          ToolKind::FlowchartStartEnd,
        ToolKind::FlowchartProcess,           ToolKind::FlowchartDecision,        ToolKind::FlowchartInputOutput,
        ToolKind::FlowchartPredefinedProcess, ToolKind::FlowchartDocument,        ToolKind::FlowchartDatabase,
        ToolKind::FlowchartManualInput,       ToolKind::FlowchartPreparation,     ToolKind::FlowchartDelay,
        ToolKind::FlowchartDisplay,           ToolKind::FlowchartOffPageConnector};
    // The tools a slot's flyout offers: a family's members, or one of the
    // flyouts above; empty for a slot that no flyout has.
    static std::span<const ToolKind> SlotTools(int32_t slot);

    // By member name (case-sensitive) or decimal value of a defined kind;
    // anything else is ignored. Records the kind as its family's last used.
    void SelectTool(const std::string& toolKindName);
    // "slot:Kind", such as "29:Symmetry", for a tool of that slot's flyout;
    // anything else is ignored.
    void SelectSubTool(const std::string& parameter);
    // The shape templates the custom-shape tool offers by index: the
    // built-ins first, then the user's own.
    static constexpr int32_t BuiltInShapeTemplateCount = 22;
    // The custom-shape tool with the template at the index (a decimal text);
    // anything else is ignored.
    void SelectCustomShapeTool(const std::string& indexString);
    void BeginSpringLoadedTool(ToolKind tool);
    void EndSpringLoadedTool();
    // The spring-loaded tool stays current: the remembered one is forgotten.
    void KeepSpringLoadedTool() { springLoadedPreviousTool_.reset(); }
    bool IsSpringLoadedToolActive() const { return springLoadedPreviousTool_.has_value(); }
    // Set by the view while keyboard focus is in a text box.
    bool IsTextInputFocused = false;
    bool TextInputFocused() const override { return IsTextInputFocused; }
    ToolKind GetSlotLastUsed(int32_t slotIndex, ToolKind fallback) const;
    void RecordFamilyLastUsed(ToolKind kind);
    void NotifyFamilyIcons();
    static std::string FamilyIconSource(ToolKind member);
    ToolKind ResolveFamilyIcon(std::span<const ToolKind> family, int32_t familySlot, ToolKind fallback) const;
    std::string SelectFamilyIconSource() const;
    std::string PaintFamilyIconSource() const;
    std::string RetouchFamilyIconSource() const;
    std::string TransformFamilyIconSource() const;
    std::string FilterFamilyIconSource() const;
    std::string CurrentToolIconSource() const;
    bool IsEraserTool() const { return CurrentTool() == ToolKind::Eraser; }
    bool IsShapeTool() const;
    bool IsDrawTool() const;
    bool IsBrushTool() const { return CurrentTool() == ToolKind::Brush; }
    bool IsFloodFillTool() const { return CurrentTool() == ToolKind::FloodFill; }
    bool IsSprayTool() const { return CurrentTool() == ToolKind::Spray; }
    bool IsEyedropperTool() const { return CurrentTool() == ToolKind::Eyedropper; }
    bool IsCloneTool() const { return CurrentTool() == ToolKind::CloneStamp; }
    bool IsRecolorTool() const { return CurrentTool() == ToolKind::Recolor; }
    bool IsSpotRemovalTool() const { return CurrentTool() == ToolKind::SpotRemoval; }
    // The AI family (SpotRemoval to VisionSelect) shares one provider setup.
    bool IsAiProviderSettingsVisible() const;
    bool IsSmartSelectTool() const;
    ToolSettingsKind CurrentToolSettingsKind() const;
    bool IsBrushSettingsVisible() const { return CurrentToolSettingsKind() == ToolSettingsKind::Brush; }

    // ---- The quick options toolbar ----
    // The current tool's own size and opacity, as the quick tool bar edits them.
    float QuickToolSize() const;
    void SetQuickToolSize(float value);
    float QuickToolOpacity() const;
    void SetQuickToolOpacity(float value);
    bool IsQuickToolSizeVisible() const;
    bool IsQuickToolOpacityVisible() const;

    // ---- Eyedropper ----
    // The side of the averaged square: odd, 1 to 31.
    uint32_t EyedropperSampleSize() const { return eyedropperSampleSize_; }
    void SetEyedropperSampleSize(uint32_t size);
    double EyedropperSampleSizeDisplay() const { return eyedropperSampleSize_; }
    void SetEyedropperSampleSizeDisplay(double value);
    static const std::vector<std::string>& EyedropperSampleSizeOptions();
    std::string SelectedEyedropperSampleSizeOption() const;
    void SetSelectedEyedropperSampleSizeOption(const std::optional<std::string>& option);
    std::string EyedropperSampleInfoText() const;
    void EyedropperSetSampleSize(const std::string& size);

    // ---- The toolbox: plugin tools, AI tools, lens correction ----
    void ExpandColorHistory() { SetStatusMessage("Color history expanded"); }
    // The tool plugins as the host listed them at the last refresh.
    const std::vector<PluginToolEntry>& PluginTools() const { return pluginTools_; }
    bool HasPluginTools() const { return !pluginTools_.empty(); }
    // Refills PluginTools from the plugin host, then announces HasPluginTools.
    void RefreshPluginTools();
    // After the plugin host reloaded its plugins.
    void OnPluginsReloaded();
    // Makes a registered tool plugin the active one; anything else is ignored.
    void SelectPluginTool(const std::string& id);
    bool AreSelectionToolsAvailable() const { return true; }
    bool AreAiRetouchToolsAvailable() const { return IsAiProviderReady(); }
    // Shows the lens-correction dialog for a document and completes when it
    // closes; unset where no such dialog can be shown.
    std::function<Task<>(std::shared_ptr<EngineService>)> LensCorrectionDialog;
    // Lights the lens-correction tool while its dialog is open, then gives the
    // previous tool back (also when the dialog cannot open).
    Task<> OpenLensCorrection();

    // ---- Recent tools (ToolsViewModel.RecentTools.cpp) ----
    // Follows the service's list (the application passes the one on
    // "recent-tools.json" in the configuration folder); null detaches.
    void AttachRecentTools(std::shared_ptr<RecentToolsService> service);
    const std::vector<ToolSnapshot>& RecentTools() const { return recentToolChips_; }
    ToolSnapshot CaptureRecentToolSnapshot() const;
    ToolSnapshot BuildSnapshot(ToolKind tool, std::string label, SnapshotPayload payload) const;
    void RecordRecentTool();
    // Re-selects the snapshot's tool, brush card and settings and its colours.
    void RestoreRecentTool(const std::string& id);
    void TogglePinRecentTool(const std::string& id);
    void RemoveRecentTool(const std::string& id);
    void RefreshRecentToolChips();
    // A percentage as the fraction a snapshot keeps, 0 to `high`; anything
    // not finite is 0.
    static float SnapshotFraction(double percent, float high);

private:
    void OnCurrentToolChanged(ToolKind value);
    void OnSelectedToolOptionChanged(const OptionalToolOption& value);
    void FinishPendingToolWork(ToolKind next);
    void ShowToolOwnSize(ToolKind tool);
    void OnRetouchSizeChanged(float) { OnPropertyChanged("QuickToolSize"); }
    void OnRetouchOpacityChanged(double) { OnPropertyChanged("QuickToolOpacity"); }
    void OnRedEyeSizeChanged(float value) { MirrorRetouchSize(ToolKind::RedEyeRemoval, value); }
    void OnRedEyeOpacityChanged(double value) { MirrorRetouchOpacity(ToolKind::RedEyeRemoval, value); }
    void OnSpotRemovalSizeChanged(float value) { MirrorRetouchSize(ToolKind::SpotRemoval, value); }
    void OnSpotRemovalOpacityChanged(double value) { MirrorRetouchOpacity(ToolKind::SpotRemoval, value); }
    void OnShapeStrokeSizeChanged(double size);
    void MirrorRetouchSize(ToolKind owner, float value);
    void MirrorRetouchOpacity(ToolKind owner, double value);
    void SavePreferencesOnChange(const auto&) { Context().SavePreferences(); }
    void OnIsAiProviderReadyChanged(bool) { OnPropertyChanged("AreAiRetouchToolsAvailable"); }
    // The text being edited takes the size too.
    void OnTextToolSizeChanged(float size);

    IBrushSettings& Brush() const;
    IPalette& Palette() const;
    std::vector<ToolOption> toolOptions_;
    std::optional<ToolKind> springLoadedPreviousTool_;
    std::map<int32_t, ToolKind> slotLastUsed_;
    uint32_t eyedropperSampleSize_ = 1;
    std::vector<PluginToolEntry> pluginTools_;
    std::shared_ptr<RecentToolsService> recentTools_;
    ScopedSubscription recentToolsChanged_;
    std::vector<ToolSnapshot> recentToolChips_;
};

}  // namespace zamo
