/*
 * Holds the installed effect renderer in one atomic shared pointer, which Current reads and
 * Install replaces.
 */
#include "composite/EffectRenderers.h"

#include <atomic>

#include "composite/NoEffectRenderer.h"

namespace zamo::EffectRenderers {
namespace {

std::shared_ptr<const IEffectRenderer> DefaultRenderer() {
    static const std::shared_ptr<const IEffectRenderer> renderer = std::make_shared<const NoEffectRenderer>();
    return renderer;
}

std::atomic<std::shared_ptr<const IEffectRenderer>>& Installed() {
    // Created on first use, so it already holds the default when any caller reaches it. A replaced
    // renderer lives on while a caller still holds its pointer.
    static std::atomic<std::shared_ptr<const IEffectRenderer>> installed{DefaultRenderer()};
    return installed;
}

}  // namespace

std::shared_ptr<const IEffectRenderer> Current() { return Installed().load(); }

void Install(std::shared_ptr<const IEffectRenderer> renderer) {
    Installed().store(renderer ? std::move(renderer) : DefaultRenderer());
}

}  // namespace zamo::EffectRenderers
