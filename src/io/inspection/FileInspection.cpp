/*
 * Derives print sizes from pixel counts and resolution: 3000 pixels at 300 ppi are 10 inches, or
 * 25.4 cm.
 */
#include "io/inspection/FileInspection.h"

namespace zamo {
namespace {

std::optional<double> PerInch(int32_t pixels, const std::optional<double>& ppi, double scale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!ppi || !(*ppi > 0)) return std::nullopt;
    return pixels / *ppi * scale;
}

}  // namespace

std::optional<double> ImageFacts::WidthInches() const { return PerInch(Width, ResolutionPpi, 1); }
std::optional<double> ImageFacts::HeightInches() const { return PerInch(Height, ResolutionPpi, 1); }
std::optional<double> ImageFacts::WidthCm() const { return PerInch(Width, ResolutionPpi, 2.54); }
std::optional<double> ImageFacts::HeightCm() const { return PerInch(Height, ResolutionPpi, 2.54); }

}  // namespace zamo
