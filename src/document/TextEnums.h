#pragma once

#include <cstdint>

namespace zamo {

enum class TextFontStyle : int32_t {
    Regular = 0,
    Bold = 1,
    Italic = 2,
    BoldItalic = 3,
};

enum class TextAlignment : int32_t {
    Left = 0,
    Center = 1,
    Right = 2,
    Justify = 3,
};

// Writing-system hint for the renderer.
enum class TextScript : int32_t {
    Auto = 0,
    Latin = 1,
    Cyrillic = 2,
    Greek = 3,
    Arabic = 4,
    Hebrew = 5,
    Devanagari = 6,
    Thai = 7,
    Cjk = 8,
};

enum class TextOrientation : int32_t {
    Horizontal = 0,
    Vertical = 1,
};

// Point: text set from its anchor; Paragraph: text set in a box.
enum class TextLayoutKind : int32_t {
    Point = 0,
    Paragraph = 1,
};

}  // namespace zamo
