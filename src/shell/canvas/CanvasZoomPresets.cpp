/*
 * Walks the ascending Ratios table to step a zoom or snap it to a preset; Next and Previous return
 * the first match, so they depend on that order.
 */
#include "shell/canvas/CanvasZoomPresets.h"

#include <cmath>

namespace zamo::CanvasZoomPresets {

double Next(double current) {
    for (double r : Ratios)
        if (r > current + StepTolerance) return r;
    return Ratios.back();
}

double Previous(double current) {
    for (auto it = Ratios.rbegin(); it != Ratios.rend(); ++it)
        if (*it < current - StepTolerance) return *it;
    return std::isfinite(current) && current > 0 ? current : Ratios.front();
}

double Nearest(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return Ratios.front();
    // Logs compare zooms by factor: 5 is nearer to 6 (factor 1.2) than to 4 (factor 1.25).
    double logZoom = std::log(zoom);
    double best = Ratios.front();
    double bestDistance = std::abs(std::log(best) - logZoom);
    for (double r : Ratios) {
        double d = std::abs(std::log(r) - logZoom);
        if (d < bestDistance) {
            best = r;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace zamo::CanvasZoomPresets
