/*
 * Keeps track of the current tool and makes whatever depends on it follow. Picking an option, a
 * tool name, a custom shape, a held key's tool or lens correction ends in SetCurrentTool. The
 * change hook then closes work in progress, shows the tool's own size through the brush settings,
 * pushes the brush once and announces the derived properties. The quick size and opacity store
 * nothing themselves: they read and write the setting that belongs to the current tool. Four parts
 * share this feature's registry, and their notices go out as its own.
 */
#include "shell/tools/ToolsViewModel.h"

#include <algorithm>
#include <cmath>

#include "brush/BrushTipParameters.h"
#include "core/NumberText.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/IBrushSettings.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/text/ITextEditing.h"
#include "shell/tools/ICustomShapeLibrary.h"
#include "shell/tools/IShapeSelection.h"
#include "shell/tools/ToolCatalog.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {
namespace {

// These four keep a size and opacity apart from the brush's and are the same four that the quick
// size and opacity switches name. A tool added only here would show the quick controls but edit
// the brush with them.
bool IsRetouchWithOwnSettings(ToolKind tool) {
    return tool == ToolKind::Recolor || tool == ToolKind::RedEyeRemoval || tool == ToolKind::SpotRemoval ||
           tool == ToolKind::CloneStamp;
}

// These share the brush's own size and opacity, which ShowToolOwnSize brings back when one of them
// is picked.
bool IsPaintingTool(ToolKind tool) {
    return tool == ToolKind::Pen || tool == ToolKind::Brush || tool == ToolKind::Eraser || tool == ToolKind::Spray;
}

// The quick tool bar edits the stroke width of the shape kinds up to
// CustomShape; connectors and flowchart nodes use the brush size.
bool QuickSizeIsShapeWidth(ToolKind tool) {
    // Depends on the order of the ToolKind values: a shape kind placed after CustomShape would
    // edit the brush size instead.
    return ToolKinds::IsShape(tool) && static_cast<int32_t>(tool) <= static_cast<int32_t>(ToolKind::CustomShape);
}

// Which quick options each tool shows: the toolbar's groups follow these.
bool IsPolygonKind(ToolKind t) { return t == ToolKind::Polygon || t == ToolKind::VectorPolygon; }
bool IsStarKind(ToolKind t) { return t == ToolKind::Star || t == ToolKind::VectorStar; }
bool IsAiFamily(ToolKind t) {
    // A range over the enum values with both ends included, so a kind inserted between SpotRemoval
    // and VisionSelect counts as one of the family.
    return static_cast<int32_t>(t) >= static_cast<int32_t>(ToolKind::SpotRemoval) &&
           static_cast<int32_t>(t) <= static_cast<int32_t>(ToolKind::VisionSelect);
}
bool IsSmartSelectKind(ToolKind t) { return t == ToolKind::SmartSelect || t == ToolKind::VisionSelect; }

// Each rule sees nothing but the kind, which is why Register can name CurrentTool as the only
// dependency. The array size must equal the number of entries: with a larger one the spare places
// would hold null functions, and Register's bindings would call them.
const std::array<std::pair<const char*, bool (*)(ToolKind)>, 18> kToolOptionFlags{{
    {"IsCropTool", [](ToolKind t) { return t == ToolKind::Crop; }},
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

ToolsViewModel::ToolsViewModel(EditorContext& context)
    : FeatureViewModel(context),
      families_(context, *this),
      plugins_(context),
      eyedropper_(context),
      recent_(context, *this),
      parts_{&families_, &plugins_, &eyedropper_, &recent_} {
    // The parts' notices reach the views as this feature's own.
    for (FeatureViewModel* part : parts_) {
        // Names are passed on unchanged, so a view cannot tell a part's property from one of this
        // feature's. A name should therefore be used only once among them.
        Follow(part->PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
        Follow(part->PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    }
    // By now the parts are built, so whoever gets the feature from the context, by its class or as
    // IToolSelection, finds them in place.
    context.Offer<ToolsViewModel>(*this);
    context.Offer<IToolSelection>(*this);
    for (ToolKind kind : ToolKinds::All()) toolOptions_.push_back(ToolOption{kind});
    // The AI retouch tools follow the readiness of the chosen fill provider.
    AiSettingsViewModel& ai = context.Get<AiSettingsViewModel>();
    // The present state is read once here, because the notice followed below only tells of later
    // changes.
    SetIsAiProviderReady(ai.IsAiProviderReady());
    Follow(ai.PropertyChanged, [this, &ai](std::string_view name) {
        if (name == "IsAiProviderReady") SetIsAiProviderReady(ai.IsAiProviderReady());
    });
}

void ToolsViewModel::OnTextToolSizeChanged(float size) {
    // Without a text editor in the context there is no edited text to resize, and the new size is
    // simply kept as the setting.
    if (ITextEditing* text = Context().Find<ITextEditing>()) text->SetEditedTextSize(size);
}

IBrushSettings& ToolsViewModel::Brush() const { return Context().Get<IBrushSettings>(); }

// The shape inspector shows the tools' style while no shape is chosen.
void ToolsViewModel::OnShapeStrokeSizeChanged(double) {
    // For most shape kinds the quick size is this stroke width, so a change made elsewhere has to
    // reach the quick bar too.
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
    registry.AddComputed("AreSelectionToolsAvailable", [this] { return V(AreSelectionToolsAvailable()); });
    registry.AddComputed("AreAiRetouchToolsAvailable", [this] { return V(AreAiRetouchToolsAvailable()); });
    // Values this feature announces by hand, read by the window's binders
    // and the key dispatch.
    registry.AddComputed("CurrentToolIconSource", [this] { return V(CurrentToolIconSource()); });
    registry.AddComputed("IsQuickToolSizeVisible", [this] { return V(IsQuickToolSizeVisible()); });
    registry.AddComputed("IsQuickToolOpacityVisible", [this] { return V(IsQuickToolOpacityVisible()); });
    // The dependency list is empty, so views learn of a change only from the OnPropertyChanged
    // calls in this class. The binding carries a double while the settings hold a float, and a
    // written value must be a double.
    registry.AddComputed(
        "QuickToolSize", [this] { return V(static_cast<double>(QuickToolSize())); }, {},
        [this](const V& size) { SetQuickToolSize(static_cast<float>(std::get<double>(size))); });
    registry.AddComputed(
        "QuickToolOpacity", [this] { return V(static_cast<double>(QuickToolOpacity())); }, {},
        [this](const V& opacity) { SetQuickToolOpacity(static_cast<float>(std::get<double>(opacity))); });
    for (FeatureViewModel* part : parts_) part->Register(registry);
}

const std::vector<ToolKind>& ToolsViewModel::Tools() const {
    static const std::vector<ToolKind> tools(ToolKinds::All().begin(), ToolKinds::All().end());
    return tools;
}

std::span<const ToolSlot> ToolsViewModel::ToolSlots() const { return ToolSlot::All(); }

void ToolsViewModel::OnSelectedToolOptionChanged(const OptionalToolOption& value) {
    // An empty option must leave the tool alone, because the hook below clears the option itself
    // for a kind that has none.
    if (value) SetCurrentTool(value->Kind);
}

// The order matters. The pending stroke is closed before the shown size changes, so it ends with
// the settings it was drawn with. The tool's size is shown before PushBrush, so the single push
// already carries it.
void ToolsViewModel::OnCurrentToolChanged(ToolKind value) {
    plugins_.SetActivePluginToolId(std::nullopt);
    FinishPendingToolWork(value);
    ShowToolOwnSize(value);
    const auto option = std::find_if(toolOptions_.begin(), toolOptions_.end(),
                                     [value](const ToolOption& o) { return o.Kind == value; });
    // This runs the option's own hook, which calls SetCurrentTool again with the kind that is
    // already current.
    SetSelectedToolOption(option != toolOptions_.end() ? OptionalToolOption(*option) : std::nullopt);
    Brush().PushBrush();
    // These are computed from the tool and have no stored value to announce them. A new property
    // that depends on the tool belongs here, unless it is registered with CurrentTool as its
    // dependency.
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

// Red-eye and spot removal strokes are dropped when another tool is picked, while a brush stroke
// is kept and completed.
void ToolsViewModel::FinishPendingToolWork(ToolKind next) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // Each cancel acts on its own stroke kind only.
    if (next != ToolKind::RedEyeRemoval && engine->StrokeActive()) engine->CancelRedEyeStroke();
    // StrokeActive is asked again before each step, since the step before may have closed the
    // stroke.
    if (next != ToolKind::SpotRemoval && engine->StrokeActive()) engine->CancelSpotRemovalStroke();
    // What still runs is a brush stroke: it is finished under the tool it was
    // begun with, so a tool key pressed mid-drag never turns half a stroke
    // into another tool's.
    if (engine->StrokeActive()) engine->EndStroke();
}

void ToolsViewModel::ShowToolOwnSize(ToolKind tool) {
    // The brush shows the tool's own size; no brush is pushed here (the
    // hook pushes once afterwards). The brush's own size and opacity are
    // set aside the while, so that the brush and the tools that share them
    // paint with them again when picked, not with the last tool's; the other
    // tools leave the shown values as they are.
    const auto show = [this](float size, std::optional<double> opacity) {
        // Only the first tool with its own size saves the brush's values. With a brush of 30,
        // going to Recolor at 50, then to red-eye removal at 20 and back to Brush restores 30;
        // saving at each switch would restore 50.
        if (!brushAside_) brushAside_ = BrushSizeAside{Brush().StrokeSize(), Brush().BrushOpacity()};
        Brush().ShowStrokeSize(size);
        if (opacity) Brush().ShowBrushOpacity(static_cast<float>(*opacity));
    };
    if (tool == ToolKind::Recolor) {
        // Without an opacity the shown one stays as it is; shapes do the same.
        show(RecolorSize(), std::nullopt);
    } else if (tool == ToolKind::RedEyeRemoval) {
        show(RedEyeSize(), RedEyeOpacity());
    } else if (tool == ToolKind::SpotRemoval) {
        show(SpotRemovalSize(), SpotRemovalOpacity());
    } else if (ToolKinds::IsShape(tool)) {
        show(static_cast<float>(ShapeStrokeSize()), std::nullopt);
    } else if (brushAside_ && IsPaintingTool(tool)) {
        // Reached only by the painting tools, so a detour through Move keeps the saved values
        // waiting. Clearing them afterwards lets the next tool with its own size save the brush
        // afresh, including changes made in between.
        Brush().ShowStrokeSize(brushAside_->Size);
        Brush().ShowBrushOpacity(brushAside_->Opacity);
        brushAside_.reset();
    }
}

void ToolsViewModel::SelectTool(const std::string& toolKindName) {
    const std::optional<ToolKind> kind = ToolKinds::Parse(toolKindName);
    // An unknown name changes nothing. For a known one the family is told before the switch, so
    // its record is up to date when the hook announces the family icons.
    if (!kind) return;
    families_.RecordFamilyLastUsed(*kind);
    SetCurrentTool(*kind);
}

void ToolsViewModel::SelectCustomShapeTool(const std::string& indexString) {
    const std::optional<int32_t> index = ParseInt32Invariant(indexString);
    // Text that is no number, a negative index and one past the end are all ignored: with 12
    // shapes, 0 to 11 pass. The sign is tested before the cast, which would turn -1 into a huge
    // number.
    if (!index || *index < 0 || static_cast<size_t>(*index) >= Context().Get<ICustomShapeLibrary>().CustomShapeCount())
        return;
    // The shape is set first, so whatever reacts to the change of tool already finds the new
    // index.
    SetSelectedCustomShapeIndex(*index);
    SetCurrentTool(ToolKind::CustomShape);
}

void ToolsViewModel::BeginSpringLoadedTool(ToolKind tool) {
    if (IsTextInputFocused) return;
    // A held key may repeat this call. Only the first one stores the tool to return to; otherwise
    // the second would store the temporary tool, and releasing the key would not lead back.
    if (!springLoadedPreviousTool_) springLoadedPreviousTool_ = CurrentTool();
    SetCurrentTool(tool);
}

void ToolsViewModel::EndSpringLoadedTool() {
    if (!springLoadedPreviousTool_) return;
    const ToolKind previous = *springLoadedPreviousTool_;
    // Cleared before the switch, so code that runs because of it finds no temporary tool in
    // progress. A release without a matching press has already returned above.
    springLoadedPreviousTool_.reset();
    SetCurrentTool(previous);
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
    // The cases must match those in SetQuickToolSize, or the bar would show one tool's size and
    // edit another's.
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
    // Sent whatever the setter did, so a control that holds a number below the minimum reads the
    // raised value back.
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
    // Opacity here is a percentage: 150 becomes 100 and -5 becomes 0. NaN is tested first because
    // it fails both comparisons in std::clamp and would come out unchanged.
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

// Shapes are left out although they have a quick size: QuickToolOpacity has no case for them and
// would edit the brush's opacity.
bool ToolsViewModel::IsQuickToolOpacityVisible() const {
    return IsPaintingTool(CurrentTool()) || IsRetouchWithOwnSettings(CurrentTool());
}

void ToolsViewModel::MirrorRetouchSize(ToolKind owner, float value) {
    // The brush takes the value only while the owner is the current tool; otherwise changing a
    // retouch size would also alter the size being painted with. The notice goes out in either
    // case.
    if (CurrentTool() == owner) Brush().ShowStrokeSize(value);
    OnPropertyChanged("QuickToolSize");
}

void ToolsViewModel::MirrorRetouchOpacity(ToolKind owner, double value) {
    // Follows the same rule as the size, with the percentage narrowed to the float the brush
    // settings take.
    if (CurrentTool() == owner) Brush().ShowBrushOpacity(static_cast<float>(value));
    OnPropertyChanged("QuickToolOpacity");
}

// ---- Lens correction ----

Task<> ToolsViewModel::OpenLensCorrection() {
    const ToolKind previous = CurrentTool();
    families_.RecordFamilyLastUsed(ToolKind::LensCorrection);
    // Switching first lets the hook close a stroke still open on the document before the dialog
    // gets its engine.
    SetCurrentTool(ToolKind::LensCorrection);
    // The tool has no canvas behaviour of its own: left current, the next
    // stroke would do nothing.
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) {
        // The tool goes back before the message is set, because the hook writes the tool's label
        // to the status line and would overwrite it. The branch below keeps the same order.
        SetCurrentTool(previous);
        SetStatusMessage("Lens correction needs an open document.");
        co_return;
    }
    if (!LensCorrectionDialog) {
        SetCurrentTool(previous);
        SetStatusMessage("Lens correction needs a dialog host in this environment.");
        co_return;
    }
    // This object may be gone by the time the dialog closes, so the flag is fetched beforehand and
    // kept in the coroutine. The engine's shared pointer likewise keeps the document's engine
    // alive during the wait.
    const std::shared_ptr<const bool> alive = Context().Alive();
    co_await LensCorrectionDialog(engine);
    // The flag must be tested before any member is touched. A different tool picked while the
    // dialog was open is kept.
    if (*alive && CurrentTool() == ToolKind::LensCorrection) SetCurrentTool(previous);
}

}  // namespace zamo
