#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/Point2.h"
#include "document/TextData.h"

namespace zamo::psd::PsdTypeWriter {

// The "TySh" block of a text layer: transform, text descriptor (with an
// EngineData of one style run and one paragraph run over the whole text),
// warp descriptor and bounds, built from the text record. The font set names
// fontName ("Arial" when it is empty). The transform places the text at its
// file origin when given (see PsdTextOrigin), else at its anchor; the bounds
// start at its anchor.
std::vector<uint8_t> BuildTyShBlock(const TextData& text, std::string_view fontName,
                                    std::optional<PointF> origin = std::nullopt);

}  // namespace zamo::psd::PsdTypeWriter
