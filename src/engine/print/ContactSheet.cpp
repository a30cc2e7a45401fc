/*
 * Turns a page request into a grid of equal cells and places images in it. CreateLayout converts
 * physical units to pixels, clamps the page and grid sizes, takes the gutters off the page and
 * divides what remains among the cells. The layout keeps those numbers fixed: Place derives page,
 * row and column from an image index and asks FitThumbnail for the size. Unusable page, grid and
 * font numbers fall back to defaults, while unusable spacing, image counts and source sizes throw.
 */
#include "engine/print/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "engine/print/PrintRounding.h"

namespace zamo {

namespace {

constexpr const char* Times = "\xC3\x97";

[[noreturn]] void Fail(const std::string& message) { throw ZamoException("Contact sheet: " + message); }

// Clamps while still a double, so an infinite or huge product becomes max instead of an undefined
// cast. NaN would slip through the clamp, so values go through Positive first.
int32_t RoundedClamp(double value, int32_t min, int32_t max) {
    return static_cast<int32_t>(std::clamp(print_detail::RoundHalfAway(value), double(min), double(max)));
}

// A thin edge that rounds to 0 becomes 1 pixel, and anything from 2^31 up becomes the largest
// int32, since casting it would be undefined.
int32_t RoundedEdge(double value) {
    const double rounded = print_detail::RoundHalfAway(value);
    if (rounded >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::max(1.0, rounded));
}

}  // namespace

namespace ContactSheet {

double Positive(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

// The match is case-sensitive and any unknown unit counts as inches. For example, 21 cm at 300 ppi
// is 21 * 300 / 2.54, about 2480 pixels.
double UnitsToPixels(const std::string& units, double value, double pixelsPerInch) {
    if (units == "cm") return value * pixelsPerInch / 2.54;
    if (units == "mm") return value * pixelsPerInch / 25.4;
    if (units == "px" || units == "pixels") return value;
    return value * pixelsPerInch;
}

ContactSheetLayout CreateLayout(int32_t imageCount, const ContactSheetRequest& request) {
    if (imageCount <= 0) Fail("no images to place.");
    const double ppi = std::clamp(Positive(request.Resolution, 300), 1.0, 10000.0);
    const auto toPixels = [&](double value) { return UnitsToPixels(request.Units, value, ppi); };
    ContactSheetLayout layout;
    layout.imageCount_ = imageCount;
    layout.resolution_ = ppi;
    // The fallbacks 8 and 10 are in the request's own units: with "px" an invalid width becomes 8
    // pixels, which the clamp lifts to 16.
    layout.pageWidth_ = RoundedClamp(toPixels(Positive(request.WidthUnits, 8)), 16, 30000);
    layout.pageHeight_ = RoundedClamp(toPixels(Positive(request.HeightUnits, 10)), 16, 30000);
    layout.columns_ = RoundedClamp(Positive(request.Columns, 5), 1, 100);
    layout.rows_ = RoundedClamp(Positive(request.Rows, 6), 1, 100);
    // A 2400 x 3000 page gets gutters of 0.014 * 2400 = 33.6 pixels; the floor of 2 matters only
    // when the short edge is below about 143 pixels.
    const double automatic = std::max(2.0, 0.014 * std::min(layout.pageWidth_, layout.pageHeight_));
    // Each axis falls back to the automatic gutter on its own. An explicit value skips Positive,
    // so 0 is accepted and a negative or non-finite one reaches the checks below.
    const auto gutter = [&](const std::optional<double>& explicitValue) {
        return request.AutoSpacing || !explicitValue ? automatic : toPixels(*explicitValue);
    };
    const double h = gutter(request.HorizontalSpacingUnits), v = gutter(request.VerticalSpacingUnits);
    if (!std::isfinite(h) || !std::isfinite(v)) Fail("the spacing must be finite.");
    if (h < 0 || v < 0)
        Fail("spacing cannot be negative (got " + FormatDisplay(h) + " " + Times + " " + FormatDisplay(v) + ").");
    // There is one gutter more than there are columns, as both page edges have one. With 5 columns
    // on 2400 pixels: 2400 - 6 * 33.6 = 2198.4, so each cell is 439.68 wide.
    const double freeW = layout.pageWidth_ - (layout.columns_ + 1) * h;
    const double freeH = layout.pageHeight_ - (layout.rows_ + 1) * v;
    if (freeW <= 0 || freeH <= 0)
        Fail("the gutters leave no cell area (" + FormatTrimmed(freeW, 2) + " " + Times + " " +
             FormatTrimmed(freeH, 2) + " px for " + std::to_string(layout.columns_) + Times +
             std::to_string(layout.rows_) + " slots).");
    layout.horizontalSpacing_ = h;
    layout.verticalSpacing_ = v;
    layout.cellWidth_ = std::max(1.0, freeW / layout.columns_);
    layout.cellHeight_ = std::max(1.0, freeH / layout.rows_);
    // Points to pixels, then half as much again for the line: 12 pt at 300 ppi is 50 pixels, so
    // the band takes 75. A band taller than the cell still leaves a thumbnail area of 1 pixel.
    layout.captionHeight_ = request.Caption ? Positive(request.FontSizePt, 12) * ppi / 72 * 1.5 : 0;
    layout.thumbnailAreaHeight_ = std::max(1.0, layout.cellHeight_ - layout.captionHeight_);
    // At most 100 × 100 slots, so the sum stays far inside 64 bits.
    const int64_t slots = layout.SlotsPerPage();
    // Division rounded up: 31 images in 30 slots give (31 + 29) / 30 = 2 pages.
    layout.pageCount_ = static_cast<int32_t>((int64_t{imageCount} + slots - 1) / slots);
    return layout;
}

}  // namespace ContactSheet

std::pair<int32_t, int32_t> ContactSheetLayout::FitThumbnail(bool allowRotation, double sourceWidth,
                                                             double sourceHeight) const {
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positive(sourceWidth) || !positive(sourceHeight))
        Fail("a thumbnail source of " + FormatDisplay(sourceWidth) + Times + FormatDisplay(sourceHeight) +
             " px is not a finite positive size.");
    const auto fit = [this](double w, double h) {
        const double a = cellWidth_ / w, b = thumbnailAreaHeight_ / h;
        // std::min would hide a NaN in its second argument, so it is passed on for the finite
        // check to catch.
        return std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : std::min(a, b);
    };
    double w = sourceWidth, h = sourceHeight;
    // Turning must gain more than 0.1 percent, so a nearly square source isn't rotated for a
    // rounding difference.
    if (allowRotation && fit(sourceHeight, sourceWidth) > fit(sourceWidth, sourceHeight) * 1.001) std::swap(w, h);
    // The scale has no cap at 1, so small sources are enlarged.
    const double s = fit(w, h);
    if (!std::isfinite(s))
        Fail("the fit scale for " + FormatDisplay(w) + Times + FormatDisplay(h) + " px is not finite.");
    return {RoundedEdge(s * w), RoundedEdge(s * h)};
}

ContactSheetSlot ContactSheetLayout::Place(int32_t index, double sourceWidth, double sourceHeight) const {
    if (index < 0 || index >= imageCount_)
        throw ArgumentOutOfRangeError("index", "Contact sheet: no slot " + std::to_string(index) + " for " +
                                                   std::to_string(imageCount_) + " images.");
    const auto [width, height] = FitThumbnail(false, sourceWidth, sourceHeight);
    // With 5 columns and 6 rows, index 37 is on page 1 (counted from 0) in slot 7, which is column
    // 2, row 1.
    const int32_t slot = index % SlotsPerPage();
    const int32_t column = slot % columns_, row = slot / columns_;
    ContactSheetSlot placed;
    placed.Page = index / SlotsPerPage();
    placed.CellX = horizontalSpacing_ + column * (cellWidth_ + horizontalSpacing_);
    placed.CellY = verticalSpacing_ + row * (cellHeight_ + verticalSpacing_);
    placed.ImageWidth = width;
    placed.ImageHeight = height;
    // The offset can be slightly negative, because the whole-pixel width may be rounded up past
    // the cell: (439.68 - 440) / 2 = -0.16.
    placed.ImageX = placed.CellX + (cellWidth_ - width) / 2;
    placed.ImageY = placed.CellY + (thumbnailAreaHeight_ - height) / 2;
    placed.CaptionY = placed.CellY + thumbnailAreaHeight_;
    return placed;
}

}  // namespace zamo
