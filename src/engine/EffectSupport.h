#pragma once

#include <cstdint>

#include "composite/CompositeServices.h"
#include "composite/IEffectRenderer.h"

namespace zamo {

// What a layer's effects ask of the painting code: whether the layer's
// effect output must be recomputed when its pixels change, how far the
// effects reach beyond the layer, and whether any of them is more than a
// colour overlay.
struct EffectSupportDescriptor {
    bool NeedsEffects = false;
    int32_t PadLeft = 0;
    int32_t PadTop = 0;
    int32_t PadRight = 0;
    int32_t PadBottom = 0;
    bool HasNonOverlayEffects = false;

    friend bool operator==(const EffectSupportDescriptor&, const EffectSupportDescriptor&) = default;
};

namespace EffectSupport {

// NeedsEffects is clear only without effects at an opacity of at least
// 0.9999. The padding comes from the services' effect renderer (by default
// the installed one); bad effect values fail as its padding does.
EffectSupportDescriptor Analyze(const EffectList& effects, float opacity, const CompositeServices& services = {});

}  // namespace EffectSupport
}  // namespace zamo
