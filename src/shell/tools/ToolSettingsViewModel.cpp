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
#include "shell/tools/ICustomShapeLibrary.h"
#include "shell/tools/IShapeSelection.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

float Fraction(double percent) {
    // NaN counts as nothing rather than reaching the engine.
    if (std::isnan(percent)) return 0.0f;
    return static_cast<float>(std::clamp(percent / 100.0, 0.0, 1.0));
}

uint8_t ToleranceByte(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

std::string Hex2(uint32_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

}  // namespace

namespace ToolSettingsText {

const std::array<std::string_view, 22>& CustomShapeNames() {
    static constexpr std::array<std::string_view, 22> names = {
        "arrow",     "star",           "rhombus",  "diamond",  "cylinder", "heart",
        "bubble",    "gear",           "cross",    "crescent", "bolt",     "arrow4",
        "triangle",  "right-triangle", "pentagon", "hexagon",  "octagon",  "parallelogram",
        "trapezoid", "semicircle",     "oval",     "ring"};
    return names;
}

std::string CloneSourceStatus(std::optional<std::pair<double, double>> source, bool alignedTargetSet) {
    if (!source) return "No source selected";
    return "Source: (" + FormatFixed(source->first, 0) + ", " + FormatFixed(source->second, 0) + ")" +
           (alignedTargetSet ? " \u00B7 aligned target set" : "");
}

std::string CloneErrorMessage(int32_t kind) {
    static constexpr std::array<std::string_view, 7> messages = {"Select a source before painting",
                                                                 "Source point is outside the canvas",
                                                                 "Active layer is not an editable raster layer",
                                                                 "Clone Stamp does not support editing layer masks",
                                                                 "A Clone Stamp stroke is already active",
                                                                 "Clone Stamp stroke is not active",
                                                                 "Canvas and raster layer dimensions differ"};
    if (kind < 0 || kind >= static_cast<int32_t>(messages.size())) return "Engine library failure";
    return std::string(messages[static_cast<size_t>(kind)]);
}

std::string RecolorErrorMessage(int32_t kind) {
    static constexpr std::array<std::string_view, 4> messages = {
        "Recolor needs an unlocked raster layer.", "Layer size does not match the canvas.",
        "A recolor stroke is already in progress.", "No recolor stroke is active."};
    if (kind < 0 || kind >= static_cast<int32_t>(messages.size())) return std::to_string(kind);
    return std::string(messages[static_cast<size_t>(kind)]);
}

uint32_t NormalizeRecolorSampleSize(int64_t size) {
    if (size < 0 || size > 31) return 31;
    if (size == 0) return 1;
    return static_cast<uint32_t>(size % 2 == 0 ? size + 1 : size);
}

std::vector<std::string> SortedFontFamilies(const std::vector<std::string>& families) {
    std::vector<std::string> sorted;
    for (const std::string& family : families) {
        if (family.empty()) continue;
        const bool seen = std::any_of(sorted.begin(), sorted.end(),
                                      [&](const std::string& kept) { return EqualsIgnoreCase(kept, family); });
        if (!seen) sorted.push_back(family);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& a, const std::string& b) { return CompareIgnoreCase(a, b) < 0; });
    return sorted;
}

std::string ResolveDefaultTextFont(const std::vector<std::string>& families) {
    const std::vector<std::string> sorted = SortedFontFamilies(families);
    for (std::string_view preferred : {"Inter", "Segoe UI", "Roboto", "Helvetica", "Arial", "DejaVu Sans"})
        for (const std::string& family : sorted)
            if (EqualsIgnoreCase(family, preferred)) return family;
    return sorted.empty() ? std::string() : sorted.front();
}

std::string SvgModeStatus(const SvgPathSummary& s) {
    static constexpr std::string_view separator = " \u00B7 ";
    std::string text = std::to_string(s.SubPaths) + " path(s)" + std::string(separator) + std::to_string(s.Nodes) +
                       " node(s)" + std::string(separator) + (s.HasCurves ? "curves" : "straight");
    if (!s.FeatureTokens.empty()) {
        text += separator;
        for (size_t i = 0; i < s.FeatureTokens.size(); ++i) text += (i ? ", " : "") + s.FeatureTokens[i];
    }
    if (!s.FullySupported) text += std::string(separator) + std::to_string(s.LossCount) + " loss(es)";
    if (s.SkippedCount > 0) text += std::string(separator) + std::to_string(s.SkippedCount) + " skipped";
    return text;
}

}  // namespace ToolSettingsText

#define ZAMO_COMMAND_OWNER ToolSettingsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_TOOL_SETTINGS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ToolSettingsViewModel::ToolSettingsViewModel(EditorContext& context)
    : FeatureViewModel(context), tools_(context.Get<ToolsViewModel>()) {
    context.Offer<ToolSettingsViewModel>(*this);
    TextFontFamilies = [this] {
        const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
        return engine ? engine->TextFonts() : std::vector<std::string>();
    };
    // Each document's engine keeps the last symmetry it was given.
    FollowDocument(
        [this] {
            RefreshTextFontOptions();
            PushMirrorConfig();
            RefreshCloneSourceState();
        },
        nullptr);
    // A change of layer may allow or forbid a free transform.
    FollowChanges([this](std::string_view name) {
        if (name == "Engine" || name == "SelectedLayerIndex" || name == "Layers" || name == "CanUndo") {
            OnPropertyChanged("CanFreeTransform");
            FreeTransformCommand().NotifyCanExecuteChanged();
        }
    });
}

void ToolSettingsViewModel::ShapeStyleChanged() {
    if (IShapeSelection* shapes = Context().Find<IShapeSelection>()) shapes->ToolStyleChanged();
}

void ToolSettingsViewModel::ShowToolSettingsPanel() {
    IPanelDock* dock = Context().Find<IPanelDock>();
    if (!dock) return;
    if (dock->ToolSettingsZone() == "Hidden") dock->SetPanelZone("ToolSettings", "Left2Top");
    dock->SetLeft2TopActivePanel("ToolSettings");
}

ToolSettingsViewModel::~ToolSettingsViewModel() = default;

void ToolSettingsViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    registry.AddComputed("CanFreeTransform", [this] { return V(CanFreeTransform()); });
    registry.AddComputed("IsClassicSelectTool", [this] { return V(IsClassicSelectTool()); });
    registry.AddComputed(
        "IsTransformWholeLayerScope", [this] { return V(IsTransformWholeLayerScope()); }, {},
        [this](const V& whole) { SetIsTransformWholeLayerScope(std::get<bool>(whole)); });
}

// ---- Which sections the current tool shows ----

bool ToolSettingsViewModel::IsCurrentTool(ToolKind kind) const { return tools_.CurrentTool() == kind; }
bool ToolSettingsViewModel::IsVectorDrawingTool() const { return ToolKinds::IsShape(tools_.CurrentTool()); }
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
    if (CanFreeTransform()) tools_.SetCurrentTool(ToolKind::Transform);
}

bool ToolSettingsViewModel::CanFreeTransform() const {
    const auto engine = Context().ActiveDocument();
    if (!engine) return false;
    const Document& doc = engine->Document();
    if (doc.ActiveLayerIndex < 0 || static_cast<size_t>(doc.ActiveLayerIndex) >= doc.Layers.size()) return false;
    const Layer& layer = *doc.Layers[static_cast<size_t>(doc.ActiveLayerIndex)];
    const bool kind = layer.Type == LayerType::Raster || layer.Type == LayerType::Vector;
    return kind &&
           (static_cast<int32_t>(layer.EffectiveLockFlags()) & static_cast<int32_t>(LayerLockFlags::Position)) == 0;
}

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
    SetTextFontOptions(families);
    // A stored name that differs only in case takes the listed spelling, so
    // the font box finds its item.
    const auto listed = std::find_if(families.begin(), families.end(), [&](const std::string& family) {
        return EqualsIgnoreCase(family, TextToolFont());
    });
    SetTextToolFont(listed != families.end() ? *listed : ToolSettingsText::ResolveDefaultTextFont(families));
}

// ---- Clone stamp ----

CloneConfig ToolSettingsViewModel::BuildCloneConfig() const {
    CloneConfig config;
    config.Size = std::max(1.0f, tools_.CloneSize());
    config.Opacity = Fraction(tools_.CloneOpacity());
    config.Smooth = Fraction(CloneSmooth());
    config.VariationAmount = CloneColorVariation() ? Fraction(CloneVariationAmount()) : 0.0f;
    config.Aligned = CloneAligned();
    config.MirrorX = CloneMirrorX();
    config.MirrorY = CloneMirrorY();
    config.ColorMatch = CloneColorMatch();
    config.SnapshotOnSourceOnly = CloneSnapshotOnCtrlAltOnly();
    config.SourceAngle = static_cast<float>(CloneSourceAngle());
    config.SourceScale =
        static_cast<float>(std::isnan(CloneSourceScale()) ? 1.0 : std::clamp(CloneSourceScale() / 100.0, 0.1, 10.0));
    return config;
}

std::string ToolSettingsViewModel::CloneSourceStatus() const {
    const auto engine = Context().ActiveDocument();
    const std::optional<CloneSourceInfo> source = engine ? engine->GetCloneSourceInfo() : std::nullopt;
    if (!source) return ToolSettingsText::CloneSourceStatus(std::nullopt, false);
    return ToolSettingsText::CloneSourceStatus(std::pair<double, double>{source->X, source->Y},
                                               source->HasAlignedTarget);
}

void ToolSettingsViewModel::RefreshCloneSourceState() {
    const auto engine = Context().ActiveDocument();
    SetCloneHasSource(engine && engine->GetCloneSourceInfo());
    // Also when the flag stays: a new point or an aligned target changes the line.
    OnPropertyChanged("CloneSourceStatus");
}

std::string ToolSettingsViewModel::CloneSourceActionLabel() const {
    return CloneHasSource() ? "Reselect Source" : "Choose Source";
}

std::string ToolSettingsViewModel::CloneSnapshotHint() const {
    return CloneSnapshotOnCtrlAltOnly() ? "The frozen source updates only when Ctrl+Alt is pressed."
                                        : "The merged source snapshot refreshes on every target click.";
}

void ToolSettingsViewModel::OnCloneSnapshotOnCtrlAltOnlyChanged(bool) { OnPropertyChanged("CloneSnapshotHint"); }

void ToolSettingsViewModel::OnCloneHasSourceChanged(bool) {
    OnPropertyChanged("CloneSourceActionLabel");
    OnPropertyChanged("CloneSourceStatus");
}

void ToolSettingsViewModel::OnCloneNoticeChanged(const std::string&) { OnPropertyChanged("CloneHasNotice"); }

void ToolSettingsViewModel::CloneArmSourceSelection() {
    SetCloneSourceArmed(true);
    SetStatusMessage("Click a clean area to set the clone source");
}

void ToolSettingsViewModel::CloneClearSource() {
    if (const auto engine = Context().ActiveDocument()) engine->ClearCloneSource();
    SetCloneSourceArmed(false);
    SetCloneHasSource(false);
    SetCloneNotice(std::string());
    SetStatusMessage("Clone source cleared");
}

void ToolSettingsViewModel::CloneSourceSelectionFinished(std::optional<int32_t> refusal) {
    SetCloneSourceArmed(false);
    if (!refusal) RefreshCloneSourceState();
    ReportCloneResult(refusal);
}

void ToolSettingsViewModel::ReportCloneResult(std::optional<int32_t> errorKind) {
    if (!errorKind) {
        SetCloneNotice(std::string());
        // The first stroke after a source fixes the aligned target.
        OnPropertyChanged("CloneSourceStatus");
        return;
    }
    const std::string message = ToolSettingsText::CloneErrorMessage(*errorKind);
    SetCloneNotice(message);
    SetStatusMessage(message);
}

// ---- Recolor ----

RecolorConfig ToolSettingsViewModel::BuildRecolorConfig() const {
    RecolorConfig config;
    config.Size = std::max(1.0f, tools_.RecolorSize());
    config.Opacity = Fraction(tools_.RecolorOpacity());
    config.Hardness = Fraction(RecolorHardness());
    config.Tolerance = Fraction(RecolorTolerance());
    config.Mode = RecolorMode();
    config.SampleSize = RecolorSampleSize();
    config.PreserveAlpha = RecolorPreserveAlpha();
    config.Contiguous = RecolorContiguous();
    config.SingleSample = RecolorSingleSample();
    config.CompletePartial = RecolorCompletePartial();
    return config;
}

void ToolSettingsViewModel::SetRecolorBrushMode(bool value) {
    if (value) SetRecolorMode(0);
}

void ToolSettingsViewModel::SetRecolorFloodMode(bool value) {
    if (value) SetRecolorMode(1);
}

void ToolSettingsViewModel::OnRecolorModeChanged(int32_t) {
    OnPropertyChanged("RecolorBrushMode");
    OnPropertyChanged("RecolorFloodMode");
}

void ToolSettingsViewModel::SetRecolorSampleSizeDisplay(double value) {
    if (std::isnan(value) || value < 1) return;
    const int32_t whole = SaturatingCast<int32_t>(std::trunc(value));
    SetRecolorSampleSize(ToolSettingsText::NormalizeRecolorSampleSize(std::min(whole, 31)));
}

void ToolSettingsViewModel::OnRecolorSampleSizeChanged(uint32_t) { OnPropertyChanged("RecolorSampleSizeDisplay"); }

void ToolSettingsViewModel::RecolorSetSampleSize(const std::string& parameter) {
    if (const std::optional<int32_t> value = ParseInt32Invariant(parameter))
        SetRecolorSampleSize(ToolSettingsText::NormalizeRecolorSampleSize(*value));
}

bool ToolSettingsViewModel::RecolorHasSource() const {
    return RecolorSourceColor() != ToolSettingsText::NoRecolorSource;
}

std::string ToolSettingsViewModel::RecolorSourceLabel() const {
    if (!RecolorHasSource()) return "auto (click point)";
    const uint32_t c = RecolorSourceColor();
    return "#" + Hex2(c >> 16) + Hex2(c >> 8) + Hex2(c);
}

void ToolSettingsViewModel::OnRecolorSourceColorChanged(uint32_t) {
    OnPropertyChanged("RecolorHasSource");
    OnPropertyChanged("RecolorSourceLabel");
}

void ToolSettingsViewModel::OnRecolorNoticeChanged(const std::string&) { OnPropertyChanged("RecolorHasNotice"); }

void ToolSettingsViewModel::RecolorClearSource() {
    SetRecolorSourceColor(ToolSettingsText::NoRecolorSource);
    SetStatusMessage("Recolor source cleared");
}

void ToolSettingsViewModel::LockRecolorSource(uint32_t argb) {
    SetRecolorSourceColor(argb | 0xFF000000u);
    SetRecolorNotice(std::string());
    SetStatusMessage("Recolor source set to " + RecolorSourceLabel());
}

void ToolSettingsViewModel::ReportRecolorResult(std::optional<int32_t> errorKind) {
    // Unlike the clone notice, the status line is left as it is.
    SetRecolorNotice(errorKind ? ToolSettingsText::RecolorErrorMessage(*errorKind) : std::string());
}

// ---- Gradient ----

void ToolSettingsViewModel::SetIsGradientLinear(bool value) {
    if (value) SetGradientKind(0);
}

void ToolSettingsViewModel::SetIsGradientRadial(bool value) {
    if (value) SetGradientKind(1);
}

void ToolSettingsViewModel::OnGradientKindChanged(int32_t) {
    OnPropertyChanged("IsGradientLinear");
    OnPropertyChanged("IsGradientRadial");
}

// ---- Selection ----

void ToolSettingsViewModel::OnSelectionAntiAliasChanged(bool) { Context().SavePreferences(); }

// ---- What the canvas reads when a tool runs ----

CanvasToolOptions ToolSettingsViewModel::CurrentCanvasToolOptions() const {
    CanvasToolOptions options;
    options.FloodFillTolerance = ToleranceByte(tools_.FloodFillTolerance());
    options.MagicWandTolerance = ToleranceByte(tools_.MagicWandTolerance());
    options.SelectionAntiAlias = SelectionAntiAlias();
    options.GradientKind = GradientKind();
    options.GradientOpacity = Fraction(tools_.GradientOpacity());
    options.RedEyeSize = tools_.RedEyeSize();
    options.RedEyeOpacity = static_cast<float>(tools_.RedEyeOpacity() / 100.0);
    options.RedEyeTolerance = static_cast<float>(tools_.RedEyeTolerance() / 100.0);
    options.ShapeStrokeSize = static_cast<float>(tools_.ShapeStrokeSize());
    options.ShapeFill = ShapeFill();
    options.ShapeRaster = ShapeCreateMode() == ShapeCreateMode::Raster;
    options.PolygonSides = static_cast<uint32_t>(std::max(3, tools_.PolygonSides()));
    options.StarPoints = static_cast<uint32_t>(std::max(3, tools_.StarPoints()));
    if (std::optional<vector::CustomShapeTemplate> shape =
            Context().Get<ICustomShapeLibrary>().CustomShapeAt(tools_.SelectedCustomShapeIndex()))
        options.CustomShape = std::move(*shape);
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
    return tools.CurrentToolSettingsKind() == ToolSettingsKind::Brush || MirrorEnabled() || tools.IsShapeTool() ||
           tools.CurrentTool() == ToolKind::Symmetry;
}

const std::vector<std::string>& ToolSettingsViewModel::MirrorAxisKeys() {
    static const std::vector<std::string> keys = {
        "Ui.MirrorAxisVertical", "Ui.MirrorAxisHorizontal",    "Ui.MirrorAxisBoth",         "Ui.MirrorAxisRadial",
        "Ui.MirrorAxisDiagonal", "Ui.MirrorAxisDiagonalCross", "Ui.MirrorAxisKaleidoscope", "Ui.MirrorAxisTile"};
    return keys;
}

bool ToolSettingsViewModel::IsMirrorCountVisible() const {
    const int32_t axis = MirrorAxisIndex();
    return axis == 3 || axis == 6 || axis == 7;
}

void ToolSettingsViewModel::OnMirrorEnabledChanged(bool) {
    PushMirrorConfig();
    OnPropertyChanged("ShowSymmetrySection");
}

void ToolSettingsViewModel::OnMirrorAxisIndexChanged(int32_t) {
    PushMirrorConfig();
    OnPropertyChanged("IsMirrorCountVisible");
}

void ToolSettingsViewModel::PushMirrorConfig() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    const int32_t axis = MirrorAxisIndex();
    engine->SetMirrorEnabled(MirrorEnabled());
    engine->SetMirrorAxis(axis >= 1 && axis <= 7 ? static_cast<MirrorAxis>(axis) : MirrorAxis::Vertical);
    engine->SetMirrorCount(std::clamp(MirrorCount(), 1, 12));
    engine->SetMirrorCenter(MirrorCenterX(), MirrorCenterY());
}

void ToolSettingsViewModel::ResetMirrorCenter() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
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
        SetStatusMessage(
            "Symmetry tool supports Vertical, Horizontal, Both (Dual) and Diagonal \u2014 choose one in the "
            "symmetry settings.");
        return false;
    }
    try {
        const SymmetryGeometry geometry = SymmetryGeometry::Create(mode, centerX, centerY, 0);
        const auto x = static_cast<float>(geometry.CenterX());
        const auto y = static_cast<float>(geometry.CenterY());
        SetMirrorCenterX(x);
        SetMirrorCenterY(y);
        SetMirrorEnabled(true);
        engine->SetMirrorAxis(axis);
        engine->SetMirrorCount(std::clamp(MirrorCount(), 1, 12));
        engine->SetMirrorCenter(x, y);
        engine->SetMirrorEnabled(true);
        SetStatusMessage("Symmetry: " + SymmetryModeIds::ToId(mode) + " axis at (" +
                         FormatTrimmed(geometry.CenterX(), 1) + ", " + FormatTrimmed(geometry.CenterY(), 1) +
                         ") \u2014 paint with a brush to mirror strokes.");
        return true;
    } catch (const std::exception& error) {
        SetStatusMessage(std::string("Symmetry: ") + error.what());
        return false;
    }
}

void ToolSettingsViewModel::ToggleMirror() {
    SetMirrorEnabled(!MirrorEnabled());
    if (MirrorEnabled()) {
        if (!ToolKinds::IsRasterTool(tools_.CurrentTool())) {
            tools_.Families().RecordFamilyLastUsed(ToolKind::Brush);
            tools_.SetCurrentTool(ToolKind::Brush);
        }
        ShowToolSettingsPanel();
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
