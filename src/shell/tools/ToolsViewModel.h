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
#include "shell/tools/EyedropperSampleViewModel.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/PluginToolsViewModel.h"
#include "shell/tools/RecentToolsViewModel.h"
#include "shell/tools/ToolFamiliesViewModel.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolOption.h"
#include "shell/tools/ToolSlot.h"

namespace zamo {

class IBrushSettings;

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

#define ZAMO_TOOLS_COMMANDS(C)                                                                 \
    C(RelayCommand<std::string>, SelectToolCommand, SelectTool, nullptr)                       \
    C(RelayCommand<std::string>, SelectCustomShapeToolCommand, SelectCustomShapeTool, nullptr) \
    C(RelayCommand<>, ExpandColorHistoryCommand, ExpandColorHistory, nullptr)                  \
    C(AsyncRelayCommand<>, OpenLensCorrectionCommand, OpenLensCorrection, nullptr)

// The tools: which one is current and how it was picked (toolbox slots,
// spring-loaded keys), the toolbox's sections and the quick options
// toolbar's values. Its parts keep the tool families, the plugin tools, the
// eyedropper's sample size and the recent tools; it re-sends their notices
// as its own. It offers itself, and the choice of tool as IToolSelection;
// it uses the brush (IBrushSettings) and the shape templates
// (ICustomShapeLibrary), tells the shape inspector of a new stroke width
// (IShapeSelection) and follows the AI settings' readiness for the AI
// retouch tools.
class ToolsViewModel final : public FeatureViewModel, public IToolSelection {
public:
    explicit ToolsViewModel(EditorContext& context);
    ~ToolsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_TOOLS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_TOOLS_COMMANDS, ToolsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // ---- The tools and the toolbox's slots ----
    const std::vector<ToolKind>& Tools() const;
    const std::vector<ToolOption>& ToolOptions() const { return toolOptions_; }
    std::span<const ToolSlot> ToolSlots() const;

    // By member name (case-sensitive) or decimal value of a defined kind;
    // anything else is ignored. Records the kind as its family's last used.
    void SelectTool(const std::string& toolKindName);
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

    // ---- The toolbox: AI tools, lens correction ----
    void ExpandColorHistory() { SetStatusMessage("Color history expanded"); }
    bool AreSelectionToolsAvailable() const { return true; }
    bool AreAiRetouchToolsAvailable() const { return IsAiProviderReady(); }
    // Shows the lens-correction dialog for a document and completes when it
    // closes; unset where no such dialog can be shown.
    std::function<Task<>(std::shared_ptr<EngineService>)> LensCorrectionDialog;
    // Lights the lens-correction tool while its dialog is open, then gives the
    // previous tool back (also when the dialog cannot open).
    Task<> OpenLensCorrection();

    // ---- The parts: tool families, plugin tools, the eyedropper's sample, recent tools ----
    ToolFamiliesViewModel& Families() { return families_; }
    const ToolFamiliesViewModel& Families() const { return families_; }
    PluginToolsViewModel& Plugins() { return plugins_; }
    EyedropperSampleViewModel& Eyedropper() { return eyedropper_; }
    RecentToolsViewModel& Recent() { return recent_; }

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
    std::vector<ToolOption> toolOptions_;
    std::optional<ToolKind> springLoadedPreviousTool_;
    // The brush's own size and opacity while a tool with its own shows in
    // their place.
    struct BrushSizeAside {
        float Size = 0;
        float Opacity = 0;
    };
    std::optional<BrushSizeAside> brushAside_;
    ToolFamiliesViewModel families_;
    PluginToolsViewModel plugins_;
    EyedropperSampleViewModel eyedropper_;
    RecentToolsViewModel recent_;
    const std::array<FeatureViewModel*, 4> parts_;
};

}  // namespace zamo
