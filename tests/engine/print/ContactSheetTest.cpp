/*
 * Checks how ContactSheet turns a request into a page size, a grid, gutters and cells, and how the
 * resulting layout fits thumbnails and places them by slot. Expected values are worked out in
 * pixels from the defaults: 300 pixels per inch, a 2400 x 3000 page, five columns and six rows.
 * Out-of-range page sizes, resolutions and grid counts are adjusted silently, while gutters
 * without room, empty sources and missing images throw. Messages are compared word for word.
 */
#include "engine/print/ContactSheet.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/Errors.h"

namespace zamo {
namespace {

// Gives the message of a ZamoException, or a fixed text on success, so one comparison covers both
// outcomes. Other exceptions pass through and fail the test.
std::string FailureOf(int32_t images, const ContactSheetRequest& request) {
    try {
        ContactSheet::CreateLayout(images, request);
    } catch (const ZamoException& error) {
        return error.what();
    }
    return "(no failure)";
}

TEST(ContactSheetTest, DefaultsForTwelveImages) {
    const ContactSheetLayout layout = ContactSheet::CreateLayout(12, {});
    EXPECT_EQ(layout.PageWidthPx(), 2400);
    EXPECT_EQ(layout.PageHeightPx(), 3000);
    EXPECT_DOUBLE_EQ(layout.HorizontalSpacingPx(), 33.6);
    EXPECT_DOUBLE_EQ(layout.VerticalSpacingPx(), 33.6);
    // Five cells share what six gutters leave: (2400 - 6 x 33.6) / 5 = 439.68. Down the page it is
    // (3000 - 7 x 33.6) / 6 = 460.8, of which the caption takes 75.
    EXPECT_DOUBLE_EQ(layout.CellWidth(), 439.68);
    EXPECT_DOUBLE_EQ(layout.CellHeight(), 460.8);
    EXPECT_DOUBLE_EQ(layout.CaptionHeight(), 75);
    EXPECT_DOUBLE_EQ(layout.ThumbnailAreaHeight(), 385.8);
    EXPECT_EQ(layout.SlotsPerPage(), 30);
    EXPECT_EQ(layout.PageCount(), 1);
    // The tighter edge sets the scale and both results are rounded: 439.68 / 2400 gives 439.68 x
    // 293.12, thus 440 x 293. With true, the 1600 x 2400 source is fitted as if turned by a
    // quarter.
    EXPECT_EQ(layout.FitThumbnail(false, 2400, 1600), std::make_pair(440, 293));
    EXPECT_EQ(layout.FitThumbnail(false, 1600, 2400), std::make_pair(257, 386));
    EXPECT_EQ(layout.FitThumbnail(true, 1600, 2400), std::make_pair(440, 293));
    // Columns × cells + gutters on each side fill the page exactly.
    EXPECT_NEAR(5 * layout.CellWidth() + 6 * layout.HorizontalSpacingPx(), 2400, 1e-9);
}

TEST(ContactSheetTest, PagesSizesAndGridFromTheRequest) {
    struct Case {
        const char* name;
        ContactSheetRequest request;
        int32_t images;
        int32_t width, height, columns, rows, pages;
    };
    // Starts each request from the defaults, so a case shows only what it changes.
    const auto with = [](auto edit) {
        ContactSheetRequest r;
        edit(r);
        return r;
    };
    // Lengths become pixels first and are then held between 16 and 30000: 21 cm at 150 is 21 /
    // 2.54 x 150 = 1240, while 0.01 inch is 3 and becomes 16. A resolution of 0 or NaN falls back
    // to 300; others are held between 1 and 10000. Zero columns mean the default 5, but 0.4 rows
    // become 1 and 2.5 columns round up to 3, so seven images need three pages.
    const Case cases[] = {
        {"31 images", {}, 31, 2400, 3000, 5, 6, 2},
        {"30 images", {}, 30, 2400, 3000, 5, 6, 1},
        {"a4 cm", with([](auto& r) { r.WidthUnits = 21, r.HeightUnits = 29.7, r.Units = "cm", r.Resolution = 150; }), 1,
         1240, 1754, 5, 6, 1},
        {"px", with([](auto& r) { r.WidthUnits = 800, r.Units = "px", r.Resolution = 72; }), 1, 800, 16, 5, 6, 1},
        {"pixels", with([](auto& r) { r.WidthUnits = 800, r.HeightUnits = 900, r.Units = "pixels"; }), 1, 800, 900, 5,
         6, 1},
        {"CM is inches", with([](auto& r) { r.WidthUnits = 2, r.Units = "CM"; }), 1, 600, 3000, 5, 6, 1},
        {"tiny page", with([](auto& r) { r.WidthUnits = 0.01; }), 1, 16, 3000, 5, 6, 1},
        {"huge page", with([](auto& r) { r.WidthUnits = 200; }), 1, 30000, 3000, 5, 6, 1},
        {"resolution 0", with([](auto& r) { r.Resolution = 0; }), 1, 2400, 3000, 5, 6, 1},
        {"resolution NaN", with([](auto& r) { r.Resolution = std::nan(""); }), 1, 2400, 3000, 5, 6, 1},
        {"resolution 20000", with([](auto& r) { r.WidthUnits = 1, r.HeightUnits = 1, r.Resolution = 20000; }), 1, 10000,
         10000, 5, 6, 1},
        {"resolution 0.5", with([](auto& r) { r.WidthUnits = 100, r.Resolution = 0.5; }), 1, 100, 16, 5, 6, 1},
        {"columns 0", with([](auto& r) { r.Columns = 0; }), 1, 2400, 3000, 5, 6, 1},
        {"columns 250", with([](auto& r) { r.Columns = 250, r.WidthUnits = 100; }), 1, 30000, 3000, 100, 6, 1},
        {"columns 2.5", with([](auto& r) { r.Columns = 2.5, r.Rows = 0.4; }), 7, 2400, 3000, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContactSheetLayout layout = ContactSheet::CreateLayout(c.images, c.request);
        EXPECT_EQ(layout.PageWidthPx(), c.width);
        EXPECT_EQ(layout.PageHeightPx(), c.height);
        EXPECT_EQ(layout.Columns(), c.columns);
        EXPECT_EQ(layout.Rows(), c.rows);
        EXPECT_EQ(layout.PageCount(), c.pages);
    }
}

TEST(ContactSheetTest, GuttersExplicitAutomaticAndTooWide) {
    ContactSheetRequest request;
    request.AutoSpacing = false;
    request.HorizontalSpacingUnits = 0.1;
    const ContactSheetLayout layout = ContactSheet::CreateLayout(1, request);
    EXPECT_DOUBLE_EQ(layout.HorizontalSpacingPx(), 30);
    // Only the horizontal gutter was given, 0.1 inch = 30 px; the vertical one remains automatic.
    EXPECT_DOUBLE_EQ(layout.VerticalSpacingPx(), 33.6);

    request.HorizontalSpacingUnits = -1;
    EXPECT_EQ(FailureOf(1, request), "Contact sheet: spacing cannot be negative (got -300 \xC3\x97 33.6).");
    // Automatic spacing ignores the explicit value, so the -1 still in the request does no harm.
    request.AutoSpacing = true;
    EXPECT_EQ(FailureOf(1, request), "(no failure)");

    ContactSheetRequest exact;
    exact.AutoSpacing = false;
    exact.Units = "px";
    exact.WidthUnits = 600;
    exact.HorizontalSpacingUnits = 100;  // six gutters of 100 use up 600 px
    // The numbers in the message are what the gutters leave of the whole page: 600 - 6 x 100 = 0
    // and 16 - 7 x 2 = 2. The literal is split before the 6 because a hex escape would otherwise
    // take that digit in.
    EXPECT_EQ(FailureOf(1, exact),
              "Contact sheet: the gutters leave no cell area (0 \xC3\x97 2 px for 5\xC3\x97"
              "6 slots).");
    exact.HorizontalSpacingUnits = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FailureOf(1, exact), "Contact sheet: the spacing must be finite.");

    ContactSheetRequest narrow;
    narrow.Units = "px";
    narrow.WidthUnits = 8;
    narrow.Columns = 20;
    // The 8 px width is raised to 16, and 21 gutters of 2 px take 42, which leaves -26.
    EXPECT_EQ(FailureOf(1, narrow),
              "Contact sheet: the gutters leave no cell area (-26 \xC3\x97 2 px for 20\xC3\x97"
              "6 slots).");
    EXPECT_EQ(FailureOf(0, {}), "Contact sheet: no images to place.");
}

TEST(ContactSheetTest, ThumbnailsAndTheirSlots) {
    ContactSheetRequest tall;
    tall.FontSizePt = 200;  // a caption band taller than the cell
    const ContactSheetLayout squeezed = ContactSheet::CreateLayout(1, tall);
    // The caption would use up the whole cell, so the thumbnail area is held at 1 px instead of
    // going to 0 or below.
    EXPECT_EQ(squeezed.ThumbnailAreaHeight(), 1);
    EXPECT_EQ(squeezed.FitThumbnail(false, 2400, 1600).second, 1);

    const ContactSheetLayout layout = ContactSheet::CreateLayout(31, {});
    // Needed beside the try block, which would pass without a word if nothing were thrown.
    EXPECT_THROW(layout.FitThumbnail(false, 0, 10), ZamoException);
    try {
        layout.FitThumbnail(false, 0, 10);
    } catch (const ZamoException& error) {
        EXPECT_STREQ(error.what(),
                     "Contact sheet: a thumbnail source of 0\xC3\x97"
                     "10 px is not a finite positive size.");
    }
    // Slot 7 is row 1, column 2; slot 30 starts the second page.
    const ContactSheetSlot seventh = layout.Place(7, 2400, 1600);
    EXPECT_EQ(seventh.Page, 0);
    EXPECT_DOUBLE_EQ(seventh.CellX, 33.6 + 2 * (439.68 + 33.6));
    EXPECT_DOUBLE_EQ(seventh.CellY, 33.6 + 460.8 + 33.6);
    // The rounded width of 440 is wider than the cell, so the image starts 0.16 px to its left.
    // Vertically it is centred in the thumbnail area above the caption, not in the cell.
    EXPECT_DOUBLE_EQ(seventh.ImageX, seventh.CellX + (439.68 - 440) / 2);
    EXPECT_DOUBLE_EQ(seventh.ImageY, seventh.CellY + (385.8 - 293) / 2);
    EXPECT_DOUBLE_EQ(seventh.CaptionY, seventh.CellY + 385.8);
    const ContactSheetSlot last = layout.Place(30, 100, 100);
    EXPECT_EQ(last.Page, 1);
    EXPECT_DOUBLE_EQ(last.CellX, 33.6);
    // The limit is the number of images, 31, although the second page still has free slots.
    EXPECT_THROW(layout.Place(31, 1, 1), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace zamo
