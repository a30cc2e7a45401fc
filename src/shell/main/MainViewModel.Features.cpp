#include <exception>

#include "shell/engine/EngineService.h"
#include "shell/engine/NewDocumentNames.h"
#include "shell/main/EditorFeatures.h"
#include "shell/main/MainViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

void MainViewModel::InstallFeature(CommandFeature feature, std::shared_ptr<IFeatureCommands> commands) {
    if (commands)
        features_[feature] = std::move(commands);
    else
        features_.erase(feature);
}

bool MainViewModel::FeatureAllows(CommandFeature feature, std::string_view rule) const {
    const auto it = features_.find(feature);
    return it != features_.end() && it->second->CanExecute(rule);
}

bool MainViewModel::CanSvgModeKey() const { return FeatureAllows(CommandFeature::SvgEditing, "CanSvgModeKey"); }

bool MainViewModel::CanSvgNudge() const {
    switch (Features().ToolsFeature().CurrentTool()) {
        // These tools move anchors with the arrow keys themselves.
        case ToolKind::Pen:
        case ToolKind::SvgAddAnchor:
        case ToolKind::SvgDeleteAnchor:
        case ToolKind::SvgConvertAnchor:
        case ToolKind::SvgFreeform: return false;
        default: return FeatureAllows(CommandFeature::SvgEditing, "CanSvgNudge");
    }
}

Task<> MainViewModel::RunFeatureCommand(CommandFeature feature, std::string_view command, CommandParameter parameter) {
    const auto it = features_.find(feature);
    if (it == features_.end()) {
        SetStatusMessage(std::string(FeatureUnavailableText(feature)));
        co_return;
    }
    // Held for the flow: the feature may be replaced while it runs.
    const std::shared_ptr<IFeatureCommands> commands = it->second;
    const std::shared_ptr<const bool> alive = context_.Alive();
    std::string failure;
    try {
        co_await commands->Execute(command, std::move(parameter));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty() && *alive) SetStatusMessage(failure);
}

namespace {

// A layer named with the count of layers it makes, shown at once.
void AddNumberedLayer(EngineService* engine, std::string (*named)(int64_t),
                      uint64_t (LayerEdits::*add)(std::string name)) {
    if (!engine) return;
    std::string name = named(static_cast<int64_t>(engine->Layers().size()) + 1);
    ((*engine).*add)(std::move(name));
}

}  // namespace

void MainViewModel::AddVectorLayer() {
    AddNumberedLayer(ActiveEngine().get(), &NewDocumentNames::NumberedVectorLayer, &LayerEdits::AddVectorLayer);
}

void MainViewModel::AddTextLayer() {
    AddNumberedLayer(ActiveEngine().get(), &NewDocumentNames::NumberedTextLayer, &LayerEdits::AddTextLayer);
}

void MainViewModel::RevealAll() {
    const auto engine = ActiveEngine();
    if (!engine) {
        SetStatusMessage("No open document");
        return;
    }
    // Growing the canvas under an open SVG edit is changing its size.
    if (Features().SvgEditFeature().TryRefuseGeometryChangeDuringSvgSession(engine.get(), "change the canvas size"))
        return;
    if (!engine->RevealAll()) {
        SetStatusMessage("Nothing hidden \xE2\x80\x94 canvas already fits all layers");
        return;
    }
    SetStatusMessage("All content revealed");
}

}  // namespace zamo
