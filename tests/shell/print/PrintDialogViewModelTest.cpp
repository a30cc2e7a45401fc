/*
 * Tests the print dialog's model, which works out the layout again as choices change and offers it
 * as a summary line, a printed size, settings and a print job. A bad choice sets the error and
 * empties the summary straight from the setter, with no build call needed, and a good value brings
 * both back. The expected numbers come from the sheet size, the margin and the document's pixels
 * at its resolution. Without arguments the model stands for a document of 3000 × 2000 px at 300
 * ppi.
 */
#include "shell/print/PrintDialogViewModel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace zamo {
namespace {

TEST(PrintDialogViewModelTest, DefaultsGiveTheLetterFitSummaryAndCenteredScaleToFitSettings) {
    PrintDialogViewModel model;
    EXPECT_FALSE(model.HasError());
    // Letter is 8.5 in wide, which is 2550 px at 300 ppi, so 3000 px shrink to 85% and 2000 px to
    // 1700. The literal is split after \x97 because a hex escape takes in every hex digit that
    // follows, and the 1 of 1700 would become part of it.
    EXPECT_EQ(model.LayoutSummary(),
              "Letter Portrait \xC2\xB7 Fit \xC2\xB7 85% \xC2\xB7 2550\xC3\x97"
              "1700 px \xC2\xB7 margin 0 in");
    const auto settings = model.TryBuildSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ((*settings)->Paper(), PaperPresets()[0]);
    EXPECT_EQ((*settings)->Orientation(), PrintOrientation::Portrait);
    EXPECT_TRUE((*settings)->ScaleToFit());
    EXPECT_TRUE((*settings)->CenterImage());
    // This is the stored scale choice, not the 85% that fitting worked out.
    EXPECT_EQ((*settings)->ScalePercent(), 100);
    // A 0 × 0 document is laid out as 1 × 1.
    PrintDialogViewModel tiny(0, 0);
    EXPECT_EQ(tiny.DocumentWidthPx(), 1);
    EXPECT_FALSE(tiny.HasError());
    EXPECT_NE(tiny.LayoutSummary().find("1\xC3\x97"
                                        "1 px"),
              std::string::npos);
}

// The layout is at the document's resolution; the job the dialog builds is
// the page its preview shows, with the document's pixels placed on it.
TEST(PrintDialogViewModelTest, TheDocumentsResolutionSizesThePrintAndTheJob) {
    PrintDialogViewModel model(400, 300, 72);
    model.Image = std::make_shared<const RgbaImage>(std::vector<uint8_t>(400 * 300 * 4, 90), 400, 300);
    // Fit only shrinks: the picture is 400 × 300 pt at 72 ppi, smaller than the 612 × 792 pt
    // sheet, so it stays at 100%.
    EXPECT_EQ(model.LayoutSummary(),
              "Letter Portrait \xC2\xB7 Fit \xC2\xB7 100% \xC2\xB7 400\xC3\x97"
              "300 px \xC2\xB7 margin 0 in");
    const auto size = model.PrintedImageSize();
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->Width, 5.5556, 1e-4);
    EXPECT_NEAR(size->Height, 4.1667, 1e-4);
    EXPECT_EQ(size->Unit, "in");
    const std::optional<PrintJob> job = model.BuildJob("doc");
    ASSERT_TRUE(job);
    ASSERT_EQ(job->Pages.size(), 1u);
    const PrintJobImage& placed = job->Pages[0].Images.at(0);
    // Compares the pointers, so the job has to share the model's pixels and not hold a copy.
    EXPECT_EQ(placed.Image, model.Image);
    // Centred on the sheet: (612 − 400) / 2 = 106 and (792 − 300) / 2 = 246.
    EXPECT_EQ(placed.Target, (PrintRect{106, 246, 400, 300}));
    EXPECT_EQ(job->Resolution, 72);

    // Too big for the sheet at 72 ppi, it is fitted; in millimetres.
    PrintDialogViewModel large(1224, 600, 72);
    large.SetSelectedUnitIndex(2);
    // 1224 px at 72 ppi would be 17 in wide; fitting brings it down to the sheet's 8.5 in, which
    // is 215.9 mm.
    EXPECT_NEAR(large.PrintedImageSize()->Width, 215.9, 1e-9);
    EXPECT_EQ(large.PrintedImageSize()->Unit, "mm");
    // A resolution that is no number of pixels per inch gives the default.
    for (double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(PrintDialogViewModel(10, 10, bad).Resolution(), PrintDialogViewModel::LayoutResolution);
    // While the choices fail there is no page and no size: 110 mm margins
    // leave nothing of a 215.9 mm wide sheet.
    large.SetMargin(110);
    EXPECT_FALSE(large.BuildJob("doc"));
    EXPECT_FALSE(large.PrintedImageSize());
}

TEST(PrintDialogViewModelTest, EachInvalidChoiceShowsItsMessageAndEmptiesTheSummary) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(PrintDialogViewModel&)> edit;
        const char* message;
    };
    // The scale rows run with the default Fit mode, which works out its own percentage, so the
    // stored scale is checked whether or not the mode uses it. The 5 in margin passes the field
    // check and fails in the layout, since two margins take 720 pt of a 612 pt width.
    const Case cases[] = {
        {"paper 3", [](auto& m) { m.SetSelectedPaperIndex(3); }, "Paper selection is invalid."},
        {"orientation -1", [](auto& m) { m.SetSelectedOrientationIndex(-1); }, "Orientation selection is invalid."},
        {"fit 3", [](auto& m) { m.SetSelectedFitModeIndex(3); }, "Scaling selection is invalid."},
        {"unit 5", [](auto& m) { m.SetSelectedUnitIndex(5); }, "Margin unit selection is invalid."},
        {"scale 0", [](auto& m) { m.SetScalePercent(0); }, "Scale must be a finite positive percentage."},
        {"scale -5", [](auto& m) { m.SetScalePercent(-5); }, "Scale must be a finite positive percentage."},
        {"scale inf", [&](auto& m) { m.SetScalePercent(inf); }, "Scale must be a finite positive percentage."},
        {"scale NaN", [&](auto& m) { m.SetScalePercent(nan); }, "Scale must be a finite positive percentage."},
        {"margin -1", [](auto& m) { m.SetMargin(-1); }, "Margin must be zero or a finite positive number."},
        {"custom width 30",
         [](auto& m) {
             m.SetSelectedPaperIndex(2);
             m.SetCustomWidthPoints(30);
         },
         "paper is too small (30 pt; both edges must exceed 36 pt) (Parameter 'width')"},
        {"custom height 36",
         [](auto& m) {
             // The custom size matters here only once paper 2 is selected. An edge of exactly 36
             // pt is refused, as the limit itself is excluded.
             m.SetSelectedPaperIndex(2);
             m.SetCustomHeightPoints(36);
         },
         "paper is too small (36 pt; both edges must exceed 36 pt) (Parameter 'height')"},
        {"margin 5 in", [](auto& m) { m.SetMargin(5); },
         "Print layout: the margin 5 Inch leaves no printable area on a 612 \xC3\x97 792 pt sheet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintDialogViewModel model;
        c.edit(model);
        // Read before any build call: the setter alone has to raise the error.
        EXPECT_TRUE(model.HasError());
        EXPECT_EQ(model.StatusMessage(), c.message);
        EXPECT_EQ(model.LayoutSummary(), "");
        EXPECT_FALSE(model.TryBuildSettings());
    }
}

TEST(PrintDialogViewModelTest, FixingTheValueClearsTheErrorAndRefillsTheSummary) {
    PrintDialogViewModel model;
    model.SetMargin(5);
    ASSERT_TRUE(model.HasError());
    model.SetMargin(0);
    EXPECT_FALSE(model.HasError());
    EXPECT_EQ(model.StatusMessage(), "");
    EXPECT_NE(model.LayoutSummary(), "");
}

TEST(PrintDialogViewModelTest, SummaryFollowsPaperFitUnitsCropAndCaption) {
    PrintDialogViewModel model;
    model.SetSelectedPaperIndex(1);
    model.SetSelectedFitModeIndex(1);
    model.SetMargin(0.5);
    // A4 less two 0.5 in margins is about 2180 × 3208 px at 300 ppi. Fill scales by the larger
    // ratio, 3208 / 2000 = 160.4%, which makes the width 4812 px, and what exceeds 2180 px is
    // cropped.
    EXPECT_EQ(model.LayoutSummary(),
              "A4 Portrait \xC2\xB7 Fill \xC2\xB7 160.4% \xC2\xB7 4812\xC3\x97"
              "3208 px \xC2\xB7 margin 0.5 in \xC2\xB7 cropped");
    model.SetSelectedFitModeIndex(2);
    model.SetScalePercent(250);  // stored only: None prints the document's own size
    // Outer blanks are trimmed, and a caption of blanks alone, as set further down, adds no part
    // to the summary.
    model.SetCaption("  Sunset  ");
    EXPECT_EQ(model.LayoutSummary(),
              "A4 Portrait \xC2\xB7 None \xC2\xB7 100% \xC2\xB7 3000\xC3\x97"
              "2000 px \xC2\xB7 margin 0.5 in \xC2\xB7 cropped \xC2\xB7 Sunset");
    model.SetCaption("   ");
    model.SetSelectedOrientationIndex(1);
    model.SetSelectedFitModeIndex(0);
    model.SetSelectedUnitIndex(2);
    model.SetMargin(12.345);
    // Turned, the sheet leaves about 3216 × 2189 px inside the margins, so the whole picture fits
    // at 100% and the cropped mark goes away. The margin is shown with two decimals.
    EXPECT_EQ(model.LayoutSummary(),
              "A4 Landscape \xC2\xB7 Fit \xC2\xB7 100% \xC2\xB7 3000\xC3\x97"
              "2000 px \xC2\xB7 margin 12.35 mm");
    model.SetSelectedPaperIndex(2);
    // Compares just the 16 characters of the paper and orientation, so the test does not depend on
    // the default custom size.
    EXPECT_EQ(model.LayoutSummary().substr(0, 16), "Custom Landscape");
}

TEST(PrintDialogViewModelTest, NoticesOnlyForRealChangesAndTheCustomPaperFlag) {
    PrintDialogViewModel model;
    std::vector<std::string> names;
    model.PropertyChanged.Subscribe([&](std::string_view name) { names.emplace_back(name); });
    // Both calls set the value the model already has, so they must raise no notice.
    model.SetMargin(0);
    model.SetCaption("");
    EXPECT_TRUE(names.empty());
    model.SetSelectedPaperIndex(2);
    EXPECT_EQ(names.at(0), "SelectedPaperIndex");
    EXPECT_EQ(names.at(1), "IsCustomPaper");
    EXPECT_TRUE(model.IsCustomPaper());
    names.clear();
    model.SetSelectedPaperIndex(1);
    // Leaving the custom paper changes the flag as well, so it is announced in both directions.
    EXPECT_EQ(names.at(1), "IsCustomPaper");
    names.clear();
    model.SetCustomWidthPoints(std::nan(""));
    // NaN is unequal to itself, so a plain comparison would take this second call for a change and
    // announce it again. Counting by name leaves room for other notices in the list.
    model.SetCustomWidthPoints(std::nan(""));
    EXPECT_EQ(std::count(names.begin(), names.end(), "CustomWidthPoints"), 1);
}

}  // namespace
}  // namespace zamo
