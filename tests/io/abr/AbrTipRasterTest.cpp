/*
 * Checks how brush samples become 8-bit masks: depth conversion, the fallback for unusable data,
 * and the reduction of samples beyond the edge cap. Problems are reported through the warnings
 * list the caller passes in, while a usable tile still comes back.
 */
#include "io/abr/AbrTipRaster.h"

#include <gtest/gtest.h>

namespace zamo::abr {
namespace {

TEST(AbrTipRasterTest, SamplesBecomeMasksOfTheirDeclaredSize) {
    std::vector<std::string> warnings;
    // 16-bit 0x8000 is 127.502 of 255.
    const AbrSampleTile wide = AbrTipRaster::SampleTile(AbrSample{"", 2, 1, 16, {0x80, 0x00, 0xFF, 0xFF}}, warnings);
    // The last number is the longer edge of the sample itself; the large sample below keeps 5000
    // there although its mask shrinks to 2500.
    EXPECT_EQ(wide, (AbrSampleTile{{128, 255}, 2, 1, 2}));
    const AbrSampleTile narrow = AbrTipRaster::SampleTile(AbrSample{"", 3, 1, 8, {0, 7, 255}}, warnings);
    EXPECT_EQ(narrow, (AbrSampleTile{{0, 7, 255}, 3, 1, 3}));
    EXPECT_TRUE(warnings.empty());
    // Too little data, or a depth the format does not use: a 1 px dot.
    for (const AbrSample& bad : {AbrSample{"", 4, 4, 8, {1, 2}}, AbrSample{"", 1, 1, 12, {1, 2}}}) {
        std::vector<std::string> noted;
        EXPECT_EQ(AbrTipRaster::SampleTile(bad, noted), (AbrSampleTile{{0}, 1, 1, 1}));
        EXPECT_EQ(noted, std::vector<std::string>{
                             "file data is truncated, oversized or of unknown depth; replaced by a 1 px dot"});
    }
}

TEST(AbrTipRasterTest, LargeSamplesAreAreaAveragedToTheEdgeCap) {
    // 1000 x 2500 / 3000 = 833.3, which gives 833.
    EXPECT_EQ(AbrTipRaster::FitSize(3000, 1000, 2500), (std::pair<int32_t, int32_t>{2500, 833}));
    EXPECT_EQ(AbrTipRaster::FitSize(2500, 10, 2500), (std::pair<int32_t, int32_t>{2500, 10}));
    // The short edge would scale to 0.28 and is held at 1.
    EXPECT_EQ(AbrTipRaster::FitSize(9000, 1, 2500), (std::pair<int32_t, int32_t>{2500, 1}));
    // Columns alternate 0 and 255, so averaged pairs come out mid-grey.
    AbrSample sample{"", 5000, 2, 8, std::vector<uint8_t>(10000)};
    for (size_t i = 0; i < sample.Data.size(); i += 2) sample.Data[i] = 255;
    std::vector<std::string> warnings;
    const AbrSampleTile tile = AbrTipRaster::SampleTile(sample, warnings);
    EXPECT_EQ(tile.Width, 2500);
    EXPECT_EQ(tile.Height, 1);
    EXPECT_EQ(tile.Edge, 5000);
    // Each mask pixel averages a 2 x 2 area: (255 + 0 + 255 + 0) / 4 = 127.5, rounded up to 128.
    EXPECT_EQ(tile.Mask, std::vector<uint8_t>(2500, 128));
    EXPECT_EQ(warnings, std::vector<std::string>{"5000x2 px was downsampled to fit the 2500 px edge cap"});
}

}  // namespace
}  // namespace zamo::abr
