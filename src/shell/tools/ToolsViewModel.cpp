#include "shell/tools/ToolsViewModel.h"
#include "shell/i18n/I18nService.h"

#include <algorithm>
#include <cmath>

#include "brush/BrushTipParameters.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/IBrushSettings.h"
#include "shell/color/IPalette.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/text/ITextEditing.h"
#include "shell/tools/ICustomShapeLibrary.h"
#include "shell/tools/IShapeSelection.h"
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

// Which quick options each tool shows: the toolbar's groups follow these.
bool IsPolygonKind(ToolKind t) { return t == ToolKind::Polygon || t == ToolKind::VectorPolygon; }
bool IsStarKind(ToolKind t) { return t == ToolKind::Star || t == ToolKind::VectorStar; }
bool IsAiFamily(ToolKind t) {
    return static_cast<int32_t>(t) >= static_cast<int32_t>(ToolKind::SpotRemoval) &&
           static_cast<int32_t>(t) <= static_cast<int32_t>(ToolKind::VisionSelect);
}
bool IsSmartSelectKind(ToolKind t) { return t == ToolKind::SmartSelect || t == ToolKind::VisionSelect; }

const std::array<std::pair<const char*, bool (*)(ToolKind)>, 17> kToolOptionFlags{{
    {"IsSprayTool", [](ToolKind t) { return t == ToolKind::Spray; }},
    {"IsCloneTool", [](ToolKind t) { return t == ToolKind::CloneStamp; }},
    {"IsRecolorTool", [](ToolKind t) { return t == ToolKind::Recolor; }},
    {"IsFloodFillTool", [](ToolKind t) { return t == ToolKind::FloodFill; }},
    {"IsRedEyeTool", [](ToolKind t) { return t == ToolKind::RedEyeRemoval; }},
    {"IsMagicWandTool", [](ToolKind t) { return t == ToolKind::MagicWand; }},
    {"IsVectorDrawingTool", [](ToolKind t) { return ToolKinds::IsShape(t); }},
    {"IsPolygonTool", IsPolygonKind},
    {"IsStarTool", IsStarKind},
    {"IsTextTool", [](ToolKind t) { return t == ToolKind::Text; }},
    {"IsGradientTool", [](ToolKind t) { return t == ToolKind::Gradient; }},
    {"IsTransformTool", [](ToolKind t) { return t == ToolKind::Transform; }},
    {"IsEyedropperTool", [](ToolKind t) { return t == ToolKind::Eyedropper; }},
    {"IsSymmetryTool", [](ToolKind t) { return t == ToolKind::Symmetry; }},
    {"IsSpotRemovalTool", [](ToolKind t) { return t == ToolKind::SpotRemoval; }},
    {"IsAiProviderSettingsVisible", IsAiFamily},
    {"IsSmartSelectTool", IsSmartSelectKind},
}};

}  // namespace

#define ZAMO_COMMAND_OWNER ToolsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_TOOLS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ToolsViewModel::ToolsViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<ToolsViewModel>(*this);
    context.Offer<IToolSelection>(*this);
    for (ToolKind kind : ToolKinds::All()) toolOptions_.push_back(ToolOption{kind});
    RefreshPluginTools();
    // The AI retouch tools follow the readiness of the chosen fill provider.
    AiSettingsViewModel& ai = context.Get<AiSettingsViewModel>();
    SetIsAiProviderReady(ai.IsAiProviderReady());
    Follow(ai.PropertyChanged, [this, &ai](std::string_view name) {
        if (name == "IsAiProviderReady") SetIsAiProviderReady(ai.IsAiProviderReady());
    });
}

void ToolsViewModel::OnTextToolSizeChanged(float size) {
    if (ITextEditing* text = Context().Find<ITextEditing>()) text->SetEditedTextSize(size);
}

IBrushSettings& ToolsViewModel::Brush() const { return Context().Get<IBrushSettings>(); }

IPalette& ToolsViewModel::Palette() const { return Context().Get<IPalette>(); }

// The shape inspector shows the tools' style while no shape is chosen.
void ToolsViewModel::OnShapeStrokeSizeChanged(double) {
    OnPropertyChanged("QuickToolSize");
    if (IShapeSelection* shapes = Context().Find<IShapeSelection>()) shapes->ToolStyleChanged();
}

ToolsViewModel::~ToolsViewModel() = default;

void ToolsViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // A change of tool switches every group of the quick options at once.
    for (const auto& [name, holds] : kToolOptionFlags)
        registry.AddComputed(name, [this, holds = holds] { return V(holds(CurrentTool())); }, {"CurrentTool"});
    registry.AddComputed("IsBrushSettingsVisible", [this] { return V(IsBrushSettingsVisible()); });
    // The properties panel's old tool settings block is never shown.
    registry.AddComputed("ShowLegacyPropertiesToolSettings", [] { return V(false); });
    registry.AddComputed(
        "SelectedEyedropperSampleSizeOption", [this] { return V(SelectedEyedropperSampleSizeOption()); }, {},
        [this](const V& option) { SetSelectedEyedropperSampleSizeOption(std::get<std::string>(option)); });
    registry.AddComputed("HasPluginTools", [this] { return V(HasPluginTools()); });
    registry.AddComputed("AreSelectionToolsAvailable", [this] { return V(AreSelectionToolsAvailable()); });
    registry.AddComputed("AreAiRetouchToolsAvailable", [this] { return V(AreAiRetouchToolsAvailable()); });
    // Values this feature announces by hand, read by the window's binders
    // and the key dispatch.
    registry.AddComputed("CurrentToolIconSource", [this] { return V(CurrentToolIconSource()); });
    registry.AddComputed("IsQuickToolSizeVisible", [this] { return V(IsQuickToolSizeVisible()); });
    registry.AddComputed("IsQuickToolOpacityVisible", [this] { return V(IsQuickToolOpacityVisible()); });
    registry.AddComputed(
        "QuickToolSize", [this] { return V(static_cast<double>(QuickToolSize())); }, {},
        [this](const V& size) { SetQuickToolSize(static_cast<float>(std::get<double>(size))); });
    registry.AddComputed(
        "QuickToolOpacity", [this] { return V(static_cast<double>(QuickToolOpacity())); }, {},
        [this](const V& opacity) { SetQuickToolOpacity(static_cast<float>(std::get<double>(opacity))); });
    registry.AddView<std::vector<PluginToolEntry>>(
        "PluginTools", "std::vector<PluginToolEntry>", [this]() -> const auto& { return PluginTools(); });
    // The quick options' fixed choices.
    registry.AddComputed("EyedropperSampleSizeOptions", [] { return V(EyedropperSampleSizeOptions()); });
}

const std::vector<ToolKind>& ToolsViewModel::Tools() const {
    static const std::vector<ToolKind> tools(ToolKinds::All().begin(), ToolKinds::All().end());
    return tools;
}

std::span<const ToolSlot> ToolsViewModel::ToolSlots() const { return ToolSlot::All(); }

void ToolsViewModel::OnSelectedToolOptionChanged(const OptionalToolOption& value) {
    if (value) SetCurrentTool(value->Kind);
}

void ToolsViewModel::OnCurrentToolChanged(ToolKind value) {
    SetActivePluginToolId(std::nullopt);
    FinishPendingToolWork(value);
    ShowToolOwnSize(value);
    const auto option = std::find_if(toolOptions_.begin(), toolOptions_.end(),
                                     [value](const ToolOption& o) { return o.Kind == value; });
    SetSelectedToolOption(option != toolOptions_.end() ? OptionalToolOption(*option) : std::nullopt);
    Brush().PushBrush();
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

bool ToolsViewModel::IsAiProviderSettingsVisible() const { return IsAiFamily(CurrentTool()); }

bool ToolsViewModel::IsSmartSelectTool() const { return IsSmartSelectKind(CurrentTool()); }

void ToolsViewModel::FinishPendingToolWork(ToolKind next) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // Each cancel acts on its own stroke kind only.
    if (next != ToolKind::RedEyeRemoval && engine->StrokeActive()) engine->CancelRedEyeStroke();
    if (next != ToolKind::SpotRemoval && engine->StrokeActive()) engine->CancelSpotRemovalStroke();
    // What still runs is a brush stroke: it is finished under the tool it was
    // begun with, so a tool key pressed mid-drag never turns half a stroke
    // into another tool's.
    if (engine->StrokeActive()) engine->EndStroke();
}

void ToolsViewModel::ShowToolOwnSize(ToolKind tool) {
    // The brush shows the tool's own size; no brush is pushed here (the
    // hook pushes once afterwards).
    const auto show = [this](float size, std::optional<double> opacity) {
        Brush().ShowStrokeSize(size);
        if (opacity) Brush().ShowBrushOpacity(static_cast<float>(*opacity));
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

void ToolsViewModel::SelectTool(const std::string& toolKindName) {
    const std::optional<ToolKind> kind = ParseToolKind(toolKindName);
    if (!kind) return;
    RecordFamilyLastUsed(*kind);
    SetCurrentTool(*kind);
}

void ToolsViewModel::SelectSubTool(const std::string& parameter) {
    const auto colon = parameter.find(':');
    if (colon == std::string::npos || parameter.find(':', colon + 1) != std::string::npos) return;
    const std::optional<int32_t> slot = ParseInt32Invariant(std::string_view(parameter).substr(0, colon));
    const std::optional<ToolKind> kind = ParseToolKind(std::string_view(parameter).substr(colon + 1));
    if (!slot || !kind || !Contains(SlotTools(*slot), *kind)) return;
    slotLastUsed_[*slot] = *kind;
    SetCurrentTool(*kind);
    NotifyFamilyIcons();
}

std::span<const ToolKind> ToolsViewModel::SlotTools(int32_t slot) {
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

void ToolsViewModel::SelectCustomShapeTool(const std::string& indexString) {
    const std::optional<int32_t> index = ParseInt32Invariant(indexString);
    if (!index || *index < 0 || static_cast<size_t>(*index) >= Context().Get<ICustomShapeLibrary>().CustomShapeCount())
        return;
    SetSelectedCustomShapeIndex(*index);
    SetCurrentTool(ToolKind::CustomShape);
}

void ToolsViewModel::BeginSpringLoadedTool(ToolKind tool) {
    if (IsTextInputFocused) return;
    if (!springLoadedPreviousTool_) springLoadedPreviousTool_ = CurrentTool();
    SetCurrentTool(tool);
}

void ToolsViewModel::EndSpringLoadedTool() {
    if (!springLoadedPreviousTool_) return;
    const ToolKind previous = *springLoadedPreviousTool_;
    springLoadedPreviousTool_.reset();
    SetCurrentTool(previous);
}

ToolKind ToolsViewModel::GetSlotLastUsed(int32_t slotIndex, ToolKind fallback) const {
    const auto found = slotLastUsed_.find(slotIndex);
    return found != slotLastUsed_.end() ? found->second : fallback;
}

void ToolsViewModel::RecordFamilyLastUsed(ToolKind kind) {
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

void ToolsViewModel::NotifyFamilyIcons() {
    for (std::string_view name : {"SelectFamilyIconSource", "PaintFamilyIconSource", "RetouchFamilyIconSource",
                                  "TransformFamilyIconSource", "FilterFamilyIconSource"})
        OnPropertyChanged(name);
}

std::string ToolsViewModel::FamilyIconSource(ToolKind member) {
    return ToolKinds::IconSource(member == ToolKind::PolygonSelect ? "vector_polygon" : ToolKinds::IconFile(member));
}

ToolKind ToolsViewModel::ResolveFamilyIcon(std::span<const ToolKind> family, int32_t familySlot,
                                           ToolKind fallback) const {
    if (Contains(family, CurrentTool())) return CurrentTool();
    return GetSlotLastUsed(familySlot, fallback);
}

std::string ToolsViewModel::SelectFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(SelectFamilyTools, SelectFamilySlot, ToolKind::Select));
}
std::string ToolsViewModel::PaintFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(PaintFamilyTools, PaintFamilySlot, ToolKind::Brush));
}
std::string ToolsViewModel::RetouchFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(RetouchFamilyTools, RetouchFamilySlot, ToolKind::CloneStamp));
}
std::string ToolsViewModel::TransformFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(TransformFamilyTools, TransformFamilySlot, ToolKind::Transform));
}
std::string ToolsViewModel::FilterFamilyIconSource() const {
    return FamilyIconSource(ResolveFamilyIcon(FilterFamilyTools, FilterFamilySlot, ToolKind::LensCorrection));
}

std::string ToolsViewModel::CurrentToolIconSource() const {
    return ToolKinds::IconSource(ToolKinds::IconFile(CurrentTool()));
}

bool ToolsViewModel::IsShapeTool() const { return ToolKinds::IsShape(CurrentTool()); }

bool ToolsViewModel::IsDrawTool() const { return IsPaintingTool(CurrentTool()); }

ToolSettingsKind ToolsViewModel::CurrentToolSettingsKind() const {
    return ToolCatalog::ResolveSettingsKind(CurrentTool());
}

// ---- The quick options toolbar ----

float ToolsViewModel::QuickToolSize() const {
    switch (CurrentTool()) {
        case ToolKind::Recolor: return RecolorSize();
        case ToolKind::RedEyeRemoval: return RedEyeSize();
        case ToolKind::SpotRemoval: return SpotRemovalSize();
        case ToolKind::CloneStamp: return CloneSize();
        default:
            return QuickSizeIsShapeWidth(CurrentTool()) ? static_cast<float>(ShapeStrokeSize()) : Brush().StrokeSize();
    }
}

void ToolsViewModel::SetQuickToolSize(float value) {
    // NaN counts as below the minimum.
    const float size = BrushTipParameters::Size.AtLeastMinimum(value);
    switch (CurrentTool()) {
        case ToolKind::Recolor: SetRecolorSize(size); break;
        case ToolKind::RedEyeRemoval: SetRedEyeSize(size); break;
        case ToolKind::SpotRemoval: SetSpotRemovalSize(size); break;
        case ToolKind::CloneStamp: SetCloneSize(size); break;
        default:
            if (QuickSizeIsShapeWidth(CurrentTool())) {
                SetShapeStrokeSize(size);
            } else {
                Brush().SetStrokeSize(size);
            }
    }
    OnPropertyChanged("QuickToolSize");
}

float ToolsViewModel::QuickToolOpacity() const {
    switch (CurrentTool()) {
        case ToolKind::Recolor: return static_cast<float>(RecolorOpacity());
        case ToolKind::RedEyeRemoval: return static_cast<float>(RedEyeOpacity());
        case ToolKind::SpotRemoval: return static_cast<float>(SpotRemovalOpacity());
        case ToolKind::CloneStamp: return static_cast<float>(CloneOpacity());
        default: return Brush().BrushOpacity();
    }
}

void ToolsViewModel::SetQuickToolOpacity(float value) {
    const float opacity = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 100.0f);
    switch (CurrentTool()) {
        case ToolKind::Recolor: SetRecolorOpacity(opacity); break;
        case ToolKind::RedEyeRemoval: SetRedEyeOpacity(opacity); break;
        case ToolKind::SpotRemoval: SetSpotRemovalOpacity(opacity); break;
        case ToolKind::CloneStamp: SetCloneOpacity(opacity); break;
        default: Brush().SetBrushOpacity(opacity);
    }
    OnPropertyChanged("QuickToolOpacity");
}

bool ToolsViewModel::IsQuickToolSizeVisible() const {
    return IsPaintingTool(CurrentTool()) || IsShapeTool() || IsRetouchWithOwnSettings(CurrentTool());
}

bool ToolsViewModel::IsQuickToolOpacityVisible() const {
    return IsPaintingTool(CurrentTool()) || IsRetouchWithOwnSettings(CurrentTool());
}

void ToolsViewModel::MirrorRetouchSize(ToolKind owner, float value) {
    if (CurrentTool() == owner) Brush().ShowStrokeSize(value);
    OnPropertyChanged("QuickToolSize");
}

void ToolsViewModel::MirrorRetouchOpacity(ToolKind owner, double value) {
    if (CurrentTool() == owner) Brush().ShowBrushOpacity(static_cast<float>(value));
    OnPropertyChanged("QuickToolOpacity");
}

// ---- Eyedropper ----

void ToolsViewModel::SetEyedropperSampleSize(uint32_t size) {
    uint32_t normalized = size <= 1 ? 1 : (size % 2 == 0 ? size + 1 : size);
    normalized = std::min(normalized, 31u);
    if (normalized == eyedropperSampleSize_) return;
    eyedropperSampleSize_ = normalized;
    for (std::string_view name : {"EyedropperSampleSize", "EyedropperSampleSizeDisplay",
                                  "SelectedEyedropperSampleSizeOption", "EyedropperSampleInfoText"})
        OnPropertyChanged(name);
}

void ToolsViewModel::SetEyedropperSampleSizeDisplay(double value) {
    const int32_t whole = SaturatingCast<int32_t>(std::trunc(value));
    SetEyedropperSampleSize(static_cast<uint32_t>(std::clamp(whole, 1, 31)));
}

const std::vector<std::string>& ToolsViewModel::EyedropperSampleSizeOptions() {
    static const std::vector<std::string> options = {"1\u00D71 (Point)", "3\u00D73 Average", "5\u00D75 Average",
                                                     "11\u00D711 Average", "31\u00D731 Average"};
    return options;
}

std::string ToolsViewModel::SelectedEyedropperSampleSizeOption() const {
    const uint32_t n = eyedropperSampleSize_;
    if (n == 1) return EyedropperSampleSizeOptions()[0];
    const std::string side = std::to_string(n);
    return side + "\u00D7" + side + " Average";
}

void ToolsViewModel::SetSelectedEyedropperSampleSizeOption(const std::optional<std::string>& option) {
    if (!option) return;
    for (uint32_t size : {1u, 3u, 5u, 11u, 31u}) {
        const std::string prefix = std::to_string(size) + "\u00D7" + std::to_string(size);
        if (option->starts_with(prefix)) {
            SetEyedropperSampleSize(size);
            return;
        }
    }
}

std::string ToolsViewModel::EyedropperSampleInfoText() const {
    const uint32_t n = eyedropperSampleSize_;
    if (n < 2) return "Point Sample: Picks the exact single pixel directly under the pipette tip.";
    const std::string side = std::to_string(n);
    return "Average Sample: Computes the mean color across a " + side + "\u00D7" + side + " area (" +
           std::to_string(n * n) + " pixels).";
}

void ToolsViewModel::EyedropperSetSampleSize(const std::string& size) {
    const std::optional<int32_t> value = ParseInt32Invariant(size);
    if (value && *value >= 0) SetEyedropperSampleSize(static_cast<uint32_t>(*value));
}

// ---- Plugin tools ----

void ToolsViewModel::RefreshPluginTools() {
    pluginTools_.clear();
    for (const auto& plugin : PluginToolHost::Tools())
        pluginTools_.push_back(PluginToolEntry{plugin->Id(), plugin->Label(), plugin->Icon()});
    OnPropertyChanged("PluginTools");
    OnPropertyChanged("HasPluginTools");
}

void ToolsViewModel::OnPluginsReloaded() {
    RefreshPluginTools();
    SetStatusMessage("Plugins reloaded");
}

void ToolsViewModel::SelectPluginTool(const std::string& id) {
    // The list may be older than the host's table: only a tool still
    // registered is taken.
    if (Trim(id).empty() || !PluginToolHost::IsPluginTool(id)) return;
    SetActivePluginToolId(id);
    SetStatusMessage(I18n::T("Code.Status.PluginTool0", id));
}

// ---- Lens correction ----

Task<> ToolsViewModel::OpenLensCorrection() {
    const ToolKind previous = CurrentTool();
    RecordFamilyLastUsed(ToolKind::LensCorrection);
    SetCurrentTool(ToolKind::LensCorrection);
    // The tool has no canvas behaviour of its own: left current, the next
    // stroke would do nothing.
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) {
        SetCurrentTool(previous);
        SetStatusMessage("Lens correction needs an open document.");
        co_return;
    }
    if (!LensCorrectionDialog) {
        SetCurrentTool(previous);
        SetStatusMessage("Lens correction needs a dialog host in this environment.");
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    co_await LensCorrectionDialog(engine);
    if (*alive && CurrentTool() == ToolKind::LensCorrection) SetCurrentTool(previous);
}

}  // namespace zamo
