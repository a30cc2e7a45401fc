#pragma once

// Adjustment layers from the Layer menu: the kinds it makes, their names and
// the dialog over a layer's own settings.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/Adjustment.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class EngineService;
class IApplicationDialogHost;

namespace AdjustmentLayerDialogs {

// The kinds Layer > New Adjustment Layer makes, by the filter id of the
// adjustment of the same name ("curves", "hue_saturation",
// "brightness_contrast", "vibrance", "black_and_white", "color_balance",
// "photo_filter", "gradient_map", "channel_mixer", "selective_color"); none
// for another.
std::optional<AdjustmentKind> KindOfFilterId(std::string_view filterId);
// The filter id of the kind: the other way round.
std::string_view FilterIdOf(AdjustmentKind kind);

// The title of the layer's dialog, which names its history entry; none for
// a curves layer, which has its own dialog.
std::optional<std::string> DialogTitle(AdjustmentKind kind);

// The layer's dialog (AdjustmentLayerDialogModel). Completes with whether
// the settings changed; false at once for a layer that is gone, no
// adjustment layer or a curves layer.
Task<bool> EditAsync(IApplicationDialogHost& dialogs, std::shared_ptr<EngineService> engine, uint64_t layerId);

}  // namespace AdjustmentLayerDialogs

}  // namespace zamo
