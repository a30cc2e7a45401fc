#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shell/theme/ThemeColor.h"

namespace zamo {

// A bound value as the views hand it over: a byte and a 32-bit integer are
// different values (the grey converter takes only bytes).
using ConverterValue = std::variant<std::monostate, bool, uint8_t, int32_t, std::string, ThemeColor>;

// The small one-way conversions the views use for display values. Theme
// colours come from the application resources of the current variant; with
// none installed each converter's own fallback applies.
namespace ValueConverters {

// The current variant's colour for a theme key; none without resources
// installed or without the key.
std::optional<ThemeColor> ThemeBrush(std::string_view key);

// Bold (700) for true, normal (400) otherwise.
int ActiveWeight(const ConverterValue& value);
// "◀" / "▶".
std::string CollapseIcon(const ConverterValue& value);
// "-" / "+".
std::string ExpandGlyph(const ConverterValue& value);
// "Unpin" / "Pin".
std::string PinLabel(const ConverterValue& value);
// The theme's "accent" (else dodger blue) for true; transparent otherwise.
ThemeColor BoolToAccentBrush(const ConverterValue& value);
// Opaque grey of a byte; anything else counts as 0.
ThemeColor ByteToBrush(const ConverterValue& value);
// A colour gives itself; anything else transparent.
ThemeColor ColorToBrush(const ConverterValue& value);

}  // namespace ValueConverters

}  // namespace zamo
