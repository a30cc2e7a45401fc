#include "shell/filters/AdjustmentLayerDialogs.h"

#include <utility>

#include "shell/filters/AdjustmentLayerControls.h"
#include "shell/filters/AdjustmentLayerDialogModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo::AdjustmentLayerDialogs {

std::optional<AdjustmentKind> KindOfFilterId(std::string_view filterId) {
    if (filterId == "curves") return AdjustmentKind::Curves;
    if (filterId == "hue_saturation") return AdjustmentKind::HueSaturation;
    if (filterId == "brightness_contrast") return AdjustmentKind::BrightnessContrast;
    if (filterId == "vibrance") return AdjustmentKind::Vibrance;
    if (filterId == "black_and_white") return AdjustmentKind::BlackWhite;
    if (filterId == "color_balance") return AdjustmentKind::ColorBalance;
    if (filterId == "photo_filter") return AdjustmentKind::PhotoFilter;
    if (filterId == "gradient_map") return AdjustmentKind::GradientMap;
    if (filterId == "channel_mixer") return AdjustmentKind::ChannelMixer;
    if (filterId == "selective_color") return AdjustmentKind::SelectiveColor;
    return std::nullopt;
}

std::string LayerBaseName(AdjustmentKind kind) {
    switch (kind) {
        case AdjustmentKind::Curves: return "Curves";
        case AdjustmentKind::GradientMap: return "Gradient Map";
        case AdjustmentKind::HueSaturation: return "Hue/Saturation";
        case AdjustmentKind::BrightnessContrast: return "Brightness/Contrast";
        case AdjustmentKind::PhotoFilter: return "Photo Filter";
        case AdjustmentKind::Vibrance: return "Vibrance";
        case AdjustmentKind::ColorBalance: return "Color Balance";
        case AdjustmentKind::ChannelMixer: return "Channel Mixer";
        case AdjustmentKind::SelectiveColor: return "Selective Color";
        case AdjustmentKind::BlackWhite: return "Black & White";
    }
    return "Adjustment";
}

std::optional<std::string> DialogTitle(AdjustmentKind kind) {
    std::optional<AdjustmentLayerForm> form = AdjustmentLayerControls::FormFor(kind);
    if (!form) return std::nullopt;
    return std::move(form->Title);
}

Task<bool> EditAsync(IApplicationDialogHost& dialogs, std::shared_ptr<EngineService> engine, uint64_t layerId) {
    const std::shared_ptr<AdjustmentLayerDialogModel> model = AdjustmentLayerDialogModel::Open(engine, layerId);
    if (!model) co_return false;
    co_await dialogs.ShowAdjustmentLayer(model);
    model->CloseForHost();
    co_return model->IsApplied();
}

}  // namespace zamo::AdjustmentLayerDialogs
