#pragma once

#include <string>

#include "document/BlendMode.h"

namespace zamo {

// A blend mode's name as the user sees it, in the current language.
std::string BlendModeText(BlendMode mode);

}  // namespace zamo
