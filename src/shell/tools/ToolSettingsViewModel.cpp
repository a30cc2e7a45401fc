/*
 * Keeps the panel's own settings, such as symmetry, gradient kind and text font, beside the sizes
 * and tolerances held by tools_, and hands both to the canvas as one CanvasToolOptions. Clone,
 * recolor and crop are separate parts whose notices and bindings are merged into this object.
 * Change hooks announce dependent properties and pass values on to the engine, the edited text or
 * the preferences. The engine belongs to the active document, so it is fetched at each use and may
 * be absent; a change of document brings fonts, symmetry and clone source into line with it.
 */
#include "shell/tools/ToolSettingsViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/dock/IPanelDock.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/text/ITextEditing.h"
#include "shell/tools/ICustomShapeLibrary.h"
#include "shell/tools/IShapeSelection.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Clamping comes before the narrowing cast, which would otherwise wrap: 300 gives 255 instead of
// 44, and -1 gives 0 instead of 255.
uint8_t ToleranceByte(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

#define ZAMO_COMMAND_OWNER ToolSettingsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_TOOL_SETTINGS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ToolSettingsViewModel::ToolSettingsViewModel(EditorContext& context)
    : FeatureViewModel(context),
      tools_(context.Get<ToolsViewModel>()),
      clone_(context, tools_),
      recolor_(context, tools_),
      crop_(context, tools_),
      parts_{&clone_, &recolor_, &crop_} {
    // The parts' notices reach the views as this feature's own.
    for (FeatureViewModel* part : parts_) {
        // Both the before and the after notice are passed on under the part's own property name,
        // so a name used in a part must not mean something else in this class or another part.
        Follow(part->PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
        Follow(part->PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    }
    context.Offer<ToolSettingsViewModel>(*this);
    // The engine is looked up when the function runs, not captured here, so the fonts are those of
    // the document active at that moment. It yields an empty list without a document.
    TextFontFamilies = [this] {
        const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
        return engine ? engine->TextFonts() : std::vector<std::string>();
    };
    // Each document's engine keeps the last symmetry it was given.
    FollowDocument(
        [this] {
            // The centre is adopted before the push because PushMirrorConfig sends the centre held
            // here. Pushed first, an unset centre of (0, 0) would overwrite the engine's own, and
            // AdoptDocumentMirrorCenter would then read that same (0, 0) back.
            RefreshTextFontOptions();
            AdoptDocumentMirrorCenter();
            PushMirrorConfig();
            clone_.RefreshCloneSourceState();
        },
        nullptr);
    // A change of layer may allow or forbid a free transform; the entries
    // hear of it when it did.
    FollowChanges([this](std::string_view name) {
        // These are the context changes after which the answer is worked out again.
        // canFreeTransform_ remembers the last one, so moving between two unlocked raster layers
        // raises no notice, while moving on to a position-locked layer raises one.
        if (name == "Engine" || name == "SelectedLayerIndex" || name == "Layers" || name == "CanUndo") {
            const bool can = CanFreeTransform();
            if (canFreeTransform_ == can) return;
            canFreeTransform_ = can;
            OnPropertyChanged("CanFreeTransform");
            FreeTransformCommand().NotifyCanExecuteChanged();
        }
    });
}

void ToolSettingsViewModel::ShapeStyleChanged() {
    // The context may hold no shape selection, in which case the style change is not passed on.
    if (IShapeSelection* shapes = Context().Find<IShapeSelection>()) shapes->ToolStyleChanged();
}

void ToolSettingsViewModel::ShowToolSettingsPanel() {
    IPanelDock* dock = Context().Find<IPanelDock>();
    if (!dock) return;
    // Only a hidden panel is given a zone, so one the user has docked elsewhere is not moved.
    if (dock->ToolSettingsZone() == "Hidden") dock->SetPanelZone("ToolSettings", "Left2Top");
    dock->SetLeft2TopActivePanel("ToolSettings");
}

ToolSettingsViewModel::~ToolSettingsViewModel() = default;

void ToolSettingsViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // Computed properties have no stored value that could announce a change. The notice has to be
    // raised by name: the constructor does so for CanFreeTransform and
    // OnTransformSelectionScopeChanged for IsTransformWholeLayerScope, so a renamed property must
    // be changed in both places.
    registry.AddComputed("CanFreeTransform", [this] { return V(CanFreeTransform()); });
    registry.AddComputed("IsClassicSelectTool", [this] { return V(IsClassicSelectTool()); });
    registry.AddComputed(
        "IsTransformWholeLayerScope", [this] { return V(IsTransformWholeLayerScope()); }, {},
        [this](const V& whole) { SetIsTransformWholeLayerScope(std::get<bool>(whole)); });
    // The parts add their bindings to the same registry, so views bind to clone, recolor and crop
    // settings as if they were declared here.
    for (FeatureViewModel* part : parts_) part->Register(registry);
}

// ---- Which sections the current tool shows ----

bool ToolSettingsViewModel::IsCurrentTool(ToolKind kind) const { return tools_.CurrentTool() == kind; }
bool ToolSettingsViewModel::IsVectorDrawingTool() const { return ToolKinds::IsShape(tools_.CurrentTool()); }
// The raster and the vector kind count alike, so a check against ToolKind::Polygon alone would
// miss VectorPolygon. IsStarTool follows the same pattern.
bool ToolSettingsViewModel::IsPolygonTool() const {
    return tools_.CurrentTool() == ToolKind::Polygon || tools_.CurrentTool() == ToolKind::VectorPolygon;
}
bool ToolSettingsViewModel::IsStarTool() const {
    return tools_.CurrentTool() == ToolKind::Star || tools_.CurrentTool() == ToolKind::VectorStar;
}
bool ToolSettingsViewModel::IsClassicSelectTool() const {
    switch (tools_.CurrentTool()) {
        case ToolKind::Select:
        case ToolKind::Lasso:
        case ToolKind::PolygonSelect:
        case ToolKind::MagicWand:
        case ToolKind::EllipseSelect:
        case ToolKind::MagneticLasso: return true;
        default: return false;
    }
}

const std::vector<zamo::ShapeCreateMode>& ToolSettingsViewModel::ShapeCreateModeOptions() {
    static const std::vector<zamo::ShapeCreateMode> options = {ShapeCreateMode::Vector, ShapeCreateMode::Raster};
    return options;
}

// ---- Transform ----

void ToolSettingsViewModel::OnTransformSelectionScopeChanged(bool) { OnPropertyChanged("IsTransformWholeLayerScope"); }

void ToolSettingsViewModel::FreeTransform() {
    // The condition is tested here as well, so a direct call with a locked or unsuitable layer
    // leaves the current tool as it is.
    if (CanFreeTransform()) tools_.SetCurrentTool(ToolKind::Transform);
}

bool ToolSettingsViewModel::CanFreeTransform() const {
    const auto engine = Context().ActiveDocument();
    if (!engine) return false;
    const Document& doc = engine->Document();
    // The index may be negative or past the end, and both cases mean there is no layer to
    // transform. The sign is tested before the cast, which would turn -1 into a huge value.
    if (doc.ActiveLayerIndex < 0 || static_cast<size_t>(doc.ActiveLayerIndex) >= doc.Layers.size()) return false;
    const Layer& layer = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    const bool kind = layer.Type == LayerType::Raster || layer.Type == LayerType::Vector;
    // Only the Position bit counts, so a layer with other locks can still be transformed.
    return kind &&
           (static_cast<int32_t>(layer.EffectiveLockFlags()) & static_cast<int32_t>(LayerLockFlags::Position)) == 0;
}

// Confirming and cancelling only raise a request, here and for the crop below. Nothing in this
// object changes; the work is left to whoever listens.
void ToolSettingsViewModel::ConfirmTransform() { TransformConfirmRequested(); }

void ToolSettingsViewModel::CancelTransform() { TransformCancelRequested(); }

// ---- Crop ----

void ToolSettingsViewModel::ConfirmCrop() { CropConfirmRequested(); }

void ToolSettingsViewModel::CancelCrop() { CropCancelRequested(); }

// ---- Text ----

void ToolSettingsViewModel::RefreshTextFontOptions() {
    std::vector<std::string> families;
    if (Context().ActiveDocument() && TextFontFamilies)
        families = ToolSettingsText::SortedFontFamilies(TextFontFamilies());
    // The options are set before the font, so the list already holds the item when the selected
    // name changes.
    SetTextFontOptions(families);
    // A stored name that differs only in case takes the listed spelling, so
    // the font box finds its item.
    const auto listed = std::find_if(families.begin(), families.end(), [&](const std::string& family) {
        return EqualsIgnoreCase(family, TextToolFont());
    });
    // The flag is up only while the font is set from the list. OnTextToolFontChanged then returns
    // early, so a mere refresh, such as a change of document, does not restyle the text being
    // edited.
    refreshingFonts_ = true;
    SetTextToolFont(listed != families.end() ? *listed : ToolSettingsText::ResolveDefaultTextFont(families));
    refreshingFonts_ = false;
}

void ToolSettingsViewModel::OnTextToolFontChanged(const std::string& family) {
    if (refreshingFonts_) return;
    // Reached only for a change made outside the refresh; the new family is then applied to the
    // edited text if a text editing service is present.
    if (ITextEditing* text = Context().Find<ITextEditing>()) text->SetEditedTextFont(family);
}

// ---- Gradient ----

void ToolSettingsViewModel::SetIsGradientLinear(bool value) {
    // Works like one button of a radio pair: false is ignored, because the kind changes only when
    // the other button is set to true. Acting on false would need a guess at the new kind.
    if (value) SetGradientKind(0);
}

void ToolSettingsViewModel::SetIsGradientRadial(bool value) {
    if (value) SetGradientKind(1);
}

void ToolSettingsViewModel::OnGradientKindChanged(int32_t) {
    // Both names are announced whatever the new kind is, since going from 0 to 1 clears one flag
    // and sets the other.
    OnPropertyChanged("IsGradientLinear");
    OnPropertyChanged("IsGradientRadial");
}

// ---- Selection ----

void ToolSettingsViewModel::OnSelectionAntiAliasChanged(bool) { Context().SavePreferences(); }

// ---- What the canvas reads when a tool runs ----

CanvasToolOptions ToolSettingsViewModel::CurrentCanvasToolOptions() const {
    // Values are gathered afresh at each call, so the canvas has to ask again to see a later
    // change.
    CanvasToolOptions options;
    options.FloodFillTolerance = ToleranceByte(tools_.FloodFillTolerance());
    options.MagicWandTolerance = ToleranceByte(tools_.MagicWandTolerance());
    options.SelectionAntiAlias = SelectionAntiAlias();
    options.SelectionContiguous = tools_.SelectionContiguous();
    options.GradientKind = GradientKind();
    options.GradientOpacity = ToolSettingsText::PercentFraction(tools_.GradientOpacity());
    options.RedEyeSize = tools_.RedEyeSize();
    options.RedEyeOpacity = static_cast<float>(tools_.RedEyeOpacity() / 100.0);
    options.RedEyeTolerance = static_cast<float>(tools_.RedEyeTolerance() / 100.0);
    options.ShapeStrokeSize = static_cast<float>(tools_.ShapeStrokeSize());
    options.ShapeFill = ShapeFill();
    options.ShapeRaster = ShapeCreateMode() == ShapeCreateMode::Raster;
    // At least 3 corners are needed for a closed shape, so 2 becomes 3. The limit is applied while
    // the number is still signed; a cast of -1 would give 4294967295 sides.
    options.PolygonSides = static_cast<uint32_t>(std::max(3, tools_.PolygonSides()));
    options.StarPoints = static_cast<uint32_t>(std::max(3, tools_.StarPoints()));
    // When the library has no template at the selected index, CustomShape keeps its default value.
    if (std::optional<vector::CustomShapeTemplate> shape =
            Context().Get<ICustomShapeLibrary>().CustomShapeAt(tools_.SelectedCustomShapeIndex()))
        options.CustomShape = std::move(*shape);
    options.CropRatio = crop_.BuildCropAspect();
    options.CropStraighten = crop_.CropStraighten();
    options.RecolorSize = tools_.RecolorSize();
    options.SpotRemovalSize = tools_.SpotRemovalSize();
    options.EyedropperSampleSize = tools_.Eyedropper().EyedropperSampleSize();
    options.TextSize = tools_.TextToolSize();
    options.TextFont = TextToolFont();
    return options;
}

// ---- Symmetry ----

bool ToolSettingsViewModel::ShowSymmetrySection() const {
    const ToolsViewModel& tools = tools_;
    // An enabled mirror shows the section for any tool, so symmetry can still be adjusted or
    // turned off after leaving the brush.
    return tools.CurrentToolSettingsKind() == ToolSettingsKind::Brush || MirrorEnabled() || tools.IsShapeTool() ||
           tools.CurrentTool() == ToolKind::Symmetry;
}

const std::vector<std::string>& ToolSettingsViewModel::MirrorAxisKeys() {
    // The position of a key is the value of MirrorAxisIndex, so the order is shared with
    // PushMirrorConfig, TryMapSymmetryPreset and IsMirrorCountVisible. Inserting a key in the
    // middle would shift the meaning of the later indices.
    static const std::vector<std::string> keys = {
        "Ui.MirrorAxisVertical", "Ui.MirrorAxisHorizontal",    "Ui.MirrorAxisBoth",         "Ui.MirrorAxisRadial",
        "Ui.MirrorAxisDiagonal", "Ui.MirrorAxisDiagonalCross", "Ui.MirrorAxisKaleidoscope", "Ui.MirrorAxisTile"};
    return keys;
}

bool ToolSettingsViewModel::IsMirrorCountVisible() const {
    const int32_t axis = MirrorAxisIndex();
    // Radial, kaleidoscope and tile, by their places in MirrorAxisKeys.
    return axis == 3 || axis == 6 || axis == 7;
}

void ToolSettingsViewModel::OnMirrorEnabledChanged(bool) {
    // The engine is updated before the notice goes out, so a listener that reacts to it finds the
    // new state already in force.
    PushMirrorConfig();
    OnPropertyChanged("ShowSymmetrySection");
}

void ToolSettingsViewModel::OnMirrorAxisIndexChanged(int32_t) {
    PushMirrorConfig();
    OnPropertyChanged("IsMirrorCountVisible");
}

void ToolSettingsViewModel::PushMirrorConfig() {
    const auto engine = Context().ActiveDocument();
    // Without a document there is nothing to push to; the values stay here and are sent when a
    // document becomes active.
    if (!engine) return;
    const int32_t axis = MirrorAxisIndex();
    engine->SetMirrorEnabled(MirrorEnabled());
    // The index is cast straight to MirrorAxis, so the enum values 1 to 7 must follow the order of
    // MirrorAxisKeys. Index 0 and anything out of range give Vertical.
    engine->SetMirrorAxis(axis >= 1 && axis <= 7 ? static_cast<MirrorAxis>(axis) : MirrorAxis::Vertical);
    // The stored count is left alone and only the value sent is limited: 0 goes out as 1 and 40 as
    // 12.
    engine->SetMirrorCount(std::clamp(MirrorCount(), 1, 12));
    engine->SetMirrorCenter(MirrorCenterX(), MirrorCenterY());
}

void ToolSettingsViewModel::AdoptDocumentMirrorCenter() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // A centre set on another document is kept while it lies on this
    // document's canvas; one beyond it (carried from a larger document)
    // would mirror every stroke off the canvas, so the symmetry goes back to
    // this canvas's middle.
    const float x = MirrorCenterX(), y = MirrorCenterY();
    const auto width = static_cast<float>(engine->CanvasWidth());
    const auto height = static_cast<float>(engine->CanvasHeight());
    // Written as a negated "inside" test so that a NaN centre also counts as outside. On an 800 by
    // 600 canvas (1000, 300) is reset, while (400, 300) and a point on the edge such as (800, 600)
    // are kept.
    if (!(x >= 0 && x <= width && y >= 0 && y <= height)) {
        ResetMirrorCenter();
        return;
    }
    // Exactly (0, 0) is read as a centre not chosen yet, and the engine's own centre is taken
    // over. Any other centre on the canvas stays.
    if (x != 0 || y != 0) return;
    const MirrorConfig config = engine->GetMirrorConfig();
    SetMirrorCenterX(config.CenterX);
    SetMirrorCenterY(config.CenterY);
}

void ToolSettingsViewModel::ResetMirrorCenter() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // The engine works out the centre first and it is read back afterwards, so the values here
    // match the engine's. The other order would copy the old centre.
    engine->ResetMirrorCenter();
    const MirrorConfig config = engine->GetMirrorConfig();
    SetMirrorCenterX(config.CenterX);
    SetMirrorCenterY(config.CenterY);
}

bool ToolSettingsViewModel::TryMapSymmetryPreset(int32_t mirrorAxisIndex, SymmetryMode& mode, MirrorAxis& axis) {
    switch (mirrorAxisIndex) {
        case 0: mode = SymmetryMode::Vertical, axis = MirrorAxis::Vertical; return true;
        case 1: mode = SymmetryMode::Horizontal, axis = MirrorAxis::Horizontal; return true;
        case 2: mode = SymmetryMode::Dual, axis = MirrorAxis::Both; return true;
        case 4: mode = SymmetryMode::Diagonal, axis = MirrorAxis::Diagonal; return true;
        // Indices 3, 5, 6 and 7 end here, as does anything out of range. Both outputs are still
        // filled with the vertical values, so only the returned false tells the caller that the
        // preset has no match.
        default: mode = SymmetryMode::Vertical, axis = MirrorAxis::Vertical; return false;
    }
}

bool ToolSettingsViewModel::ApplySymmetryAt(double centerX, double centerY) {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("Symmetry: open a document first.");
        return false;
    }
    SymmetryMode mode{};
    MirrorAxis axis{};
    if (!TryMapSymmetryPreset(MirrorAxisIndex(), mode, axis)) {
        SetStatusMessage(I18n::T("Code.Status.SymmetryToolSupportsVerticalHorizontalBothDualAn"));
        return false;
    }
    try {
        // Geometry is created before any setting changes, so if this call throws, the symmetry
        // stays as it was and the handler below reports the error.
        const SymmetryGeometry geometry = SymmetryGeometry::Create(mode, centerX, centerY, 0);
        const auto x = static_cast<float>(geometry.CenterX());
        const auto y = static_cast<float>(geometry.CenterY());
        // The centre is stored before the mirror is switched on, because OnMirrorEnabledChanged
        // pushes the stored centre to the engine.
        SetMirrorCenterX(x);
        SetMirrorCenterY(y);
        SetMirrorEnabled(true);
        // Axis, count, centre and enabled state are all sent directly as well, so the engine gets
        // the full configuration even if the mirror was already on.
        engine->SetMirrorAxis(axis);
        engine->SetMirrorCount(std::clamp(MirrorCount(), 1, 12));
        engine->SetMirrorCenter(x, y);
        engine->SetMirrorEnabled(true);
        SetStatusMessage(I18n::T("Code.Status.Symmetry0AxisAt12PaintWithABrushToMirrorStrokes",
                                 SymmetryModeIds::ToId(mode), FormatTrimmed(geometry.CenterX(), 1),
                                 FormatTrimmed(geometry.CenterY(), 1)));
        return true;
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.Symmetry0", error.what()));
        return false;
    }
}

void ToolSettingsViewModel::ToggleMirror() {
    SetMirrorEnabled(!MirrorEnabled());
    if (MirrorEnabled()) {
        // Symmetry is drawn with raster tools, so any other tool is swapped for the brush, which
        // is also recorded as the last used of its family. A raster tool already in hand stays
        // selected.
        if (!ToolKinds::IsRasterTool(tools_.CurrentTool())) {
            tools_.Families().RecordFamilyLastUsed(ToolKind::Brush);
            tools_.SetCurrentTool(ToolKind::Brush);
        }
        ShowToolSettingsPanel();
        // The index is used to look up a key, so it is kept within the table's 0 to 7; -1 would
        // name the vertical axis, the same one PushMirrorConfig falls back to.
        const int32_t index = std::clamp(MirrorAxisIndex(), 0, 7);
        const std::vector<std::string> axis{
            Context().Translations().GetString(MirrorAxisKeys()[static_cast<size_t>(index)])};
        SetStatusMessage(
            Context().Translations().GetString("Code.Status.SymmetryDrawingEnabled0ShiftMToToggleF4ForPanel", axis));
    } else {
        SetStatusMessage("Symmetry Drawing Disabled");
    }
    OnPropertyChanged("ShowSymmetrySection");
}

}  // namespace zamo
