/*
 * Tests the adjustment and Curves dialogs at two levels: the models on their own, and the commands
 * that open them through a view model with scripted answers in place of a user. Moving a slider of
 * an adjustment rewrites the layer as a preview; applying then records one history entry, and
 * leaving any other way puts the pixels back. Expected pixels mostly come from running the same
 * filter on a second service, so dialog and engine are compared with each other rather than with
 * fixed bytes. Frequency separation, a command without a dialog, is tested on the same fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "engine/LayerPixelOps.h"
#include "filter/FilterOps.h"
#include "io/inspection/CompositeInspection.h"
#include "io/psd/PsdAdjustments.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/filters/AdjustmentsDialogModel.h"
#include "shell/filters/CurvesDialogModel.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// A 16 x 8 document whose layer is a dark half and a light half, so every
// adjustment changes it.
class AdjustmentDialogsTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        vm_ = MakeViewModel();
        vm_->Context().SetApplicationDialogHost(&dialogs_);
        service_ = OpenDocument(*vm_, 16, 8);
        Layer& layer = Target();
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x)
                layer.SetPixel(x, y, x < 8 ? Rgba{30, 60, 90, 255} : Rgba{220, 200, 180, 255});
        layer.MarkContentChanged();
        service_->RefreshComposite();
        original_ = layer.Pixels.Bytes();
        entries_ = service_->HistoryLen();
    }
    // Takes back the pointer to dialogs_ that SetUp handed to the view model's context.
    void TearDown() override { vm_->Context().SetApplicationDialogHost(nullptr); }
    // Follows whichever layer is active at the call, so a test that adds a layer must keep the
    // first one's id to find it again.
    Layer& Target() { return *MutableEngine(service_).MutableDocument().ActiveLayerRef(); }
    // The filter's result on a copy of the original pixels.
    std::vector<uint8_t> Filtered(const std::string& id, const std::string& parameters) {
        // A service of its own keeps this run out of service_'s pixels and history, so it can be
        // called in the middle of a preview. The size must match the fixture's document: std::copy
        // below writes 16 x 8 x 4 = 512 bytes and does not grow the target.
        EngineService copy(ui_, 16, 8);
        Layer& layer = *MutableEngine(copy).MutableDocument().ActiveLayerRef();
        std::copy(original_.begin(), original_.end(), layer.Pixels.begin());
        layer.MarkContentChanged();
        const JsonValue values = ParseJson(parameters);
        MutableEngine(copy).Filters().ApplyFilter(id, &values);
        // Looked up again, so the result does not depend on the reference above outliving the
        // filter.
        return MutableEngine(copy).MutableDocument().ActiveLayerRef()->Pixels.Bytes();
    }
    FiltersViewModel& Filters() { return vm_->Features().FiltersFeature(); }

    // Declared before vm_ and so destroyed after it, since the view model is given a pointer to
    // this object.
    test::ScriptedApplicationDialogs dialogs_;
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> service_;
    // The layer's bytes after painting: what a cancelled dialog must bring back and what Filtered
    // starts from.
    std::vector<uint8_t> original_;
    // History length after setup; the tests check growth against it rather than against zero.
    int32_t entries_ = 0;
};

TEST(AdjustmentsDialogModelTest, SizesAndValueTextsFollowTheSchema) {
    const AdjustmentSchema three = AdjustmentSchemas::Levels();
    EXPECT_EQ(AdjustmentsDialogModel::PreferredHeight(three, true), 380);
    EXPECT_EQ(AdjustmentsDialogModel::PreferredHeight(three, false), 336);
    // 5.1 is a fiftieth of the range from 0 to 255.
    EXPECT_EQ(AdjustmentsDialogModel::TickFrequency({"t", "T", 0, 255, 128, 0}), 5.1);
    // The step is a number of decimals, but 5 gives three. Halves go to the even neighbour, so 2.5
    // reads 2 while 3.5 reads 4.
    const struct {
        double Value;
        int32_t Step;
        const char* Text;
    } texts[] = {{2.5, 0, "2"}, {3.5, 0, "4"}, {128, 0, "128"}, {0.5, 2, "0.50"}, {0, 1, "0.0"}, {1.23456, 5, "1.235"}};
    for (const auto& t : texts) EXPECT_EQ(AdjustmentsDialogModel::FormatValue(t.Value, t.Step), t.Text) << t.Value;
    // Without a document the dialog only collects values.
    AdjustmentsDialogModel hue(AdjustmentSchemas::HueSaturation(), nullptr);
    EXPECT_FALSE(hue.HasEngine());
    EXPECT_EQ((std::vector<std::string>{hue.ValueText(0), hue.ValueText(1), hue.ValueText(2)}),
              (std::vector<std::string>{"0.0", "1.00", "0.0"}));
    std::vector<double> confirmed;
    hue.Confirmed.Subscribe([&](const std::vector<double>& values) { confirmed = values; });
    hue.SetValue(1, 9);
    // With no engine there is nothing to filter, yet Apply still raises Confirmed with all three
    // values, including those never touched.
    hue.Apply();
    EXPECT_EQ(confirmed, (std::vector<double>{0, 2, 0})) << "kept inside the slider's range";
}

TEST_F(AdjustmentDialogsTest, ThePreviewFollowsTheSlidersAndApplyRunsOnceOnTheOriginalPixels) {
    AdjustmentsDialogModel model(AdjustmentSchemas::Threshold(), service_);
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("threshold", R"({"threshold":128})")) << "previewed at opening";
    model.SetValue(0, 40);
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("threshold", R"({"threshold":40})")) << "from the copy, not stacked";
    model.SetPreviewEnabled(false);
    EXPECT_EQ(Target().Pixels.Bytes(), original_);
    model.SetPreviewEnabled(true);
    EXPECT_EQ(service_->HistoryLen(), entries_) << "previews record nothing";
    int closes = 0;
    model.RequestClose.Subscribe([&] { ++closes; });
    model.Apply();
    // The repeat must do nothing: the history grows by one and the close request is raised once
    // for both calls.
    model.Apply();
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("threshold", R"({"threshold":40})"));
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
    EXPECT_EQ(closes, 1);
    model.CloseForHost();
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("threshold", R"({"threshold":40})")) << "applied: no restore";
}

// With the dispatcher the dialog returns from a slider step before the
// filter runs: the frame is made on a worker and lands through the
// dispatcher. Two values in quick succession show the later one, never the
// earlier one's frame, and Apply gives the filter's full result.
TEST_F(AdjustmentDialogsTest, OnAWorkerTheLatestValueIsShownAndNeverAnEarlierOneAfterIt) {
    const std::vector<uint8_t> at128 = Filtered("threshold", R"({"threshold":128})"),
                               at40 = Filtered("threshold", R"({"threshold":40})"),
                               at250 = Filtered("threshold", R"({"threshold":250})");
    // Frames are told apart by their bytes, so the three thresholds must give three results. The
    // dark half's channels lie between 30 and 90 and the light half's between 180 and 220: 128
    // parts the halves, 250 is above both, and 40 has to count the dark half as bright to differ
    // from 128.
    ASSERT_NE(at128, at40);
    ASSERT_NE(at40, at250);
    ASSERT_NE(at128, at250);
    AdjustmentsDialogModel model(AdjustmentSchemas::Threshold(), service_, &ui_);
    EXPECT_EQ(Target().Pixels.Bytes(), original_) << "the opening frame is still on its worker";
    ASSERT_TRUE(ui_.RunUntil([&] { return Target().Pixels.Bytes() == at128; }));

    model.SetValue(0, 40);
    model.SetValue(0, 250);
    // Nothing has run the dispatcher since the two calls, so no frame can have landed, however
    // quickly a worker finished it.
    EXPECT_EQ(Target().Pixels.Bytes(), at128) << "neither value has landed yet";
    std::vector<std::vector<uint8_t>> shown;
    ASSERT_TRUE(ui_.RunUntil([&] {
        const std::vector<uint8_t> bytes = Target().Pixels.Bytes();
        // Keeps the sequence of distinct pictures: the predicate runs many times, and a repeat of
        // the last picture is not stored again.
        if (shown.empty() || shown.back() != bytes) shown.push_back(bytes);
        return bytes == at250;
    }));
    for (const std::vector<uint8_t>& bytes : shown) EXPECT_NE(bytes, at40) << "a stale frame was shown";
    EXPECT_EQ(service_->HistoryLen(), entries_);

    // Applied with a frame under way: the late frame changes nothing.
    model.SetValue(0, 40);
    model.SetValue(0, 128);
    model.Apply();
    // The workers must finish before the pending work is run. In the other order a late frame
    // could be posted after the run, and the checks below would not cover it.
    ASSERT_TRUE(detail::WaitForWorkers(std::chrono::minutes(1)));
    ui_.RunPending();
    EXPECT_EQ(Target().Pixels.Bytes(), at128);
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
}

TEST_F(AdjustmentDialogsTest, EveryOtherWayOutRestoresTheLayerOpenedOnEvenWhenAnotherIsActive) {
    for (const bool cancel : {true, false}) {
        AdjustmentsDialogModel model(AdjustmentSchemas::Posterize(), service_);
        model.SetValue(0, 2);
        // Makes sure the preview really changed the layer; otherwise the restore check below would
        // pass with nothing restored.
        ASSERT_NE(Target().Pixels.Bytes(), original_);
        // Saved now because Target() means the new layer once AddLayer has run.
        const uint64_t target = Target().Id;
        // Another layer becomes active while the dialog is open.
        const uint64_t other = service_->AddLayer("Other");
        const std::vector<uint8_t> otherPixels =
            MutableEngine(service_).MutableDocument().GetLayerById(other)->Pixels.Bytes();
        if (cancel)
            model.Cancel();
        else
            model.CloseForHost();
        const Document& document = service_->Engine().GetDocument();
        EXPECT_EQ(document.GetLayerById(target)->Pixels.Bytes(), original_);
        EXPECT_EQ(document.GetLayerById(other)->Pixels.Bytes(), otherPixels) << "the other layer is left alone";
        // Puts the document back to one active layer, so the second way out starts from the same
        // state as the first.
        service_->DeleteLayer(other);
        service_->SetActiveLayer(target);
    }
}

TEST_F(AdjustmentDialogsTest, AFailedApplyIsShownAndLeavesTheLayerAndHistoryAsTheyWere) {
    AdjustmentsDialogModel model(AdjustmentSchemas::BrightnessContrast(), service_);
    model.SetValue(0, 60);
    bool confirmed = false;
    model.Confirmed.Subscribe([&](const std::vector<double>&) { confirmed = true; });
    // Locked after opening: the engine refuses the real application.
    Target().Locked = true;
    model.Apply();
    EXPECT_FALSE(model.ApplyError().empty());
    EXPECT_FALSE(model.IsApplied());
    EXPECT_FALSE(confirmed);
    // The preview at 60 was on the layer before Apply, so a refused application has to take the
    // preview off as well.
    EXPECT_EQ(Target().Pixels.Bytes(), original_);
    EXPECT_EQ(service_->HistoryLen(), entries_);
    // A failure does not use up the model's one application: once unlocked, the same model
    // applies, clears its error and raises Confirmed.
    Target().Locked = false;
    model.Apply();
    EXPECT_TRUE(model.ApplyError().empty());
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
}

TEST_F(AdjustmentDialogsTest, TheOpenerChecksTheKeyAndReportsTheApplication) {
    Filters().OpenAdjustmentsDialogCommand().Execute(std::string("foo"));
    EXPECT_EQ(vm_->StatusMessage(), "Unknown adjustment: foo");
    // The scripted host keeps the model it was last shown, so null means that no dialog was
    // opened.
    EXPECT_EQ(dialogs_.Adjustments, nullptr);
    // The answer plays the user while the dialog is open, and it has run by the time Execute
    // returns.
    dialogs_.AdjustmentsAnswer = [](AdjustmentsDialogModel& model) { model.Cancel(); };
    Filters().OpenAdjustmentsDialogCommand().Execute(std::string("levels"));
    ASSERT_NE(dialogs_.Adjustments, nullptr);
    EXPECT_EQ(dialogs_.Adjustments->Schema(), AdjustmentSchemas::Levels());
    EXPECT_EQ(Target().Pixels.Bytes(), original_);
    dialogs_.AdjustmentsAnswer = [](AdjustmentsDialogModel& model) {
        model.SetValue(0, 100);
        model.Apply();
    };
    Filters().OpenAdjustmentsDialogCommand().Execute(std::string("threshold"));
    EXPECT_EQ(vm_->StatusMessage(), "Applied: Threshold");
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("threshold", R"({"threshold":100})"));
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
    // A closed window without a button leaves the layer as it was.
    dialogs_.AdjustmentsAnswer = [](AdjustmentsDialogModel& model) { model.SetValue(0, 10); };
    // The baseline is now the result of the earlier application, not original_: closing must
    // restore what the layer held when this dialog opened.
    const std::vector<uint8_t> applied = Target().Pixels.Bytes();
    Filters().OpenAdjustmentsDialogCommand().Execute(std::string("threshold"));
    EXPECT_EQ(Target().Pixels.Bytes(), applied);
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
    // The curves adjustment opens the Curves dialog.
    Filters().OpenAdjustmentsDialogCommand().Execute(std::string("curves"));
    EXPECT_NE(dialogs_.Curves, nullptr);
}

TEST(CurvesDialogModelTest, PointsAreReadCompletedAndKeptInOrder) {
    const CurvesDialogModel standard(AdjustmentSchemas::Curves(), nullptr);
    EXPECT_EQ(standard.CollectPoints(), (std::vector<CurvePoint>{{0, 0}, {64, 64}, {192, 192}, {255, 255}}));
    // Missing points are filled by position from the standard four: with two given, the third and
    // fourth become 192 and 255.
    const CurvesDialogModel two(CurvesSchema("curves", "Curves", {{5, 10}, {50, 70}}), nullptr);
    EXPECT_EQ(two.CollectPoints(), (std::vector<CurvePoint>{{5, 10}, {50, 70}, {192, 192}, {255, 255}}));
    // The first four points count: (250, 240) becomes the last one and the two after it are
    // dropped.
    const CurvesDialogModel six(
        CurvesSchema("curves", "Curves", {{1, 2}, {30, 40}, {150, 160}, {250, 240}, {251, 1}, {252, 2}}), nullptr);
    EXPECT_EQ(six.CollectPoints(), (std::vector<CurvePoint>{{1, 2}, {30, 40}, {150, 160}, {250, 240}}));

    using S = CurvesDialogModel::Slider;
    // Inputs stay strictly increasing between the ends 0 and 255, and a dragged point pushes its
    // neighbour. Input1 dragged to 255 stops at 253, because Input2 needs 254 below the end;
    // Input2 dragged to 0 stops at 2, leaving 1 for Input1. At 100 there is room, so Input2 stays
    // at 192.
    const struct {
        S Slider;
        double Value;
        double Input1;
        double Input2;
    } drags[] = {{S::Input1, 255, 253, 254}, {S::Input2, 0, 1, 2}, {S::Input1, 100, 100, 192}};
    for (const auto& d : drags) {
        CurvesDialogModel model(AdjustmentSchemas::Curves(), nullptr);
        model.SetValue(d.Slider, d.Value);
        EXPECT_EQ(model.Value(S::Input1), d.Input1) << d.Value;
        EXPECT_EQ(model.Value(S::Input2), d.Input2) << d.Value;
    }
    CurvesDialogModel model(AdjustmentSchemas::Curves(), nullptr);
    // 64.5 tells the rounding rules apart: 64 when halves go to even, 65 if they went up. 65.5
    // gives 66 under both, which rules out simply cutting the fraction.
    model.SetValue(S::Output1, 64.5);
    model.SetValue(S::Output2, 65.5);
    EXPECT_EQ(CurvesDialogModel::ValueText(64.5), "64");
    EXPECT_EQ(model.CollectPoints()[1].Y, 64);
    EXPECT_EQ(model.CollectPoints()[2].Y, 66) << "halves to even";
    std::vector<CurvePoint> confirmed;
    int closes = 0;
    model.Confirmed.Subscribe([&](const std::vector<CurvePoint>& points) { confirmed = points; });
    model.RequestClose.Subscribe([&] { ++closes; });
    model.Cancel();
    EXPECT_TRUE(confirmed.empty());
    model.Confirm();
    EXPECT_EQ(confirmed, model.CollectPoints());
    // One request comes from Cancel and one from Confirm: cancelling asks the host to close but
    // does not stop this model from confirming later.
    EXPECT_EQ(closes, 2);
}

TEST(CurvesDialogModelTest, TheHistogramGivesTheSeriesAndTheClipCounts) {
    // The statistics line is compared as English text with a comma between thousands, so the
    // language is fixed for this test.
    const test::ScopedLanguage language("en");
    // 1,234 pixels at luminance 10, none at or above 239.
    std::vector<uint8_t> dark(1234 * 4);
    for (size_t i = 0; i < dark.size(); i += 4) dark[i] = dark[i + 1] = dark[i + 2] = 10, dark[i + 3] = 255;
    auto full = std::make_shared<const RgbaStatistics>(CompositeInspection::InspectRgba(dark, 1234, 1, true));
    const CurvesDialogModel model(AdjustmentSchemas::Curves(), full);
    ASSERT_EQ(model.Series()->size(), 4u);
    EXPECT_EQ((*model.Series())[3].Color, HistogramPlotColors::Luminance);
    EXPECT_EQ(model.ClipCounts(), (std::array<int32_t, 2>{1234, 0}));
    EXPECT_EQ(model.ClipStatsText(), "Shadow clip 1,234 px  \u00B7  Highlight clip 0 px");
    // Without luminance: no statistics line and three series; fewer than
    // three channels plot nothing.
    auto rgb = std::make_shared<RgbaStatistics>(*full);
    // Luminance comes after the first four channels, so cutting the list to four removes it, and
    // three of those left are plotted.
    rgb->Channels.resize(4);
    const CurvesDialogModel noLuminance(AdjustmentSchemas::Curves(), rgb);
    EXPECT_EQ(noLuminance.Series()->size(), 3u);
    EXPECT_EQ(noLuminance.ClipStatsText(), "");
    // Cut after the checks above, because noLuminance was given this same object.
    rgb->Channels.resize(2);
    EXPECT_TRUE(CurvesDialogModel(AdjustmentSchemas::Curves(), rgb).Series()->empty());
    EXPECT_TRUE(CurvesDialogModel(AdjustmentSchemas::Curves(), nullptr).Series()->empty());
}

TEST_F(AdjustmentDialogsTest, TheCurvesOpenerAppliesTheConfirmedPointsAsOneEntry) {
    dialogs_.CurvesAnswer = [](CurvesDialogModel& model) { model.Cancel(); };
    Filters().OpenCurvesDialogCommand().Execute({});
    ASSERT_NE(dialogs_.Curves, nullptr);
    // The halves run from 30 to 220 per channel, so no pixel is dark or light enough to count as
    // clipped.
    EXPECT_EQ(dialogs_.Curves->ClipCounts(), (std::array<int32_t, 2>{0, 0})) << "the composite at opening";
    EXPECT_EQ(service_->HistoryLen(), entries_);
    dialogs_.CurvesAnswer = [](CurvesDialogModel& model) {
        // Moves the second point from (64, 64) to (64, 120); the other three stay, which gives the
        // point list expected below.
        model.SetValue(CurvesDialogModel::Output1, 120);
        model.Confirm();
    };
    Filters().OpenCurvesDialogCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Applied: Curves");
    EXPECT_EQ(Target().Pixels.Bytes(), Filtered("curves", R"({"points":[[0,0],[64,120],[192,192],[255,255]]})"));
    EXPECT_EQ(service_->HistoryLen(), entries_ + 1);
}

// A curves adjustment layer whose curve is not the dialog's four points (the
// three a PSD file brings, as psd-tools' fill_adjustments.psd has them) opens
// on its own ends: OK without a change leaves the layer as it was, and a
// small move of a point keeps the curve's ends.
TEST_F(AdjustmentDialogsTest, CurvesOnACurvesLayerOfThreePointsKeepItsCurve) {
    // Each pair holds the output first and the input second: (5, 0) means that input 0 gives 5,
    // and the dialog shows it as {0, 5}.
    const std::vector<std::pair<uint16_t, uint16_t>> stored{{5, 0}, {102, 131}, {236, 248}};
    // Drawn from the same points, so the layer's table and its stored points agree before the
    // dialog opens.
    const std::array<uint8_t, 256> drawn = psd::PsdAdjustments::CubicSplineLut(stored);
    const std::vector<uint8_t> table(drawn.begin(), drawn.end());
    uint64_t id = 0;
    {
        Engine& engine = MutableEngine(service_);
        id = engine.LayerList().AddLayer("Curves 1");
        Layer& layer = *engine.MutableDocument().GetLayerByIdMut(id);
        Adjustment curves;
        curves.LutR = curves.LutG = curves.LutB = table;
        layer.Adjustment = curves;
        layer.CurvePoints = stored;
        // The layer's fields were written directly, so the document is told of the change by hand
        // before the refresh.
        engine.MutableDocument().MarkStructuralChange();
    }
    service_->RefreshComposite();
    const std::vector<uint8_t> composite = service_->CompositePixels();
    // A new baseline, read after the curves layer was added through the engine.
    const int32_t entries = service_->HistoryLen();
    // Finds the layer afresh at each use, so no pointer is kept across commands that edit the
    // document.
    const auto layer = [&] { return service_->Document().GetLayerById(id); };

    dialogs_.CurvesAnswer = [](CurvesDialogModel& model) { model.Confirm(); };
    Filters().OpenCurvesDialogCommand().Execute({});
    ASSERT_NE(dialogs_.Curves, nullptr);
    const std::vector<CurvePoint> shown = dialogs_.Curves->CollectPoints();
    EXPECT_EQ(shown.front(), (CurvePoint{0, 5}));
    EXPECT_EQ(shown.back(), (CurvePoint{248, 236}));
    // Confirming without a change must not write the dialog's points back: the three stored
    // points, the table and the history all stay.
    EXPECT_EQ(layer()->CurvePoints, stored);
    EXPECT_EQ(layer()->Adjustment->LutR, table);
    EXPECT_EQ(service_->CompositePixels(), composite);
    EXPECT_EQ(service_->HistoryLen(), entries);

    dialogs_.CurvesAnswer = [](CurvesDialogModel& model) {
        model.SetValue(CurvesDialogModel::Output1, model.CollectPoints()[1].Y + 1);
        model.Confirm();
    };
    Filters().OpenCurvesDialogCommand().Execute({});
    EXPECT_EQ(service_->HistoryLen(), entries + 1);
    // The raised point lies between the ends, so input 0 and inputs 248 to 255 must keep their
    // levels. With the standard ends (0, 0) and (255, 255) in place of the curve's own, they would
    // change.
    const std::vector<uint8_t>& moved = *layer()->Adjustment->LutR;
    EXPECT_EQ(moved[0], table[0]);
    for (size_t v = 248; v < table.size(); ++v) EXPECT_EQ(moved[v], table[v]) << "level after the last point, at " << v;

    // Locked, the layer says so before the dialog opens; the dialog's OK
    // said only that the layer was locked or gone.
    MutableEngine(service_).MutableDocument().GetLayerByIdMut(id)->Locked = true;
    // The host still holds the model from the last opening; without the reset the null check could
    // not show that no dialog came up.
    dialogs_.Curves.reset();
    Filters().OpenCurvesDialogCommand().Execute({});
    EXPECT_EQ(dialogs_.Curves, nullptr);
    EXPECT_EQ(vm_->StatusMessage(), "Cannot apply filter: Active layer is locked.");
    EXPECT_EQ(service_->HistoryLen(), entries + 1);
}

TEST_F(AdjustmentDialogsTest, FrequencySeparationSplitsTheLayerIntoLowAndHighFrequencies) {
    // The names of the two new layers are built from this one.
    Target().Name = "Photo";
    const uint64_t source = Target().Id;
    Filters().FrequencySeparationCommand().Execute({});
    EXPECT_EQ(vm_->StatusMessage(), "Frequency Separation created (4 px)");
    const Document& document = service_->Engine().GetDocument();
    ASSERT_EQ(document.Layers.size(), 3u);
    const Layer& low = *document.Layers[1];
    const Layer& high = *document.Layers[2];
    EXPECT_EQ(document.Layers[0]->Pixels.Bytes(), original_) << "the source stays untouched";
    EXPECT_EQ(document.Layers[0]->Id, source);
    EXPECT_EQ(low.Name, "Photo \u2014 Low Frequency");
    EXPECT_EQ(high.Name, "Photo \u2014 High Frequency");
    EXPECT_EQ(low.Pixels.Bytes(), Filtered("gaussian_blur", R"({"radius":4})"));
    // The high layer is worked out against the blurred pixels the low layer really holds, so the
    // two belong together as a pair.
    EXPECT_EQ(high.Pixels.Bytes(), LayerPixelOps::HighFrequency(original_, low.Pixels.Bytes()));
    EXPECT_EQ(high.BlendMode, BlendMode::LinearLight);
    EXPECT_EQ(document.ActiveLayerRef(), &high);
    // One step: undo takes the whole split away (the two copies and the
    // blur), and redo brings back both layers as they were left.
    ASSERT_EQ(service_->HistoryLen(), entries_ + 1);
    // low and high refer to layers that the undo removes, so their bytes are copied first to
    // compare with after the redo.
    const std::vector<uint8_t> lowPixels = low.Pixels.Bytes(), highPixels = high.Pixels.Bytes();
    vm_->FindCommand("UndoCommand")->Execute({});
    EXPECT_EQ(service_->Engine().GetDocument().Layers.size(), 1u);
    EXPECT_EQ(service_->Engine().GetDocument().Layers[0]->Pixels.Bytes(), original_);
    vm_->FindCommand("RedoCommand")->Execute({});
    ASSERT_EQ(document.Layers.size(), 3u);
    EXPECT_EQ(document.Layers[1]->Name, "Photo \u2014 Low Frequency");
    EXPECT_EQ(document.Layers[1]->Pixels.Bytes(), lowPixels);
    EXPECT_EQ(document.Layers[2]->Name, "Photo \u2014 High Frequency");
    EXPECT_EQ(document.Layers[2]->Pixels.Bytes(), highPixels);
    EXPECT_EQ(document.Layers[2]->BlendMode, BlendMode::LinearLight);

    // Equal bytes give the middle value 128. 10 against 250 falls below the range and becomes 0,
    // 200 against 0 rises above it and becomes 255, and alpha is the original's 77 rather than 1.
    // The fifth byte has no full pixel around it.
    EXPECT_EQ(LayerPixelOps::HighFrequency(std::vector<uint8_t>{10, 200, 128, 77, 9},
                                           std::vector<uint8_t>{250, 0, 128, 1, 0}),
              (std::vector<uint8_t>{0, 255, 128, 77, 0}))
        << "clamped per channel, the original's alpha, a partial pixel left 0";
    // Buffers of different lengths are not combined: the original comes back unchanged.
    EXPECT_EQ(LayerPixelOps::HighFrequency(std::vector<uint8_t>{1, 2, 3, 4}, std::vector<uint8_t>{1}),
              (std::vector<uint8_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace zamo
