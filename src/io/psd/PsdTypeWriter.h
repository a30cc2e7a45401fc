#pragma once

#include <cstdint>
#include <vector>

#include "document/TextData.h"

namespace zamo::psd::PsdTypeWriter {

// The "TySh" block of a text layer: transform, text descriptor (with an
// EngineData of one style run and one paragraph run over the whole text),
// warp descriptor and bounds, built from the text record.
std::vector<uint8_t> BuildTyShBlock(const TextData& text);

}  // namespace zamo::psd::PsdTypeWriter
