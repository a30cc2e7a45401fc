#pragma once

#include <optional>
#include <string_view>

#include "io/FormatCapabilities.h"

namespace zamo {

// The fixed table of document format kinds. Formats that plugins add live in
// the IO plugin registry instead. The table looks at extensions only, never
// at file content.
namespace DocumentFormats {

// The row owning the extension (leading dots removed, case ignored), or none
// for a blank or unknown extension.
std::optional<FormatCapabilities> FromExtension(std::string_view extension);

// The row owning the extension of the path's file name, or none.
std::optional<FormatCapabilities> FromPath(std::string_view path);

}  // namespace DocumentFormats
}  // namespace zamo
