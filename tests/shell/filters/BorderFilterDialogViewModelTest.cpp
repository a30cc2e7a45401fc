/*
 * Drives the border dialog's view model against a real document and checks the parameters it
 * writes, the options it shows and what its preview does to pixels, layers, canvas size and
 * history. The model previews from the moment it is built, so a test reads the document straight
 * after constructing it. Cancel or CloseForHost must put everything back, while Apply leaves a
 * single history entry. The tests rely on the fixture's opening state: a 40 x 30 canvas with one
 * layer, its bytes in saved_ and the history length in entries_.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "shell/filters/BorderFilterDialogViewModel.h"
#include "shell/filters/FilterDialogFixture.h"

namespace zamo {
namespace {

class BorderFilterDialogViewModelTest : public test::FilterDialogFixture {
protected:
    const Document& Doc() const { return service_->Engine().GetDocument(); }
    // Gives one byte vector per layer in layer order, so comparing two results also catches a
    // layer added or removed.
    std::vector<std::vector<uint8_t>> AllPixels() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& layer : Doc().Layers) out.push_back(layer->Pixels.Bytes());
        return out;
    }
};

TEST_F(BorderFilterDialogViewModelTest, EachTypeWritesItsKeysInTheFiltersOrder) {
    // The checks compare text, so key order counts as well as values. Several settings are written
    // under two spellings, and both must carry the same value.
    BorderFilterDialogViewModel model(service_, "dashed_border");
    EXPECT_EQ(model.BuildParamsJson(),
              R"({"size":15,"dash_length":12,"dashLength":12,"gap_length":8,"gapLength":8,"color":[0,0,0,255]})");
    model.SelectTypeById("shadow_border");
    EXPECT_EQ(model.BuildParamsJson(), R"({"size":15,"opacity":0.6,"color":[0,0,0,255]})");
    model.SelectTypeById("round_corners");
    // Fading to transparent overrides the colour: all the colour keys become 0,0,0,0, alpha
    // included.
    model.SetFadeToTransparent(true);
    EXPECT_EQ(model.BuildParamsJson(),
              R"({"size":15,"radius":25,"transparent":true,"fillColor":[0,0,0,0],"fill_color":[0,0,0,0],)"
              R"("color":[0,0,0,0]})");
    model.SelectTypeById("checker_border");
    // Typed colours put alpha first, while the written array puts it last: #80FF0000 becomes
    // 255,0,0,128.
    model.SetPrimaryHex("#80FF0000");
    EXPECT_EQ(model.PrimaryColor(), 0x80FF0000u);
    EXPECT_EQ(model.BuildParamsJson(),
              R"({"size":15,"color":[255,0,0,128],"innerColor":[255,255,255,255],"inner_color":[255,255,255,255],)"
              R"("tileSize":10,"tile_size":10})");
    // Five digits make no colour. The text and the colour are kept apart, so a half-typed value
    // does not disturb the last good colour.
    model.SetPrimaryHex("#12345");
    EXPECT_EQ(model.PrimaryHex(), "#12345") << "the typed text stays";
    EXPECT_EQ(model.PrimaryColor(), 0x80FF0000u) << "and the colour too";
    model.SetSecondaryColor(0xFF0A0B0Cu);
    EXPECT_EQ(model.SecondaryHex(), "#FF0A0B0C");
    // Swaps whole colours with their alpha, so the half-transparent red moves to the secondary
    // side.
    model.SwapColors();
    EXPECT_EQ(model.PrimaryColor(), 0xFF0A0B0Cu);
    EXPECT_EQ(model.SecondaryColor(), 0x80FF0000u);
    model.Cancel();
}

// The borders drawn at random keep one draw for the dialog's life: each
// preview shows the same border, and Apply gives the one previewed. Each
// preview drew another, and Apply another again.
TEST_F(BorderFilterDialogViewModelTest, ARandomBorderAppliesTheBorderPreviewed) {
    for (const char* id : {"erode_border", "irregular_border"}) {
        SCOPED_TRACE(id);
        BorderFilterDialogViewModel model(service_, id);
        // No call is needed before this, as building the model has already drawn the preview. The
        // check below makes sure the border really changed the pixels, or the later equalities
        // would prove nothing.
        const std::vector<uint8_t> previewed = Target().Pixels.Bytes();
        ASSERT_NE(previewed, saved_);
        // Off and on again forces the border to be drawn a second time, which would show a fresh
        // random draw.
        model.SetIsPreviewEnabled(false);
        model.SetIsPreviewEnabled(true);
        EXPECT_EQ(Target().Pixels.Bytes(), previewed) << "the preview again";
        model.Apply();
        ASSERT_TRUE(model.IsApplied());
        EXPECT_EQ(Target().Pixels.Bytes(), previewed);
        // Returns to the opening pixels, so the next type is compared with saved_ on equal terms.
        service_->Undo();
    }
}

TEST_F(BorderFilterDialogViewModelTest, TheOpeningIdAndTheTypeChooseTheOptionsShown) {
    // Given is the id the dialog is opened with and Id the type it must select. Letter case does
    // not matter, and an unknown or empty id falls back to "border". The flags are the option
    // groups that must be visible.
    struct Case {
        const char* Given;
        const char* Id;
        bool Secondary, Position, Radius, Fade;
    };
    for (const Case& c :
         {Case{"GOLD_frame", "gold_frame", false, true, false, false},
          Case{"nothing", "border", false, true, false, false}, Case{"", "border", false, true, false, false},
          Case{"stitch_border", "stitch_border", true, true, false, false},
          Case{"round_corners", "round_corners", false, false, true, true},
          Case{"fade_border", "fade_border", false, true, false, true}}) {
        SCOPED_TRACE(c.Given);
        BorderFilterDialogViewModel model(service_, c.Given);
        EXPECT_EQ(model.SelectedType().Id, c.Id);
        EXPECT_EQ(model.ShowSecondaryColor(), c.Secondary);
        EXPECT_EQ(model.ShowPositionOptions(), c.Position);
        // The size slider is shown exactly when the position options are, so both are checked
        // against one flag.
        EXPECT_EQ(model.ShowSizeSlider(), c.Position);
        EXPECT_EQ(model.ShowCornerRadius(), c.Radius);
        EXPECT_EQ(model.ShowFadeToTransparent(), c.Fade);
        model.Cancel();
    }
    EXPECT_EQ(BorderFilterDialogViewModel::BorderTypes().size(), 30u);
}

TEST_F(BorderFilterDialogViewModelTest, ThePositionDecidesHowMuchTheCanvasGrows) {
    BorderFilterDialogViewModel model(service_, "border");
    model.SetSelectedPosition(BorderPosition::Center);
    EXPECT_TRUE(model.ExpandCanvas()) << "centred or outside expands";
    // Growth is counted per side. A centred border of 15 puts half outside, rounded up to 8, so
    // the 40 x 30 canvas becomes 56 x 46.
    EXPECT_EQ(model.CanvasGrowth(), 8);
    EXPECT_EQ(Doc().Width, 56);
    EXPECT_EQ(Doc().Height, 46);
    model.SetSelectedPosition(BorderPosition::Outside);
    // An outside border lies wholly beyond the picture: 40 + 2 * 15 = 70. Growing from the
    // previous preview's 56 would have given 86.
    EXPECT_EQ(model.CanvasGrowth(), 15);
    EXPECT_EQ(Doc().Width, 70) << "each preview starts from the opening canvas";
    model.SetSize(0);
    EXPECT_EQ(Doc().Width, 40);
    model.SetSize(15);
    // Position and canvas growth are tied together: turning growth off moves the border inside,
    // and turning it on again picks outside.
    model.SetExpandCanvas(false);
    EXPECT_EQ(model.SelectedPosition(), BorderPosition::Inside);
    EXPECT_EQ(Doc().Width, 40);
    model.SetExpandCanvas(true);
    EXPECT_EQ(model.SelectedPosition(), BorderPosition::Outside);
    model.SelectTypeById("round_corners");
    EXPECT_EQ(model.CanvasGrowth(), 0) << "round corners never grow the canvas";
    EXPECT_EQ(Doc().Width, 40);
    model.Cancel();
}

// Cancel after previews that grew the canvas and added a layer leaves the
// document as it opened, with its history; Apply leaves one entry that
// undo takes back whole, and the border is the filter applied directly.
TEST_F(BorderFilterDialogViewModelTest, CancelRestoresEverythingAndApplyIsOneUndoStep) {
    // The preview on a new layer may change which layer is active, so the opening one is
    // remembered and checked after closing.
    const uint64_t activeId = Mutable().LayerList().ActiveLayerId();
    {
        BorderFilterDialogViewModel model(service_, "frame");
        model.SetSelectedPosition(BorderPosition::Outside);
        model.SetCreateOnNewLayer(true);
        ASSERT_EQ(Doc().Layers.size(), 2u);
        EXPECT_EQ(Doc().Layers[1]->Name,
                  "Two-Color Frame (\xC4\xB0ki Renkli \xC3\x87"
                  "er\xC3\xA7"
                  "eve) Layer");
        // The canvas has grown by 15 on each side, so the old picture starts at 15, 15 and the
        // point 28, 22 lies inside it, clear of the border.
        EXPECT_EQ(Doc().Layers[1]->GetPixel(28, 22)[3], 0) << "the preview's new layer is transparent inside";
        EXPECT_EQ(Doc().Layers[0]->GetPixel(0, 0)[3], 0) << "the grown canvas is empty on the old layer";
        model.SetSize(4);
        model.SetIsPreviewEnabled(false);
        // Turning the preview off must already shrink the canvas again, without waiting for
        // Cancel.
        EXPECT_EQ(Doc().Width, 40);
        model.SetIsPreviewEnabled(true);
        // Closes with the preview on, the case where there is most to put back: the grown canvas,
        // the extra layer and the active layer.
        model.CloseForHost();
    }
    EXPECT_EQ(Doc().Width, 40);
    EXPECT_EQ(Doc().Height, 30);
    EXPECT_EQ(AllPixels(), (std::vector<std::vector<uint8_t>>{saved_}));
    EXPECT_EQ(Mutable().LayerList().ActiveLayerId(), activeId);
    EXPECT_EQ(service_->HistoryLen(), entries_);

    BorderFilterDialogViewModel model(service_, "border");
    model.SetPrimaryColor(0xFF204060u);
    model.Apply();
    EXPECT_TRUE(model.IsApplied());
    // Filtered gives the pixels of the filter run directly with the same parameters, so the dialog
    // may add nothing of its own.
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("border", model.BuildParamsJson()));
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);

    // Opens on the result of the border just applied, hence entries_ + 2 further down.
    BorderFilterDialogViewModel outside(service_, "border");
    outside.SetSelectedPosition(BorderPosition::Outside);
    outside.SetCreateOnNewLayer(true);
    outside.Apply();
    EXPECT_EQ(Doc().Width, 70);
    EXPECT_EQ(Doc().Layers.size(), 2u);
    EXPECT_EQ(service_->HistoryLen(), entries_ + 2) << "growth, new layer and border: one entry";
    Mutable().History().Undo();
    EXPECT_EQ(Doc().Width, 40);
    EXPECT_EQ(Doc().Layers.size(), 1u);
    Mutable().History().Redo();
    EXPECT_EQ(Doc().Width, 70);
    EXPECT_EQ(Doc().Layers.size(), 2u);
}

// The preview is no step: with the history full it evicts nothing, and a
// redo tail the document had at opening stays; Apply is one new entry.
TEST_F(BorderFilterDialogViewModelTest, ThePreviewLeavesTheHistoryAloneAtTheCapAndWithARedoTail) {
    const auto& history = Doc().History;
    // Fills the history to its limit, where one entry too many would push out the oldest and so
    // betray a preview that records a step.
    for (int i = 0; history.EntryCount() < history.MaxEntries(); ++i)
        Mutable().Filters().ApplyFilter("invert", nullptr);
    // Entry ids are compared instead of the count, because at the limit an added and an evicted
    // entry would leave the count the same.
    const auto ids = history.EntryNodeIds().ToVector();
    const auto full = AllPixels();
    {
        BorderFilterDialogViewModel model(service_, "frame");
        model.SetSelectedPosition(BorderPosition::Outside);
        model.SetCreateOnNewLayer(true);
        model.SetSize(6);
        EXPECT_NE(Doc().Width, 40) << "the preview shows";
        EXPECT_EQ(history.EntryNodeIds(), ids);
        model.Cancel();
    }
    EXPECT_EQ(history.EntryNodeIds(), ids);
    EXPECT_EQ(AllPixels(), full);
    {
        BorderFilterDialogViewModel model(service_, "frame");
        model.SetSelectedPosition(BorderPosition::Outside);
        model.SetCreateOnNewLayer(true);
        model.Apply();
    }
    ASSERT_EQ(history.EntryCount(), history.MaxEntries());
    // The former second entry is now first, so applying the growth, the new layer and the border
    // together cost a single entry.
    EXPECT_EQ(history.EntryNodeIds().front(), ids[1]) << "exactly the oldest entry went";
    EXPECT_EQ(history.EntryDescription(history.Current()), "Filter: frame");
    Mutable().History().Undo();
    EXPECT_EQ(Doc().Width, 40);
    EXPECT_EQ(AllPixels(), full);

    // A redo tail: the preview does not cut it, before or after Cancel.
    Mutable().History().Undo();
    // The applied border was undone above, so with these two undos the redo tail holds three
    // steps: two filter steps, then the border.
    Mutable().History().Undo();
    const int32_t current = history.Current();
    // Taken with the tail in place, so an entry cut off by the preview would show as a difference.
    const auto tail = history.EntryNodeIds().ToVector();
    const auto undone = AllPixels();
    {
        BorderFilterDialogViewModel model(service_, "border");
        EXPECT_NE(AllPixels(), undone) << "the preview shows";
        EXPECT_TRUE(history.CanRedo());
        EXPECT_EQ(history.EntryNodeIds(), tail);
        model.CloseForHost();
    }
    EXPECT_EQ(history.Current(), current);
    EXPECT_EQ(AllPixels(), undone);
    EXPECT_EQ(history.EntryNodeIds(), tail);
    // These two redos replay the filter steps and must reach the full picture again; the third,
    // further down, brings back the border and its larger canvas.
    Mutable().History().Redo();
    Mutable().History().Redo();
    EXPECT_EQ(AllPixels(), full);
    Mutable().History().Redo();
    EXPECT_NE(Doc().Width, 40) << "the applied border is redone last";
}

TEST_F(BorderFilterDialogViewModelTest, ALockedLayerTakesTheBorderOnANewLayerOrNotAtAll) {
    // Set before the dialog opens, because the model looks at the lock when it is built and then
    // turns the new-layer option on by itself.
    Target().Locked = true;
    BorderFilterDialogViewModel model(service_, "border");
    EXPECT_TRUE(model.CreateOnNewLayer());
    EXPECT_EQ(model.ApplyError(), std::nullopt);
    model.SetCreateOnNewLayer(false);
    EXPECT_EQ(model.ApplyError(), BorderFilterDialogViewModel::LockedTargetError);
    EXPECT_EQ(Doc().Layers.size(), 1u) << "nothing previews on the locked layer";
    // With an error standing, Apply does nothing: no entry is recorded and the dialog does not
    // count as applied, so the user can still correct the choice.
    model.Apply();
    EXPECT_FALSE(model.IsApplied());
    EXPECT_EQ(service_->HistoryLen(), entries_);
    model.SetCreateOnNewLayer(true);
    EXPECT_EQ(model.ApplyError(), std::nullopt);
    model.Apply();
    EXPECT_TRUE(model.IsApplied());
    // The lock holds even though the border was applied: the old layer keeps its bytes and the
    // border sits on the second layer.
    EXPECT_EQ(Doc().Layers[0]->Pixels.Bytes(), saved_);
    EXPECT_EQ(Doc().Layers.size(), 2u);
}

TEST(BorderFilterWithoutLayers, ApplySaysThereIsNoActiveLayer) {
    // Declared before the service that is built on it, so it is destroyed after it.
    ManualUiDispatcher ui;
    auto service = std::make_shared<EngineService>(ui, 8, 8);
    // Deletes the only layer, so the model opens on a document with no active layer. Building it
    // and calling Apply must both cope with that and end in the error.
    MutableEngine(service).LayerList().DeleteLayer(MutableEngine(service).LayerList().ActiveLayerId());
    BorderFilterDialogViewModel model(service, "border");
    model.Apply();
    EXPECT_EQ(model.ApplyError(), BorderFilterDialogViewModel::NoActiveLayerError);
}

}  // namespace
}  // namespace zamo
