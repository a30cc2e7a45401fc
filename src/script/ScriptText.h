#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text helpers the parser's files share.

namespace zamo::ScriptText {

// Letters and decimal digits of any script (in the basic plane), and "_".
bool IsNameChar(char32_t cp);
// The text without any white space.
std::string RemoveWhiteSpace(std::string_view text);
// The whole text as a float in the invariant form: optional sign, digits
// with an optional "." fraction, optional exponent. False when it is not
// one; a magnitude beyond float is refused with "number out of range".
bool TryParseFloat(std::string_view text, float& value);
// The text converted by truncation toward zero, saturating; NaN gives 0.
int32_t ToInt32(float value);
// Clamped to [0, 1]; NaN gives 0.
inline float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

}  // namespace zamo::ScriptText
