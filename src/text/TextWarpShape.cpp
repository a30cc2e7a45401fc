/*
 * Turns a warp style name, a place on the text block and a bend into the offset by which that
 * place moves, with one formula per style. Evaluate gives the offset and MaxDisplacement a limit
 * on its size; both pass the name through NormalizeKind, so they agree on spellings. Each has its
 * own list of styles, and the two must stay in step: a style known only to Evaluate would get a
 * bound of 0.
 */
#include "text/TextWarpShape.h"

#include <cmath>

#include "core/Unicode.h"

namespace zamo::text::TextWarpShape {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;
constexpr float FourPi = 12.566371f;
constexpr float HalfPi = 1.5707964f;

// Height of a half circle over -1 to 1: Dome(0) is 1, Dome(0.6) is 0.8 and Dome(1) is 0. The clamp
// keeps the square root off negative values.
float Dome(float U) {
    const float r = 1 - U * U;
    return std::sqrt(r > 0 ? r : 0.0f);
}

}  // namespace

std::string NormalizeKind(std::optional<std::string_view> kind) {
    if (!kind || IsNullOrWhiteSpace(*kind)) return "none";
    std::string_view name = Trim(*kind);
    // The length test keeps a bare "warp" as a name of its own, while "WarpArc" becomes "arc".
    if (name.size() > 4) {
        bool prefixed = true;
        for (size_t i = 0; i < 4; ++i) prefixed = prefixed && (name[i] | 0x20) == "warp"[i];
        if (prefixed) name.remove_prefix(4);
    }
    return ToLowerInvariant(name);
}

float MaxDisplacement(std::optional<std::string_view> kind, float bend, float amplitude) {
    static constexpr std::string_view Styles[] = {"arc",        "arclower", "arcupper", "arch",    "shelllower",
                                                  "shellupper", "bulge",    "fish",     "flag",    "wave",
                                                  "rise",       "fisheye",  "inflate",  "squeeze", "cylinder"};
    const std::string name = NormalizeKind(kind);
    // The negated comparison also catches a NaN bend, which a plain test for zero would let
    // through.
    if (!(std::fabs(bend) > 0) || !std::isfinite(bend) || !std::isfinite(amplitude)) return 0;
    // The twist turns a point of the unit square by at most a quarter turn
    // times the bend; the others scale factors of at most 2 by the bend.
    if (name == "twist") return 3 * std::fabs(amplitude);
    // Rise needs the full factor of 2, reached at u = 1, v = 0.
    for (std::string_view style : Styles)
        if (name == style) return 2 * std::fabs(bend / 100 * amplitude);
    return 0;
}

PointF Evaluate(std::optional<std::string_view> kind, float u, float v, float bend, float amplitude) {
    u = u < 0 ? 0.0f : (u > 1 ? 1.0f : u);
    v = v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
    const float b = bend / 100;
    const float k = b * amplitude;
    const float U = 2 * u - 1, V = 2 * v - 1;
    const std::string name = NormalizeKind(kind);
    if (name == "arc") return {0, -std::sin(Pi * u) * k};
    if (name == "arclower") return {0, -std::sin(Pi * u) * v * k};
    if (name == "arcupper") return {0, -std::sin(Pi * u) * (1 - v) * k};
    if (name == "arch") return {0, -Dome(U) * k};
    if (name == "shelllower") return {0, -Dome(U) * v * k};
    if (name == "shellupper") return {0, -Dome(U) * (1 - v) * k};
    if (name == "bulge") return {0, V * (1 - U * U) * k};
    if (name == "fish") return {0, (2 * std::sin(Pi * u) - 1) * V * k};
    if (name == "flag") return {0, -std::sin(TwoPi * u) * k};
    if (name == "wave") return {0, -std::sin(FourPi * u) * k};
    if (name == "rise") return {0, -u * (2 - v) * k};
    if (name == "fisheye") return {U * (1 - V * V) * k, V * (1 - U * U) * k};
    if (name == "inflate") return {0, V * (1 - U * U * U * U) * k};
    if (name == "squeeze") return {0, -V * (1 - U * U) * k};
    // Turns the point about the block's centre and returns the difference from where it was. The
    // bend acts through the angle, which grows with u, so the result is scaled by amplitude and
    // not by k.
    if (name == "twist") {
        const float theta = u * b * HalfPi;
        const float c = std::cos(theta), s = std::sin(theta);
        return {(U * c - V * s - U) * amplitude, (U * s + V * c - V) * amplitude};
    }
    if (name == "cylinder") return {U * (1 - V * V) * k, 0};
    return {0, 0};
}

}  // namespace zamo::text::TextWarpShape
