#include "brush/MixerSection.h"

#include <algorithm>

namespace zamo {

std::optional<MixerSection> MixerSection::From(const BrushTip* tip) {
    if (tip == nullptr || tip->Mixer == nullptr || *tip->Mixer == BrushMixerSettings{}) return std::nullopt;
    const BrushMixerSettings& mixer = *tip->Mixer;
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return MixerSection{unit(mixer.Wet), unit(mixer.Load), unit(mixer.Mix), unit(mixer.Flow), mixer.SampleAllLayers};
}

}  // namespace zamo
