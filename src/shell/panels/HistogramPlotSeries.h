#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/inspection/CompositeInspection.h"

namespace zamo {

// One plotted channel: its 256 counts (shared with the statistics they came
// from, not copied) and its colour as 0xAARRGGBB.
struct HistogramPlotSeries {
    std::shared_ptr<const RgbaStatistics> Source;
    const std::array<int32_t, 256>* Bins = nullptr;
    uint32_t Color = 0;
};

// What the histogram plot draws; replaced (never changed) on each presentation.
using HistogramSeriesList = std::shared_ptr<const std::vector<HistogramPlotSeries>>;

// The plot colours.
namespace HistogramPlotColors {
inline constexpr uint32_t Red = 0xFFE04040;
inline constexpr uint32_t Green = 0xFF40C040;
inline constexpr uint32_t Blue = 0xFF5080E8;
inline constexpr uint32_t Luminance = 0xFFF0C040;
}  // namespace HistogramPlotColors

// The composite the histogram reads: straight RGBA bytes and the canvas size.
struct HistogramComposite {
    std::shared_ptr<const std::vector<uint8_t>> Bytes;
    int32_t Width = 0;
    int32_t Height = 0;
};

}  // namespace zamo
