/*
 * Condenses a layer's effects into the few facts the painting code needs; with no effects it
 * returns before the renderer is asked, so the paddings stay 0 and only NeedsEffects depends on
 * the opacity.
 */
#include "engine/EffectSupport.h"

#include <algorithm>

namespace zamo {

EffectSupportDescriptor EffectSupport::Analyze(const EffectList& effects, float opacity,
                                               const CompositeServices& services) {
    EffectSupportDescriptor descriptor;
    // Written as a negated >= so that a NaN opacity also counts as needing effects, which a plain
    // < 0.9999f would miss.
    descriptor.NeedsEffects = !effects.empty() || !(opacity >= 0.9999f);
    if (effects.empty()) return descriptor;
    const EffectPadding padding = services.Renderer()->CalculateEffectPadding(effects);
    descriptor.PadLeft = padding.Left;
    descriptor.PadTop = padding.Top;
    descriptor.PadRight = padding.Right;
    descriptor.PadBottom = padding.Bottom;
    descriptor.HasNonOverlayEffects = std::any_of(effects.begin(), effects.end(),
                                                  [](const auto& effect) { return effect->Kind() != "ColorOverlay"; });
    return descriptor;
}

}  // namespace zamo
