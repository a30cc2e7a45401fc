#pragma once

#include <cstdint>
#include <string>

namespace zamo {

// The sources SVG dragging snaps to (flags).
enum class SvgSnapMode : uint32_t { None = 0, Grid = 1, PathAnchors = 2, Canvas = 4, ObjectEdges = 8, Guides = 16 };

constexpr SvgSnapMode operator|(SvgSnapMode a, SvgSnapMode b) {
    return static_cast<SvgSnapMode>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr SvgSnapMode operator&(SvgSnapMode a, SvgSnapMode b) {
    return static_cast<SvgSnapMode>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasFlag(SvgSnapMode value, SvgSnapMode flag) {
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(flag)) != 0;
}

// The set flag names separated by ", " ("Grid, Guides"), "None" for none.
std::string SvgSnapModeText(SvgSnapMode modes);

// What SVG dragging reads: the published sources and the snap distance in
// user units (0 is automatic).
struct SvgSnapSettings {
    // The master switch: off, nothing snaps.
    bool Enabled = true;
    SvgSnapMode Modes = static_cast<SvgSnapMode>(31);
    double Distance = 0;
};

}  // namespace zamo
