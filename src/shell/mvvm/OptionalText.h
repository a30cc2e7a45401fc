#pragma once

#include <optional>
#include <string>

#include "core/Unicode.h"

namespace zamo {

// None, empty or only white space: no path, no name.
inline bool IsBlank(const std::optional<std::string>& text) { return !text || IsNullOrWhiteSpace(*text); }

}  // namespace zamo
