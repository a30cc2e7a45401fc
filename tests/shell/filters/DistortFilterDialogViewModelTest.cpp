/*
 * Checks that the shear and melt dialog shows, commits and takes back exactly what the filter
 * itself would produce. Each test builds a model on an engine service, changes its settings and
 * compares the active layer's bytes with the saved ones or with the filter run directly on a copy.
 * The preview writes into the layer without a history entry, Apply adds one entry, and every other
 * way of closing has to restore the saved bytes. A locked layer must stay untouched throughout.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "shell/filters/DistortFilterDialogViewModel.h"
#include "shell/filters/FilterDialogFixture.h"

namespace zamo {
namespace {

class DistortFilterDialogViewModelTest : public test::FilterDialogFixture {};

TEST(DistortFilterDialogIds, OnlyShearOpensShearAndTheParametersFollowTheFilter) {
    ManualUiDispatcher ui;
    auto service = std::make_shared<EngineService>(ui, 8, 8);
    struct Case {
        const char* Given;
        const char* Id;
        const char* Title;
        const char* Json;
    };
    // The id is matched exactly: "Shear" with a capital, an unknown name and an empty one all fall
    // back to melt. The seed 7 appears in melt's parameters only; shear has an axis and a
    // direction instead.
    for (const Case& c :
         {Case{"shear", "shear", "Shear / Kayd\xC4\xB1rma", R"({"amount":30,"horizontal":true,"direction":1})"},
          Case{"Shear", "melt", "Melt / Dikey Damlama", R"({"amount":30,"seed":7})"},
          Case{"twirl", "melt", "Melt / Dikey Damlama", R"({"amount":30,"seed":7})"},
          Case{"", "melt", "Melt / Dikey Damlama", R"({"amount":30,"seed":7})"}}) {
        SCOPED_TRACE(c.Given);
        DistortFilterDialogViewModel model(service, c.Given, 7);
        EXPECT_EQ(model.FilterId(), c.Id);
        EXPECT_EQ(model.Title(), c.Title);
        EXPECT_EQ(model.ShowAxisControls(), std::string(c.Id) == "shear");
        EXPECT_EQ(model.BuildParamsJson(), c.Json);
        // The models share one service, so each takes its preview back before the next is built.
        model.Cancel();
    }
    DistortFilterDialogViewModel shear(service, "shear", 7);
    // Reverse turns the direction from 1 into -1.
    shear.SetReverse(true);
    shear.SetHorizontal(false);
    shear.SetAmount(12);
    EXPECT_EQ(shear.BuildParamsJson(), R"({"amount":12,"horizontal":false,"direction":-1})");
    EXPECT_EQ(shear.AmountLabel(), "Shift Amount (px):");
    shear.Cancel();
}

// The drips the preview shows are the ones Apply commits, and both are the
// filter itself with the dialog's parameters.
TEST_F(DistortFilterDialogViewModelTest, PreviewAndCommitEqualTheFilterAppliedDirectly) {
    for (const char* id : {"melt", "shear"}) {
        SCOPED_TRACE(id);
        // The framework has already run SetUp once. Running it again gives each filter a new
        // document, with saved_ and entries_ to match, instead of the one the previous pass
        // edited.
        SetUp();
        DistortFilterDialogViewModel model(service_, id, 1234);
        model.SetAmount(9);
        const std::string parameters = model.BuildParamsJson();
        EXPECT_EQ(Target().Pixels.Bytes(), Filtered(id, parameters)) << "the preview";
        EXPECT_EQ(service_->HistoryLen(), entries_) << "a preview records nothing";
        int closes = 0;
        model.RequestClose.Subscribe([&closes] { ++closes; });
        model.Apply();
        EXPECT_TRUE(model.IsApplied());
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(Target().Pixels.Bytes(), Filtered(id, parameters)) << "the commit";
        EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
        model.Apply();
        model.CloseForHost();
        EXPECT_EQ(service_->HistoryLen(), entries_ + 1) << "a closed dialog does nothing more";
        EXPECT_EQ(closes, 1);
        // Undoing the single entry must lead back to the bytes from before the dialog opened, not
        // to the previewed ones.
        Mutable().History().Undo();
        EXPECT_EQ(Target().Pixels.Bytes(), saved_);
    }
}

TEST_F(DistortFilterDialogViewModelTest, EveryCloseButApplyGivesTheLayerItsBytesBack) {
    {
        DistortFilterDialogViewModel model(service_, "melt", 5);
        model.SetAmount(40);
        // If the preview had changed nothing, the restore checks below would pass without proving
        // anything.
        ASSERT_NE(Target().Pixels.Bytes(), saved_);
        model.SetIsPreviewEnabled(false);
        EXPECT_EQ(Target().Pixels.Bytes(), saved_) << "the preview switched off";
        // Switched on again so that the close has a preview to take back.
        model.SetIsPreviewEnabled(true);
        model.CloseForHost();  // the window's close button
        EXPECT_EQ(Target().Pixels.Bytes(), saved_);
        EXPECT_EQ(service_->HistoryLen(), entries_);
    }
    DistortFilterDialogViewModel model(service_, "shear", 5);
    model.SetIsPreviewEnabled(false);
    model.Apply();
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("shear", model.BuildParamsJson()))
        << "Apply applies also with the preview off";
}

TEST_F(DistortFilterDialogViewModelTest, ALockedLayerIsRefusedFromTheStart) {
    for (const bool whole : {true, false}) {
        // A new document for each kind of lock, so the first pass's lock doesn't carry over into
        // the second.
        SetUp();
        // The whole-layer lock, or the lock of the layer's transparency.
        Target().Locked = whole;
        if (!whole) Target().LockFlags = LayerLockFlags::Transparency;
        DistortFilterDialogViewModel model(service_, "melt", 5);
        // The error is there before any setting is touched or Apply is called.
        EXPECT_EQ(model.ApplyError(), DistortFilterDialogViewModel::LockedTargetError);
        model.SetAmount(50);
        model.Apply();
        EXPECT_FALSE(model.IsApplied());
        EXPECT_EQ(model.ApplyError(), DistortFilterDialogViewModel::LockedTargetError);
        EXPECT_EQ(Target().Pixels.Bytes(), saved_);
        EXPECT_EQ(service_->HistoryLen(), entries_);
    }
}

}  // namespace
}  // namespace zamo
