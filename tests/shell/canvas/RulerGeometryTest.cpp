#include "shell/canvas/RulerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zamo {
namespace {

using namespace RulerGeometry;

struct StepCase {
    double scale;
    double extent;
    double major;
};

TEST(RulerGeometryTest, MajorStepIsTheFirstCandidateSixtyFourDipApartWithinTheDocument) {
    const StepCase cases[] = {
        {1, 3000, 100}, {0.5, 3000, 200}, {40, 3000, 2},     {64, 3000, 1},        {0.5, 60, 50},
        {1, 0.5, 1},    {8, 3000, 10},    {0.25, 3000, 500}, {1e-9, 1e9, 1000000}, {0.001, 3000, 2500},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(SelectMajorStep(c.scale, c.extent), c.major) << c.scale << " " << c.extent;
}

TEST(RulerGeometryTest, TicksHoldMinorsOffTheMajorsThenMajorsInsideDocumentAndRuler) {
    // Scale 1 on a 3000-px document: majors every 100, minors every 20.
    const auto ticks = BuildTicks(1, 0, 450, 3000);
    std::vector<double> minors, majors;
    for (const RulerTick& t : ticks) (t.IsMajor ? majors : minors).push_back(t.DocumentValue);
    EXPECT_EQ(majors, (std::vector<double>{0, 100, 200, 300, 400}));
    ASSERT_EQ(minors.size(), 18u);
    EXPECT_EQ(minors.front(), 20);
    EXPECT_EQ(minors.back(), 440);
    for (double m : minors) EXPECT_NE(std::fmod(m, 100), 0) << m;
    // Minors come first, then majors, each ascending.
    EXPECT_FALSE(ticks.front().IsMajor);
    EXPECT_TRUE(ticks.back().IsMajor);

    // Panned right by 30 DIP: positions follow the pan, and nothing lies left
    // of the document's origin or beyond its far edge.
    const auto panned = BuildTicks(2, 30, 1000, 120);
    for (const RulerTick& t : panned) {
        EXPECT_GE(t.DocumentValue, 0);
        EXPECT_LE(t.DocumentValue, 120);
        EXPECT_DOUBLE_EQ(t.PositionDip, t.DocumentValue * 2 + 30);
    }
    EXPECT_EQ(panned.back(), (RulerTick{100, 230, true}));
}

TEST(RulerGeometryTest, SmallDocumentsAndBadInputsGiveFewOrNoTicks) {
    // A 60-px document at 0.5: step 50, minors 10 apart are 5 DIP, not drawn.
    const auto small = BuildTicks(0.5, 0, 500, 60);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_TRUE(small[0].IsMajor && small[1].IsMajor);
    EXPECT_EQ(small[1].DocumentValue, 50);

    EXPECT_TRUE(BuildTicks(0, 0, 100, 100).empty());
    EXPECT_TRUE(BuildTicks(1, 0, 0, 100).empty());
    EXPECT_TRUE(BuildTicks(1, 0, 100, 0).empty());
    EXPECT_TRUE(BuildTicks(std::nan(""), 0, 100, 100).empty());
    // Document entirely off the ruler.
    EXPECT_TRUE(BuildTicks(1, -500, 100, 100).empty());
    EXPECT_TRUE(BuildTicks(1, 200, 100, 100).empty());
}

TEST(RulerGeometryTest, LabelsAndPixelCentresRoundHalfToEven) {
    EXPECT_EQ(Label(2500), "2500");
    EXPECT_EQ(Label(1000000), "1000000");
    EXPECT_EQ(Label(2.5), "2");
    EXPECT_EQ(Label(3.5), "4");
    EXPECT_EQ(Label(-0.4), "0");
    EXPECT_EQ(PixelCentre(10.5), 10.5);
    EXPECT_EQ(PixelCentre(11.5), 12.5);
    EXPECT_EQ(PixelCentre(3.2), 3.5);
    EXPECT_TRUE(RulerTick({std::nan(""), 1, true}) == RulerTick({std::nan(""), 1, true}));
}

}  // namespace
}  // namespace zamo
