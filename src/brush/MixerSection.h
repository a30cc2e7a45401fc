#pragma once

#include <optional>

#include "brush/BrushSections.h"
#include "brush/BrushTip.h"

namespace zamo {

// The per-stroke copy of a tip's mixer settings, each value clamped to 0..1.
// It exists only when the mixer differs from its defaults, and then
// overrides the wetness, paint load, pigment mix and flow of wet paint.
struct MixerSection : BrushMixerSettings {
    // None for a null tip, a tip without mixer settings, or one whose mixer
    // has exactly the default values.
    static std::optional<MixerSection> From(const BrushTip* tip);
};

}  // namespace zamo
