/*
 * Tests the contact sheet dialog's model from two sides: the preview, which is read right after a
 * setter, and TryBuildRequest, which is what confirming the dialog asks for. Values that give no
 * layout empty the preview at once, but no error shows until a request is asked for. From then on
 * the error is kept until a change makes a layout possible again. The tests build their own
 * models, so no state passes between them.
 */
#include "shell/print/ContactSheetDialogViewModel.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace zamo {
namespace {

constexpr const char* Unavailable = "Preview unavailable.";

TEST(ContactSheetDialogViewModelTest, DefaultPreviewTexts) {
    ContactSheetDialogViewModel model;
    EXPECT_TRUE(model.HasPreview());
    // Five cells of 439.68 px and four gutters of 33.6 px fill the active width of 2332.8 px.
    // Twelve images on 5 × 6 = 30 slots need one page.
    EXPECT_EQ(model.PreviewText(),
              "12 images \xC2\xB7 5 \xC3\x97 6 \xC2\xB7 1 page(s) \xC2\xB7 cell 439.7 \xC3\x97 460.8 px");
    EXPECT_EQ(model.PreviewDetailText(),
              "Thumbnail 440 \xC3\x97 293 px \xC2\xB7 active area 2332.8 \xC3\x97 2932.8 px \xC2\xB7 30 per page");
    EXPECT_EQ(model.PreviewThumbnailWidth(), 440);
    EXPECT_DOUBLE_EQ(model.PreviewCellWidth(), 439.68);
    EXPECT_FALSE(model.HasError());
    const auto request = model.TryBuildRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Units, "inches");
    EXPECT_EQ(request->Columns, 5);
    EXPECT_EQ(request->Rows, 6);
}

TEST(ContactSheetDialogViewModelTest, ValidationMessagesShowOnlyWhenTheRequestIsAskedFor) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::function<void(ContactSheetDialogViewModel&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"width 0", [](auto& m) { m.SetWidthUnits(0); }, "Page width must be a finite number greater than zero."},
        {"height NaN", [&](auto& m) { m.SetHeightUnits(nan); },
         "Page height must be a finite number greater than zero."},
        {"resolution -1", [](auto& m) { m.SetResolution(-1); },
         "Resolution must be a finite number greater than zero."},
        {"columns 25", [](auto& m) { m.SetColumns(25); }, "Columns must be between 1 and 20."},
        {"columns 20.5", [](auto& m) { m.SetColumns(20.5); }, "Columns must be between 1 and 20."},
        {"rows 0.4", [](auto& m) { m.SetRows(0.4); }, "Rows must be between 1 and 20."},
        {"spacing -1 while automatic", [](auto& m) { m.SetHorizontalSpacingUnits(-1); },
         "Horizontal spacing cannot be negative."},
        {"spacing NaN", [&](auto& m) { m.SetVerticalSpacingUnits(nan); }, "Vertical spacing must be a finite number."},
        {"font 0 without captions",
         [](auto& m) {
             // The font size is checked even while captions are off, so a value that would not be
             // drawn still blocks the request.
             m.SetCaption(false);
             m.SetFontSizePt(0);
         },
         "Caption font size must be a finite number greater than zero."},
        {"px page with 20 columns",
         [](auto& m) {
             // The 8 below counts as pixels. Each value is in range by itself; it is the gutters
             // between 20 columns that use up the width, so the layout fails and not a field
             // check.
             m.SetUnits("px");
             m.SetWidthUnits(8);
             m.SetColumns(20);
         },
         "Contact sheet: the gutters leave no cell area (-26 \xC3\x97 2 px for 20\xC3\x97"
         "6 slots)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactSheetDialogViewModel model;
        c.edit(model);
        EXPECT_EQ(model.PreviewText(), Unavailable);
        EXPECT_EQ(model.PreviewDetailText(), "Adjust the values to see a preview.");
        EXPECT_EQ(model.PreviewColumns(), 0);
        // Has to be read before TryBuildRequest, because that call is what raises the error.
        EXPECT_FALSE(model.HasError());
        EXPECT_FALSE(model.TryBuildRequest());
        EXPECT_TRUE(model.HasError());
        EXPECT_EQ(model.StatusMessage(), c.message);
    }
}

TEST(ContactSheetDialogViewModelTest, RoundingBlankUnitsAndRecovery) {
    ContactSheetDialogViewModel model;
    // Counts are rounded before the range check: 20.4 becomes 20 and passes, while 20.5 in the
    // table above becomes 21 and fails. At the low end 0.5 goes up to 1, but 0.4 goes down to 0.
    model.SetColumns(20.4);
    EXPECT_TRUE(model.HasPreview());
    EXPECT_EQ(model.PreviewColumns(), 20);
    model.SetColumns(0.5);
    EXPECT_EQ(model.PreviewColumns(), 1);
    model.SetUnits("  ");
    EXPECT_EQ(model.Units(), "inches");

    // A failed OK's error stays until a change gives a layout again.
    model.SetColumns(21);
    EXPECT_FALSE(model.TryBuildRequest());
    // Seven rows are valid, but the 21 columns still prevent a layout, so the error has to survive
    // this change.
    model.SetRows(7);
    EXPECT_TRUE(model.HasError());
    model.SetColumns(5);
    EXPECT_FALSE(model.HasError());
    EXPECT_EQ(model.StatusMessage(), "");
    EXPECT_TRUE(model.HasPreview());

    // The px page that is too narrow for 20 columns still has 1 × 1 cells at 5.
    model.SetRows(6);
    model.SetUnits("px");
    model.SetWidthUnits(8);
    EXPECT_TRUE(model.HasPreview());
    EXPECT_EQ(model.PreviewCellWidth(), 1);
}

TEST(ContactSheetDialogViewModelTest, NoPreviewImagesStillBuildsForOne) {
    ContactSheetDialogViewModel model;
    model.SetPreviewImageCount(0);
    EXPECT_FALSE(model.HasPreview());
    EXPECT_EQ(model.PreviewText(), Unavailable);
    EXPECT_TRUE(model.TryBuildRequest());
    EXPECT_FALSE(model.HasError());
    // One image more than the 30 slots of a page starts a second page.
    model.SetPreviewImageCount(31);
    EXPECT_EQ(model.PreviewPageCount(), 2);
}

}  // namespace
}  // namespace zamo
