#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolCatalog.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {
namespace {

constexpr int32_t kToolKindCount = static_cast<int32_t>(ToolKind::LensCorrection) + 1;

// A kind by member name or decimal value. Only defined kinds are taken: an
// undefined value would index the per-kind tables.
std::optional<ToolKind> ParseToolKind(std::string_view text) {
    for (int32_t v = 0; v < kToolKindCount; ++v)
        if (ToolKinds::MemberName(static_cast<ToolKind>(v)) == text) return static_cast<ToolKind>(v);
    const std::optional<int32_t> value = ParseInt32Invariant(text);
    if (!value || *value < 0 || *value >= kToolKindCount) return std::nullopt;
    return static_cast<ToolKind>(*value);
}

bool Contains(std::span<const ToolKind> family, ToolKind kind) {
    return std::find(family.begin(), family.end(), kind) != family.end();
}

bool IsRetouchWithOwnSettings(ToolKind tool) {
    return tool == ToolKind::Recolor || tool == ToolKind::RedEyeRemoval || tool == ToolKind::SpotRemoval ||
           tool == ToolKind::CloneStamp;
}

bool IsPaintingTool(ToolKind tool) {
    return tool == ToolKind::Pen || tool == ToolKind::Brush || tool == ToolKind::Eraser || tool == ToolKind::Spray;
}

// The quick tool bar edits the stroke width of the shape kinds up to
// CustomShape; connectors and flowchart nodes use the brush size.
bool QuickSizeIsShapeWidth(ToolKind tool) {
    return ToolKinds::IsShape(tool) && static_cast<int32_t>(tool) <= static_cast<int32_t>(ToolKind::CustomShape);
}

}  // namespace

const std::vector<ToolKind>& MainViewModel::Tools() const {
    static const std::vector<ToolKind> tools(ToolKinds::All().begin(), ToolKinds::All().end());
    return tools;
}

std::span<const ToolSlot> MainViewModel::ToolSlots() const { return ToolSlot::All(); }

void MainViewModel::OnSelectedToolOptionChanged(const OptionalToolOption& value) {
    if (value) SetCurrentTool(value->Kind);
}

void MainViewModel::OnCurrentToolChanged(ToolKind value) {
    SetActivePluginToolId(std::nullopt);
    FinishPendingToolWork(value);
    ShowToolOwnSize(value);
    const auto option = std::find_if(toolOptions_.begin(), toolOptions_.end(),
                                     [value](const ToolOption& o) { return o.Kind == value; });
    SetSelectedToolOption(option != toolOptions_.end() ? OptionalToolOption(*option) : std::nullopt);
    PushBrush();
    for (std::string_view name : {"IsEraserTool",
                                  "CurrentToolIconSource",
                                  "SelectFamilyIconSource",
                                  "PaintFamilyIconSource",
                                  "RetouchFamilyIconSource",
                                  "TransformFamilyIconSource",
                                  "FilterFamilyIconSource",
                                  "IsShapeTool",
                                  "ShowSymmetrySection",
                                  "IsDrawTool",
                                  "IsBrushTool",
                                  "IsFloodFillTool",
                                  "IsClassicSelectTool",
                                  "IsCustomShapeTool",
                                  "IsCloneTool",
                                  "IsRecolorTool",
                                  "CurrentToolSettingsKind",
                                  "IsBrushSettingsVisible",
                                  "IsSprayTool",
                                  "IsEyedropperTool",
                                  "AreStyleBrushControlsVisible",
                                  "QuickToolSize",
                                  "QuickToolOpacity",
                                  "IsQuickToolSizeVisible",
                                  "IsQuickToolOpacityVisible"})
        OnPropertyChanged(name);
    SetStatusMessage(ToolKinds::Label(value));
}

void MainViewModel::FinishPendingToolWork(ToolKind next) {
    const auto engine = ActiveEngine();
    if (!engine) return;
    // Each cancel acts on its own stroke kind only.
    if (next != ToolKind::RedEyeRemoval && engine->StrokeActive()) engine->CancelRedEyeStroke();
    if (next != ToolKind::SpotRemoval && engine->StrokeActive()) engine->CancelSpotRemovalStroke();
    // What still runs is a brush stroke: it is finished under the tool it was
    // begun with, so a tool key pressed mid-drag never turns half a stroke
    // into another tool's.
    if (engine->StrokeActive()) engine->EndStroke();
}

void MainViewModel::ShowToolOwnSize(ToolKind tool) {
    // Written past the setters: the tool's own size must not be written back
    // into it, and no brush is pushed here (the hook pushes once afterwards).
    const auto show = [this](float size, std::optional<double> opacity) {
        StrokeSize_ = size;
        OnPropertyChanged("StrokeSize");
        if (!opacity) return;
        BrushOpacity_ = static_cast<float>(*opacity);
        OnPropertyChanged("BrushOpacity");
    };
    if (tool == ToolKind::Recolor) {
        show(RecolorSize(), std::nullopt);
    } else if (tool == ToolKind::RedEyeRemoval) {
        show(RedEyeSize(), RedEyeOpacity());
    } else if (tool == ToolKind::SpotRemoval) {
        show(SpotRemovalSize(), SpotRemovalOpacity());
    } else if (ToolKinds::IsShape(tool)) {
        show(static_cast<float>(ShapeStrokeSize()), std::nullopt);
    }
}

void MainViewModel::SelectTool(const std::string& toolKindName) {
    const std::optional<ToolKind> kind = ParseToolKind(toolKindName);
    if (!kind) return;
    RecordFamilyLastUsed(*kind);
    SetCurrentTool(*kind);
}

void MainViewModel::SelectSubTool(const std::string& parameter) {
    const auto colon = parameter.find(':');
    if (colon == std::string::npos || parameter.find(':', colon + 1) != std::string::npos) return;
    const std::optional<int32_t> slot = ParseInt32Invariant(std::string_view(parameter).substr(0, colon));
    const std::optional<ToolKind> kind = ParseToolKind(std::string_view(parameter).substr(colon + 1));
    if (!slot || !kind || !Contains(SlotTools(*slot), *kind)) return;
    slotLastUsed_[*slot] = *kind;
    SetCurrentTool(*kind);
    NotifyFamilyIcons();
}

std::span<const ToolKind> MainViewModel::SlotTools(int32_t slot) {
    switch (slot) {
        case SelectFamilySlot: return SelectFamilyTools;
        case PaintFamilySlot: return PaintFamilyTools;
        case ShapesFlyoutSlot: return ShapesFlyoutTools;
        case RetouchFamilySlot: return RetouchFamilyTools;
        case AiRetouchFlyoutSlot: return AiRetouchFlyoutTools;
        case AiSelectionFlyoutSlot: return AiSelectionFlyoutTools;
        case FlowchartFlyoutSlot: return FlowchartFlyoutTools;
        case TransformFamilySlot: return TransformFamilyTools;
        case FilterFamilySlot: return FilterFamilyTools;
        default: return {};
    }
}

void MainViewModel::SelectCustomShapeTool(const std::string& indexString) {
    const std::optional<int32_t> index = ParseInt32Invariant(indexString);
    if (!index || *index < 0 || static_cast<size_t>(*index) >= customShapes_.Templates().size()) return;
    SetSelectedCustomShapeIndex(*index);
    SetCurrentTool(ToolKind::CustomShape);
}

void MainViewModel::BeginSpringLoadedTool(ToolKind tool) {
    if (IsTextInputFocused) return;
    if (!springLoadedPreviousTool_) springLoadedPreviousTool_ = CurrentTool();
    SetCurrentTool(tool);
}

void MainViewModel::EndSpringLoadedTool() {
    if (!springLoadedPreviousTool_) return;
    const ToolKind previous = *springLoadedPreviousTool_;
    springLoadedPreviousTool_.reset();
    SetCurrentTool(previous);
}

ToolKind MainViewModel::GetSlotLastUsed(int32_t slotIndex, ToolKind fallback) const {
    const auto found = slotLastUsed_.find(slotIndex);
    return found != slotLastUsed_.end() ? found->second : fallback;
}

void MainViewModel::RecordFamilyLastUsed(ToolKind kind) {
    const std::pair<std::span<const ToolKind>, int32_t> families[] = {{SelectFamilyTools, SelectFamilySlot},
                                                                      {PaintFamilyTools, PaintFamilySlot},
                                                                      {RetouchFamilyTools, RetouchFamilySlot},
                                                                      {TransformFamilyTools, TransformFamilySlot},
                                                                      {FilterFamilyTools, FilterFamilySlot}};
    for (const auto& [tools, slot] : families) {
        if (!Contains(tools, kind)) continue;
        slotLastUsed_[slot] = kind;
        return;
    }
}

void MainViewModel::NotifyFamilyIcons() {
    for (std::string_view name : {"SelectFamilyIconSource", "PaintFamilyIconSource", "RetouchFamilyIconSource",
                                  "TransformFamilyIconSource", "FilterFamilyIconSource"})
        OnPropertyChanged(name);
}

std::string MainViewModel::FamilyIconSource(ToolKind member) {
    return ToolKinds::IconSource(member == ToolKind::PolygonSelect ? "vector_polygon" : ToolKinds::IconFile(member));
}

ToolKind MainViewModel::ResolveFamilyIcon(std::span<const ToolKind> family, int32_t familySlot,
                                          ToolKind fallback) const {
    if (Contains(family, CurrentTool())) return CurrentTool();
    return GetSlotLastUsed(familySlot, fallback);
}

std::string MainViewModel::SelectFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(SelectFamilyTools, SelectFamilySlot, ToolKind::Select));
}
std::string MainViewModel::PaintFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(PaintFamilyTools, PaintFamilySlot, ToolKind::Brush));
}
std::string MainViewModel::RetouchFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(RetouchFamilyTools, RetouchFamilySlot, ToolKind::CloneStamp));
}
std::string MainViewModel::TransformFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(TransformFamilyTools, TransformFamilySlot, ToolKind::Transform));
}
std::string MainViewModel::FilterFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(FilterFamilyTools, FilterFamilySlot, ToolKind::LensCorrection));
}

std::string MainViewModel::CurrentToolIconSource() const {
    return ToolKinds::IconSource(ToolKinds::IconFile(CurrentTool()));
}

bool MainViewModel::IsShapeTool() const { return ToolKinds::IsShape(CurrentTool()); }

bool MainViewModel::IsDrawTool() const { return IsPaintingTool(CurrentTool()); }

ToolSettingsKind MainViewModel::CurrentToolSettingsKind() const {
    return ToolCatalog::ResolveSettingsKind(CurrentTool());
}

bool MainViewModel::ShowSymmetrySection() const {
    return CurrentToolSettingsKind() == ToolSettingsKind::Brush || MirrorEnabled() || IsShapeTool() ||
           CurrentTool() == ToolKind::Symmetry;
}

float MainViewModel::QuickToolSize() const {
    switch (CurrentTool()) {
        case ToolKind::Recolor: return RecolorSize();
        case ToolKind::RedEyeRemoval: return RedEyeSize();
        case ToolKind::SpotRemoval: return SpotRemovalSize();
        case ToolKind::CloneStamp: return CloneSize();
        default: return QuickSizeIsShapeWidth(CurrentTool()) ? static_cast<float>(ShapeStrokeSize()) : StrokeSize();
    }
}

void MainViewModel::SetQuickToolSize(float value) {
    // NaN counts as below 1.
    const float size = value >= 1.0f ? value : 1.0f;
    switch (CurrentTool()) {
        case ToolKind::Recolor: SetRecolorSize(size); break;
        case ToolKind::RedEyeRemoval: SetRedEyeSize(size); break;
        case ToolKind::SpotRemoval: SetSpotRemovalSize(size); break;
        case ToolKind::CloneStamp: SetCloneSize(size); break;
        default:
            if (QuickSizeIsShapeWidth(CurrentTool())) {
                SetShapeStrokeSize(size);
            } else {
                SetStrokeSize(size);
            }
    }
    OnPropertyChanged("QuickToolSize");
}

float MainViewModel::QuickToolOpacity() const {
    switch (CurrentTool()) {
        case ToolKind::Recolor: return static_cast<float>(RecolorOpacity());
        case ToolKind::RedEyeRemoval: return static_cast<float>(RedEyeOpacity());
        case ToolKind::SpotRemoval: return static_cast<float>(SpotRemovalOpacity());
        case ToolKind::CloneStamp: return static_cast<float>(CloneOpacity());
        default: return BrushOpacity();
    }
}

void MainViewModel::SetQuickToolOpacity(float value) {
    const float opacity = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 100.0f);
    switch (CurrentTool()) {
        case ToolKind::Recolor: SetRecolorOpacity(opacity); break;
        case ToolKind::RedEyeRemoval: SetRedEyeOpacity(opacity); break;
        case ToolKind::SpotRemoval: SetSpotRemovalOpacity(opacity); break;
        case ToolKind::CloneStamp: SetCloneOpacity(opacity); break;
        default: SetBrushOpacity(opacity);
    }
    OnPropertyChanged("QuickToolOpacity");
}

bool MainViewModel::IsQuickToolSizeVisible() const {
    return IsPaintingTool(CurrentTool()) || IsShapeTool() || IsRetouchWithOwnSettings(CurrentTool());
}

bool MainViewModel::IsQuickToolOpacityVisible() const {
    return IsPaintingTool(CurrentTool()) || IsRetouchWithOwnSettings(CurrentTool());
}

void MainViewModel::MirrorRetouchSize(ToolKind owner, float value) {
    if (CurrentTool() == owner) {
        StrokeSize_ = value;
        OnPropertyChanged("StrokeSize");
    }
    OnPropertyChanged("QuickToolSize");
}

void MainViewModel::MirrorRetouchOpacity(ToolKind owner, double value) {
    if (CurrentTool() == owner) {
        BrushOpacity_ = static_cast<float>(value);
        OnPropertyChanged("BrushOpacity");
    }
    OnPropertyChanged("QuickToolOpacity");
}

const std::vector<std::string>& MainViewModel::MirrorAxisKeys() {
    static const std::vector<std::string> keys = {
        "Ui.MirrorAxisVertical", "Ui.MirrorAxisHorizontal",    "Ui.MirrorAxisBoth",         "Ui.MirrorAxisRadial",
        "Ui.MirrorAxisDiagonal", "Ui.MirrorAxisDiagonalCross", "Ui.MirrorAxisKaleidoscope", "Ui.MirrorAxisTile"};
    return keys;
}

bool MainViewModel::IsMirrorCountVisible() const {
    const int32_t axis = MirrorAxisIndex();
    return axis == 3 || axis == 6 || axis == 7;
}

void MainViewModel::OnMirrorEnabledChanged(bool) {
    PushMirrorConfig();
    OnPropertyChanged("ShowSymmetrySection");
}

void MainViewModel::OnMirrorAxisIndexChanged(int32_t) {
    PushMirrorConfig();
    OnPropertyChanged("IsMirrorCountVisible");
}

void MainViewModel::PushMirrorConfig() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    const int32_t axis = MirrorAxisIndex();
    engine->SetMirrorEnabled(MirrorEnabled());
    engine->SetMirrorAxis(axis >= 1 && axis <= 7 ? static_cast<MirrorAxis>(axis) : MirrorAxis::Vertical);
    engine->SetMirrorCount(std::clamp(MirrorCount(), 1, 12));
    engine->SetMirrorCenter(MirrorCenterX(), MirrorCenterY());
}

void MainViewModel::ResetMirrorCenter() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    engine->ResetMirrorCenter();
    const MirrorConfig config = engine->GetMirrorConfig();
    SetMirrorCenterX(config.CenterX);
    SetMirrorCenterY(config.CenterY);
}

bool MainViewModel::TryMapSymmetryPreset(int32_t mirrorAxisIndex, SymmetryMode& mode, MirrorAxis& axis) {
    switch (mirrorAxisIndex) {
        case 0: mode = SymmetryMode::Vertical, axis = MirrorAxis::Vertical; return true;
        case 1: mode = SymmetryMode::Horizontal, axis = MirrorAxis::Horizontal; return true;
        case 2: mode = SymmetryMode::Dual, axis = MirrorAxis::Both; return true;
        case 4: mode = SymmetryMode::Diagonal, axis = MirrorAxis::Diagonal; return true;
        default: mode = SymmetryMode::Vertical, axis = MirrorAxis::Vertical; return false;
    }
}

bool MainViewModel::ApplySymmetryAt(double centerX, double centerY) {
    const auto engine = ActiveEngine();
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

void MainViewModel::ToggleMirror() {
    SetMirrorEnabled(!MirrorEnabled());
    if (MirrorEnabled()) {
        if (!ToolKinds::IsRasterTool(CurrentTool())) {
            RecordFamilyLastUsed(ToolKind::Brush);
            SetCurrentTool(ToolKind::Brush);
        }
        if (ToolSettingsZone() == "Hidden") SetPanelZone("ToolSettings", "Left2Top");
        SetLeft2TopActivePanel("ToolSettings");
        const int32_t index = std::clamp(MirrorAxisIndex(), 0, 7);
        const std::vector<std::string> axis{i18n_.GetString(MirrorAxisKeys()[static_cast<size_t>(index)])};
        SetStatusMessage(i18n_.GetString("Code.Status.SymmetryDrawingEnabled0ShiftMToToggleF4ForPanel", axis));
    } else {
        SetStatusMessage("Symmetry Drawing Disabled");
    }
    OnPropertyChanged("ShowSymmetrySection");
}

void MainViewModel::SetEyedropperSampleSize(uint32_t size) {
    uint32_t normalized = size <= 1 ? 1 : (size % 2 == 0 ? size + 1 : size);
    normalized = std::min(normalized, 31u);
    if (normalized == eyedropperSampleSize_) return;
    eyedropperSampleSize_ = normalized;
    for (std::string_view name : {"EyedropperSampleSize", "EyedropperSampleSizeDisplay",
                                  "SelectedEyedropperSampleSizeOption", "EyedropperSampleInfoText"})
        OnPropertyChanged(name);
}

void MainViewModel::SetEyedropperSampleSizeDisplay(double value) {
    const int32_t whole = SaturatingCast<int32_t>(std::trunc(value));
    SetEyedropperSampleSize(static_cast<uint32_t>(std::clamp(whole, 1, 31)));
}

const std::vector<std::string>& MainViewModel::EyedropperSampleSizeOptions() {
    static const std::vector<std::string> options = {"1\u00D71 (Point)", "3\u00D73 Average", "5\u00D75 Average",
                                                     "11\u00D711 Average", "31\u00D731 Average"};
    return options;
}

std::string MainViewModel::SelectedEyedropperSampleSizeOption() const {
    const uint32_t n = eyedropperSampleSize_;
    if (n == 1) return EyedropperSampleSizeOptions()[0];
    const std::string side = std::to_string(n);
    return side + "\u00D7" + side + " Average";
}

void MainViewModel::SetSelectedEyedropperSampleSizeOption(const std::optional<std::string>& option) {
    if (!option) return;
    for (uint32_t size : {1u, 3u, 5u, 11u, 31u}) {
        const std::string prefix = std::to_string(size) + "\u00D7" + std::to_string(size);
        if (option->starts_with(prefix)) {
            SetEyedropperSampleSize(size);
            return;
        }
    }
}

std::string MainViewModel::EyedropperSampleInfoText() const {
    const uint32_t n = eyedropperSampleSize_;
    if (n < 2) return "Point Sample: Picks the exact single pixel directly under the pipette tip.";
    const std::string side = std::to_string(n);
    return "Average Sample: Computes the mean color across a " + side + "\u00D7" + side + " area (" +
           std::to_string(n * n) + " pixels).";
}

void MainViewModel::EyedropperSetSampleSize(const std::string& size) {
    const std::optional<int32_t> value = ParseInt32Invariant(size);
    if (value && *value >= 0) SetEyedropperSampleSize(static_cast<uint32_t>(*value));
}

}  // namespace zamo
