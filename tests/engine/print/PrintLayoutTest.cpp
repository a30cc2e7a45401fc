/*
 * Checks the way from print settings to a finished page layout: paper and option checks, the scale
 * of each fit mode, placement in points and the crop in rendered pixels. Small helpers build
 * settings and requests, PrintLayoutCalculator computes the layout, and the results are compared
 * with values worked out by hand. Sheets are measured in points, 72 to the inch, and documents in
 * pixels at a resolution that these tests take as 300 unless they set it. Invalid input has to
 * throw with an exact message that tells what was wrong.
 */
#include "engine/print/PrintLayout.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/Errors.h"

namespace zamo {
namespace {

// The settings are checked when they are constructed and are shared as const from then on, so
// several requests can use the same object.
std::shared_ptr<const PrintSettings> Settings(const char* paper, PrintOrientation orientation) {
    PrintSettingsOptions options;
    options.Paper = PrintPaper::FromName(paper);
    options.Orientation = orientation;
    return std::make_shared<const PrintSettings>(options);
}

// Leaves Resolution at its default; tests about resolution set it on the returned request. A null
// settings pointer is passed on as it is, for the test that expects it to be refused.
PrintLayoutRequest Request(int32_t w, int32_t h, std::shared_ptr<const PrintSettings> settings, PrintFitMode fit,
                           double margin, PrintUnits units = PrintUnits::Inch) {
    PrintLayoutRequest request;
    request.DocumentWidthPx = w;
    request.DocumentHeightPx = h;
    request.Settings = std::move(settings);
    request.FitMode = fit;
    request.MarginsUnits = margin;
    request.Units = units;
    return request;
}

// Error is named by the caller and decides what is caught: an exception of an unrelated type goes
// through and fails the test.
template <typename Error, typename F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const Error& error) {
        // For argument errors the text includes the parameter's name, so the tests also pin which
        // argument was blamed.
        if constexpr (std::is_base_of_v<ArgumentError, Error>)
            return error.MessageWithParameter();
        else
            return error.what();
    }
    return "(no failure)";
}

TEST(PrintLayoutTest, WorkedLayoutsAtThreeHundredPpi) {
    struct Case {
        const char* paper;
        PrintOrientation orientation;
        PrintFitMode fit;
        double margin;
        double scale;
        int32_t rw, rh;
        double x, y;
        bool clipped;
        PrintRect crop;
    };
    const auto P = PrintOrientation::Portrait, L = PrintOrientation::Landscape;
    // The document is 3000 x 2000 px, or 720 x 480 pt. Letter upright is 612 pt wide, thus 612 /
    // 720 = 0.85; turned, the image fits and keeps scale 1. On A4 the half-inch margins leave
    // 523.28 x 769.89 pt: Fit takes the smaller ratio, 523.28 / 720, and Fill the larger, 769.89 /
    // 480.
    const Case cases[] = {
        {"letter", P, PrintFitMode::Fit, 0, 0.85, 2550, 1700, 0, 192, false, {0, 0, 2550, 1700}},
        {"letter", L, PrintFitMode::Fit, 0, 1, 3000, 2000, 36, 66, false, {0, 0, 3000, 2000}},
        {"a4", P, PrintFitMode::Fit, 0.5, (595.28 - 72) / 720, 2180, 1454, 36.04, 246.465, false, {0, 0, 2180, 1454}},
        {"a4", P, PrintFitMode::Fill, 0.5, 1.6039375, 4812, 3208, -279.8, 35.985, true, {1316, 0, 2180, 3208}},
        {"a4", P, PrintFitMode::None, 0.5, 1, 3000, 2000, -62.36, 180.945, true, {410, 0, 2180, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " fit " + std::to_string(int(c.fit)));
        const PrintLayout layout =
            PrintLayoutCalculator::Compute(Request(3000, 2000, Settings(c.paper, c.orientation), c.fit, c.margin));
        EXPECT_NEAR(layout.Scale, c.scale, 1e-12);
        EXPECT_EQ(layout.RenderedWidthPx, c.rw);
        EXPECT_EQ(layout.RenderedHeightPx, c.rh);
        // Placement starts from the rounded pixel size and centres on the whole sheet: for A4 with
        // Fit, (595.28 - 2180 x 0.24) / 2 = 36.04. It is negative when the image is wider than the
        // sheet.
        EXPECT_NEAR(layout.PlacementX, c.x, 1e-9);
        EXPECT_NEAR(layout.PlacementY, c.y, 1e-9);
        EXPECT_EQ(layout.Clipped, c.clipped);
        // The crop is x, y, width and height in rendered pixels. For Fill the printable width
        // holds 2180 of 4812, so (4812 - 2180) / 2 = 1316 are cut at the left.
        EXPECT_EQ(layout.CropRect, c.crop);
    }
}

TEST(PrintLayoutTest, SmallImagesKeepTheirSizeAndExactProportionsFillWithoutClipping) {
    const PrintLayout small = PrintLayoutCalculator::Compute(Request(
        1000, 1000, Settings("letter", PrintOrientation::Portrait), PrintFitMode::Fit, 1, PrintUnits::Centimeter));
    // 1000 px are 240 pt, well inside the margins. Fit only shrinks, so the scale stays 1.
    EXPECT_EQ(small.Scale, 1);
    EXPECT_DOUBLE_EQ(small.PlacementX, (612 - 240) / 2.0);
    EXPECT_DOUBLE_EQ(small.PlacementY, (792 - 240) / 2.0);
    EXPECT_FALSE(small.Clipped);

    // 2550 x 3300 px at 300 is exactly 612 x 792 pt. Both ratios are 1, nothing overhangs, and the
    // crop is the full image.
    const PrintLayout exact = PrintLayoutCalculator::Compute(
        Request(2550, 3300, Settings("letter", PrintOrientation::Portrait), PrintFitMode::Fill, 0));
    EXPECT_EQ(exact.Scale, 1);
    EXPECT_FALSE(exact.Clipped);
    EXPECT_EQ(exact.CropRect, (PrintRect{0, 0, 2550, 3300}));
}

// A document prints at its own resolution: its pixels over its pixels per
// inch, unless the fit scales it; the printed size follows in any unit.
TEST(PrintLayoutTest, TheDocumentsResolutionGivesItsPrintedSize) {
    struct Case {
        int32_t w, h;
        double ppi;
        PrintFitMode fit;
        double widthIn, heightIn;
    };
    // For Fill the larger ratio decides: a 400 x 300 pt image on a 612 x 792 pt sheet grows by 792
    // / 300 = 2.64, so it is 11 in high and about 14.67 in wide, beyond the sheet's 8.5.
    const Case cases[] = {
        {400, 300, 72, PrintFitMode::Fit, 400 / 72.0, 300 / 72.0},       // 5.56 x 4.17 in
        {400, 300, 72, PrintFitMode::None, 400 / 72.0, 300 / 72.0},      // the same: it fits
        {400, 300, 300, PrintFitMode::Fit, 400 / 300.0, 300 / 300.0},    // 1.33 x 1 in
        {3000, 2000, 72, PrintFitMode::Fit, 8.5, 8.5 * 2000 / 3000},     // shrunk to the sheet's width
        {3000, 2000, 72, PrintFitMode::None, 3000 / 72.0, 2000 / 72.0},  // its own size, cropped
        {400, 300, 72, PrintFitMode::Fill, 400 * 792 / 300 / 72.0, 11},  // covers the sheet, enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.ppi));
        PrintLayoutRequest request =
            Request(c.w, c.h, Settings("letter", PrintOrientation::Portrait), c.fit, 0, PrintUnits::Inch);
        // Replaces the default of 300, so the same 400 pixels print 5.56 in wide at 72 and 1.33 in
        // at 300.
        request.Resolution = c.ppi;
        const PrintLayout layout = PrintLayoutCalculator::Compute(request);
        using PrintLayoutCalculator::PrintedLength;
        // Rendered sizes are whole pixels: within one pixel of the exact size.
        EXPECT_NEAR(PrintedLength(layout.RenderedWidthPx, c.ppi, PrintUnits::Inch), c.widthIn, 1 / c.ppi);
        EXPECT_NEAR(PrintedLength(layout.RenderedHeightPx, c.ppi, PrintUnits::Inch), c.heightIn, 1 / c.ppi);
    }
    using PrintLayoutCalculator::PrintedLength;
    // 400 / 72 in x 25.4 = 141.111 mm.
    EXPECT_NEAR(PrintedLength(400, 72, PrintUnits::Millimeter), 141.111, 1e-3);
    EXPECT_NEAR(PrintedLength(400, 72, PrintUnits::Centimeter), 14.1111, 1e-4);
    EXPECT_DOUBLE_EQ(PrintedLength(300, 300, PrintUnits::Inch), 1);
}

TEST(PrintLayoutTest, LayoutFailuresNameTheirLimit) {
    const auto letter = Settings("letter", PrintOrientation::Portrait);
    struct Case {
        PrintLayoutRequest request;
        const char* message;
    };
    auto badUnit = Request(10, 10, letter, PrintFitMode::Fit, 0);
    // A value outside the enumeration, as a cast from a stored number could give; it has to be
    // refused by name rather than treated as some unit.
    badUnit.Units = static_cast<PrintUnits>(7);
    auto badFit = Request(10, 10, letter, static_cast<PrintFitMode>(4), 0);
    auto badPpi = Request(10, 10, letter, PrintFitMode::Fit, 0);
    badPpi.Resolution = 0;
    // A margin counts on both sides: 5 in is 360 pt, twice that is 720, and the sheet is only 612
    // wide. The pixel limit applies to the rendered size, here 40000 x 30000 = 1200000000 at scale
    // 1.
    const Case cases[] = {
        {Request(10, 10, letter, PrintFitMode::Fit, 5),
         "Print layout: the margin 5 Inch leaves no printable area on a 612 \xC3\x97 792 pt sheet."},
        {Request(40000, 30000, letter, PrintFitMode::None, 0),
         "Print layout: the rendered image has 1200000000 pixels, above the 1000000000 pixel limit."},
        {Request(0, 10, letter, PrintFitMode::Fit, 0),
         "Print layout: the document must have a positive pixel size (got 0 \xC3\x97 10)."},
        {Request(10, 10, letter, PrintFitMode::Fit, -0.5),
         "Print layout: the margin must be a finite value of 0 or more (got -0.5)."},
        {badUnit, "Print layout: unknown unit '7'."},
        {badFit, "Print layout: unknown fit mode '4'."},
        {badPpi, "Print layout: the resolution must be a finite value above 0 ppi (got 0)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<ZamoException>([&] { PrintLayoutCalculator::Compute(c.request); }), c.message);
    // Exactly 1000000000 pixels are still accepted.
    EXPECT_NO_THROW(PrintLayoutCalculator::Compute(Request(40000, 25000, letter, PrintFitMode::None, 0)));
    // Missing settings are reported as an argument error with the parameter's name, unlike the
    // layout failures above.
    EXPECT_EQ(MessageOf<ArgumentNullError>([&] { PrintLayoutCalculator::Compute(Request(1, 1, nullptr, {}, 0)); }),
              "Print layout: Settings must not be null. (Parameter 'Settings')");
}

TEST(PrintLayoutTest, PapersByNameCustomAndOrientation) {
    // Compares addresses: the name is matched without regard to case, and the result is the preset
    // in the table itself, not a copy.
    EXPECT_EQ(&PrintPaper::FromName("A4"), &PaperPresets()[4]);
    EXPECT_EQ(MessageOf<ArgumentError>([] { PrintPaper::FromName("b5"); }),
              "unknown paper `b5` (letter|legal|tabloid|a3|a4|a5|4x6|5x7) (Parameter 'name')");
    EXPECT_EQ(MessageOf<ArgumentError>([] { PrintPaper::FromName("  "); }),
              "A paper name must be one of the presets. (Parameter 'name')");
    // 36 pt itself is refused, while 36.5 passes below. The message gives the value and the
    // parameter of the edge that failed, and NaN fails as well.
    EXPECT_EQ(MessageOf<ArgumentError>([] { PrintPaper::Custom(36, 100); }),
              "paper is too small (36 pt; both edges must exceed 36 pt) (Parameter 'width')");
    EXPECT_EQ(MessageOf<ArgumentError>([] { PrintPaper::Custom(100, std::nan("")); }),
              "paper is too small (NaN pt; both edges must exceed 36 pt) (Parameter 'height')");
    EXPECT_EQ(PrintPaper::Custom(100, 36.5), (PrintPaper{std::nullopt, 100, 36.5}));

    const PrintPaper wide = PrintPaper::Custom(800, 600);
    // A custom sheet that is already wider than high is left as it is by both orientations. The
    // upright letter preset has its edges swapped for Landscape.
    EXPECT_EQ(wide.Oriented(PrintOrientation::Portrait), wide);
    EXPECT_EQ(wide.Oriented(PrintOrientation::Landscape), wide);
    EXPECT_EQ(PaperPresets()[0].Oriented(PrintOrientation::Landscape), (PrintPaper{"letter", 792, 612}));
    EXPECT_EQ(MessageOf<ArgumentError>([&] { wide.Oriented(static_cast<PrintOrientation>(3)); }),
              "Unknown print orientation '3'. (Parameter 'orientation')");
    // Two papers with NaN in the same place count as equal, which a plain comparison of doubles
    // would deny.
    EXPECT_EQ((PrintPaper{std::nullopt, std::nan(""), 1}), (PrintPaper{std::nullopt, std::nan(""), 1}));
}

TEST(PrintLayoutTest, SettingsCheckOnlyWhatTheirFlagsLeaveOpen) {
    // The PrintSettings constructor does the checking, so building the object is the whole test.
    const auto make = [](auto edit) {
        PrintSettingsOptions options;
        edit(options);
        return PrintSettings(options);
    };
    // Scaling to fit is on by default and leaves the percentage unused, so 0 passes; it is refused
    // once the flag is off. The position and CenterImage below work the same way.
    EXPECT_NO_THROW(make([](auto& o) { o.ScalePercent = 0; }));
    EXPECT_EQ(MessageOf<ArgumentError>([&] { make([](auto& o) { o.ScaleToFit = false, o.ScalePercent = 0; }); }),
              "Print scale must be a finite percentage above 0 (was 0). (Parameter 'scalePercent')");
    EXPECT_EQ(
        MessageOf<ArgumentError>([&] { make([](auto& o) { o.ScaleToFit = false, o.ScalePercent = std::nan(""); }); }),
        "Print scale must be a finite percentage above 0 (was NaN). (Parameter 'scalePercent')");
    EXPECT_NO_THROW(make([](auto& o) { o.TopInches = 20000; }));
    EXPECT_EQ(MessageOf<ArgumentError>([&] { make([](auto& o) { o.CenterImage = false, o.TopInches = 20000; }); }),
              "print positions must be within -10000 to 10000 inches (Parameter 'topInches')");
    EXPECT_EQ(MessageOf<ArgumentError>([&] { make([](auto& o) { o.BleedInches = -1; }); }),
              "bleed is a width in inches, 0 or more (Parameter 'bleedInches')");
    EXPECT_EQ(make([](auto&) {}).Paper(), PaperPresets()[0]);

    // 70 pt wide is enough for an area on its own but too narrow with crop marks. With ScaleToFit
    // off the marks no longer make it fail.
    const PrintRect narrow{0, 0, 70, 500};
    EXPECT_NO_THROW(make([&](auto& o) { o.PrintableArea = narrow; }));
    EXPECT_EQ(MessageOf<ArgumentError>([&] { make([&](auto& o) { o.PrintableArea = narrow, o.CropMarks = true; }); }),
              "the printable area is too small for crop and registration marks (Parameter 'PrintableArea')");
    EXPECT_NO_THROW(make([&](auto& o) { o.PrintableArea = narrow, o.CropMarks = true, o.ScaleToFit = false; }));
    // 700 pt is wider than the default letter sheet of 612.
    EXPECT_EQ(MessageOf<ArgumentError>([&] { make([](auto& o) {
                                                 o.PrintableArea = PrintRect{0, 0, 700, 10};
                                             }); }),
              "the printable area doesn't fit the paper and orientation (Parameter 'PrintableArea')");
    // Starts at -2 and is 2 wide, so it ends at 0 and no part of it lies on the sheet.
    EXPECT_EQ(MessageOf<ArgumentError>([&] { make([](auto& o) {
                                                 o.PrintableArea = PrintRect{-2, 0, 2, 10};
                                             }); }),
              "the printable area is empty (Parameter 'PrintableArea')");
}

TEST(PrintLayoutTest, RoundingKeepsTheLargestDoubleBelowOneHalfDown) {
    // Halves round away from zero on both sides.
    EXPECT_EQ(PrintLayoutCalculator::RoundClamped(-10, 10, 2.5), 3);
    EXPECT_EQ(PrintLayoutCalculator::RoundClamped(-10, 10, -2.5), -3);
    // Adding 0.5 to this value gives 1.0 in double arithmetic, so rounding by floor(x + 0.5) would
    // return 1.
    EXPECT_EQ(PrintLayoutCalculator::RoundClamped(-10, 10, 0.49999999999999994), 0);
    // NaN gives the lower bound, and 12 is held to the upper one.
    EXPECT_EQ(PrintLayoutCalculator::RoundClamped(1, 10, std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(PrintLayoutCalculator::RoundClamped(1, 10, 12), 10);
    // A rendered edge is not clamped up to 1: when it rounds to 0 the call throws and names the
    // edge.
    EXPECT_EQ(MessageOf<ZamoException>([] { PrintLayoutCalculator::RoundRenderedEdge("width", 0.4); }),
              "Print layout: the rendered width rounds to 0 px, outside the renderable range.");
}

}  // namespace
}  // namespace zamo
