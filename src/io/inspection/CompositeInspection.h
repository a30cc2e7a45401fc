#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/inspection/ImageInspectionReport.h"

namespace zamo {

struct RgbaStatistics {
    // Red, green, blue, alpha and, when asked for, luminance.
    std::vector<ChannelStatistics> Channels;
    AlphaDistribution Alpha;
};

// Pixel statistics of straight RGBA buffers for the information dialog and
// the histogram panel. A buffer shorter than width x height x 4 (the sizes
// taken as unsigned 32-bit numbers, multiplied in 64 bits) is an
// ArgumentError for "rgba"; bytes after the needed ones are ignored.
namespace CompositeInspection {

// Luminance is (299 R + 587 G + 114 B + 500) / 1000 in integers.
RgbaStatistics InspectRgba(std::span<const uint8_t> rgba, int32_t width, int32_t height, bool includeLuminance);

AlphaDistribution InspectAlpha(std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace CompositeInspection
}  // namespace zamo
