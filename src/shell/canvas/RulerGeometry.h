#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace zamo {

// One tick of a ruler: its document coordinate, where it lies along the
// ruler (DIP) and whether it is a labelled major tick.
struct RulerTick {
    double DocumentValue = 0;
    double PositionDip = 0;
    bool IsMajor = false;

    // Two NaN values count as equal.
    friend bool operator==(const RulerTick& a, const RulerTick& b) {
        auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
        return same(a.DocumentValue, b.DocumentValue) && same(a.PositionDip, b.PositionDip) && a.IsMajor == b.IsMajor;
    }
};

// Tick layout of the rulers beside the canvas: document coordinate d lies at
// d x scale + pan along the ruler; the view's rotation and flips do not apply.
namespace RulerGeometry {

inline constexpr double ThicknessDip = 22.0;
inline constexpr double MinMajorLabelSpacingDip = 64.0;
inline constexpr double MinMinorTickSpacingDip = 8.0;
inline constexpr double MajorTickLengthDip = 7.0;
inline constexpr double MinorTickLengthDip = 4.0;
inline constexpr double LabelFontSize = 9.0;

inline constexpr std::array<double, 24> StepCandidates = {1,     2,     5,     10,     20,     25,     50,     100,
                                                          200,   250,   500,   1000,   2000,   2500,   5000,   10000,
                                                          20000, 25000, 50000, 100000, 200000, 250000, 500000, 1000000};

inline double DocumentToRuler(double documentCoordinate, double scale, double pan) {
    return documentCoordinate * scale + pan;
}

// The first candidate at least 64 DIP apart, but never more than the
// document's extent (the largest candidate within it, at least 1).
double SelectMajorStep(double scale, double documentExtentPx);

// The ticks of the part of the document inside the ruler: the minor ticks
// (when at least 8 DIP apart, none on a major tick) ascending, then the
// major ticks ascending. Empty for a scale, length or extent not above 0.
std::vector<RulerTick> BuildTicks(double scale, double panDip, double lengthDip, double documentExtentPx);

void AppendTicks(std::vector<RulerTick>& ticks, double step, double majorStep, double scale, double panDip,
                 double lengthDip, double firstDocument, double lastDocument, bool isMajor);

// The label of a tick: the value rounded half to even, with no separators.
std::string Label(double documentValue);

// Where a tick or the pointer marker is drawn: the rounded position
// (half to even) plus 0.5, the centre of a device pixel.
double PixelCentre(double positionDip);

}  // namespace RulerGeometry

}  // namespace zamo
