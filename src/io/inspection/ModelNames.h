#pragma once

#include <cstdint>
#include <string>

#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"

namespace zamo {

// How inspection reports show the model's enumerations.

// Member names ("Rgb", "Sixteen"); an undeclared value gives its decimal
// number.
std::string ToString(ColorMode mode);
std::string ToString(BitsPerChannel bits);

// Bits per channel as a number: 16, 32, else 8.
int32_t BitsToDepth(BitsPerChannel bits);

}  // namespace zamo
