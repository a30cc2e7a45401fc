/*
 * Lays out ruler ticks and formats their labels from a scale and a pan, keeping no state between
 * calls. BuildTicks picks the major step, clips the document to the ruler and has AppendTicks add
 * the minor ticks, then the major ones.
 */
#include "shell/canvas/RulerGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace zamo::RulerGeometry {

namespace {

// Saturating: NaN gives 0, values beyond the range give its ends.
int64_t ToInt64(double value) {
    if (std::isnan(value)) return 0;
    // The largest int64 is not a double: this literal rounds up to 2^63, so the test must include
    // equality to keep the cast in range.
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace

// At scale 0.5, a step of 100 spans 50 DIP and 200 spans 100, so 200 is chosen; a document 150
// pixels long then falls back to 100.
double SelectMajorStep(double scale, double documentExtentPx) {
    double step = StepCandidates.back();
    for (double candidate : StepCandidates) {
        if (candidate * scale >= MinMajorLabelSpacingDip) {
            step = candidate;
            break;
        }
    }
    if (documentExtentPx >= step) return step;
    double fitting = StepCandidates.front();
    for (double candidate : StepCandidates)
        if (candidate <= documentExtentPx) fitting = candidate;
    return fitting;
}

std::vector<RulerTick> BuildTicks(double scale, double panDip, double lengthDip, double documentExtentPx) {
    std::vector<RulerTick> ticks;
    if (!(scale > 0) || !(lengthDip > 0) || !(documentExtentPx > 0)) return ticks;
    const double majorStep = SelectMajorStep(scale, documentExtentPx);
    // Both limits invert DocumentToRuler at the ruler's ends: pan -50 at scale 2 starts at 25.
    const double firstDocument = std::max(0.0, -panDip / scale);
    const double lastDocument = std::min(documentExtentPx, (lengthDip - panDip) / scale);
    if (firstDocument > lastDocument) return ticks;
    const double minorStep = majorStep / 5;
    if (minorStep > 0 && minorStep * scale >= MinMinorTickSpacingDip)
        AppendTicks(ticks, minorStep, majorStep, scale, panDip, lengthDip, firstDocument, lastDocument, false);
    AppendTicks(ticks, majorStep, majorStep, scale, panDip, lengthDip, firstDocument, lastDocument, true);
    return ticks;
}

void AppendTicks(std::vector<RulerTick>& ticks, double step, double majorStep, double scale, double panDip,
                 double lengthDip, double firstDocument, double lastDocument, bool isMajor) {
    // Counting whole steps avoids adding up rounding errors, and the 1e-9 keeps a tick that lies
    // exactly on a limit.
    const int64_t startIndex = ToInt64(std::ceil(firstDocument / step - 1e-9));
    const int64_t endIndex = ToInt64(std::floor(lastDocument / step + 1e-9));
    for (int64_t i = startIndex; i <= endIndex; ++i) {
        const double documentValue = static_cast<double>(i) * step;
        const double positionDip = DocumentToRuler(documentValue, scale, panDip);
        if (positionDip < 0 || positionDip > lengthDip) continue;
        if (!isMajor) {
            const double ratio = documentValue / majorStep;
            // With steps of 40 and 200, index 5 gives ratio 1 and is left to the major pass.
            if (std::abs(ratio - std::nearbyint(ratio)) < 1e-6) continue;
        }
        ticks.push_back({documentValue, positionDip, isMajor});
        // Leaves before the increment could overflow when endIndex is saturated.
        if (i == std::numeric_limits<int64_t>::max()) break;
    }
}

std::string Label(double documentValue) {
    // nearbyint rounds half to even in the default rounding mode.
    const double rounded = std::nearbyint(documentValue);
    // The negated test also catches NaN, which the integer cast below could not take.
    if (!(std::abs(rounded) < 9e18)) return fmt::format("{}", rounded);
    return fmt::format("{}", static_cast<long long>(rounded));
}

double PixelCentre(double positionDip) { return std::nearbyint(positionDip) + 0.5; }

}  // namespace zamo::RulerGeometry
