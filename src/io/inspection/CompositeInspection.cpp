/*
 * Counts the byte values of an RGBA buffer into histograms and derives the channel and alpha
 * statistics from those counts. Both entry points first validate the buffer size, then let
 * parallel bands fill private histograms that are merged under a mutex. After that no pixel is
 * read again, so the remaining work covers 256 bins per channel whatever the image size.
 * InspectAlpha counts just the alpha byte, while InspectRgba counts four or five channels and
 * summarises each of them.
 */
#include "io/inspection/CompositeInspection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "core/Errors.h"
#include "core/Parallel.h"

namespace zamo::CompositeInspection {
namespace {

constexpr int AlphaChannel = 3, Luminance = 4;

// 64-bit bins, so no count can wrap before it is reported.
using Bins = std::array<uint64_t, 256>;

// A side of 0 gives 0 pixels and passes with any buffer, even an empty one, so callers must cope
// with a count of 0.
uint64_t CheckedPixelCount(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    const uint64_t pixels = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height);
    const uint64_t needed = pixels * 4;
    if (pixels > 0 && rgba.size() < needed)
        throw ArgumentError("RGBA buffer is shorter than " + std::to_string(width) + "x" + std::to_string(height) +
                                " pixels requires (" + std::to_string(rgba.size()) + " < " + std::to_string(needed) +
                                ").",
                            "rgba");
    return pixels;
}

// Histograms of the first `channels` channels (luminance counted as the
// fifth) over the pixels, in parallel bands with one merge per band.
template <int Channels>
std::array<Bins, Channels> Histograms(const uint8_t* rgba, uint64_t pixels) {
    // Bands count into their own local bins without locking and take the mutex once at their end.
    // Adding is independent of order, so the totals do not depend on which band finishes first.
    std::array<Bins, Channels> total{};
    std::mutex merge;
    ParallelFor(
        0, static_cast<int64_t>(pixels),
        [&](int64_t begin, int64_t end) {
            std::array<Bins, Channels> local{};
            for (const uint8_t* p = rgba + begin * 4; p != rgba + end * 4; p += 4) {
                if constexpr (Channels == 1) {
                    // With one channel, slot 0 holds alpha rather than red; InspectAlpha relies on
                    // this when it takes element 0.
                    ++local[0][p[3]];
                } else {
                    for (int c = 0; c < 4; ++c) ++local[c][p[c]];
                    // The weights add up to 1000 and 500 rounds to nearest, so white gives 255500
                    // / 1000 = 255 and the index stays inside the 256 bins. Pure red gives 76745 /
                    // 1000 = 76.
                    if constexpr (Channels == 5)
                        ++local[Luminance][(p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000];
                }
            }
            const std::lock_guard lock(merge);
            for (int c = 0; c < Channels; ++c)
                for (int v = 0; v < 256; ++v) total[c][v] += local[c][v];
        },
        1 << 16);
    return total;
}

// Counts above 2147483647 are reported as that maximum instead of turning negative.
int32_t CapInt32(uint64_t v) {
    return static_cast<int32_t>(std::min<uint64_t>(v, std::numeric_limits<int32_t>::max()));
}

uint64_t SumRange(const Bins& bins, int from, int to) {
    uint64_t sum = 0;
    for (int v = from; v <= to; ++v) sum += bins[v];
    return sum;
}

// Everything a channel reports follows from its histogram: the sum, the
// extremes and the clipping counts are those of the values it counts.
ChannelStatistics Summarize(const Bins& bins, uint64_t pixels) {
    ChannelStatistics stats;
    for (int v = 0; v < 256; ++v) stats.Histogram[v] = CapInt32(bins[v]);
    // Leaving here for an empty image avoids dividing by zero, and the scans for the extremes
    // below would find no filled bin to stop at.
    if (pixels == 0) return stats;

    uint64_t sum = 0;
    for (int v = 0; v < 256; ++v) sum += bins[v] * static_cast<uint64_t>(v);
    const double mean = static_cast<double>(sum) / static_cast<double>(pixels);

    double variance = 0;
    uint64_t running = 0;
    bool medianFound = false;
    for (int v = 0; v < 256; ++v) {
        if (bins[v] == 0) continue;
        const double d = v - mean;
        // Squared distances are weighted by bin count and later divided by the pixel count, which
        // gives the population deviation, not the sample one.
        variance += static_cast<double>(bins[v]) * d * d;
        running += bins[v];
        // The median is the first value whose running count passes half. For an even count that is
        // the upper middle value: 10, 20, 30, 40 gives 30, as 3 > 2.
        if (!medianFound && running > pixels / 2) {
            stats.Median = v;
            medianFound = true;
        }
    }
    // At least one bin is filled once pixels is above 0, which ends both loops.
    int lowest = 0, highest = 255;
    while (bins[lowest] == 0) ++lowest;
    while (bins[highest] == 0) --highest;

    stats.Mean = mean;
    stats.StdDev = std::sqrt(variance / static_cast<double>(pixels));
    stats.Min = lowest;
    stats.Max = highest;
    // Both ranges are inclusive and span 17 values.
    stats.ClipLow = CapInt32(SumRange(bins, 0, 16));
    stats.ClipHigh = CapInt32(SumRange(bins, 239, 255));
    stats.PixelCount = CapInt32(pixels);
    return stats;
}

AlphaDistribution Distribution(const Bins& alpha, uint64_t pixels) {
    AlphaDistribution d;
    d.Total = static_cast<int64_t>(pixels);
    d.Transparent = static_cast<int64_t>(alpha[0]);
    d.Opaque = static_cast<int64_t>(alpha[255]);
    d.SemiTransparent = d.Total - d.Transparent - d.Opaque;
    // The gate is a thousandth of the pixels but at least 2: 1,000,000 pixels give 1000, 1500 give
    // 2. A count equal to the gate does not exceed it.
    d.NoiseGate = std::max<int64_t>(2, d.Total / 1000);
    d.GateExceeded = d.SemiTransparent + d.Transparent > d.NoiseGate;
    return d;
}

}  // namespace

RgbaStatistics InspectRgba(std::span<const uint8_t> rgba, int32_t width, int32_t height, bool includeLuminance) {
    const uint64_t pixels = CheckedPixelCount(rgba, width, height);
    RgbaStatistics result;
    // Generic because the four and five channel arrays are different types; alpha sits at index 3
    // in both.
    const auto summarize = [&](const auto& histograms) {
        for (const Bins& bins : histograms) result.Channels.push_back(Summarize(bins, pixels));
        result.Alpha = Distribution(histograms[AlphaChannel], pixels);
    };
    if (includeLuminance)
        summarize(Histograms<5>(rgba.data(), pixels));
    else
        summarize(Histograms<4>(rgba.data(), pixels));
    return result;
}

AlphaDistribution InspectAlpha(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    const uint64_t pixels = CheckedPixelCount(rgba, width, height);
    return Distribution(Histograms<1>(rgba.data(), pixels)[0], pixels);
}

}  // namespace zamo::CompositeInspection
