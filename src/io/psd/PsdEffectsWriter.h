#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/BlendMode.h"
#include "document/Layer.h"
#include "document/LayerEffect.h"
#include "io/psd/PsdDescriptorWriter.h"

namespace zamo::psd::PsdEffectsWriter {

// The payload of a layer's "lfx2" block: the object-effects descriptor of its
// effects in list order. Kinds PSD has no effect for (such as Extrude3D) are
// left out.
std::vector<uint8_t> WriteLfx2Block(const Layer& layer);
// The descriptor enumerator of a blend mode; "Nrml" for pass-through.
std::string BlendKey(BlendMode mode);
// A noise gradient's "Grdn" object (tag, class and items) with every setting
// of the noise; the layer-style files of other formats hold the same.
void NoiseGradientObject(DescriptorWriter& d, const GradientNoise& noise);

}  // namespace zamo::psd::PsdEffectsWriter
