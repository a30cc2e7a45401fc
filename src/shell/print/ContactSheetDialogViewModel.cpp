/*
 * Holds the contact sheet form and recomputes a preview of the resulting layout after each changed
 * input. Input setters go through Set, which stores, announces and refreshes; computed values go
 * through Output, which stores and announces only. TryBuild does the checking and layout for both
 * the preview and the final request without touching the form's state. The preview discards its
 * error text, while TryBuildRequest publishes it, and the next preview that succeeds removes it
 * again.
 */
#include "shell/print/ContactSheetDialogViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "engine/print/PrintRounding.h"

namespace zamo {

namespace {

// UTF-8 bytes of the middle dot and the multiplication sign, each with a space on both sides.
constexpr const char* Dot = " \xC2\xB7 ";
constexpr const char* Times = " \xC3\x97 ";

// With plain ==, a NaN differs from itself, so entering it again would count as a change each
// time; doubles are therefore compared through NanEquals. The two ordinary overloads win over the
// template for double and optional double, while int32_t, bool and string match the template
// exactly.
bool Same(double a, double b) { return NanEquals(a, b); }
bool Same(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || NanEquals(*a, *b));
}
template <typename T>
bool Same(const T& a, const T& b) {
    return a == b;
}

// The finite test rejects NaN and infinity; infinity would pass the second test alone.
bool PositiveFinite(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

const std::vector<std::string>& ContactSheetDialogViewModel::UnitOptions() {
    static const std::vector<std::string> options{"inches", "cm", "mm", "px"};
    return options;
}

// Fills the preview from the default values, so a view has something to show before the first
// edit. Nobody can be subscribed yet, so the notices reach no one.
ContactSheetDialogViewModel::ContactSheetDialogViewModel() { RefreshPreview(); }

// The input's notice goes out before the preview is recomputed, so a listener that reads preview
// values at that moment still gets the old ones.
template <typename T>
void ContactSheetDialogViewModel::Set(T& field, T value, std::string_view name) {
    if (Same(field, value)) return;
    field = std::move(value);
    PropertyChanged(name);
    RefreshPreview();
}

// Must not refresh the preview: RefreshPreview itself stores its results through this method and
// would call itself again. T is deduced from both the field and the value, so the two types have
// to match exactly, which is why callers write 0.0 for a double and wrap literals in std::string.
template <typename T>
void ContactSheetDialogViewModel::Output(T& field, T value, std::string_view name) {
    if (Same(field, value)) return;
    field = std::move(value);
    PropertyChanged(name);
}

void ContactSheetDialogViewModel::SetWidthUnits(double value) { Set(widthUnits_, value, "WidthUnits"); }
void ContactSheetDialogViewModel::SetHeightUnits(double value) { Set(heightUnits_, value, "HeightUnits"); }
void ContactSheetDialogViewModel::SetUnits(std::string value) {
    // Only blank text is replaced; other text is stored as given, without a check against
    // UnitOptions.
    if (Trim(value).empty()) value = "inches";
    Set(units_, std::move(value), "Units");
}
void ContactSheetDialogViewModel::SetResolution(double value) { Set(resolution_, value, "Resolution"); }
void ContactSheetDialogViewModel::SetColumns(double value) { Set(columns_, value, "Columns"); }
void ContactSheetDialogViewModel::SetRows(double value) { Set(rows_, value, "Rows"); }
void ContactSheetDialogViewModel::SetAutoSpacing(bool value) { Set(autoSpacing_, value, "AutoSpacing"); }
// An empty optional is a value of its own, meaning no spacing was entered, and switching to or
// from it counts as a change.
void ContactSheetDialogViewModel::SetHorizontalSpacingUnits(std::optional<double> value) {
    Set(horizontalSpacing_, value, "HorizontalSpacingUnits");
}
void ContactSheetDialogViewModel::SetVerticalSpacingUnits(std::optional<double> value) {
    Set(verticalSpacing_, value, "VerticalSpacingUnits");
}
void ContactSheetDialogViewModel::SetCaption(bool value) { Set(caption_, value, "Caption"); }
void ContactSheetDialogViewModel::SetFontSizePt(double value) { Set(fontSize_, value, "FontSizePt"); }
void ContactSheetDialogViewModel::SetPreviewImageCount(int32_t value) {
    Set(previewImages_, value, "PreviewImageCount");
}

// Uses the setters so that listeners hear of each difference. The preview is recomputed after each
// changed value, so it may briefly reflect a mix of old and new choices until the last one is in.
// The sample image count is not copied.
void ContactSheetDialogViewModel::TakeChoicesFrom(const ContactSheetDialogViewModel& earlier) {
    SetWidthUnits(earlier.widthUnits_);
    SetHeightUnits(earlier.heightUnits_);
    SetUnits(earlier.units_);
    SetResolution(earlier.resolution_);
    SetColumns(earlier.columns_);
    SetRows(earlier.rows_);
    SetAutoSpacing(earlier.autoSpacing_);
    SetHorizontalSpacingUnits(earlier.horizontalSpacing_);
    SetVerticalSpacingUnits(earlier.verticalSpacing_);
    SetCaption(earlier.caption_);
    SetFontSizePt(earlier.fontSize_);
    Destination.Select(earlier.Destination.Selected());
}

// Returns the error message, or nothing when the value is acceptable; an absent spacing and zero
// both are. The finite test comes first because NaN < 0 is false and would slip through the second
// one. A value of -1 gives "Horizontal spacing cannot be negative."
std::optional<std::string> ContactSheetDialogViewModel::ValidateSpacing(const std::optional<double>& value,
                                                                        std::string_view label) {
    if (!value) return std::nullopt;
    if (!std::isfinite(*value)) return std::string(label) + " must be a finite number.";
    if (*value < 0) return std::string(label) + " cannot be negative.";
    return std::nullopt;
}

std::string ContactSheetDialogViewModel::Format(double value) { return FormatTrimmed(value, 1); }

// Stops at the first failing check, so one message is reported at a time. On failure Error is set
// and Layout stays empty, but Request may be filled in already if the layout step was the one that
// failed; callers should test Error or Layout before using it.
ContactSheetDialogViewModel::Built ContactSheetDialogViewModel::TryBuild(int32_t imageCount) const {
    Built built;
    const auto fail = [&built](std::string message) {
        built.Error = std::move(message);
        return built;
    };
    if (!PositiveFinite(widthUnits_)) return fail("Page width must be a finite number greater than zero.");
    if (!PositiveFinite(heightUnits_)) return fail("Page height must be a finite number greater than zero.");
    if (!PositiveFinite(resolution_)) return fail("Resolution must be a finite number greater than zero.");
    // The range applies to the rounded number: 20.4 counts as 20 and passes, 20.6 becomes 21 and
    // is refused. The finite test is needed because NaN compares false against both limits.
    const double columns = print_detail::RoundHalfAway(columns_);
    if (!std::isfinite(columns_) || columns < 1 || columns > 20) return fail("Columns must be between 1 and 20.");
    const double rows = print_detail::RoundHalfAway(rows_);
    if (!std::isfinite(rows_) || rows < 1 || rows > 20) return fail("Rows must be between 1 and 20.");
    // Spacing is checked even with automatic spacing on, just as the font size below is checked
    // even with captions off.
    if (auto error = ValidateSpacing(horizontalSpacing_, "Horizontal spacing")) return fail(*error);
    if (auto error = ValidateSpacing(verticalSpacing_, "Vertical spacing")) return fail(*error);
    if (!PositiveFinite(fontSize_)) return fail("Caption font size must be a finite number greater than zero.");
    ContactSheetRequest& request = built.Request;
    request.WidthUnits = widthUnits_;
    request.HeightUnits = heightUnits_;
    request.Units = units_;
    request.Resolution = resolution_;
    // The request carries the rounded grid, while the form keeps what was entered, such as 5.4.
    request.Columns = columns;
    request.Rows = rows;
    request.AutoSpacing = autoSpacing_;
    request.HorizontalSpacingUnits = horizontalSpacing_;
    request.VerticalSpacingUnits = verticalSpacing_;
    request.Caption = caption_;
    request.FontSizePt = fontSize_;
    try {
        // A count of zero or less is laid out as one image, so a request can still be built when
        // there are no sample images.
        built.Layout = ContactSheet::CreateLayout(std::max(1, imageCount), request);
    } catch (const ZamoException& error) {
        return fail(error.what());
    }
    return built;
}

// Lays the form out for the sample count just to prove that it works, then returns the request and
// drops the layout. On success the empty Error clears any earlier message.
std::optional<ContactSheetRequest> ContactSheetDialogViewModel::TryBuildRequest() {
    Built built = TryBuild(previewImages_);
    const bool ok = built.Error.empty();
    Output(status_, built.Error, "StatusMessage");
    Output(hasError_, !ok, "HasError");
    if (!ok) return std::nullopt;
    return built.Request;
}

void ContactSheetDialogViewModel::RefreshPreview() {
    // With no sample images the build is skipped, and the empty result takes the same path as a
    // failed one.
    const Built built = previewImages_ > 0 ? TryBuild(previewImages_) : Built{};
    if (!built.Layout) {
        // The status line is left alone here, so an error already shown stays while the form is
        // still invalid.
        ClearPreview();
        return;
    }
    const ContactSheetLayout& layout = *built.Layout;
    // The sample picture is 2400 by 1600, so the thumbnail size shown is that of a 3:2 landscape
    // image.
    const auto [thumbWidth, thumbHeight] = layout.FitThumbnail(false, PreviewSourceWidth, PreviewSourceHeight);
    Output(hasPreview_, true, "HasPreview");
    Output(previewColumns_, layout.Columns(), "PreviewColumns");
    Output(previewRows_, layout.Rows(), "PreviewRows");
    Output(previewPages_, layout.PageCount(), "PreviewPageCount");
    Output(thumbnailWidth_, thumbWidth, "PreviewThumbnailWidth");
    Output(thumbnailHeight_, thumbHeight, "PreviewThumbnailHeight");
    // One spacing is taken off at each side: a page 2400 px wide with 30 px spacing leaves 2400 -
    // 2 * 30 = 2340. Both areas must be stored before the detail text below, which reads them from
    // the fields.
    Output(activeWidth_, layout.PageWidthPx() - 2 * layout.HorizontalSpacingPx(), "PreviewActiveAreaWidth");
    Output(activeHeight_, layout.PageHeightPx() - 2 * layout.VerticalSpacingPx(), "PreviewActiveAreaHeight");
    Output(cellWidth_, layout.CellWidth(), "PreviewCellWidth");
    Output(cellHeight_, layout.CellHeight(), "PreviewCellHeight");
    // With the default form the text starts "12 images · 5 × 6", followed by the page count and
    // the cell size to at most one decimal.
    Output(previewText_,
           std::to_string(previewImages_) + " images" + Dot + std::to_string(layout.Columns()) + Times +
               std::to_string(layout.Rows()) + Dot + std::to_string(layout.PageCount()) + " page(s)" + Dot + "cell " +
               Format(layout.CellWidth()) + Times + Format(layout.CellHeight()) + " px",
           "PreviewText");
    Output(previewDetail_,
           "Thumbnail " + std::to_string(thumbWidth) + Times + std::to_string(thumbHeight) + " px" + Dot +
               "active area " + Format(activeWidth_) + Times + Format(activeHeight_) + " px" + Dot +
               std::to_string(layout.SlotsPerPage()) + " per page",
           "PreviewDetailText");
    // A layout that works proves the form valid again, so an error left by an earlier
    // TryBuildRequest is removed without another request.
    if (hasError_) {
        Output(hasError_, false, "HasError");
        Output(status_, std::string(), "StatusMessage");
    }
}

// Resets each preview value, so no number from an earlier layout remains beside the "unavailable"
// text. Output skips equal values, so clearing twice in a row sends no further notices.
void ContactSheetDialogViewModel::ClearPreview() {
    Output(hasPreview_, false, "HasPreview");
    Output(previewText_, std::string("Preview unavailable."), "PreviewText");
    Output(previewDetail_, std::string("Adjust the values to see a preview."), "PreviewDetailText");
    Output(previewColumns_, 0, "PreviewColumns");
    Output(previewRows_, 0, "PreviewRows");
    Output(previewPages_, 0, "PreviewPageCount");
    Output(thumbnailWidth_, 0, "PreviewThumbnailWidth");
    Output(thumbnailHeight_, 0, "PreviewThumbnailHeight");
    Output(activeWidth_, 0.0, "PreviewActiveAreaWidth");
    Output(activeHeight_, 0.0, "PreviewActiveAreaHeight");
    Output(cellWidth_, 0.0, "PreviewCellWidth");
    Output(cellHeight_, 0.0, "PreviewCellHeight");
}

}  // namespace zamo
