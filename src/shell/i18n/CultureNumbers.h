#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers as a dialog shows them to the user: the digits of the invariant
// forms with the decimal separator of the interface language's culture
// ("0,5" in German, Spanish, French, Italian and Turkish; "0.5" in English).
// Machine texts (parameter objects, files, scripts) stay invariant.
namespace zamo::CultureNumbers {

// The decimal separator of a language code ("de", "de-DE", "tr_TR"); a point
// for English and for codes the interface has no table for.
char DecimalSeparator(std::string_view language);

// Exactly `decimals` fractional digits, ties away from zero ("F1", "0.0").
std::string FormatFixed(std::string_view language, double value, int decimals);

// Up to `maxDecimals` digits, trailing zeros dropped ("0.##").
std::string FormatTrimmed(std::string_view language, double value, int maxDecimals);

// The shortest text that reads back to the same double ("0.0135", "1E-05").
std::string FormatDisplay(std::string_view language, double value);

// A number typed or shown in the language's culture: its decimal separator
// or the invariant point, white space around it, a leading sign and an
// exponent. None for anything else and for a separator of digit groups; a
// magnitude beyond double gives an infinity, as the invariant reading does.
std::optional<double> Parse(std::string_view language, std::string_view text);

}  // namespace zamo::CultureNumbers
