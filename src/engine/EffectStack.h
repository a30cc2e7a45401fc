#pragma once

#include <memory>
#include <vector>

#include "document/LayerEffect.h"

namespace zamo {

// A layer's effects in drawing order, as the style editor edits them.
using EffectStack = std::vector<std::shared_ptr<LayerEffect>>;

}  // namespace zamo
