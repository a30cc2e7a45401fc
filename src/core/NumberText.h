#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// Number text, invariant of locale. Three families:
//
// - Stored forms (JSON, files): the shortest decimal text that reads back to
//   the same value. Plain digits for magnitudes from 0.0001 up to but
//   excluding 1e9 (float) or 1e17 (double), otherwise "d.dddE+XX" with at
//   least two exponent digits; integral values carry no ".0"; non-finite
//   values give "NaN", "Infinity", "-Infinity".
// - The compact float form of layer styles and adjustments: integral values
//   with ".0" and 7 significant digits ("1.0", "16777220.0"), everything else
//   in the stored form, non-finite values as "0.0".
// - Display forms (status texts, messages): the shortest digits in plain
//   notation up to 15 places (7 for a float), exponent form beyond, and
//   fixed decimals with exact ties rounded away from zero.

std::string FormatFloat(float v);
std::string FormatDouble(double v);
std::string FormatCompactFloat(float v);

// General display text (shortest round trip, exponent form from 1e15 for a
// double and 1e7 for a float, as the editor's messages print numbers).
std::string FormatDisplay(double v);
std::string FormatDisplay(float v);

// Exactly `decimals` fractional digits ("F2"); exact ties round away from zero,
// "12.5" with 0 decimals gives "13".
std::string FormatFixed(double v, int decimals);

// Up to `maxDecimals` fractional digits with trailing zeros removed ("0.##"):
// the value is first taken to 15 significant digits, then rounded, ties away
// from zero.
std::string FormatTrimmed(double v, int maxDecimals);

// An integer with "," between groups of three digits ("N0"): "10,000",
// "-1,234".
std::string FormatGrouped(int64_t v);

}  // namespace zamo

namespace zamo {

// A number typed in the invariant culture: white space around it, a leading
// sign, a decimal point and an exponent allowed ("  -1.5e3 "). Symbols such as
// "Infinity" are refused; a magnitude beyond double gives an infinity, so
// callers that need a finite value test for it.
std::optional<double> ParseFloatInvariant(std::string_view text);

// A 32-bit integer typed in the invariant culture: white space around it and
// a leading sign allowed ("  -3 "); anything else, or a value out of range,
// gives none.
std::optional<int32_t> ParseInt32Invariant(std::string_view text);

}  // namespace zamo
