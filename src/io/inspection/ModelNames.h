#pragma once

#include <string>

#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"

namespace zamo {

// Member names as reports show them ("Rgb", "Sixteen"); an undeclared value
// gives its decimal number.
std::string ToString(ColorMode mode);
std::string ToString(BitsPerChannel bits);

}  // namespace zamo
