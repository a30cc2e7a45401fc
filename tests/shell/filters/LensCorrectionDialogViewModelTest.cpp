/*
 * Checks the lens correction dialog: which coefficients a profile gives, which settings are
 * refused, and what Apply does with a document. Setters store what they are given, TryValidate
 * judges it, and Apply validates first and then looks at the document and its active layer. With
 * valid settings and an editable raster layer, Apply keeps the profile and scale for the session
 * and reports that rendering is unavailable. Pixels, history and the open dialog stay as they
 * were. The last test opens the dialog through the tool command.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter/LensProfile.h"
#include "shell/filters/FilterDialogCommands.h"
#include "shell/filters/LensCorrectionDialogViewModel.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class LensCorrectionDialogViewModelTest : public test::ToolsViewModelTest {
protected:
    // Collects the property names raised while the change runs; the subscription ends on return.
    std::vector<std::string> Notices(LensCorrectionDialogViewModel& model, const std::function<void()>& change) {
        std::vector<std::string> names;
        const ScopedSubscription heard(model.PropertyChanged, [&](std::string_view name) { names.emplace_back(name); });
        change();
        return names;
    }
};

TEST_F(LensCorrectionDialogViewModelTest, StartsOnTheGenericProfileAndFollowsTheFocalLength) {
    // No document is needed for the profile and its summary, so the model is built on a null
    // engine here.
    LensCorrectionDialogViewModel model(nullptr, i18n_);
    const LensProfile at35 = LensProfile::Generic(35);
    EXPECT_TRUE(model.IsGenericProfile());
    EXPECT_EQ(model.K1(), at35.K1());
    EXPECT_EQ(model.K2(), at35.K2());
    EXPECT_EQ(model.Scale(), 1.0);
    EXPECT_EQ(model.ProfileSummary(), at35.Name() + " \u00B7 scale 1\u00D7");

    model.SetFocalLength35mm(20);
    // Under the generic profile, a new focal length replaces the coefficients at once.
    EXPECT_EQ(model.K1(), LensProfile::Generic(20).K1());
    // No generic profile for 0: the coefficients stay, the summary says so.
    const double k1 = model.K1();
    model.SetFocalLength35mm(0);
    EXPECT_EQ(model.K1(), k1);
    EXPECT_EQ(model.ProfileSummary(), "Invalid profile \u00B7 scale 1\u00D7");

    // The manual lens keeps the last generic coefficients and is named at once.
    model.SetFocalLength35mm(50);
    // Taken after the focal length of 50 made the profile valid again, so it is the set that the
    // manual lens must inherit.
    const double generic50 = model.K1();
    const auto names = Notices(model, [&] { model.SetSelectedProfileIndex(1); });
    // Order and number of the notices are left open; both names only have to be among them.
    EXPECT_NE(std::find(names.begin(), names.end(), "ProfileSummary"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "IsGenericProfile"), names.end());
    EXPECT_EQ(model.K1(), generic50);
    model.SetScale(2.345);
    EXPECT_EQ(model.ProfileSummary(), "Manual lens \u00B7 scale 2.35\u00D7");
    // 2.5 is over the limit of 2 for a coefficient. The setter takes it, and the summary alone
    // shows that the profile no longer holds.
    model.SetK1(2.5);
    EXPECT_EQ(model.ProfileSummary(), "Invalid profile \u00B7 scale 2.35\u00D7");
}

TEST_F(LensCorrectionDialogViewModelTest, ValidationReportsTheFirstFailingRule) {
    // The editor loads the language the status line is read in.
    const auto vm = MakeViewModel();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows with an empty error sit on the limits: 2 and -2 for the coefficients, 0.1 and 4 for
    // the scale are still allowed, while 2.0000001, 4.01 and 0.09 are not. The row with a bad K2
    // and a bad P1 expects the K2 text, so checking stops at the first failure.
    const struct {
        int32_t Index;
        double Focal, K1, K2, P1, P2, Scale;
        const char* Error;
    } cases[] = {
        {1, 35, 0, 0, 0, 0, 1, ""},
        {1, 35, 2.0, -2.0, 0, 0, 4.0, ""},
        {1, 35, 0, 0, 0, 0, 0.1, ""},
        {2, 35, 0, 0, 0, 0, 1, "Profile selection is invalid."},
        {-1, 35, 0, 0, 0, 0, 1, "Profile selection is invalid."},
        {1, 0, 0, 0, 0, 0, 1, "Focal length must be a finite positive number."},
        {1, nan, 0, 0, 0, 0, 1, "Focal length must be a finite positive number."},
        {1, 35, 2.0000001, 0, 0, 0, 1, "K1 must be finite and at most 2 in magnitude."},
        {1, 35, 0, nan, inf, 0, 1, "K2 must be finite and at most 2 in magnitude."},
        {1, 35, 0, 0, -3, 0, 1, "P1 must be finite and at most 2 in magnitude."},
        {1, 35, 0, 0, 0, inf, 1, "P2 must be finite and at most 2 in magnitude."},
        {1, 35, 0, 0, 0, 0, 4.01, "Scale must be a finite number in 0.1..4."},
        {1, 35, 0, 0, 0, 0, 0.09, "Scale must be a finite number in 0.1..4."},
        {1, 35, 0, 0, 0, 0, nan, "Scale must be a finite number in 0.1..4."},
    };
    for (const auto& c : cases) {
        LensCorrectionDialogViewModel model(nullptr, i18n_);
        // The setters accept values outside the rules, NaN and infinity included. Refusing them is
        // left to TryValidate.
        model.SetSelectedProfileIndex(c.Index);
        model.SetFocalLength35mm(c.Focal);
        model.SetK1(c.K1);
        model.SetK2(c.K2);
        model.SetP1(c.P1);
        model.SetP2(c.P2);
        model.SetScale(c.Scale);
        // Starts with leftover text to show that a successful validation empties it.
        std::string error = "stale";
        EXPECT_EQ(model.TryValidate(error), c.Error[0] == '\0') << c.Error;
        EXPECT_EQ(error, c.Error);
        model.Apply();
        // Holds for the valid rows too: the model has no engine, so their Apply passes validation
        // and then fails on the document.
        EXPECT_TRUE(model.HasError());
        // Valid settings without a document fail on the document.
        EXPECT_EQ(model.StatusMessage(), c.Error[0] ? c.Error : "Lens correction needs an open document.");
    }
}

TEST_F(LensCorrectionDialogViewModelTest, ApplyChecksTheActiveLayerAndNeverChangesTheDocument) {
    auto vm = MakeViewModel();
    auto engine = OpenDocument(*vm, 12, 8);
    Document& document = MutableEngine(engine).MutableDocument();
    // A copy of the bytes, taken before Apply is tried, for the comparison at the end.
    const std::vector<uint8_t> pixels = document.ActiveLayerRef()->Pixels.Bytes();
    const int32_t entries = engine->HistoryLen();
    LensCorrectionDialogViewModel model(engine, i18n_);
    int closes = 0;
    const ScopedSubscription closed(model.RequestClose, [&] { ++closes; });

    // A transparency lock does not matter.
    document.ActiveLayerRef()->LockFlags = LayerLockFlags::Transparency;
    model.ApplyCommand().Execute({});
    EXPECT_FALSE(model.HasError());
    // Unavailable is a state apart from an error: the settings were accepted and are kept as the
    // last profile and scale, but nothing is rendered.
    EXPECT_TRUE(model.IsUnavailable());
    EXPECT_EQ(model.StatusMessage(),
              "Lens correction settings are valid, but this build has no lens-distortion render path for the active "
              "layer; the settings were kept for the session.");
    ASSERT_TRUE(model.LastProfile());
    EXPECT_EQ(model.LastProfile()->Name(), LensProfile::Generic(35).Name());
    EXPECT_EQ(model.LastScale(), 1.0);

    // Replaces the transparency lock with the paint lock, which does block the correction. The
    // failed Apply must also clear the unavailable state left by the one before.
    document.ActiveLayerRef()->LockFlags = LayerLockFlags::Paint;
    model.Apply();
    EXPECT_TRUE(model.HasError());
    EXPECT_FALSE(model.IsUnavailable());
    EXPECT_EQ(model.StatusMessage(), "Lens correction needs an editable raster layer.");
    document.ActiveLayerRef()->LockFlags = LayerLockFlags::None;
    // The lock is lifted first, so that the layer type is the only reason left for the refusal.
    document.ActiveLayerRef()->Type = LayerType::Group;
    model.Apply();
    EXPECT_EQ(model.StatusMessage(), "Lens correction needs an editable raster layer.");
    document.ActiveLayerRef()->Type = LayerType::Raster;

    // Three Apply calls have run by now, one accepted and two refused, and none may have touched
    // the pixels or the history.
    EXPECT_EQ(document.ActiveLayerRef()->Pixels.Bytes(), pixels);
    EXPECT_EQ(engine->HistoryLen(), entries);
    EXPECT_EQ(closes, 0) << "Apply keeps the dialog open";
    model.CancelCommand().Execute({});
    EXPECT_EQ(closes, 1);
}

TEST_F(LensCorrectionDialogViewModelTest, TheToolOpensTheDialogOnTheActiveDocument) {
    auto vm = MakeViewModel();
    test::ScriptedApplicationDialogs dialogs;
    vm->Context().SetApplicationDialogHost(&dialogs);
    FilterDialogCommands::Install(vm->Context());
    auto engine = OpenDocument(*vm, 6, 6);
    // This answer runs while the dialog is open, which is the one moment when the lens tool can be
    // seen as the current tool.
    dialogs.LensCorrectionAnswer = [&](LensCorrectionDialogViewModel& model) {
        EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::LensCorrection);
        model.Apply();
        EXPECT_TRUE(model.IsUnavailable());
    };
    vm->Features().ToolsFeature().OpenLensCorrectionCommand().Execute({});
    // The dialog is opened from queued work, so the answer above has not run until the queue is
    // drained.
    ui_.RunPending();
    EXPECT_TRUE(dialogs.LensCorrection);
    EXPECT_NE(vm->Features().ToolsFeature().CurrentTool(), ToolKind::LensCorrection);
    // dialogs is declared after vm and destroyed before it, so the context must give up the
    // pointer here.
    vm->Context().SetApplicationDialogHost(nullptr);
}

}  // namespace
}  // namespace zamo
