/*
 * Checks the default contour, the default and fallback gradients, and the ordering of gradient
 * stops before sampling. The sorting function hands back the very pointer it was given when both
 * stop lists are in order. Otherwise it builds a new gradient in which the stops are sorted and
 * paired with their midpoints, and the source stays untouched.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "document/Contours.h"
#include "document/GradientStopOrder.h"

namespace zamo {
namespace {

TEST(ContoursTest, LinearContourIsTheIdentityUnderItsName) {
    // A blank name, made of nothing or of whitespace, becomes "Linear". Any other name is kept as
    // given, outer spaces included, so " Cone " is not trimmed.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "Linear"}, {"   ", "Linear"}, {"\t\n", "Linear"}, {"Gloss", "Gloss"}, {" Cone ", " Cone "}};
    for (const auto& [name, expected] : cases) {
        const ContourPtr contour = Contours::LinearContour(name);
        ASSERT_TRUE(contour);
        EXPECT_EQ(contour->Name, expected);
        EXPECT_EQ(contour->Points, (std::vector<PointF>{{0, 0}, {1, 1}}));
    }
    EXPECT_EQ(Contours::LinearContour()->Name, "Linear");
    EXPECT_NE(Contours::LinearContour(), Contours::LinearContour());  // a new object every time
}

TEST(GradientDefTest, DefaultsAndTheBlackToWhiteFallback) {
    const GradientDef empty;
    EXPECT_TRUE(empty.ColorStops.empty() && empty.ColorStopMidpoints.empty() && empty.TransparencyStops.empty() &&
                empty.TransparencyStopMidpoints.empty());
    EXPECT_EQ(empty.Midpoint, 0);
    EXPECT_EQ(empty.Scale, 0);
    EXPECT_EQ(empty.GradientType, static_cast<uint32_t>(GradientStyle::Linear));

    const GradientDef fallback = GradientDef::BlackToWhite(static_cast<uint32_t>(GradientStyle::Radial));
    EXPECT_EQ(fallback.ColorStops, (std::vector<GradientColorStop>{{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}}));
    EXPECT_TRUE(fallback.TransparencyStops.empty());
    EXPECT_EQ(fallback.GradientType, 1u);
}

TEST(GradientStopOrderTest, NullGradientIsAnArgumentError) {
    try {
        GradientStopOrder::SortedForSampling(nullptr);
        FAIL() << "expected ArgumentNullError";
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "gradient");
    }
}

TEST(GradientStopOrderTest, SortedGradientIsReturnedItself) {
    auto gradient = std::make_shared<GradientDef>();
    // Two stops share location 2048: equal neighbours count as sorted. The gradient has no
    // midpoints either, and that alone does not cause a copy.
    gradient->ColorStops = {{0, {1, 1, 1, 255}}, {2048, {2, 2, 2, 255}}, {2048, {3, 3, 3, 255}}, {4096, {}}};
    gradient->TransparencyStops = {{0, 255}, {4096, 0}};
    const GradientPtr shared = gradient;
    EXPECT_EQ(GradientStopOrder::SortedForSampling(shared), shared);
    const GradientPtr empty = std::make_shared<GradientDef>();
    EXPECT_EQ(GradientStopOrder::SortedForSampling(empty), empty);
}

TEST(GradientStopOrderTest, UnsortedStopsAreSortedStablyWithTheirOwnMidpoints) {
    auto source = std::make_shared<GradientDef>();
    // Midpoints belong to stops by index, so they must move with them. The colour's first
    // component tells the two stops at 1000 apart: 1 comes before 3 in the source and has to stay
    // before it.
    source->ColorStops = {{4096, {9, 0, 0, 255}}, {1000, {1, 0, 0, 255}}, {0, {2, 0, 0, 255}}, {1000, {3, 0, 0, 255}}};
    source->ColorStopMidpoints = {10, 20, 30};  // the fourth stop has none
    source->TransparencyStops = {{0, 255}, {4096, 128}};
    source->Midpoint = 40;
    source->Angle = 90;
    source->Scale = 150;
    source->GradientType = 3;
    source->Noise = GradientNoise{};
    source->Noise->Seed = 77;
    // A copy by value, so the checks at the end can show that sorting did not write through the
    // shared pointer.
    const GradientDef before = *source;

    const GradientPtr sorted = GradientStopOrder::SortedForSampling(source);
    ASSERT_NE(sorted, source);
    EXPECT_EQ(sorted->ColorStops,
              (std::vector<GradientColorStop>{
                  {0, {2, 0, 0, 255}}, {1000, {1, 0, 0, 255}}, {1000, {3, 0, 0, 255}}, {4096, {9, 0, 0, 255}}}));
    // The source pairs are 4096 with 10, the first 1000 with 20, 0 with 30, and the second 1000
    // with none. Sorted by location that reads 30, 20, 50, 10. The gap is filled with 50, not with
    // the gradient's own Midpoint of 40.
    EXPECT_EQ(sorted->ColorStopMidpoints, (std::vector<int32_t>{30, 20, 50, 10}));
    // Already in order, but every stop now carries its midpoint.
    EXPECT_EQ(sorted->TransparencyStops, source->TransparencyStops);
    EXPECT_EQ(sorted->TransparencyStopMidpoints, (std::vector<int32_t>{50, 50}));
    EXPECT_EQ(sorted->Midpoint, 40);
    EXPECT_EQ(sorted->Angle, 90);
    EXPECT_EQ(sorted->Scale, 150);
    EXPECT_EQ(sorted->GradientType, 3u);
    EXPECT_EQ(sorted->Noise, before.Noise);

    EXPECT_EQ(source->ColorStops, before.ColorStops);
    EXPECT_EQ(source->ColorStopMidpoints, before.ColorStopMidpoints);
    EXPECT_EQ(source->TransparencyStopMidpoints, before.TransparencyStopMidpoints);
}

TEST(GradientStopOrderTest, UnsortedTransparencyAloneMakesANewGradient) {
    auto source = std::make_shared<GradientDef>();
    source->ColorStops = {{0, {}}, {4096, {}}};
    source->ColorStopMidpoints = {70};
    source->TransparencyStops = {{3000, 10}, {100, 20}};
    source->TransparencyStopMidpoints = {25, 75};
    const GradientPtr sorted = GradientStopOrder::SortedForSampling(source);
    ASSERT_NE(sorted, source);
    // The colour stops were in order already, but the new gradient still fills their list up to
    // one midpoint per stop: 70 is kept and 50 is added.
    EXPECT_EQ(sorted->ColorStopMidpoints, (std::vector<int32_t>{70, 50}));
    EXPECT_EQ(sorted->TransparencyStops, (std::vector<GradientTransparencyStop>{{100, 20}, {3000, 10}}));
    EXPECT_EQ(sorted->TransparencyStopMidpoints, (std::vector<int32_t>{75, 25}));
}

}  // namespace
}  // namespace zamo
