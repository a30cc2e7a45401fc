#pragma once

#include <cstdint>
#include <span>

#include "io/inspection/MetadataDirectory.h"

namespace zamo::IccProfileDirectory {

// The "ICC Profile" directory of an embedded profile: its size, version,
// class, colour spaces, rendering intent and text tags (description,
// manufacturer, model, copyright), read with lcms2. A profile lcms2 cannot
// parse gives only its size.
MetadataDirectory Describe(std::span<const uint8_t> profile);

}  // namespace zamo::IccProfileDirectory
