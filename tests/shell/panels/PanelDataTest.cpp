/*
 * Checks the rows, summary texts, empty states and selection that the paths, slices and histogram
 * view models give their panels. The tests reach them through one MainViewModel, hand them
 * documents or pixels built in place, and read back what a panel would show. After a change to a
 * document, a test refreshes the panel again before it looks. The histogram tests run on a manual
 * dispatcher, so time moves only when a test advances it and recomputations can be counted
 * exactly.
 */
#include <gtest/gtest.h>

#include "shell/dock/DockTestSupport.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

class PanelDataTest : public ::testing::Test {
protected:
    void SetUp() override { I18nService::Instance().Initialize("en"); }

    // Contours get the same number of default knots, so a row's knot count is contours times
    // knotsEach: 2 and 4 give 8.
    static DocumentPath Path(std::string name, int contours, int knotsEach, bool working = false) {
        DocumentPath path;
        path.Name = std::move(name);
        path.IsWorkingPath = working;
        for (int i = 0; i < contours; ++i)
            path.Contours.push_back(PathContour{false, 0, i, std::vector<PathKnot>(knotsEach)});
        return path;
    }

    test::StoreScope scope;
    ManualUiDispatcher ui;  // outlives the view model's timer
    MainViewModel vm;
};

TEST_F(PanelDataTest, PathRowsNamesCountsAndSummary) {
    PathsViewModel& panel = vm.Features().PathsFeature();
    Document document("Test", 4, 4, true);
    panel.RefreshPaths(&document);  // no paths record
    EXPECT_FALSE(panel.HasPaths());
    EXPECT_FALSE(panel.SelectedPathRow());
    EXPECT_TRUE(panel.SelectedPathContours().empty());
    EXPECT_EQ(panel.PathsSummaryText(), "This document declares no paths.");

    DocumentPaths paths;
    // The fallback name takes the row's position counted from one, not a count of working paths:
    // the third path is not flagged as one and still reads (working path 3).
    paths.Paths = {Path("", 1, 3, true), Path("Outline", 2, 4), Path("", 0, 0)};
    paths.ClippingPathName = "outline";  // differs in case: marks no row
    paths.ClippingFlatness = 1.23456;
    document.Paths = paths;
    panel.RefreshPaths(&document);
    ASSERT_EQ(panel.PathRows().size(), 3u);
    EXPECT_EQ(panel.PathRows()[0].DisplayName, "(working path 1)");
    EXPECT_EQ(panel.PathRows()[1].DisplayName, "Outline");
    EXPECT_EQ(panel.PathRows()[2].DisplayName, "(working path 3)");
    EXPECT_EQ(panel.PathRows()[1].KnotCount, 8);
    EXPECT_EQ(panel.PathRows()[0].KindText(), "Working");
    EXPECT_FALSE(panel.PathRows()[1].IsClipping);
    EXPECT_EQ(panel.SelectedPathRow(), panel.PathRows()[0]);
    EXPECT_EQ(panel.SelectedPathContours().size(), 1u);
    // The summary quotes the clipping name as the document gives it, even when no row matches, and
    // rounds the flatness to three decimals: 1.23456 becomes 1.235.
    EXPECT_EQ(panel.PathsSummaryText(), "Clipping path: outline \xC2\xB7 flatness 1.235 (0.2-100)");

    const std::pair<std::optional<double>, const char*> flatness[] = {
        {2, "Clipping path: Outline \xC2\xB7 flatness 2 (0.2-100)"},
        {0.25, "Clipping path: Outline \xC2\xB7 flatness 0.25 (0.2-100)"},
        {std::nullopt, "Clipping path: Outline \xC2\xB7 flatness unset"}};
    for (const auto& [value, text] : flatness) {
        document.Paths->ClippingPathName = "Outline";
        document.Paths->ClippingFlatness = value;
        panel.RefreshPaths(&document);
        EXPECT_TRUE(panel.PathRows()[1].IsClipping);
        EXPECT_EQ(panel.PathsSummaryText(), text);
    }
    document.Paths->ClippingPathName.clear();
    panel.RefreshPaths(&document);
    EXPECT_EQ(panel.PathsSummaryText(), "3 path(s). No clipping path.");

    // A refresh whose first row equals the selection raises no selection change.
    int selectionChanges = 0;
    ScopedSubscription s(vm.PropertyChanged,
                         [&](std::string_view name) { selectionChanges += name == "SelectedPathRow"; });
    panel.RefreshPaths(&document);
    EXPECT_EQ(selectionChanges, 0);
    // Rows run from 0 to 2, so 3 clears the selection and raises the one change counted below; -1
    // finds it already cleared and raises none.
    panel.SelectPathRow(3);
    EXPECT_FALSE(panel.SelectedPathRow());
    panel.SelectPathRow(-1);
    EXPECT_EQ(selectionChanges, 1);
}

TEST_F(PanelDataTest, SliceRowsAndTheirEmptyStates) {
    SlicesViewModel& panel = vm.Features().SlicesFeature();
    // Three causes of an empty list have their own text: a document from another format, a PSD
    // without a slices record, and a PSD whose record holds no slices.
    Document native("Native", 4, 4, true);
    panel.RefreshSlices(&native);
    EXPECT_EQ(panel.SlicesEmptyStateText(), "Slices are a PSD resource. This document is not PSD-sourced.");
    EXPECT_EQ(panel.SlicesSummaryText(), "");
    EXPECT_EQ(panel.SelectedSliceIndex(), -1);
    EXPECT_TRUE(panel.SlicesForOverlay().empty());

    Document psd("Imported", 4, 4, true);
    psd.SourceFormat = DocumentFormatKind::Psd;
    panel.RefreshSlices(&psd);
    EXPECT_EQ(panel.SlicesEmptyStateText(), "This document declares no decoded slices.");
    psd.Slices = DocumentSlices{};
    panel.RefreshSlices(&psd);
    EXPECT_EQ(panel.SlicesEmptyStateText(), "This document declares no slices.");

    DocumentSlice a;
    a.SliceId = 7;
    a.SliceType = 4;
    a.Left = 10;
    a.Top = 20;
    a.Right = 110;
    a.Bottom = 70;
    DocumentSlice b = a;
    b.SliceId = 8;
    b.Name = "Banner";
    b.SliceType = 1;
    // The width would be 5 - 10 = -5; it is shown as 0 while the height stays 70 - 20 = 50.
    b.Right = 5;  // left of its left edge
    psd.Slices->Slices = {a, b, a};
    psd.Slices->GroupName = "Web";
    panel.RefreshSlices(&psd);
    ASSERT_EQ(panel.SliceRows().size(), 3u);
    EXPECT_EQ(panel.SliceRows()[0].DisplayName, "(slice 7)");
    // Type 4 has no name here and falls back to its number, as 0 does below; 1 and 3 read image
    // and table.
    EXPECT_EQ(panel.SliceRows()[0].TypeText, "type 4");
    EXPECT_EQ(panel.SliceRows()[0].BoundsText(), "10,20 \xC2\xB7 100x50");
    EXPECT_EQ(panel.SliceRows()[1].BoundsText(), "10,20 \xC2\xB7 0x50");
    EXPECT_EQ(panel.SliceRows()[1].TypeText, "image");
    EXPECT_EQ(panel.SlicesSummaryText(), "3 slice(s) \xC2\xB7 group \"Web\" \xC2\xB7 read-only");
    // The panel shows the summary in the interface language, the count in its form.
    {
        const test::ScopedLanguage language("de");
        // The translator receives a finished English sentence, so it must carry the count and the
        // group name across. The count also picks the word: 3 gives Slices, 1 gives Slice.
        EXPECT_EQ(I18n::Text(panel.SlicesSummaryText()),
                  "3 Slices \xC2\xB7 Gruppe \xE2\x80\x9EWeb\xE2\x80\x9C \xC2\xB7 schreibgesch\xC3\xBCtzt");
        EXPECT_EQ(I18n::Text("1 slice(s) \xC2\xB7 read-only"), "1 Slice \xC2\xB7 schreibgesch\xC3\xBCtzt");
    }
    EXPECT_EQ(panel.SlicesForOverlay().size(), 3u);
    // Row 2 has the same values as row 0 and the index is looked up by value, so a duplicate is
    // not reported at its own position.
    panel.SelectSliceRow(2);
    EXPECT_EQ(panel.SelectedSliceIndex(), 0);  // the first equal row
    panel.SelectSliceRow(1);
    EXPECT_EQ(panel.SelectedSliceIndex(), 1);
    EXPECT_EQ(SliceRow::DescribeType(0), "type 0");
    EXPECT_EQ(SliceRow::DescribeType(3), "table");
}

class HistogramTest : public PanelDataTest {
protected:
    // The dispatcher is set before a change is marked, so the throttle timer runs on the manual
    // clock. Showing the panel with no change pending computes nothing, so counts start at zero.
    void SetUp() override {
        PanelDataTest::SetUp();
        vm.UiDispatcher = &ui;
        auto pixels = std::make_shared<std::vector<uint8_t>>();
        // Four RGBA pixels, 16 bytes: red runs 0, 60, 120, 180, green is 0, blue and alpha are
        // 255.
        for (int i = 0; i < 4; ++i) pixels->insert(pixels->end(), {uint8_t(i * 60), 0, 255, 255});
        // Reads width at the time of the call, so a test can change the reported size while the
        // buffer stays as it is.
        histogram.HistogramCompositeSource = [this, pixels] { return HistogramComposite{pixels, width, 2}; };
        histogram.SetHistogramPanelShown(true);
    }
    int width = 2;
    HistogramViewModel& histogram = vm.Features().HistogramFeature();
};

TEST_F(HistogramTest, ChangesAreThrottledToOneComputationPerTick) {
    // Changes fall at 0, 10 and so on up to 90 ms. Only the first starts the wait; if later ones
    // restarted it, the tick would come at 340 ms and the count after 250 ms would still be 0.
    for (int i = 0; i < 10; ++i) {
        histogram.MarkHistogramDirty();
        ui.AdvanceBy(10ms);
    }
    EXPECT_EQ(histogram.HistogramRecomputeCount, 0);
    ui.AdvanceBy(150ms);  // 250 ms after the first change
    EXPECT_EQ(histogram.HistogramRecomputeCount, 1);
    EXPECT_TRUE(histogram.IsHistogramTimerRunning());
    // The timer outlives the tick that computed; the next tick finds no new change and stops it
    // without computing.
    ui.AdvanceBy(250ms);
    EXPECT_FALSE(histogram.IsHistogramTimerRunning());
    EXPECT_EQ(histogram.HistogramRecomputeCount, 1);
    ASSERT_EQ(histogram.HistogramSeries()->size(), 3u);
    EXPECT_EQ(histogram.HistogramStatsText(), "4 px \xC2\xB7 256 bins");

    // Another channel is presented from the same statistics.
    histogram.SetHistogramChannel("Red");
    EXPECT_EQ(histogram.HistogramRecomputeCount, 1);
    ASSERT_EQ(histogram.HistogramSeries()->size(), 1u);
    EXPECT_EQ(histogram.HistogramSeries()->front().Color, HistogramPlotColors::Red);
    EXPECT_EQ((*histogram.HistogramSeries()->front().Bins)[60], 1);
    // Red values 0, 60, 120, 180 have mean 90; the squared deviations sum to 18000, which over 4
    // pixels gives 4500, whose root is 67.1. The literal is split because a hex escape takes in
    // the hex digits that follow it, so the last escape would swallow 180.
    EXPECT_EQ(histogram.HistogramStatsText(),
              "Mean 90.0 \xC2\xB7 Std 67.1 \xC2\xB7 0\xE2\x80\x93"
              "180");
    histogram.SetHistogramChannel("Luminance");
    EXPECT_EQ(histogram.HistogramSeries()->front().Color, HistogramPlotColors::Luminance);
    histogram.SetHistogramChannel("red");  // names are case-sensitive: the RGB form
    EXPECT_EQ(histogram.HistogramSeries()->size(), 3u);
}

// Changes made while no panel shows the histogram wait without a timer, and
// the panel is brought up to date as it shows; one that hides before the
// tick leaves its change waiting too.
TEST_F(HistogramTest, HiddenPanelWaitsAndEmptyCompositesPlotNothing) {
    histogram.SetHistogramPanelShown(false);
    histogram.MarkHistogramDirty();
    EXPECT_FALSE(histogram.IsHistogramTimerRunning());
    ui.AdvanceBy(1000ms);
    EXPECT_EQ(histogram.HistogramRecomputeCount, 0);
    histogram.SetHistogramPanelShown(true);
    EXPECT_EQ(histogram.HistogramRecomputeCount, 1) << "brought up to date as it shows";
    ASSERT_EQ(histogram.HistogramSeries()->size(), 3u);
    histogram.SetHistogramPanelShown(false);
    histogram.SetHistogramPanelShown(true);
    EXPECT_EQ(histogram.HistogramRecomputeCount, 1) << "nothing changed meanwhile";

    histogram.MarkHistogramDirty();
    ui.AdvanceBy(100ms);
    histogram.SetHistogramPanelShown(false);
    ui.AdvanceBy(1000ms);
    EXPECT_EQ(histogram.HistogramRecomputeCount, 1);
    EXPECT_FALSE(histogram.IsHistogramTimerRunning());
    histogram.SetHistogramPanelShown(true);
    EXPECT_EQ(histogram.HistogramRecomputeCount, 2);

    width = 0;
    // The direct call goes past the throttle and needs no pending change; the count rises even
    // though a composite of no pixels leaves nothing to plot.
    histogram.RecomputeHistogramNow();
    EXPECT_EQ(histogram.HistogramRecomputeCount, 3);
    EXPECT_TRUE(histogram.HistogramSeries()->empty());
    EXPECT_EQ(histogram.HistogramStatsText(), "");
    // 3 by 2 pixels at 4 bytes need 24 bytes, and the buffer has 16.
    width = 3;  // more pixels than the buffer holds: never inspected
    histogram.RecomputeHistogramNow();
    EXPECT_TRUE(histogram.HistogramSeries()->empty());
}

}  // namespace
}  // namespace zamo
