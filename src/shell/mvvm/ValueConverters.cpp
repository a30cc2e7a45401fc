/*
 * Turns bound values into display values by testing which type the variant holds: a value of
 * another type takes the converter's default and raises no error.
 */
#include "shell/mvvm/ValueConverters.h"

#include "shell/theme/ApplicationResources.h"

namespace zamo::ValueConverters {

namespace {

// False for an empty value, a string or a number too: an int32_t 1 does not count as true.
bool IsTrue(const ConverterValue& value) {
    const bool* b = std::get_if<bool>(&value);
    return b && *b;
}

}  // namespace

std::optional<ThemeColor> ThemeBrush(std::string_view key) {
    const ApplicationResources* resources = ApplicationResources::Current();
    return resources ? resources->Find(key) : std::nullopt;
}

int ActiveWeight(const ConverterValue& value) { return IsTrue(value) ? 700 : 400; }
std::string CollapseIcon(const ConverterValue& value) { return IsTrue(value) ? "◀" : "▶"; }
std::string ExpandGlyph(const ConverterValue& value) { return IsTrue(value) ? "-" : "+"; }
std::string PinLabel(const ConverterValue& value) { return IsTrue(value) ? "Unpin" : "Pin"; }

ThemeColor BoolToAccentBrush(const ConverterValue& value) {
    if (!IsTrue(value)) return TransparentColor;
    // The fallback serves both a missing resource set and a set without the key.
    return ThemeBrush("accent").value_or(ThemeColor::FromArgb(0xFF1E90FF));
}

// A uint8_t 200 gives the grey (200, 200, 200), while an int32_t 200 gives black.
ThemeColor ByteToBrush(const ConverterValue& value) {
    const uint8_t* b = std::get_if<uint8_t>(&value);
    const uint8_t v = b ? *b : 0;
    return ThemeColor::Rgb(v, v, v);
}

ThemeColor ColorToBrush(const ConverterValue& value) {
    const ThemeColor* c = std::get_if<ThemeColor>(&value);
    return c ? *c : TransparentColor;
}

}  // namespace zamo::ValueConverters
