#pragma once

#include <array>
#include <string>
#include <string_view>

#include "document/BlendMode.h"

namespace zamo::BlendModes {

inline constexpr int ModeCount = 28;

// Every mode in ascending value order; the order in which ModeFromLabel tries
// them.
inline constexpr std::array<BlendMode, ModeCount> All = [] {
    std::array<BlendMode, ModeCount> modes{};
    for (int i = 0; i < ModeCount; ++i) modes[i] = static_cast<BlendMode>(i);
    return modes;
}();

// The display label, which is also the name under which files store the mode
// ("Color Burn", "Pass Through"). A value outside the enumeration gives its
// decimal digits.
std::string Label(BlendMode mode);

// The enumeration member's name ("ColorBurn", "PassThrough"), as messages
// about a mode quote it. A value outside the enumeration gives its decimal
// digits.
std::string MemberName(BlendMode mode);

// The mode whose label or member name ("ColorBurn") is exactly the text;
// Normal when none is. Ordinal and case-sensitive: no trimming, no case
// folding, no numbers.
BlendMode ModeFromLabel(std::string_view label);

}  // namespace zamo::BlendModes
