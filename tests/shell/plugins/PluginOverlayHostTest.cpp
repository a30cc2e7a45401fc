/*
 * Checks how the overlay host deals with overlays that throw, and how colours and coordinates are
 * vetted before drawing. The first test passes a canvas that ignores all drawing to DrawAll and
 * switches one overlay between failing and working while a second one keeps drawing. The host is
 * static, so that test clears it before and after.
 */
#include "shell/plugins/PluginOverlayHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zamo {
namespace {

class NullCanvas final : public IOverlayCanvas {
public:
    void FillRectangle(double, double, double, double, std::span<const uint8_t>) override {}
    void DrawLine(double, double, double, double, std::span<const uint8_t>, double) override {}
    void DrawEllipse(double, double, double, double, std::span<const uint8_t>, double, bool) override {}
    void DrawText(double, double, const std::string&, std::span<const uint8_t>) override {}
};

class Overlay final : public IOverlayPlugin {
public:
    explicit Overlay(std::string id) : id_(std::move(id)) {}
    std::string Id() const override { return id_; }
    // The call is counted before it may throw, so draws gives the attempts and not the successes.
    void Draw(OverlayContext&) override {
        ++draws;
        if (failing) throw std::runtime_error("boom");
    }
    bool failing = false;
    int draws = 0;

private:
    std::string id_;
};

TEST(PluginOverlayHostTest, ThreeFailuresInARowDisableAnOverlayAndASuccessResetsTheCount) {
    PluginOverlayHost::Clear();
    auto flaky = std::make_shared<Overlay>("flaky");
    auto steady = std::make_shared<Overlay>("steady");
    ASSERT_TRUE(PluginOverlayHost::Register(flaky));
    ASSERT_TRUE(PluginOverlayHost::Register(steady));
    EXPECT_FALSE(PluginOverlayHost::Register(flaky));
    NullCanvas canvas;
    OverlayContext context{canvas, 100, 100, 1};

    flaky->failing = true;
    // Two failures are one short of the limit: each round reports the overlay but keeps it.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(PluginOverlayHost::DrawAll(context).size(), 1u);
    flaky->failing = false;
    EXPECT_TRUE(PluginOverlayHost::DrawAll(context).empty());
    flaky->failing = true;
    std::vector<OverlayFailure> last;
    // Had the success not reset the count, the first of these rounds would be the third failure.
    // The overlay would then be gone and the last round would report nothing.
    for (int i = 0; i < 3; ++i) last = PluginOverlayHost::DrawAll(context);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].Id, "flaky");
    EXPECT_EQ(last[0].Message, "boom");
    EXPECT_TRUE(last[0].Disabled);
    ASSERT_EQ(PluginOverlayHost::Overlays().size(), 1u);
    EXPECT_EQ(PluginOverlayHost::Overlays()[0], steady);
    // The other overlay went on drawing throughout.
    EXPECT_EQ(steady->draws, 6);
    EXPECT_TRUE(PluginOverlayHost::Unregister("steady"));
    EXPECT_FALSE(PluginOverlayHost::Unregister("steady"));
    PluginOverlayHost::Clear();
}

TEST(PluginOverlayHostTest, CanvasChecksRefuseShortColoursAndWildCoordinates) {
    const uint8_t three[] = {1, 2, 3};
    const uint8_t five[] = {1, 2, 3, 4, 5};
    const uint8_t two[] = {1, 2};
    // Three bytes are taken as an opaque colour, bytes beyond the fourth are ignored, and fewer
    // than three are refused.
    EXPECT_EQ(OverlayCanvasChecks::Rgba(three), (std::array<uint8_t, 4>{1, 2, 3, 255}));
    EXPECT_EQ(OverlayCanvasChecks::Rgba(five), (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_THROW(OverlayCanvasChecks::Rgba(two), OverlayDrawError);
    EXPECT_EQ(OverlayCanvasChecks::Coordinate(-5000), -5000);
    // NaN is tried on its own because it compares false with every bound, so a simple range test
    // could let it through.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e9})
        EXPECT_THROW(OverlayCanvasChecks::Coordinate(bad), OverlayDrawError) << bad;
}

}  // namespace
}  // namespace zamo
