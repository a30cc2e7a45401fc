/*
 * Checks the dialogs that collect values for wavelet denoising, vectorizing, colour matching and
 * oil paint, first as bare view models and then through the editor. The bare tests subscribe to
 * Confirmed and RequestClose and compare what OK sends with what the readouts show. The editor
 * tests share a fixture with a scripted dialog host: a command opens the dialog, the scripted
 * answer sets values and presses OK, and the resulting pixels, layers, history and status line are
 * compared with a direct call of the filter operation. Queued UI work has to run between the
 * command and the check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "core/Json.h"
#include "filter/ColorTransferOps.h"
#include "filter/FilterRows.h"
#include "filter/WaveletOps.h"
#include "shell/filters/FilterParametersDialogViewModel.h"
#include "shell/filters/FilterValueDialogs.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "vector/VectorizeOps.h"

namespace zamo {
namespace {

// ---- The dialogs' values ----

TEST(FilterValueDialogsTest, WaveletSendsWhatItsReadoutsShowInsideTheSliderRanges) {
    WaveletDialogViewModel model;
    std::optional<std::pair<int32_t, float>> sent;
    int closes = 0;
    // The subscription is held in a named local so that it lasts for the whole test. emplace
    // replaces the earlier pair, so sent holds just the latest confirmation.
    const ScopedSubscription confirmed(model.Confirmed, [&](int32_t s, float k) { sent.emplace(s, k); });
    const ScopedSubscription closed(model.RequestClose, [&] { ++closes; });
    EXPECT_EQ(model.ScalesText(), "2");
    EXPECT_EQ(model.StrengthText(), "50%");
    model.OkCommand().Execute({});
    EXPECT_EQ(sent, (std::pair<int32_t, float>{2, 0.5f}));
    EXPECT_EQ(closes, 1);

    // Scales run from 1 to 5 and strength from 0 to 1. Readouts cut instead of rounding: 4.9 shows
    // and sends 4. Strength is cut for display alone, so 0.999 reads "99%" but is sent as 0.999.
    const struct {
        double Scales, Strength;
        int32_t SentScales;
        float SentStrength;
        const char *ScalesText, *StrengthText;
    } cases[] = {
        {4.9, 0.0, 4, 0.0f, "4", "0%"},
        {5.0, 1.0, 5, 1.0f, "5", "100%"},
        // Kept inside the ranges.
        {7.0, 1.5, 5, 1.0f, "5", "100%"},
        {0.2, -0.3, 1, 0.0f, "1", "0%"},
        {2.5, 0.999, 2, 0.999f, "2", "99%"},
    };
    for (const auto& c : cases) {
        model.SetScales(c.Scales);
        model.SetStrength(c.Strength);
        EXPECT_EQ(model.ScalesText(), c.ScalesText) << c.Scales;
        EXPECT_EQ(model.StrengthText(), c.StrengthText) << c.Strength;
        // Each row presses OK on the same model, which raises RequestClose once more; the close
        // count at the end of the test depends on it.
        model.Ok();
        EXPECT_EQ(sent, (std::pair<int32_t, float>{c.SentScales, c.SentStrength})) << c.Scales;
    }
    // Not a number keeps the value; Cancel sends nothing.
    model.SetScales(std::nan(""));
    // 2.5 comes from the last row. The model keeps the uncut number; only the readout and the sent
    // value drop the fraction.
    EXPECT_EQ(model.ScalesValue(), 2.5);
    // Cleared first, because the last row's pair is still in it and would hide whether Cancel sent
    // something.
    sent.reset();
    model.CancelCommand().Execute({});
    EXPECT_FALSE(sent);
    // Five rows, the first OK and the Cancel make seven closes.
    EXPECT_EQ(closes, static_cast<int>(std::size(cases)) + 2);
}

TEST(FilterValueDialogsTest, VectorizeCutsTheThresholdAndSendsTheTolerancePastItsOneDecimalReadout) {
    VectorizeDialogViewModel model;
    std::optional<std::pair<uint8_t, float>> sent;
    const ScopedSubscription confirmed(model.Confirmed, [&](uint8_t t, float k) { sent.emplace(t, k); });
    EXPECT_EQ(model.ThresholdText(), "128");
    EXPECT_EQ(model.ToleranceText(), "1.0");
    model.Ok();
    EXPECT_EQ(sent, (std::pair<uint8_t, float>{128, 1.0f}));
    // The threshold is limited to 0..255 and cut, so 127.9 gives 127. The tolerance is limited to
    // 0.1..5 and rounded for display only: 1.26 reads "1.3" and is still sent as 1.26.
    const struct {
        double Threshold, Tolerance;
        uint8_t SentThreshold;
        float SentTolerance;
        const char *ThresholdText, *ToleranceText;
    } cases[] = {
        {127.9, 1.26, 127, 1.26f, "127", "1.3"}, {255, 5, 255, 5.0f, "255", "5.0"}, {0, 0.1, 0, 0.1f, "0", "0.1"},
        {300, 9, 255, 5.0f, "255", "5.0"},       {-4, 0, 0, 0.1f, "0", "0.1"},
    };
    for (const auto& c : cases) {
        model.SetThreshold(c.Threshold);
        model.SetTolerance(c.Tolerance);
        EXPECT_EQ(model.ThresholdText(), c.ThresholdText) << c.Threshold;
        EXPECT_EQ(model.ToleranceText(), c.ToleranceText) << c.Tolerance;
        model.Ok();
        EXPECT_EQ(sent, (std::pair<uint8_t, float>{c.SentThreshold, c.SentTolerance})) << c.Threshold;
    }
    // OK with nobody listening still closes.
    VectorizeDialogViewModel alone;
    // This model has no Confirmed listener at all, unlike the one above, so the close cannot
    // depend on a confirmation having been heard.
    int closes = 0;
    const ScopedSubscription closed(alone.RequestClose, [&] { ++closes; });
    alone.Ok();
    EXPECT_EQ(closes, 1);
}

TEST(FilterValueDialogsTest, MatchColorConfirmsOnlyAChosenSourceAndWritesTheStatisticsCompactly) {
    MatchColorDialogViewModel none({});
    int confirmations = 0, closes = 0;
    const ScopedSubscription c1(none.Confirmed, [&](int32_t) { ++confirmations; });
    const ScopedSubscription c2(none.RequestClose, [&] { ++closes; });
    // An empty source list leaves the selection at -1, and OK then neither confirms nor closes.
    // Cancel is the way out.
    EXPECT_EQ(none.SelectedIndex(), -1);
    none.Ok();
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(closes, 0) << "with nothing to choose OK leaves the dialog open";
    none.Cancel();
    EXPECT_EQ(closes, 1);

    MatchColorDialogViewModel two({"Sky", "Sea"});
    // With titles present the first one is preselected, so OK works without a choice. The
    // confirmed number is the position in the title list.
    EXPECT_EQ(two.SelectedIndex(), 0);
    std::optional<int32_t> chosen;
    const ScopedSubscription c3(two.Confirmed, [&](int32_t index) { chosen = index; });
    two.SetSelectedIndex(1);
    two.Ok();
    EXPECT_EQ(chosen, 1);

    // The comparison is on the exact text, so key order, missing spaces and number forms all
    // count: 10 is written without a fraction and 1e-7 as 1E-07.
    EXPECT_EQ(MatchColorDialogViewModel::ParametersJson({50.25, 10, -3.5, 0.1, 12, 1e-7}),
              R"({"l_mean":50.25,"l_std":10,"a_mean":-3.5,"a_std":0.1,"b_mean":12,"b_std":1E-07})");
}

TEST(FilterValueDialogsTest, OilPaintRoundsItsWholeNumbersHalfToEvenAndRefusesWhatItCannotTake) {
    FilterParametersDialogViewModel model(*FilterRows::Find("oil_paint"));
    // Ties go to the even neighbour, so 4.5 becomes 4 and 5.5 becomes 6, while 4.51 is past the
    // tie and becomes 5. The last two rows show the range 1..30.
    const struct { double Given, Kept; } cases[] = {{4.5, 4}, {5.5, 6}, {4.51, 5}, {0, 1}, {99, 30}};
    for (const auto& c : cases) {
        model.SetValue(0, c.Given);
        EXPECT_EQ(model.Value(0), c.Kept) << c.Given;
    }
    int closes = 0;
    const ScopedSubscription closed(model.RequestClose, [&] { ++closes; });
    bool allowed = false;
    // An empty string from the check permits Apply; other text refuses it and becomes ApplyError.
    // The lambda reads allowed by reference, so changing the flag later changes the answer without
    // setting the check again.
    model.SetApplyCheck([&] { return allowed ? std::string() : std::string("locked"); });
    model.Apply();
    EXPECT_EQ(model.ApplyError(), "locked");
    EXPECT_FALSE(model.WasApplied());
    EXPECT_EQ(closes, 0) << "a refused Apply keeps the dialog open";
    allowed = true;
    model.Apply();
    EXPECT_EQ(model.ApplyError(), "");
    EXPECT_TRUE(model.WasApplied());
    // The dialog has already been applied, so this call must not raise RequestClose again.
    model.Apply();
    EXPECT_EQ(closes, 1) << "a second Apply does nothing";
}

// ---- The openers through the editor ----

class FilterDialogOpenersTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        vm_ = MakeViewModel();
        vm_->Context().SetApplicationDialogHost(&dialogs_);
    }
    void TearDown() override { vm_->Context().SetApplicationDialogHost(nullptr); }

    // A document whose active layer holds a noisy pattern.
    std::shared_ptr<EngineService> NoisyDocument(uint32_t w, uint32_t h, uint8_t seed) {
        // Fills the layer with a repeatable pattern: every fourth byte is alpha and stays 255, the
        // others vary with position and seed. For seed 3, byte 8 is (296 + 33 + 13) % 251 = 91.
        // Different seeds give documents with different colours.
        auto engine = OpenDocument(*vm_, w, h);
        Layer& layer = *MutableEngine(engine).MutableDocument().ActiveLayerRef();
        for (size_t i = 0; i < layer.Pixels.size(); ++i)
            layer.Pixels.data()[i] =
                (i % 4 == 3) ? 255 : static_cast<uint8_t>((i * 37 + seed * 11 + (i / 7) * 13) % 251);
        // The bytes were written straight into the buffer, so the layer must be marked as changed
        // and the composite rebuilt by hand. The colour matching test computes its statistics from
        // that composite.
        layer.MarkContentChanged();
        engine->RefreshComposite();
        return engine;
    }
    // Returns a copy, so bytes taken before a command can be compared with the layer afterwards.
    static std::vector<uint8_t> Pixels(const EngineService& engine) {
        return engine.Engine().GetDocument().ActiveLayerRef()->Pixels.Bytes();
    }
    // Executes the command and then drains the queued UI work, so that what the command posted has
    // happened before the caller looks at the result.
    void Run(ICommand& command) {
        command.Execute({});
        ui_.RunPending();
    }
    FiltersViewModel& Filters() { return vm_->Features().FiltersFeature(); }

    // The view model's context holds the address of this host. Being declared before vm_, it is
    // destroyed after it.
    test::ScriptedApplicationDialogs dialogs_;
    std::unique_ptr<MainViewModel> vm_;
};

TEST_F(FilterDialogOpenersTest, EachOpenerSaysWhatItLacks) {
    // The commands are given as functions because the table is built before the feature object is
    // asked for them; lambdas without captures convert to plain function pointers.
    const struct {
        ICommand& (*Command)(FiltersViewModel&);
        const char* NoDocument;
        const char* NoHost;
    } cases[] = {
        {[](FiltersViewModel& m) -> ICommand& { return m.OpenMatchColorDialogCommand(); }, "No open document",
         "Match Color needs a dialog host in this environment"},
        {[](FiltersViewModel& m) -> ICommand& { return m.OpenWaveletDialogCommand(); }, "No open document",
         "Wavelet needs a dialog host in this environment"},
        {[](FiltersViewModel& m) -> ICommand& { return m.OpenVectorizeDialogCommand(); }, "No open document",
         "Vectorize Bitmap needs a dialog host in this environment"},
    };
    for (const auto& c : cases) {
        // The rows expect the same text here, so a message left by the row before would satisfy
        // the check if it were not cleared.
        vm_->SetStatusMessage("");
        Run(c.Command(Filters()));
        EXPECT_EQ(vm_->StatusMessage(), c.NoDocument);
    }
    OpenDocument(*vm_, 8, 8);
    // One open document is not enough for Match Color, since the active one cannot be its own
    // source. It refuses before opening a dialog.
    Run(Filters().OpenMatchColorDialogCommand());
    EXPECT_EQ(vm_->StatusMessage(), "Match Color needs another open document as the source.");
    EXPECT_FALSE(dialogs_.MatchColor);
    vm_->Context().SetApplicationDialogHost(nullptr);
    // A single document is still open, yet Match Color now names the host and not the lacking
    // source, so the host is checked first.
    for (const auto& c : cases) {
        Run(c.Command(Filters()));
        EXPECT_EQ(vm_->StatusMessage(), c.NoHost);
    }
}

TEST_F(FilterDialogOpenersTest, WaveletDenoisesTheActiveLayerInsideTheSelectionAsOneEntry) {
    auto engine = NoisyDocument(17, 12, 3);
    const std::vector<uint8_t> before = Pixels(*engine);
    const int32_t entries = engine->HistoryLen();

    // Cancelled: nothing.
    Run(Filters().OpenWaveletDialogCommand());
    // With no answer scripted, the host opens the dialog and leaves it unconfirmed, which counts
    // as a cancel.
    ASSERT_TRUE(dialogs_.Wavelet);
    EXPECT_EQ(Pixels(*engine), before);
    EXPECT_EQ(engine->HistoryLen(), entries);

    dialogs_.WaveletAnswer = [](WaveletDialogViewModel& model) {
        model.SetScales(3.7);
        model.SetStrength(0.8);
        model.Ok();
    };
    Run(Filters().OpenWaveletDialogCommand());
    std::vector<uint8_t> expected = before;
    WaveletOps::DenoiseRgba(expected, 17, 12, 3, 0.8f);
    // Guards the test itself: if the filter left this pattern alone, the comparison below would
    // hold even when nothing had run. The 3 in the direct call is the dialog's 3.7 cut.
    ASSERT_NE(expected, before);
    EXPECT_EQ(Pixels(*engine), expected);
    ASSERT_EQ(engine->HistoryLen(), entries + 1);
    // History entries are numbered from 0, so the count taken before the command is the index of
    // the entry it added.
    EXPECT_EQ(engine->HistoryDescription(entries), "Wavelet Denoise");
    EXPECT_EQ(vm_->StatusMessage(), "Wavelet denoise applied");
    engine->Undo();
    EXPECT_EQ(Pixels(*engine), before);

    // Only the selected pixels change.
    std::vector<uint8_t> mask(17 * 12, 0);
    // The mask has one byte per pixel in rows of 17. It selects x 3 to 10 and y 2 to 7, which is
    // 48 pixels.
    for (int y = 2; y < 8; ++y)
        for (int x = 3; x < 11; ++x) mask[static_cast<size_t>(y) * 17 + x] = 255;
    MutableEngine(engine).Selection().SetSelectionMask(mask);
    Run(Filters().OpenWaveletDialogCommand());
    const std::vector<uint8_t> after = Pixels(*engine);
    // Inside the mask the values equal those of the run without a selection, so the filter reads
    // the whole layer and the selection only decides which results are kept.
    for (size_t i = 0; i < mask.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_EQ(after[i * 4 + c], mask[i] ? expected[i * 4 + c] : before[i * 4 + c]) << i;

    // Strength 0 changes nothing and says so.
    dialogs_.WaveletAnswer = [](WaveletDialogViewModel& model) {
        model.SetStrength(0);
        model.Ok();
    };
    // Counted afresh, because the masked run above added an entry of its own.
    const int32_t now = engine->HistoryLen();
    Run(Filters().OpenWaveletDialogCommand());
    EXPECT_EQ(engine->HistoryLen(), now);
    EXPECT_EQ(vm_->StatusMessage(), "Wavelet denoise changed no pixels");
}

TEST_F(FilterDialogOpenersTest, MatchColorTakesTheChosenSourcesStatisticsOntoTheActiveLayer) {
    auto source = NoisyDocument(9, 7, 40);
    auto other = NoisyDocument(5, 5, 90);
    auto target = NoisyDocument(11, 6, 7);
    // The document opened last is the active one, so the target has to be opened after both
    // sources.
    ASSERT_EQ(vm_->ActiveEngine(), target);
    const std::vector<uint8_t> before = Pixels(*target);
    const std::vector<uint8_t> sourceBefore = Pixels(*source);
    const int32_t entries = target->HistoryLen();
    dialogs_.MatchColorAnswer = [](MatchColorDialogViewModel& model) {
        // The active document is never offered.
        EXPECT_EQ(model.SourceTitles().size(), 2u);
        // Index 0 is the document opened first, the 9 by 7 one whose statistics the expected
        // result uses.
        EXPECT_EQ(model.SelectedIndex(), 0);
        model.Ok();
    };
    Run(Filters().OpenMatchColorDialogCommand());
    // Repeats the command's path by hand: statistics from the source's composite, written as JSON
    // and parsed again. The parsed document must outlive the call below, which is given a pointer
    // into it.
    const JsonDocument parameters = JsonDocument::Parse(
        MatchColorDialogViewModel::ParametersJson(ColorTransferOps::ComputeLabStats(*source->CompositeBytes())));
    auto expected = Layer::WithPixels("expected", 11, 6, before, LayerType::Raster);
    ASSERT_TRUE(ColorTransferOps::ApplyMatchColor(*expected, {}, &parameters.Root()));
    EXPECT_EQ(Pixels(*target), expected->Pixels.Bytes());
    ASSERT_EQ(target->HistoryLen(), entries + 1);
    EXPECT_EQ(target->HistoryDescription(entries), "Filter: match_color");
    EXPECT_EQ(Pixels(*source), sourceBefore);
    EXPECT_EQ(vm_->StatusMessage(), "Applied filter: Match Color");

    // Cancelled: nothing.
    dialogs_.MatchColorAnswer = [](MatchColorDialogViewModel& model) { model.Cancel(); };
    Run(Filters().OpenMatchColorDialogCommand());
    EXPECT_EQ(target->HistoryLen(), entries + 1);
}

TEST_F(FilterDialogOpenersTest, VectorizeTracesTheLayerIntoANewVectorLayerWithTheDialogsValues) {
    auto engine = OpenDocument(*vm_, 24, 24);
    Layer& layer = *MutableEngine(engine).MutableDocument().ActiveLayerRef();
    // Draws a dark 12 by 12 square in the middle of the 24 by 24 layer, the one shape there is to
    // trace.
    for (int y = 6; y < 18; ++y)
        for (int x = 6; x < 18; ++x) layer.SetPixel(x, y, Rgba{20, 20, 20, 255});
    layer.MarkContentChanged();
    const std::vector<uint8_t> traced = layer.Pixels.Bytes();
    const size_t layers = engine->Engine().GetDocument().Layers.size();
    const int32_t entries = engine->HistoryLen();
    Run(Filters().OpenVectorizeDialogCommand());
    EXPECT_EQ(engine->Engine().GetDocument().Layers.size(), layers) << "cancelled";

    dialogs_.VectorizeAnswer = [](VectorizeDialogViewModel& model) {
        // 100.7 is cut to 100, and the tolerance keeps its default of 1.0; the direct call below
        // uses these two numbers.
        model.SetThreshold(100.7);
        model.Ok();
    };
    Run(Filters().OpenVectorizeDialogCommand());
    EXPECT_EQ(vm_->StatusMessage(), "Vector contours extracted to new vector layer");
    ASSERT_EQ(engine->Engine().GetDocument().Layers.size(), layers + 1);
    EXPECT_EQ(engine->HistoryLen(), entries + 1);
    EXPECT_EQ(engine->HistoryDescription(entries), "Vectorize Bitmap");
    // The new vector layer has become the active one, so it can be read through the active
    // reference.
    const Layer& added = *engine->Engine().GetDocument().ActiveLayerRef();
    ASSERT_TRUE(std::holds_alternative<VectorData>(added.Data));
    const auto direct = vector::VectorizeOps::ExtractContours(traced, 24, 24, 100, 1.0f);
    // Without this, two empty shape lists would compare as equal.
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(std::get<VectorData>(added.Data).Shapes, direct);

    // A threshold below every pixel traces nothing.
    dialogs_.VectorizeAnswer = [](VectorizeDialogViewModel& model) {
        model.SetThreshold(0);
        model.Ok();
    };
    // The earlier run left the vector layer active. Index 0 makes the raster layer the one to be
    // traced again; its darkest pixels, at 20, are not under a threshold of 0.
    MutableEngine(engine).MutableDocument().ActiveLayerIndex = 0;
    Run(Filters().OpenVectorizeDialogCommand());
    EXPECT_EQ(vm_->StatusMessage(), "No contours found");
    EXPECT_EQ(engine->Engine().GetDocument().Layers.size(), layers + 1);
}

}  // namespace
}  // namespace zamo
