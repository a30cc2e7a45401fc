#pragma once

#include <memory>

#include "composite/IEffectRenderer.h"

// The process-wide layer-effect renderer the compositor draws layer styles
// with. Until a real renderer is installed it is NoEffectRenderer: layers
// composite with their fill opacity but without their effects.
namespace zamo::EffectRenderers {

// The renderer installed now; never null. A compositing call takes it once
// and keeps it to the end, so installing during a composite is safe.
std::shared_ptr<const IEffectRenderer> Current();

// Installs renderer for every later compositing call; null restores the
// default. Safe from any thread.
void Install(std::shared_ptr<const IEffectRenderer> renderer);

}  // namespace zamo::EffectRenderers
