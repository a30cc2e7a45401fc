#pragma once

#include <string>

#include "io/conversion/ConversionLoss.h"

namespace zamo {

// A predicted loss as the save dialogs show it: its key, its sentence and the
// layers it names, in the interface's language.
std::string ConversionLossText(const ConversionLoss& loss);

}  // namespace zamo
