#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/BlendIfRanges.h"
#include "engine/EngineEffects.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

#define ZAMO_LAYER_STYLE_BLENDING_COMMANDS(C) \
    C(RelayCommand<std::string>, ResetLayerBlendIfCommand, ResetLayerBlendIf, nullptr)

// The layer style editor's blend-if ranges of the selected layer and the
// document's global light. They change the document at once, outside the
// draft; Cancel puts back what they held when the edit of the layer began
// (the baseline), and the step of Apply takes them back with the effects.
class LayerStyleBlendingViewModel final : public FeatureViewModel {
public:
    enum class BlendIfPair { ThisLayer = 0, Underlying = 1 };
    enum class BlendIfHandle { Black = 0, White = 1 };

    // `changed` runs after every change of the ranges or the light, which
    // the canvas and the editor's preview show.
    LayerStyleBlendingViewModel(EditorContext& context, std::function<void()> changed);

    ZAMO_COMMAND_PROPERTIES(ZAMO_LAYER_STYLE_BLENDING_COMMANDS, LayerStyleBlendingViewModel)

public:
    void Register(BindingRegistry& registry) override;

    bool CanEditLayerBlendIf() const;
    double LayerStyleGlobalLightAngle() const;
    void SetLayerStyleGlobalLightAngle(double degrees);
    double ReadBlendIf(BlendIfPair pair, BlendIfHandle handle, bool end) const;
    void WriteBlendIf(BlendIfPair pair, BlendIfHandle handle, bool end, double value);
    // "ThisLayer" or "Underlying" back to the full range; ranges that pass
    // everything are dropped.
    void ResetLayerBlendIf(const std::string& group);
    // The eight ranges and whether they can be edited, announced again
    // after the selected layer changed.
    void NotifyLayerBlendIfChanged();

    // What the layer's ranges and the global light hold now becomes what
    // Cancel puts back.
    void RememberBaseline(const std::weak_ptr<EngineService>& engine, uint64_t layerId);
    void RestoreBaseline();
    // The baseline as where an edit of the layer began, for the step that
    // commits it; none when it belongs to another layer or document.
    std::optional<EngineEffects::EditStart> EditStartOf(const std::shared_ptr<EngineService>& engine,
                                                        uint64_t layerId) const;

private:
    struct Baseline {
        std::weak_ptr<EngineService> Engine;
        uint64_t LayerId = 0;
        std::optional<BlendIfRanges> BlendIf;
        float GlobalLight = 120;
    };

    std::shared_ptr<EngineService> ActiveEngine() const;
    uint64_t SelectedLayerId() const;
    void ApplyBlendIfEdit(const std::function<void(BlendIfRanges&)>& edit, bool dropWhenPassive);

    std::function<void()> changed_;
    Baseline baseline_;
};

}  // namespace zamo
