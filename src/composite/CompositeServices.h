#pragma once

#include <memory>

#include "composite/EffectRenderers.h"
#include "composite/IEffectRenderer.h"

namespace zamo {

// What a compositing call draws with, handed in by whoever owns the call (the
// engine of a document) rather than taken from process-wide state, so that a
// document or a test can have its own. An empty member stands for the
// process-wide default. The effect images a call keeps are cached on the
// layers themselves (Layer::EffectCache), keyed by the layer's content.
struct CompositeServices {
    std::shared_ptr<const IEffectRenderer> EffectRenderer;

    // The renderer to draw with: the one given, else the one installed in
    // EffectRenderers; never null.
    std::shared_ptr<const IEffectRenderer> Renderer() const {
        return EffectRenderer ? EffectRenderer : EffectRenderers::Current();
    }
};

}  // namespace zamo
