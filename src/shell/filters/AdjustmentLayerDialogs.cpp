/*
 * Maps menu filter ids to adjustment kinds and back, and runs the dialog that edits an adjustment
 * layer in place. One table answers both lookups, so a kind added there is known in both
 * directions. EditAsync opens a model on the layer, waits for the host to show it, then closes the
 * model and reads its verdict.
 */
#include "shell/filters/AdjustmentLayerDialogs.h"

#include <utility>

#include "shell/filters/AdjustmentLayerControls.h"
#include "shell/filters/AdjustmentLayerDialogModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo::AdjustmentLayerDialogs {

namespace {

// Each kind a layer can have, by the filter id of the adjustment of the same name.
constexpr std::pair<std::string_view, AdjustmentKind> FilterIds[] = {
    {"curves", AdjustmentKind::Curves},
    {"hue_saturation", AdjustmentKind::HueSaturation},
    {"brightness_contrast", AdjustmentKind::BrightnessContrast},
    {"vibrance", AdjustmentKind::Vibrance},
    {"black_and_white", AdjustmentKind::BlackWhite},
    {"color_balance", AdjustmentKind::ColorBalance},
    {"photo_filter", AdjustmentKind::PhotoFilter},
    {"gradient_map", AdjustmentKind::GradientMap},
    {"channel_mixer", AdjustmentKind::ChannelMixer},
    {"selective_color", AdjustmentKind::SelectiveColor},
};

}  // namespace

std::optional<AdjustmentKind> KindOfFilterId(std::string_view filterId) {
    for (const auto& [id, kind] : FilterIds)
        if (id == filterId) return kind;
    return std::nullopt;
}

std::string_view FilterIdOf(AdjustmentKind kind) {
    for (const auto& [id, each] : FilterIds)
        if (each == kind) return id;
    // A kind without a table row gives an empty view, so callers can test the result with empty().
    return {};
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
    // The host may return with neither Apply nor Cancel chosen; this call then gives the layer its
    // settings back, before the result is read.
    model->CloseForHost();
    co_return model->IsApplied();
}

}  // namespace zamo::AdjustmentLayerDialogs
