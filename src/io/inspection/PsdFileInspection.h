#pragma once

#include <cstdint>
#include <span>

#include "io/inspection/FileInspection.h"

namespace zamo::PsdFileInspection {

// What a PSD or PSB file declares, read from its bytes without decoding any
// pixels: the header, the image resource blocks (each decoded where the
// system knows its form), the layer count and the resolution. Damage never
// throws; it stops the walk with a warning.
FileInspection Inspect(std::span<const uint8_t> bytes, FileFacts file);

}  // namespace zamo::PsdFileInspection
