/*
 * Turns a tip's optional mixer settings into the clamped copy a stroke works with, or into nothing
 * when they would change nothing.
 */
#include "brush/MixerSection.h"

#include <algorithm>

namespace zamo {

std::optional<MixerSection> MixerSection::From(const BrushTip* tip) {
    // The raw values are compared, before any clamping.
    if (tip == nullptr || tip->Mixer == nullptr || *tip->Mixer == BrushMixerSettings{}) return std::nullopt;
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    MixerSection section;
    section.Wet = unit(tip->Mixer->Wet);
    section.Load = unit(tip->Mixer->Load);
    section.Mix = unit(tip->Mixer->Mix);
    section.Flow = unit(tip->Mixer->Flow);
    section.SampleAllLayers = tip->Mixer->SampleAllLayers;
    return section;
}

}  // namespace zamo
