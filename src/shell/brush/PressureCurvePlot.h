#pragma once

#include <optional>
#include <vector>

#include "brush/PressureCurve.h"

namespace zamo {

// Where the pressure curve editor draws what, for a control of a given
// size: the plot square (input across, output up) with its grid and
// diagonal, the curve sampled about once per pixel, and one marker per
// point, the selected one larger.
struct PressureCurvePlot {
    struct PointD {
        double X = 0.0;
        double Y = 0.0;
        bool operator==(const PointD&) const = default;
    };
    struct Marker {
        PointD Centre;
        double Radius = 0.0;
        bool Selected = false;
    };

    // False below 40 x 40: nothing is drawn, not even the background.
    bool Visible = false;
    double Left = 0.0, Top = 0.0, Width = 0.0, Height = 0.0;
    PointD DiagonalFrom, DiagonalTo;
    // Empty without a curve.
    std::vector<PointD> CurvePath;
    std::vector<Marker> Markers;

    // The markers are `rawPoints` when given, else the curve's own points.
    static PressureCurvePlot Layout(double width, double height, const std::optional<PressureCurve>& curve,
                                    const std::optional<std::vector<PressureCurvePoint>>& rawPoints, int selectedIndex);
    PointD PlotPoint(double input, double output) const;
};

}  // namespace zamo
