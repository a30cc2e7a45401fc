/*
 * Checks the values behind the HDR toning dialog: how setters limit them, how presets and the
 * method index change them, and how they travel to and from the PSD record. BuildData turns the
 * model into a record and LoadFromData reads one back, so the round trip tests feed one model's
 * record to a second model. Confirm stores such a record as the result, while Cancel closes
 * without one. Change notices are collected by running an action under a temporary subscription.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "shell/filters/HdrToningDialogViewModel.h"

namespace zamo {
namespace {

// Runs the action and returns the property names raised during it, in order and with repeats. The
// subscription ends with the function, so later changes are not recorded.
std::vector<std::string> Notices(HdrToningDialogViewModel& model, const std::function<void()>& act) {
    std::vector<std::string> names;
    const ScopedSubscription listen(model.PropertyChanged,
                                    [&names](std::string_view name) { names.emplace_back(name); });
    act();
    return names;
}

TEST(HdrToningDialogViewModelTest, ValuesAreClampedAndTinyChangesIgnored) {
    HdrToningDialogViewModel model;
    // Pairs a setter with its getter as member pointers, so one loop can push a value past a limit
    // and read back what was stored.
    struct Case {
        void (HdrToningDialogViewModel::*Set)(double);
        double (HdrToningDialogViewModel::*Get)() const;
        double Given, Stored;
    };
    for (const Case& c :
         {Case{&HdrToningDialogViewModel::SetExposure, &HdrToningDialogViewModel::Exposure, 7, 5},
          Case{&HdrToningDialogViewModel::SetExposure, &HdrToningDialogViewModel::Exposure, -9, -5},
          Case{&HdrToningDialogViewModel::SetGamma, &HdrToningDialogViewModel::Gamma, 0, 0.1},
          Case{&HdrToningDialogViewModel::SetEdgeGlowRadius, &HdrToningDialogViewModel::EdgeGlowRadius, 0, 1},
          Case{&HdrToningDialogViewModel::SetEdgeGlowStrength, &HdrToningDialogViewModel::EdgeGlowStrength, 9, 5},
          Case{&HdrToningDialogViewModel::SetDetail, &HdrToningDialogViewModel::Detail, -5, 0},
          Case{&HdrToningDialogViewModel::SetShadowHighlight, &HdrToningDialogViewModel::ShadowHighlight, 101, 100}}) {
        (model.*c.Set)(c.Given);
        EXPECT_EQ((model.*c.Get)(), c.Stored) << c.Given;
    }
    // The rows above left exposure at -5. The next checks need it at its default of 0.23.
    model.ResetToDefaults();
    // 0.23005 is only 0.00005 away from the stored 0.23, which counts as no change and raises
    // nothing.
    EXPECT_TRUE(Notices(model, [&] { model.SetExposure(0.23005); }).empty());
    EXPECT_TRUE(Notices(model, [&] { model.SetExposure(std::nan("")); }).empty());
    EXPECT_EQ(Notices(model, [&] { model.SetExposure(0.5); }), std::vector<std::string>{"Exposure"});
    // Only exposure differed from its default, yet the reset announces the whole set and not just
    // what changed.
    EXPECT_EQ(Notices(model, [&] { model.ResetToDefaults(); }).size(), 13u);
}

TEST(HdrToningDialogViewModelTest, PresetsSetTheirValuesAndKeepTheOthers) {
    HdrToningDialogViewModel model;
    EXPECT_FALSE(model.IsExposureVisible());
    const std::vector<std::string> notices = Notices(model, [&] { model.SetSelectedPreset("High Contrast"); });
    // The preset's own name is announced before the notices for the values it sets.
    EXPECT_EQ(notices.front(), "SelectedPreset");
    EXPECT_EQ(notices.size(), 12u);
    EXPECT_EQ(model.SelectedMethodIndex(), 3);
    EXPECT_TRUE(model.IsLocalAdaptationVisible());
    model.SetSelectedPreset("Default");
    EXPECT_EQ(model.SelectedMethodIndex(), 1);
    EXPECT_EQ(model.Exposure(), 0);
    EXPECT_EQ(model.Gamma(), 1);
    EXPECT_EQ(model.EdgeGlowRadius(), 24);
    EXPECT_EQ(model.EdgeGlowStrength(), 1.5);
    EXPECT_EQ(model.Detail(), 40);
    EXPECT_EQ(model.ShadowHighlight(), 50);
    EXPECT_TRUE(model.IsExposureVisible());
    EXPECT_FALSE(model.IsLocalAdaptationVisible());
    // "Custom" carries no values, so the method and detail set by "Default" remain.
    model.SetSelectedPreset("Custom");
    EXPECT_EQ(model.SelectedMethodIndex(), 1);
    EXPECT_EQ(model.Detail(), 40);
}

TEST(HdrToningDialogViewModelTest, MethodCodesMapBothWaysAndTheRecordRoundTrips) {
    HdrToningDialogViewModel model;
    for (int32_t index = 0; index < 4; ++index) {
        model.SetSelectedMethodIndex(index);
        // The record stores a method code, not the list index; index 0 is code 2, for example.
        // Going out and back through a second model proves that the two mappings are inverses for
        // the four entries.
        const psd::PsdHdrToning::Data data = model.BuildData();
        HdrToningDialogViewModel loaded;
        loaded.LoadFromData(&data);
        EXPECT_EQ(loaded.SelectedMethodIndex(), index) << "code " << data.Record.Method;
    }
    model.SetSelectedMethodIndex(0);
    EXPECT_EQ(model.MethodId(), 2u);

    model.SetSelectedPreset("High Contrast");
    model.SetExposure(-1.25);
    model.SetGamma(2.2);
    const psd::PsdHdrToning::Data data = model.BuildData();
    EXPECT_EQ(data.Record.Version, 3u);
    EXPECT_EQ(*data.Record.Points, (std::vector<psd::PsdHdrToning::HdrtPoint>{{0, 0}, {255, 255}}));
    EXPECT_EQ(*data.Record.CornerFlags, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(data.Record.Reserved->size(), 8u);
    ASSERT_TRUE(data.Extra);
    EXPECT_EQ(data.Extra->Version, 6u);
    EXPECT_EQ(data.Extra->Reserved6->size(), 6u);
    HdrToningDialogViewModel loaded;
    loaded.LoadFromData(&data);
    EXPECT_EQ(loaded.SelectedPreset(), "High Contrast");
    // The record holds floats, so a value such as 2.2 does not come back as the same double and is
    // compared with float tolerance.
    EXPECT_FLOAT_EQ(loaded.Exposure(), -1.25);
    EXPECT_FLOAT_EQ(loaded.Gamma(), 2.2f);
    EXPECT_FLOAT_EQ(loaded.EdgeGlowRadius(), 24);
    EXPECT_FLOAT_EQ(loaded.EdgeGlowStrength(), 1.5);
    EXPECT_FLOAT_EQ(loaded.Detail(), 40);
    EXPECT_FLOAT_EQ(loaded.ShadowHighlight(), 50);

    // A record without a preset name is custom; its values are kept as read.
    psd::PsdHdrToning::Data bare = data;
    bare.Record.PresetName.clear();
    // 9 is beyond the limit of 5 that SetExposure applies. Loading bypasses that limit, so the
    // record's value is shown unchanged.
    bare.Record.Exposure = 9;
    bare.Extra.reset();
    loaded.LoadFromData(&bare);
    EXPECT_EQ(loaded.SelectedPreset(), "Custom");
    EXPECT_EQ(loaded.Exposure(), 9);
    EXPECT_FLOAT_EQ(loaded.Detail(), 40) << "no extra record: detail stays";
    // A null record puts the defaults back, including the "Linear" preset.
    loaded.LoadFromData(nullptr);
    EXPECT_EQ(loaded.SelectedPreset(), "Linear");
    EXPECT_EQ(loaded.Exposure(), 0.23);
}

TEST(HdrToningDialogViewModelTest, OkKeepsTheRecordAndCancelNone) {
    HdrToningDialogViewModel model;
    int closes = 0;
    model.RequestClose.Subscribe([&closes] { ++closes; });
    model.SetDetail(77);
    model.Cancel();
    // Cancel still raises RequestClose; what it leaves out is the result.
    EXPECT_FALSE(model.Result());
    model.ResetToDefaults();
    model.Confirm();
    ASSERT_TRUE(model.Result());
    // OK after Reset gives the defaults.
    EXPECT_EQ(model.Result()->Record.PresetName, "Linear");
    EXPECT_EQ(model.Result()->Record.Method, 2u);
    EXPECT_EQ(model.Result()->Record.Exposure, 0.23f);
    EXPECT_EQ(model.Result()->Extra->Float1, 20.0f);
    // One close from Cancel and one from Confirm. The reset in between adds none.
    EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace zamo
