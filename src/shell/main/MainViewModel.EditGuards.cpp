#include "shell/main/MainViewModel.h"
#include "shell/engine/EngineService.h"

namespace zamo {

bool MainViewModel::CheckCanEditActiveRasterLayer(bool allowLockedIfNewLayer) {
    const auto service = ActiveEngine();
    if (!service) {
        SetStatusMessage("No open document");
        return false;
    }
    const Layer* layer = service->Engine().GetDocument().ActiveLayerRef();
    if (!layer) {
        SetStatusMessage("No active layer");
        return false;
    }
    if (allowLockedIfNewLayer) return true;
    // The whole-layer lock only: the single lock flags are the tools' business.
    if (layer->Locked) {
        SetStatusMessage("Cannot apply filter: Active layer is locked.");
        ShowAlert(
            "Layer Locked",
            "The active layer is locked and cannot be modified.\nPlease unlock the layer before applying filters.");
        return false;
    }
    if (layer->Type != LayerType::Raster) {
        SetStatusMessage("Cannot apply filter: Active layer is not an editable raster layer.");
        ShowAlert(
            "Invalid Layer Type",
            "Filters can only be applied to raster pixel layers.\nPlease rasterize or select a raster layer first.");
        return false;
    }
    return true;
}

void MainViewModel::ShowAlert(const std::string& title, const std::string& message) {
    if (!fileHost_ || !fileHost_->HasDialogHost()) return;
    fileHost_->ShowMessage(title, message);
}

}  // namespace zamo
