#pragma once

#include <string_view>

namespace zamo {

// One numeric setting of a brush tip as the brush declares it: the tip's
// member, the value a new tip has and the range it is set in. The views'
// controls offer that range, and whoever builds a tip from a setting clamps
// to it here.
struct BrushTipParameter {
    std::string_view Name;
    float Default = 0;
    float Minimum = 0;
    float Maximum = 0;

    // Within the range; NaN counts as below it.
    constexpr float Clamp(float value) const {
        return value >= Minimum ? (value <= Maximum ? value : Maximum) : Minimum;
    }
    // Raised to the minimum only (NaN counts as below it), for a setting that
    // a gesture may carry past the top of the controls' range.
    constexpr float AtLeastMinimum(float value) const { return value >= Minimum ? value : Minimum; }
};

namespace BrushTipParameters {

// Dab diameter in pixels at full pressure. The canvas's size drag reaches
// 1000, past what the controls offer.
inline constexpr BrushTipParameter Size{"Size", 10.0f, 1.0f, 500.0f};
// Fractions of full, from 1 %.
inline constexpr BrushTipParameter Opacity{"Opacity", 1.0f, 0.01f, 1.0f};
inline constexpr BrushTipParameter Hardness{"Hardness", 0.8f, 0.01f, 1.0f};
inline constexpr BrushTipParameter Flow{"Flow", 1.0f, 0.01f, 1.0f};
// Minor to major axis.
inline constexpr BrushTipParameter Roundness{"Roundness", 1.0f, 0.01f, 1.0f};
// Distance between dabs as a fraction of Size.
inline constexpr BrushTipParameter Spacing{"Spacing", 0.25f, 0.01f, 10.0f};

}  // namespace BrushTipParameters

}  // namespace zamo
