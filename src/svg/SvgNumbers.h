#pragma once

#include <string>
#include <string_view>
#include <vector>

// Numbers read from SVG text and written into markup.
namespace zamo::svg::SvgNumbers {

// The whole slice as one decimal number (white space around it allowed,
// full stop as the point, optional exponent, no units); finite floats only.
// False with value 0 otherwise.
bool TryParse(std::string_view text, float& value);

// An angle in degrees: a number with deg, rad, grad or turn after it, or a
// bare number of degrees (bare is then set). False with 0 otherwise.
bool TryParseAngle(std::string_view text, float& degrees, bool* bare = nullptr);

// "0.###": at most three decimals after first rounding to 7 significant
// digits, ties away from zero, no exponent; non-finite values give "0" and a
// negative value keeps its sign ("-0").
std::string Format(float value);

// The same with another number of decimals ("0.####", "0.######").
std::string Format(float value, int decimals);
void AppendFormatted(std::string& out, float value, int decimals = 3);

// The numbers of a list cut at the characters `isSeparator` accepts; each
// reader keeps its own separator set. Pieces that do not read are dropped.
std::vector<float> ReadList(std::string_view text, bool (*isSeparator)(char));

}  // namespace zamo::svg::SvgNumbers
