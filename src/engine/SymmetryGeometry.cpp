/*
 * Turns a symmetry preset into unit axis directions after checking its inputs. Create reduces the
 * rotation, adds the mode's base angle and derives the axes from the sum; bad input there and an
 * undefined mode in ToId end in the same exception.
 */
#include "engine/SymmetryGeometry.h"

#include <cmath>
#include <numbers>

#include "core/Errors.h"

namespace zamo {
namespace {

constexpr double kMaxCentre = 1000000;

[[noreturn]] void Refuse() {
    throw ZamoException("symmetry requires a valid mode, a finite [x,y] centre and a finite rotation");
}

bool IsDefined(SymmetryMode mode) {
    const auto value = static_cast<int32_t>(mode);
    return value >= 0 && value <= static_cast<int32_t>(SymmetryMode::Diagonal);
}

bool IsUsableCentre(double value) { return std::isfinite(value) && std::abs(value) <= kMaxCentre; }

}  // namespace

std::string SymmetryModeIds::ToId(SymmetryMode mode) {
    switch (mode) {
        case SymmetryMode::Vertical: return "vertical";
        case SymmetryMode::Horizontal: return "horizontal";
        case SymmetryMode::Dual: return "dual";
        case SymmetryMode::Diagonal: return "diagonal";
    }
    // Reached when an integer outside the enum was cast to a mode.
    Refuse();
}

SymmetryGeometry SymmetryGeometry::Create(SymmetryMode mode, double centerX, double centerY, double rotation) {
    if (!IsDefined(mode) || !IsUsableCentre(centerX) || !IsUsableCentre(centerY) || !std::isfinite(rotation)) Refuse();
    SymmetryGeometry geometry;
    geometry.mode_ = mode;
    geometry.centerX_ = centerX;
    geometry.centerY_ = centerY;
    // fmod keeps the sign of its input, hence the added turn: -90 becomes 270, while 450 becomes
    // 90, then 450, then 90 again.
    geometry.rotation_ = std::fmod(std::fmod(rotation, 360.0) + 360.0, 360.0);
    double base = 90;
    if (mode == SymmetryMode::Horizontal) base = 0;
    if (mode == SymmetryMode::Diagonal) base = 45;
    const double theta = (geometry.rotation_ + base) * std::numbers::pi / 180.0;
    geometry.axes_.push_back({std::cos(theta), std::sin(theta)});
    // The first axis turned by 90 degrees, so (0, 1) is joined by (-1, 0).
    if (mode == SymmetryMode::Dual) geometry.axes_.push_back({-std::sin(theta), std::cos(theta)});
    return geometry;
}

}  // namespace zamo
