/*
 * Checks the pixel statistics and the alpha count that decide whether a checkerboard is drawn
 * behind a document. InspectRgba yields per-channel statistics plus an AlphaDistribution, while
 * InspectAlpha yields the distribution alone. The helpers wrap a distribution in an otherwise
 * empty report so that the resulting verdict text can be compared. Further tests cover empty and
 * short buffers and the agreement of parallel with serial counting.
 */
#include <gtest/gtest.h>

#include "core/Parallel.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/inspection/CompositeInspection.h"
#include "io/inspection/ImageDocumentInspection.h"

namespace zamo {
namespace {

// The verdict is taken from a whole report, but the alpha counts are enough for it, so the other
// fields keep their defaults.
ImageInspectionReport ReportOf(const AlphaDistribution& alpha) {
    ImageInspectionReport report;
    report.Alpha = alpha;
    return report;
}

std::string VerdictOf(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    return ImageDocumentInspection::DescribeTransparencyVerdict(
        ReportOf(CompositeInspection::InspectAlpha(rgba, width, height)));
}

TEST(CompositeInspection, OnePixelWithLuminance) {
    const std::vector<uint8_t> pixel{10, 20, 30, 128};
    const RgbaStatistics stats = CompositeInspection::InspectRgba(pixel, 1, 1, true);
    // Channels are ordered red, green, blue, alpha, and luminance is appended as a fifth when the
    // last argument asks for it.
    ASSERT_EQ(stats.Channels.size(), 5u);
    const ChannelStatistics& red = stats.Channels[0];
    EXPECT_EQ(red.Mean, 10);
    EXPECT_EQ(red.StdDev, 0);
    EXPECT_EQ(red.Min, 10);
    EXPECT_EQ(red.Max, 10);
    EXPECT_EQ(red.Median, 10);
    // The low clip count is not limited to the value 0: a 10 is counted as well.
    EXPECT_EQ(red.ClipLow, 1);
    EXPECT_EQ(red.ClipHigh, 0);
    EXPECT_EQ(red.PixelCount, 1);
    EXPECT_EQ(red.Histogram[10], 1);
    // The added 500 rounds the division to the nearest integer: 18650 / 1000 gives 18.
    EXPECT_EQ(stats.Channels[4].Median, 18);  // (2990 + 11740 + 3420 + 500) / 1000
    EXPECT_EQ(stats.Channels[3].Median, 128);
    // The fields are, in order, total, opaque, semi-transparent, fully transparent, noise gate and
    // whether the checkerboard is drawn.
    EXPECT_EQ(stats.Alpha, (AlphaDistribution{1, 0, 1, 0, 2, false}));
    EXPECT_EQ(ImageDocumentInspection::DescribeTransparencyVerdict(ReportOf(stats.Alpha)),
              "1 of 1 pixels are not fully opaque (100.000%): 0 fully transparent, 1 semi-transparent. That is "
              "within the noise gate of 2 pixels, so the checkerboard is NOT drawn.");
    EXPECT_EQ(CompositeInspection::InspectRgba(pixel, 1, 1, false).Channels.size(), 4u);
}

TEST(CompositeInspection, MeanDeviationAndMedianOfTwoExtremes) {
    const std::vector<uint8_t> pixels{0, 0, 0, 255, 255, 0, 0, 255};
    const ChannelStatistics red = CompositeInspection::InspectRgba(pixels, 2, 1, false).Channels[0];
    EXPECT_EQ(red.Mean, 127.5);
    // This is the population deviation, divided by the count of 2. Dividing by 1 would give about
    // 180.3.
    EXPECT_EQ(red.StdDev, 127.5);
    // With an even count the median is the upper of the two middle values, not their average of
    // 127.5.
    EXPECT_EQ(red.Median, 255);
    EXPECT_EQ(red.Min, 0);
    EXPECT_EQ(red.Max, 255);
    EXPECT_EQ(red.ClipLow, 1);
    EXPECT_EQ(red.ClipHigh, 1);
}

TEST(CompositeInspection, NoiseGateDecidesTheCheckerboard) {
    std::vector<uint8_t> image = test::Solid(100, 100, {9, 9, 9, 255});
    // Clears the alpha of pixels 0, 37, 74 and so on up to 333, ten distinct ones.
    for (int i = 0; i < 10; ++i) image[i * 4 * 37 + 3] = 0;
    EXPECT_EQ(VerdictOf(image, 100, 100),
              "10 of 10,000 pixels are not fully opaque (0.100%): 10 fully transparent, 0 semi-transparent. That is "
              "within the noise gate of 10 pixels, so the checkerboard is NOT drawn.");
    // The eleventh is the very last pixel, so a scan that stopped early would miss it. The gate is
    // inclusive: 10 of 10 is still noise, 11 is not.
    image[9999 * 4 + 3] = 0;
    const AlphaDistribution alpha = CompositeInspection::InspectAlpha(image, 100, 100);
    EXPECT_EQ(alpha, (AlphaDistribution{10000, 9989, 0, 11, 10, true}));
    EXPECT_EQ(VerdictOf(image, 100, 100),
              "11 of 10,000 pixels are not fully opaque (0.110%): 11 fully transparent, 0 semi-transparent. That "
              "exceeds the noise gate of 10 pixels, so the checkerboard IS drawn for the whole document.");

    const std::vector<uint8_t> large = test::Solid(2000, 2000, {1, 2, 3, 255});
    const AlphaDistribution opaque = CompositeInspection::InspectAlpha(large, 2000, 2000);
    // The gate is one pixel in a thousand, 4,000,000 / 1000 = 4000, but never below 2, as the
    // one-pixel image shows.
    EXPECT_EQ(opaque.NoiseGate, 4000);
    EXPECT_EQ(VerdictOf(large, 2000, 2000),
              "Every analysed pixel is fully opaque (alpha 255), so no checkerboard is drawn.");
}

TEST(CompositeInspection, NoPixelsAndShortBuffers) {
    const RgbaStatistics none = CompositeInspection::InspectRgba({}, 0, 50, true);
    ASSERT_EQ(none.Channels.size(), 5u);
    // The channel entries exist even without pixels and hold default values, so callers can index
    // them without first checking for an empty image.
    for (const auto& channel : none.Channels) EXPECT_EQ(channel, ChannelStatistics{});
    EXPECT_EQ(none.Alpha, (AlphaDistribution{0, 0, 0, 0, 2, false}));
    EXPECT_EQ(VerdictOf({}, 0, 50), "No pixels were analysed, so the checkerboard state cannot be determined.");

    const std::vector<uint8_t> short100(100);
    EXPECT_EQ(test::Failure([&] { CompositeInspection::InspectRgba(short100, 10, 10, true); }),
              "argument(rgba): RGBA buffer is shorter than 10x10 pixels requires (100 < 400).");
    // Both entry points have to check the length themselves: 10 * 10 * 4 = 400 bytes are needed.
    EXPECT_EQ(test::Failure([&] { CompositeInspection::InspectAlpha(short100, 10, 10); }),
              "argument(rgba): RGBA buffer is shorter than 10x10 pixels requires (100 < 400).");
    // Negative sizes are taken as unsigned, so they need more than any buffer holds.
    EXPECT_EQ(test::Failure([&] { CompositeInspection::InspectAlpha(short100, -1, 1); }),
              "argument(rgba): RGBA buffer is shorter than -1x1 pixels requires (100 < 17179869180).");
    // Bytes past the needed ones are ignored.
    EXPECT_EQ(CompositeInspection::InspectAlpha(short100, 5, 5).Total, 25);
}

TEST(CompositeInspection, ParallelBandsCountLikeOneSerialPass) {
    const std::vector<uint8_t> image = test::NoiseImage(640, 480, 7);
    const RgbaStatistics parallel = CompositeInspection::InspectRgba(image, 640, 480, true);
    // Forces serial execution from here to the end of the scope, so the parallel result has to be
    // computed before this line.
    const ScopedForceSerial serial;
    const RgbaStatistics single = CompositeInspection::InspectRgba(image, 640, 480, true);
    // Compared for equality and not within a tolerance, so the way the rows are split must not
    // influence the merged result.
    EXPECT_EQ(parallel.Channels, single.Channels);
    EXPECT_EQ(parallel.Alpha, single.Alpha);
    int64_t counted = 0;
    // Each pixel lands in exactly one luminance bin, so the bins add up to 640 * 480 = 307,200. A
    // row skipped or counted twice at a band's edge would change the sum.
    for (int32_t bin : parallel.Channels[4].Histogram) counted += bin;
    EXPECT_EQ(counted, 640 * 480);
}

TEST(CompositeInspection, ChannelLabels) {
    EXPECT_EQ(ImageInspectionReport::ChannelLabel(0), "Red");
    EXPECT_EQ(ImageInspectionReport::ChannelLabel(4), "Luminance");
    // An index outside 0..4 yields an empty label and no error.
    EXPECT_EQ(ImageInspectionReport::ChannelLabel(5), "");
    EXPECT_EQ(ImageInspectionReport::ChannelLabel(-1), "");
}

}  // namespace
}  // namespace zamo
