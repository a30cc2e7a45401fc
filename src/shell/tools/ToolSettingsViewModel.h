#pragma once

// The tool settings panel's tool sections (shapes, transform, text, clone,
// recolor, gradient and selection) and the symmetry settings: what the
// canvas and the engine read when a tool runs.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "engine/MirrorTool.h"
#include "engine/SymmetryGeometry.h"
#include "shell/canvas/CanvasToolOptions.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/tools/CloneSettingsViewModel.h"
#include "shell/tools/CropSettingsViewModel.h"
#include "shell/tools/RecolorSettingsViewModel.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolSettingsText.h"
#include "vector/CustomShapeLibrary.h"

namespace zamo {

// What a newly drawn shape becomes: an editable vector shape or pixels.
enum class ShapeCreateMode : int32_t { Vector = 0, Raster = 1 };

class ToolsViewModel;

// Colours are 0xAARRGGBB.
#define ZAMO_TOOL_SETTINGS_PROPERTIES(P)                                                       \
    P(zamo::ShapeCreateMode, ShapeCreateMode, zamo::ShapeCreateMode::Vector, NoHook, NoAction) \
    P(double, ShapeHardness, 50.0, OnShapeStyleChanged, NoAction)                              \
    P(bool, ShapeFill, true, OnShapeStyleChanged, NoAction)                                    \
    P(uint32_t, ShapeFillColor, 0x00FFFFFFu, OnShapeStyleChanged, NoAction)                    \
    P(bool, TransformSelectionScope, true, OnTransformSelectionScopeChanged, NoAction)         \
    P(bool, IsTransformSessionActive, false, NoHook, NoAction)                                 \
    P(bool, TransformSelectionMode, false, NoHook, NoAction)                                   \
    P(std::string, TextToolFont, std::string(), OnTextToolFontChanged, NoAction)               \
    P(std::vector<std::string>, TextFontOptions, std::vector<std::string>(), NoHook, NoAction) \
    P(int32_t, GradientKind, 0, OnGradientKindChanged, NoAction)                               \
    P(bool, SelectionAntiAlias, true, OnSelectionAntiAliasChanged, NoAction)                   \
    ZAMO_SYMMETRY_PROPERTIES(P)

// The symmetry settings the brush and the shape tools draw with.
#define ZAMO_SYMMETRY_PROPERTIES(P)                                    \
    P(bool, MirrorEnabled, false, OnMirrorEnabledChanged, NoAction)    \
    P(int32_t, MirrorAxisIndex, 0, OnMirrorAxisIndexChanged, NoAction) \
    P(int32_t, MirrorCount, 6, PushMirrorConfigOnChange, NoAction)     \
    P(float, MirrorCenterX, 0.0f, PushMirrorConfigOnChange, NoAction)  \
    P(float, MirrorCenterY, 0.0f, PushMirrorConfigOnChange, NoAction)

#define ZAMO_TOOL_SETTINGS_COMMANDS(C)                                                               \
    C(RelayCommand<>, FreeTransformCommand, FreeTransform, &ToolSettingsViewModel::CanFreeTransform) \
    C(RelayCommand<>, ConfirmTransformCommand, ConfirmTransform, nullptr)                            \
    C(RelayCommand<>, CancelTransformCommand, CancelTransform, nullptr)                              \
    C(RelayCommand<>, ConfirmCropCommand, ConfirmCrop, nullptr)                                      \
    C(RelayCommand<>, CancelCropCommand, CancelCrop, nullptr)                                        \
    ZAMO_SYMMETRY_COMMANDS(C)

#define ZAMO_SYMMETRY_COMMANDS(C)                                           \
    C(RelayCommand<>, ResetMirrorCenterCommand, ResetMirrorCenter, nullptr) \
    C(RelayCommand<>, ToggleMirrorCommand, ToggleMirror, nullptr)

// The tool settings of the tools that have their own (shapes, transform,
// text, gradient, selection) and the symmetry settings; the clone stamp's,
// the recolor tool's and the crop tool's sections are parts of their own, whose notices it
// re-sends as its own. The tools themselves, with their sizes and opacities, are the
// tools feature's. They follow the active document (its fonts, symmetry and
// clone source, and whether its layer can be transformed), read the shape
// templates (ICustomShapeLibrary), tell the shape inspector of a new shape
// style (IShapeSelection) and bring their panel forward (IPanelDock).
class ToolSettingsViewModel final : public FeatureViewModel {
public:
    explicit ToolSettingsViewModel(EditorContext& context);
    ~ToolSettingsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_TOOL_SETTINGS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_TOOL_SETTINGS_COMMANDS, ToolSettingsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // ---- Which sections the current tool shows ----
    // Whether the tools feature's current tool is that one.
    bool IsCurrentTool(ToolKind kind) const;
    bool IsVectorDrawingTool() const;
    bool IsTransformTool() const { return IsCurrentTool(ToolKind::Transform); }
    bool IsTextTool() const { return IsCurrentTool(ToolKind::Text); }
    bool IsGradientTool() const { return IsCurrentTool(ToolKind::Gradient); }
    bool IsRedEyeTool() const { return IsCurrentTool(ToolKind::RedEyeRemoval); }
    bool IsPolygonTool() const;
    bool IsStarTool() const;
    bool IsCustomShapeTool() const { return IsCurrentTool(ToolKind::CustomShape); }
    bool IsClassicSelectTool() const;
    bool IsMagicWandTool() const { return IsCurrentTool(ToolKind::MagicWand); }
    static const std::vector<zamo::ShapeCreateMode>& ShapeCreateModeOptions();

    // ---- Transform ----
    bool IsTransformWholeLayerScope() const { return !TransformSelectionScope(); }
    void SetIsTransformWholeLayerScope(bool value) { SetTransformSelectionScope(!value); }
    // The canvas commits, respectively reverts, its open transform.
    Event<> TransformConfirmRequested;
    Event<> TransformCancelRequested;
    // Selects the Transform tool when the active layer can be transformed,
    // which opens the free-transform session on the active document's canvas.
    void FreeTransform();
    // A document is open and its active layer is a raster or vector layer
    // whose position is not locked.
    bool CanFreeTransform() const;
    void ConfirmTransform();
    void CancelTransform();

    // ---- Crop ----
    // The active document's canvas crops to, respectively forgets, its
    // pending crop rectangle, as Enter and Escape on it do.
    Event<> CropConfirmRequested;
    Event<> CropCancelRequested;
    void ConfirmCrop();
    void CancelCrop();

    // ---- Text ----
    // The font families text can be set in (the active document's text
    // renderer's unless the application installs its own); TextFontOptions
    // lists them while a document is open.
    std::function<std::vector<std::string>()> TextFontFamilies;
    // Re-reads the families and keeps TextToolFont one of them (the listed
    // spelling of a name that differs only in case, else the default font).
    void RefreshTextFontOptions();

    // ---- The clone stamp's and the recolor tool's sections ----
    CloneSettingsViewModel& Clone() { return clone_; }
    const CloneSettingsViewModel& Clone() const { return clone_; }
    RecolorSettingsViewModel& Recolor() { return recolor_; }
    const RecolorSettingsViewModel& Recolor() const { return recolor_; }
    // The crop tool's ratio and straighten mode.
    CropSettingsViewModel& Crop() { return crop_; }
    const CropSettingsViewModel& Crop() const { return crop_; }

    // ---- Gradient ----
    bool IsGradientLinear() const { return GradientKind() == 0; }
    void SetIsGradientLinear(bool value);
    bool IsGradientRadial() const { return GradientKind() == 1; }
    void SetIsGradientRadial(bool value);

    // What the canvas reads when the fill, gradient, red-eye and magic wand
    // tools run.
    CanvasToolOptions CurrentCanvasToolOptions() const;

    // ---- Symmetry ----
    // The brush settings, the shape tools and the symmetry tool show the
    // symmetry section, and so does symmetry that is on.
    bool ShowSymmetrySection() const;
    // The eight axes in MirrorAxis order.
    static const std::vector<std::string>& MirrorAxisKeys();
    bool IsMirrorCountVisible() const;
    // The symmetry settings to the active document's engine; an axis index
    // out of range is sent as Vertical, the count clamped to 1..12.
    void PushMirrorConfig();
    // The centre back to the middle of the active document's canvas.
    void ResetMirrorCenter();
    // The symmetry tool's modes for an axis index; false for the axes it
    // cannot place (radial, diagonal cross, kaleidoscope, tile).
    static bool TryMapSymmetryPreset(int32_t mirrorAxisIndex, SymmetryMode& mode, MirrorAxis& axis);
    // A symmetry tool click: centres the selected axis there and turns
    // symmetry on; false with the reason in the status line when refused.
    bool ApplySymmetryAt(double centerX, double centerY);
    void ToggleMirror();

private:
    void OnShapeStyleChanged(const auto&) { ShapeStyleChanged(); }
    void ShapeStyleChanged();
    // Shows the tool settings panel with its tab in front.
    void ShowToolSettingsPanel();
    void OnTransformSelectionScopeChanged(bool);
    void OnGradientKindChanged(int32_t);
    void OnSelectionAntiAliasChanged(bool);
    void OnTextToolFontChanged(const std::string& family);
    void OnMirrorEnabledChanged(bool);
    void OnMirrorAxisIndexChanged(int32_t);
    void PushMirrorConfigOnChange(const auto&) { PushMirrorConfig(); }
    // A centre never set takes the one the active document's engine holds
    // (the middle of its canvas), so symmetry starts on the canvas.
    void AdoptDocumentMirrorCenter();

    ToolsViewModel& tools_;
    // Whether a free transform may start, as last announced.
    std::optional<bool> canFreeTransform_;
    // While the font list is read again the chosen font only follows it.
    bool refreshingFonts_ = false;
    CloneSettingsViewModel clone_;
    RecolorSettingsViewModel recolor_;
    CropSettingsViewModel crop_;
    const std::array<FeatureViewModel*, 3> parts_;
};

}  // namespace zamo
