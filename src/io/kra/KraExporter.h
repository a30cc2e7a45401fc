#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Layer.h"

namespace zamo::kra::KraExporter {

// The whole KRA archive of the layers (bottom first) over a width x height
// canvas of the resolution (pixels per inch; 72 when not a positive
// number), with the flattened composite as its merged image and preview.
// Hierarchy and argument errors are raised before anything is built; the
// caller writes the returned bytes, so a failure never leaves half a file.
std::vector<uint8_t> BuildKra(const LayerList& layers, int32_t width, int32_t height,
                              std::span<const uint8_t> composite, std::string_view title,
                              std::optional<std::span<const uint8_t>> documentSelectionMask, float ppi = 72);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower-case, fresh on every call.
std::string RandomUuid();

}  // namespace zamo::kra::KraExporter
