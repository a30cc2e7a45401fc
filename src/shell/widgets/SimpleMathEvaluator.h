#pragma once

#include <cstdint>
#include <string_view>

namespace zamo {

// Lets a numeric field take a small arithmetic expression: + - * / and
// parentheses over plain decimal numbers ("," is a decimal point), an
// expression that starts with an operator continuing from the field's
// current value ("+200", "*1.5"), and "%50" for a share of it. Bad input is
// refused by the result; nothing throws.
namespace SimpleMathEvaluator {

inline constexpr int MaxDepth = 32;
// Longer texts are refused before parsing, so no input can exhaust the stack.
inline constexpr size_t MaxInputLength = 256;

bool TryEvaluate(std::string_view input, double currentValue, double& result);
// The value rounded half away from zero to a pixel count of 1..4294967295.
bool TryEvaluatePixelDimension(std::string_view input, double currentValue, uint32_t& pixels);

}  // namespace SimpleMathEvaluator
}  // namespace zamo
