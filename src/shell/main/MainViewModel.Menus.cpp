#include "shell/main/MainViewModel.h"

#include <array>

#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

namespace {

// Which quick options each tool shows: the toolbar's groups follow these.
bool IsPolygonTool(ToolKind t) { return t == ToolKind::Polygon || t == ToolKind::VectorPolygon; }
bool IsStarTool(ToolKind t) { return t == ToolKind::Star || t == ToolKind::VectorStar; }

const std::array<std::pair<const char*, bool (*)(ToolKind)>, 13> kToolOptionFlags{{
    {"IsSprayTool", [](ToolKind t) { return t == ToolKind::Spray; }},
    {"IsCloneTool", [](ToolKind t) { return t == ToolKind::CloneStamp; }},
    {"IsRecolorTool", [](ToolKind t) { return t == ToolKind::Recolor; }},
    {"IsFloodFillTool", [](ToolKind t) { return t == ToolKind::FloodFill; }},
    {"IsRedEyeTool", [](ToolKind t) { return t == ToolKind::RedEyeRemoval; }},
    {"IsMagicWandTool", [](ToolKind t) { return t == ToolKind::MagicWand; }},
    {"IsVectorDrawingTool", [](ToolKind t) { return ToolKinds::IsShape(t); }},
    {"IsPolygonTool", IsPolygonTool},
    {"IsStarTool", IsStarTool},
    {"IsTextTool", [](ToolKind t) { return t == ToolKind::Text; }},
    {"IsGradientTool", [](ToolKind t) { return t == ToolKind::Gradient; }},
    {"IsTransformTool", [](ToolKind t) { return t == ToolKind::Transform; }},
    {"IsEyedropperTool", [](ToolKind t) { return t == ToolKind::Eyedropper; }},
}};

}  // namespace

void MainViewModel::RegisterMenuReadouts() {
    using V = ComputedValue;
    // A change of tool switches every group at once.
    for (const auto& [name, holds] : kToolOptionFlags)
        RegisterComputedProperty(name, [this, holds = holds] { return V(holds(CurrentTool())); }, {"CurrentTool"});
    const std::pair<const char*, std::function<V()>> readouts[] = {
        {"IsLanguageEn", [this] { return V(IsLanguageEn()); }},
        {"IsLanguageTr", [this] { return V(IsLanguageTr()); }},
        {"IsLanguageEs", [this] { return V(IsLanguageEs()); }},
        {"IsLanguageDe", [this] { return V(IsLanguageDe()); }},
        {"IsLanguageFr", [this] { return V(IsLanguageFr()); }},
        {"IsLanguageIt", [this] { return V(IsLanguageIt()); }},
        {"BuildLabel", [this] { return V(BuildLabel()); }},
        {"SmartSelectToolTitle", [this] { return V(SmartSelectToolTitle()); }},
        {"IsBrushSettingsVisible", [this] { return V(IsBrushSettingsVisible()); }},
    };
    for (const auto& [name, read] : readouts) RegisterComputedProperty(name, read);
    bindings_.AddComputed(
        "SelectedEyedropperSampleSizeOption", [this] { return V(SelectedEyedropperSampleSizeOption()); }, {},
        [this](const V& option) { SetSelectedEyedropperSampleSizeOption(std::get<std::string>(option)); });
}

void MainViewModel::NewLayer() { LayersFeature().AddLayer(); }

void MainViewModel::FlattenLayers() { LayersFeature().FlattenImage(); }

void MainViewModel::RegisterBindings() {
    RegisterProperties(bindings_);
    bindings_.AddCommands(*this);
}

Task<> MainViewModel::ImportBrushes() { return Brushes().ImportBrushes(); }

Task<> MainViewModel::OpenPerformanceCalibrationDialog() {
    if (!appDialogs_ || !ui_) {
        SetStatusMessage("Performance calibration requires an active dialog host in this environment");
        co_return;
    }
    const std::shared_ptr<bool> alive = alive_;
    // Apply has set the policy; the preferences carry it to the next start.
    // Strokes read the set-points when they begin, so open documents follow
    // without a recalculation of their own.
    auto model = std::make_shared<PerformanceCalibrationDialogViewModel>(*ui_, [this, alive] {
        if (*alive) SaveAppPreferences();
    });
    co_await appDialogs_->ShowPerformanceCalibration(model);
}

}  // namespace zamo
