/*
 * Turns a pixel count into a share of the total and a channel index into its label, with fixed
 * answers for out-of-range input.
 */
#include "io/inspection/ImageInspectionReport.h"

namespace zamo {

double AlphaDistribution::Percent(int64_t count) const {
    if (Total <= 0) return 0;
    return static_cast<double>(count) * 100 / static_cast<double>(Total);
}

std::string ImageInspectionReport::ChannelLabel(int32_t index) {
    static constexpr const char* labels[] = {"Red", "Green", "Blue", "Alpha", "Luminance"};
    return index >= 0 && index < 5 ? labels[index] : "";
}

}  // namespace zamo
