#pragma once

#include <string>

#include "brush/BrushStyle.h"

namespace zamo::BrushGlyphs {

inline constexpr const char* Icons = "avares://Zamo.App/Assets/Icons/";

// The icon resource of a brush style.
std::string ForStyle(BrushStyle style);

}  // namespace zamo::BrushGlyphs
