#pragma once

#include <map>
#include <string>

namespace zamo {

// What a script has set so far: the brush, the colour, the pressure ramp and
// the variables. One per parse; repeat passes work on copies.
struct ScriptParserState {
    std::string Color = "#000000";
    std::string BrushStyle = "round";
    std::string BlendMode = "normal";
    // Exact, case-sensitive names.
    std::map<std::string, float, std::less<>> Variables;
    float Size = 20;
    float Opacity = 1;
    float Hardness = 0.8f;
    float Spacing = 0.1f;
    float ScatterSize = 12;
    float PressureStart = 1;
    float PressureEnd = 1;
    float Wiggle = 0;

    // An independent copy, variables included.
    ScriptParserState Clone() const { return *this; }
};

}  // namespace zamo
