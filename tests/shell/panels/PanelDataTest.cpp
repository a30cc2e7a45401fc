#include <gtest/gtest.h>

#include "shell/dock/DockTestSupport.h"
#include "shell/dock/DockViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo {
namespace {

using namespace std::chrono_literals;

class PanelDataTest : public ::testing::Test {
protected:
    void SetUp() override { I18nService::Instance().Initialize("en"); }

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
    Document document("Test", 4, 4, true);
    vm.RefreshPaths(&document);  // no paths record
    EXPECT_FALSE(vm.HasPaths());
    EXPECT_FALSE(vm.SelectedPathRow());
    EXPECT_TRUE(vm.SelectedPathContours().empty());
    EXPECT_EQ(vm.PathsSummaryText(), "This document declares no paths.");

    DocumentPaths paths;
    paths.Paths = {Path("", 1, 3, true), Path("Outline", 2, 4), Path("", 0, 0)};
    paths.ClippingPathName = "outline";  // differs in case: marks no row
    paths.ClippingFlatness = 1.23456;
    document.Paths = paths;
    vm.RefreshPaths(&document);
    ASSERT_EQ(vm.PathRows().size(), 3u);
    EXPECT_EQ(vm.PathRows()[0].DisplayName, "(working path 1)");
    EXPECT_EQ(vm.PathRows()[1].DisplayName, "Outline");
    EXPECT_EQ(vm.PathRows()[2].DisplayName, "(working path 3)");
    EXPECT_EQ(vm.PathRows()[1].KnotCount, 8);
    EXPECT_EQ(vm.PathRows()[0].KindText(), "Working");
    EXPECT_FALSE(vm.PathRows()[1].IsClipping);
    EXPECT_EQ(vm.SelectedPathRow(), vm.PathRows()[0]);
    EXPECT_EQ(vm.SelectedPathContours().size(), 1u);
    EXPECT_EQ(vm.PathsSummaryText(), "Clipping path: outline \xC2\xB7 flatness 1.235 (0.2-100)");

    const std::pair<std::optional<double>, const char*> flatness[] = {
        {2, "Clipping path: Outline \xC2\xB7 flatness 2 (0.2-100)"},
        {0.25, "Clipping path: Outline \xC2\xB7 flatness 0.25 (0.2-100)"},
        {std::nullopt, "Clipping path: Outline \xC2\xB7 flatness unset"}};
    for (const auto& [value, text] : flatness) {
        document.Paths->ClippingPathName = "Outline";
        document.Paths->ClippingFlatness = value;
        vm.RefreshPaths(&document);
        EXPECT_TRUE(vm.PathRows()[1].IsClipping);
        EXPECT_EQ(vm.PathsSummaryText(), text);
    }
    document.Paths->ClippingPathName.clear();
    vm.RefreshPaths(&document);
    EXPECT_EQ(vm.PathsSummaryText(), "3 path(s). No clipping path.");

    // A refresh whose first row equals the selection raises no selection change.
    int selectionChanges = 0;
    ScopedSubscription s(vm.PropertyChanged,
                         [&](std::string_view name) { selectionChanges += name == "SelectedPathRow"; });
    vm.RefreshPaths(&document);
    EXPECT_EQ(selectionChanges, 0);
    vm.SelectPathRow(3);
    EXPECT_FALSE(vm.SelectedPathRow());
    vm.SelectPathRow(-1);
    EXPECT_EQ(selectionChanges, 1);
}

TEST_F(PanelDataTest, SliceRowsAndTheirEmptyStates) {
    Document native("Native", 4, 4, true);
    vm.RefreshSlices(&native);
    EXPECT_EQ(vm.SlicesEmptyStateText(), "Slices are a PSD resource. This document is not PSD-sourced.");
    EXPECT_EQ(vm.SlicesSummaryText(), "");
    EXPECT_EQ(vm.SelectedSliceIndex(), -1);
    EXPECT_TRUE(vm.SlicesForOverlay().empty());

    Document psd("Imported", 4, 4, true);
    psd.SourceFormat = DocumentFormatKind::Psd;
    vm.RefreshSlices(&psd);
    EXPECT_EQ(vm.SlicesEmptyStateText(), "This document declares no decoded slices.");
    psd.Slices = DocumentSlices{};
    vm.RefreshSlices(&psd);
    EXPECT_EQ(vm.SlicesEmptyStateText(), "This document declares no slices.");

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
    b.Right = 5;  // left of its left edge
    psd.Slices->Slices = {a, b, a};
    psd.Slices->GroupName = "Web";
    vm.RefreshSlices(&psd);
    ASSERT_EQ(vm.SliceRows().size(), 3u);
    EXPECT_EQ(vm.SliceRows()[0].DisplayName, "(slice 7)");
    EXPECT_EQ(vm.SliceRows()[0].TypeText, "type 4");
    EXPECT_EQ(vm.SliceRows()[0].BoundsText(), "10,20 \xC2\xB7 100x50");
    EXPECT_EQ(vm.SliceRows()[1].BoundsText(), "10,20 \xC2\xB7 0x50");
    EXPECT_EQ(vm.SliceRows()[1].TypeText, "image");
    EXPECT_EQ(vm.SlicesSummaryText(), "3 slice(s) \xC2\xB7 group \"Web\" \xC2\xB7 read-only");
    EXPECT_EQ(vm.SlicesForOverlay().size(), 3u);
    vm.SelectSliceRow(2);
    EXPECT_EQ(vm.SelectedSliceIndex(), 0);  // the first equal row
    vm.SelectSliceRow(1);
    EXPECT_EQ(vm.SelectedSliceIndex(), 1);
    EXPECT_EQ(SliceRow::DescribeType(0), "type 0");
    EXPECT_EQ(SliceRow::DescribeType(3), "table");
}

class HistogramTest : public PanelDataTest {
protected:
    void SetUp() override {
        PanelDataTest::SetUp();
        vm.UiDispatcher = &ui;
        auto pixels = std::make_shared<std::vector<uint8_t>>();
        for (int i = 0; i < 4; ++i) pixels->insert(pixels->end(), {uint8_t(i * 60), 0, 255, 255});
        vm.HistogramCompositeSource = [this, pixels] { return HistogramComposite{pixels, width, 2}; };
        vm.DockFeature().SetPanelZone("Histogram", "RightBottom");
    }
    int width = 2;
};

TEST_F(HistogramTest, ChangesAreThrottledToOneComputationPerTick) {
    for (int i = 0; i < 10; ++i) {
        vm.MarkHistogramDirty();
        ui.AdvanceBy(10ms);
    }
    EXPECT_EQ(vm.HistogramRecomputeCount, 0);
    ui.AdvanceBy(150ms);  // 250 ms after the first change
    EXPECT_EQ(vm.HistogramRecomputeCount, 1);
    EXPECT_TRUE(vm.IsHistogramTimerRunning());
    ui.AdvanceBy(250ms);
    EXPECT_FALSE(vm.IsHistogramTimerRunning());
    EXPECT_EQ(vm.HistogramRecomputeCount, 1);
    ASSERT_EQ(vm.HistogramSeries()->size(), 3u);
    EXPECT_EQ(vm.HistogramStatsText(), "4 px \xC2\xB7 256 bins");

    // Another channel is presented from the same statistics.
    vm.SetHistogramChannel("Red");
    EXPECT_EQ(vm.HistogramRecomputeCount, 1);
    ASSERT_EQ(vm.HistogramSeries()->size(), 1u);
    EXPECT_EQ(vm.HistogramSeries()->front().Color, HistogramPlotColors::Red);
    EXPECT_EQ((*vm.HistogramSeries()->front().Bins)[60], 1);
    EXPECT_EQ(vm.HistogramStatsText(),
              "Mean 90.0 \xC2\xB7 Std 67.1 \xC2\xB7 0\xE2\x80\x93"
              "180");
    vm.SetHistogramChannel("Luminance");
    EXPECT_EQ(vm.HistogramSeries()->front().Color, HistogramPlotColors::Luminance);
    vm.SetHistogramChannel("red");  // names are case-sensitive: the RGB form
    EXPECT_EQ(vm.HistogramSeries()->size(), 3u);
}

TEST_F(HistogramTest, HiddenPanelWaitsAndEmptyCompositesPlotNothing) {
    vm.DockFeature().SetPanelZone("Histogram", "Hidden");
    vm.MarkHistogramDirty();
    ui.AdvanceBy(1000ms);
    EXPECT_EQ(vm.HistogramRecomputeCount, 0);
    EXPECT_TRUE(vm.IsHistogramTimerRunning());
    vm.DockFeature().SetPanelZone("Histogram", "Left1Top");
    ui.AdvanceBy(250ms);
    EXPECT_EQ(vm.HistogramRecomputeCount, 1);

    width = 0;
    vm.RecomputeHistogramNow();
    EXPECT_EQ(vm.HistogramRecomputeCount, 2);
    EXPECT_TRUE(vm.HistogramSeries()->empty());
    EXPECT_EQ(vm.HistogramStatsText(), "");
    width = 3;  // more pixels than the buffer holds: never inspected
    vm.RecomputeHistogramNow();
    EXPECT_TRUE(vm.HistogramSeries()->empty());
}

}  // namespace
}  // namespace zamo
