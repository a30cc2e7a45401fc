#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/filters/AdjustmentLayerDialogs.h"

namespace zamo {
namespace {

// Each kind's sliders open at the layer's own settings, on the scale the
// layer keeps them, and the values they are moved to become those settings,
// the others of the layer kept as they were.
TEST(AdjustmentLayerDialogsTest, SlidersOpenAtTheLayersSettingsAndGiveThemBack) {
    struct Case {
        AdjustmentKind Kind;
        std::function<void(Adjustment&)> Own;
        std::vector<double> Opened;
        std::vector<double> Moved;
        std::function<void(Adjustment&)> Expected;
    };
    const std::vector<Case> cases{
        {AdjustmentKind::HueSaturation,
         [](Adjustment& a) {
             a.Hue = -20;
             a.Saturation = 35;
             a.Colorize = true;
         },
         {-20, 35, 0},
         {170, -100, 42},
         [](Adjustment& a) {
             a.Hue = 170;
             a.Saturation = -100;
             a.Lightness = 42;
         }},
        {AdjustmentKind::BrightnessContrast,
         [](Adjustment& a) { a.Brightness = 140; },
         {140, 0},
         {-150, -50},
         [](Adjustment& a) {
             a.Brightness = -150;
             a.Contrast = -50;
         }},
        {AdjustmentKind::Vibrance,
         [](Adjustment& a) { a.VibranceSaturation = 10; },
         {0, 10},
         {60, -5},
         [](Adjustment& a) {
             a.Vibrance = 60;
             a.VibranceSaturation = -5;
         }},
        {AdjustmentKind::BlackWhite,
         [](Adjustment& a) { a.UseTint = true; },
         {40, 60, 40, 60, 20, 80},
         {-200, 300, 0, 1, 2, 3},
         [](Adjustment& a) { a.BlackWhiteWeights = {-200, 300, 0, 1, 2, 3}; }},
        {AdjustmentKind::ColorBalance,
         [](Adjustment& a) {
             a.MidtonesBalance = {5, -6, 7};
             a.PreserveLuminosity = true;
         },
         {0, 0, 0, 5, -6, 7, 0, 0, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, -100},
         [](Adjustment& a) {
             a.ShadowsBalance = {1, 2, 3};
             a.MidtonesBalance = {4, 5, 6};
             a.HighlightsBalance = {7, 8, -100};
         }},
        {AdjustmentKind::PhotoFilter,
         [](Adjustment& a) {
             a.Density = 25;
             a.FilterColor = std::vector<uint8_t>{236, 138};
             a.PreserveLuminosity = true;
         },
         {25, 236, 138, 255},
         {80, 0, 90, 200},
         [](Adjustment& a) {
             a.Density = 80;
             a.FilterColor = std::vector<uint8_t>{0, 90, 200};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        Adjustment own;
        own.Kind = c.Kind;
        c.Own(own);
        const auto sliders = AdjustmentLayerDialogs::SlidersFor(own);
        ASSERT_TRUE(sliders);
        std::vector<double> opened;
        for (const AdjustmentParam& param : sliders->Schema.Params) {
            opened.push_back(param.DefaultValue);
            EXPECT_EQ(param.Step, 0) << param.Key;
        }
        EXPECT_EQ(opened, c.Opened);
        if (c.Kind != AdjustmentKind::PhotoFilter)  // a missing channel is filled in
            EXPECT_EQ(sliders->Settings(opened), own) << "the sliders as they opened change nothing";
        Adjustment expected = own;
        c.Expected(expected);
        EXPECT_EQ(sliders->Settings(c.Moved), expected);
    }
    // Curves has its own dialog; the kinds without settings here have none.
    for (const AdjustmentKind kind : {AdjustmentKind::Curves, AdjustmentKind::GradientMap, AdjustmentKind::ChannelMixer,
                                      AdjustmentKind::SelectiveColor}) {
        Adjustment other;
        other.Kind = kind;
        EXPECT_FALSE(AdjustmentLayerDialogs::SlidersFor(other)) << static_cast<int>(kind);
    }
}

}  // namespace
}  // namespace zamo
