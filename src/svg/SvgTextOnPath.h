#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "svg/SvgGeometryTypes.h"

// Lays the characters of one run along a polyline. It knows no fonts: the
// caller supplies each character's advance.
namespace zamo::svg {

struct SvgTextOnPathGlyph {
    int32_t CharacterIndex = 0;
    float X = 0, Y = 0;
    float AngleDegrees = 0;
    bool OnPath = false;
    friend bool operator==(const SvgTextOnPathGlyph& a, const SvgTextOnPathGlyph& b) {
        return a.CharacterIndex == b.CharacterIndex && SameFloat(a.X, b.X) && SameFloat(a.Y, b.Y) &&
               SameFloat(a.AngleDegrees, b.AngleDegrees) && a.OnPath == b.OnPath;
    }
};

namespace SvgTextOnPath {
// 0 aligns at natural spacing, 1 stretches the spacing to the path.
bool TryParseMethod(const std::optional<std::string>& text, int& method);
bool TryParseSpacing(const std::optional<std::string>& text, int& spacing);
float MeasureLength(const std::vector<SvgPoint>& path);
// One glyph per UTF-16 code unit of the text.
std::vector<SvgTextOnPathGlyph> Layout(const std::u16string& text, const std::vector<SvgPoint>& path, int method,
                                       const std::function<float(char16_t)>& advance, float startOffset,
                                       float letterSpacing);
}  // namespace SvgTextOnPath

}  // namespace zamo::svg
