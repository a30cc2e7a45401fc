/*
 * Computes the geometry for drawing a pressure curve from a control size, an optional curve and
 * optional points, without drawing anything itself. Layout fixes the plot area first, since
 * PlotPoint depends on it.
 */
#include "shell/brush/PressureCurvePlot.h"

#include <algorithm>
#include <cmath>

namespace zamo {

PressureCurvePlot::PointD PressureCurvePlot::PlotPoint(double input, double output) const {
    // Screen Y grows downwards, so output is measured up from the bottom edge: with Top 10 and
    // Height 68, output 0 lands at 78 and output 1 at 10.
    return {Left + input * Width, Top + Height - output * Height};
}

PressureCurvePlot PressureCurvePlot::Layout(double width, double height, const std::optional<PressureCurve>& curve,
                                            const std::optional<std::vector<PressureCurvePoint>>& rawPoints,
                                            int selectedIndex) {
    PressureCurvePlot plot;
    if (width < 40 || height < 40) return plot;
    plot.Visible = true;
    plot.Left = 26;
    plot.Top = 10;
    plot.Width = std::max(1.0, width - 36);
    plot.Height = std::max(1.0, height - 32);
    plot.DiagonalFrom = plot.PlotPoint(0, 0);
    plot.DiagonalTo = plot.PlotPoint(1, 1);
    if (curve) {
        // The lower bound also keeps the divisor below from being zero.
        const int samples = std::clamp(static_cast<int>(std::nearbyint(plot.Width)), 32, 512);
        for (int i = 0; i < samples; ++i) {
            const double t = static_cast<double>(i) / (samples - 1);
            plot.CurvePath.push_back(plot.PlotPoint(t, curve->Evaluate(t)));
        }
    }
    // Given raw points win even when the list is empty.
    const std::vector<PressureCurvePoint>* points = rawPoints ? &*rawPoints : curve ? &curve->Points() : nullptr;
    if (points) {
        for (size_t i = 0; i < points->size(); ++i) {
            const bool selected = static_cast<int>(i) == selectedIndex;
            plot.Markers.push_back({plot.PlotPoint((*points)[i].X, (*points)[i].Y), selected ? 5.5 : 3.8, selected});
        }
    }
    return plot;
}

}  // namespace zamo
