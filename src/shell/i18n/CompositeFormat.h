#pragma once

#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/NumberText.h"

namespace zamo {

// Fills the placeholders {0}, {1}, ... of a text with arguments ("{{" and
// "}}" stand for single braces). The text may come from outside (a locale
// table beside the program), so it is only ever read as data: none is
// returned when a placeholder names a missing argument or the braces are not
// of that form, and callers then show the text unformatted.
std::optional<std::string> FormatComposite(std::string_view format, std::span<const std::string> arguments);

// An argument as the texts show it: strings as they are, numbers in the
// invariant display form.
inline std::string FormatArgument(std::string_view text) { return std::string(text); }
inline std::string FormatArgument(const char* text) { return std::string(text); }
inline std::string FormatArgument(const std::string& text) { return text; }
template <std::integral T>
requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>) std::string FormatArgument(T value) {
    return std::to_string(value);
}
inline std::string FormatArgument(double value) { return FormatDisplay(value); }
inline std::string FormatArgument(float value) { return FormatDisplay(value); }

}  // namespace zamo
