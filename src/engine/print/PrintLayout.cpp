/*
 * Checks print settings and works out where a document lands on a sheet. PrintSettings validates
 * its options when constructed and picks the paper; Compute reads only the resolved sheet from it
 * and takes the rest from the request. From there each step builds on the one before: margin,
 * printable area, fit scale, whole-pixel render size, position, then crop. Sheet sizes and
 * positions are in points (72 to the inch), rendered sizes and crops in pixels, with resolution /
 * 72 linking the two. Bad settings throw argument errors, while an impossible layout throws a
 * ZamoException.
 */
#include "engine/print/PrintLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "engine/print/PrintRounding.h"

namespace zamo {

namespace {

constexpr double MinimumPaperEdge = 36;
constexpr double PositionLimitInches = 10000;
constexpr double PrintableTolerance = 2;
constexpr double ClipTolerance = 1e-9;

std::string Real(double v) { return FormatDisplay(v); }

// Folds only ASCII letters, so the result doesn't depend on the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// Empty text counts as blank. The character is taken as unsigned because std::isspace is undefined
// for negative values.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// A cast can put any number into the enum, so the value is tested before it is relied on.
void CheckOrientation(PrintOrientation orientation) {
    if (orientation != PrintOrientation::Portrait && orientation != PrintOrientation::Landscape)
        throw ArgumentError("Unknown print orientation '" + std::to_string(static_cast<int32_t>(orientation)) + "'.",
                            "orientation");
}

[[noreturn]] void Fail(std::string message) { throw ZamoException("Print layout: " + message); }

}  // namespace

std::string_view PrintUnitsName(PrintUnits units) {
    switch (units) {
        case PrintUnits::Inch: return "Inch";
        case PrintUnits::Centimeter: return "Centimeter";
        case PrintUnits::Millimeter: return "Millimeter";
    }
    return {};
}

// The first entry is the paper used when the settings name none. The array lives until the program
// ends, so references returned by FromName stay valid.
const std::array<PrintPaper, 8>& PaperPresets() {
    static const std::array<PrintPaper, 8> presets{{
        {"letter", 612, 792},
        {"legal", 612, 1008},
        {"tabloid", 792, 1224},
        {"a3", 841.89, 1190.55},
        {"a4", 595.28, 841.89},
        {"a5", 419.53, 595.28},
        {"4x6", 288, 432},
        {"5x7", 360, 504},
    }};
    return presets;
}

// The name counts as well as the size: a custom 612 x 792 sheet has no name and so differs from
// "letter".
bool operator==(const PrintPaper& a, const PrintPaper& b) {
    return a.Name == b.Name && NanEquals(a.Width, b.Width) && NanEquals(a.Height, b.Height);
}

const PrintPaper& PrintPaper::FromName(std::string_view name) {
    if (IsBlank(name)) throw ArgumentError("A paper name must be one of the presets.", "name");
    for (const PrintPaper& paper : PaperPresets())
        if (EqualsIgnoreCase(*paper.Name, name)) return paper;
    std::string names;
    for (const PrintPaper& paper : PaperPresets()) names += (names.empty() ? "" : "|") + *paper.Name;
    throw ArgumentError("unknown paper `" + std::string(name) + "` (" + names + ")", "name");
}

PrintPaper PrintPaper::Custom(double width, double height) {
    const auto check = [](double edge, const char* parameter) {
        // The limit itself is refused: an edge of exactly 36 points throws.
        if (!(std::isfinite(edge) && edge > MinimumPaperEdge))
            throw ArgumentError(
                "paper is too small (" + Real(edge) + " pt; both edges must exceed " + Real(MinimumPaperEdge) + " pt)",
                parameter);
    };
    check(width, "width");
    check(height, "height");
    return PrintPaper{std::nullopt, width, height};
}

// Portrait returns the paper unchanged, so a custom sheet wider than it is tall stays wide.
// Landscape puts the longer edge across, turning letter into 792 x 612, and repeating it changes
// nothing.
PrintPaper PrintPaper::Oriented(PrintOrientation orientation) const {
    CheckOrientation(orientation);
    if (orientation == PrintOrientation::Portrait) return *this;
    return PrintPaper{Name, std::max(Width, Height), std::min(Width, Height)};
}

// Options that the chosen mode doesn't use are not checked: the scale percentage is ignored with
// ScaleToFit, the positions with CenterImage, and the printable area without ScaleToFit.
PrintSettings::PrintSettings(PrintSettingsOptions options) : options_(std::move(options)) {
    CheckOrientation(options_.Orientation);
    if (!options_.ScaleToFit && !(std::isfinite(options_.ScalePercent) && options_.ScalePercent > 0))
        throw ArgumentError(
            "Print scale must be a finite percentage above 0 (was " + Real(options_.ScalePercent) + ").",
            "scalePercent");
    if (!options_.CenterImage) {
        ValidatePosition("topInches", options_.TopInches);
        ValidatePosition("leftInches", options_.LeftInches);
    }
    if (!(std::isfinite(options_.BleedInches) && options_.BleedInches >= 0))
        throw ArgumentError("bleed is a width in inches, 0 or more", "bleedInches");
    // Chosen before the printable area is checked, because that check measures against the
    // resolved sheet.
    paper_ = options_.Paper ? *options_.Paper : PaperPresets()[0];
    if (options_.ScaleToFit && options_.PrintableArea) ValidatePrintable(*options_.PrintableArea);
}

void PrintSettings::ValidatePosition(const char* parameter, double inches) {
    if (!std::isfinite(inches)) throw ArgumentError("print positions must be finite numbers in inches", parameter);
    if (std::abs(inches) > PositionLimitInches)
        throw ArgumentError("print positions must be within -" + FormatTrimmed(PositionLimitInches, 0) + " to " +
                                FormatTrimmed(PositionLimitInches, 0) + " inches",
                            parameter);
}

void PrintSettings::ValidatePrintable(const PrintRect& area) const {
    const PrintPaper sheet = ResolvedPaper();
    const double t = PrintableTolerance;
    const bool finite =
        std::isfinite(area.X) && std::isfinite(area.Y) && std::isfinite(area.Width) && std::isfinite(area.Height);
    // The area may overhang each sheet edge by up to 2 points. The finite test is needed because
    // comparisons with NaN are false and would let it pass.
    if (!finite || area.X < -t || area.Y < -t || area.X + area.Width > sheet.Width + t ||
        area.Y + area.Height > sheet.Height + t)
        throw ArgumentError("the printable area doesn't fit the paper and orientation", "PrintableArea");
    // Cuts the overhang off and requires something to remain. An area with X = -2 and Width = 2
    // passes the bounds above, but both its left and right become 0 here, so it is empty. Negative
    // sizes are refused here too.
    const double left = std::max(area.X, 0.0), right = std::min(area.X + area.Width, sheet.Width);
    const double top = std::max(area.Y, 0.0), bottom = std::min(area.Y + area.Height, sheet.Height);
    if (!(right > left && bottom > top)) throw ArgumentError("the printable area is empty", "PrintableArea");
    // Marks need more than an inch each way, measured on the area as given, not on the part cut to
    // the sheet.
    if (HasAnyMarks() && !(area.Width > 72 && area.Height > 72))
        throw ArgumentError("the printable area is too small for crop and registration marks", "PrintableArea");
}

namespace PrintLayoutCalculator {

double PointsPerUnit(PrintUnits units) {
    switch (units) {
        case PrintUnits::Inch: return 72;
        case PrintUnits::Centimeter: return 72 / 2.54;
        case PrintUnits::Millimeter: return 72 / 25.4;
    }
    Fail("unknown unit '" + std::to_string(static_cast<int32_t>(units)) + "'.");
}

double PrintedLength(int32_t renderedPx, double resolution, PrintUnits units) {
    return renderedPx * 72.0 / resolution / PointsPerUnit(units);
}

// The range is tested before the cast, and in negated form so that NaN fails as well. An edge of
// 0.4 rounds to 0 and throws; it is not lifted to 1.
int32_t RoundRenderedEdge(const char* name, double value) {
    const double rounded = print_detail::RoundHalfAway(value);
    if (!(rounded >= 1 && rounded <= 2147483647.0))
        Fail(std::string("the rendered ") + name + " rounds to " + Real(rounded) +
             " px, outside the renderable range.");
    return static_cast<int32_t>(rounded);
}

// Any value that isn't finite gives min, even positive infinity.
double RoundClamped(double min, double max, double value) {
    if (!std::isfinite(value) || !(value > min)) return min;
    if (value >= max) return max;
    return std::clamp(print_detail::RoundHalfAway(value), min, max);
}

// Intersects the image, at x, y with size pw x ph, with the printable area, at m, m with size aw x
// ah, all in points. The overlap is then measured from the image's corner and scaled to pixels.
// For a 720-point-wide image at x = -54 over an area from 36 to 576, at 300 ppi, the crop starts
// at 90 * 300 / 72 = 375 and is 2250 pixels wide.
PrintRect ComputeCropRect(int32_t rw, int32_t rh, double x, double y, double pw, double ph, double m, double aw,
                          double ah, double resolution) {
    const double left = std::max(x, m), right = std::min(x + pw, m + aw);
    const double top = std::max(y, m), bottom = std::min(y + ph, m + ah);
    if (!(right > left) || !(bottom > top)) Fail("the image does not overlap the printable area.");
    const double k = resolution / 72;
    // The origin stops at the last pixel, so at least one remains. The sizes come after it because
    // their upper limits depend on it, which keeps the crop inside the rendered image.
    const double cropX = RoundClamped(0, rw - 1.0, (left - x) * k);
    const double cropY = RoundClamped(0, rh - 1.0, (top - y) * k);
    const double cropW = RoundClamped(1, rw - cropX, (right - left) * k);
    const double cropH = RoundClamped(1, rh - cropY, (bottom - top) * k);
    return PrintRect{cropX, cropY, cropW, cropH};
}

PrintLayout Compute(const PrintLayoutRequest& request) {
    if (!request.Settings) throw ArgumentNullError("Settings", "Print layout: Settings must not be null.");
    const int32_t docW = request.DocumentWidthPx, docH = request.DocumentHeightPx;
    if (docW < 1 || docH < 1)
        Fail("the document must have a positive pixel size (got " + std::to_string(docW) + " \xC3\x97 " +
             std::to_string(docH) + ").");
    const PrintFitMode fit = request.FitMode;
    if (fit != PrintFitMode::Fit && fit != PrintFitMode::Fill && fit != PrintFitMode::None)
        Fail("unknown fit mode '" + std::to_string(static_cast<int32_t>(fit)) + "'.");
    const double perUnit = PointsPerUnit(request.Units);
    const double ppi = request.Resolution;
    if (!(std::isfinite(ppi) && ppi > 0))
        Fail("the resolution must be a finite value above 0 ppi (got " + Real(ppi) + ").");
    const double margin = request.MarginsUnits;
    if (!(std::isfinite(margin) && margin >= 0))
        Fail("the margin must be a finite value of 0 or more (got " + Real(margin) + ").");
    const PrintPaper sheet = request.Settings->ResolvedPaper();
    const double W = sheet.Width, H = sheet.Height;
    if (!(std::isfinite(W) && W > 0 && std::isfinite(H) && H > 0))
        Fail("the sheet must have a finite positive size (got " + Real(W) + " \xC3\x97 " + Real(H) + " pt).");
    const double m = perUnit * margin;
    // A finite margin can still overflow once multiplied into points.
    if (!std::isfinite(m)) Fail("the margin is too large to express in points.");
    const double aw = W - 2 * m, ah = H - 2 * m;
    if (aw <= 0 || ah <= 0)
        Fail("the margin " + Real(margin) + " " + std::string(PrintUnitsName(request.Units)) +
             " leaves no printable area on a " + FormatTrimmed(W, 2) + " \xC3\x97 " + FormatTrimmed(H, 2) +
             " pt sheet.");
    const double dw = docW * 72.0 / ppi, dh = docH * 72.0 / ppi;
    if (!std::isfinite(dw) || !std::isfinite(dh)) Fail("the document size is too large for the resolution.");
    const double sx = aw / dw, sy = ah / dh;
    // Fit shrinks but never enlarges, Fill covers the area in both directions, and None keeps the
    // size. A 144-point square on a 540 x 720 area has ratios 3.75 and 5, so Fit gives 1 and Fill
    // gives 5.
    const double scale = fit == PrintFitMode::Fit    ? std::min({1.0, sx, sy})
                         : fit == PrintFitMode::Fill ? std::max(sx, sy)
                                                     : 1.0;
    if (!(std::isfinite(scale) && scale > 0)) Fail("the fit scale is not a finite positive value.");
    const int32_t rw = RoundRenderedEdge("width", docW * scale);
    const int32_t rh = RoundRenderedEdge("height", docH * scale);
    // Multiplied in 64 bits, as two valid int32 edges can overflow 32 bits.
    const int64_t pixels = static_cast<int64_t>(rw) * rh;
    if (pixels > PixelBudget)
        Fail("the rendered image has " + std::to_string(pixels) + " pixels, above the " + std::to_string(PixelBudget) +
             " pixel limit.");
    // Taken from the rounded pixel edges, not from the scale, so position and crop match the image
    // actually rendered.
    const double pw = rw * 72.0 / ppi, ph = rh * 72.0 / ppi;
    if (!(std::isfinite(pw) && pw > 0 && std::isfinite(ph) && ph > 0))
        Fail("the rendered size is not a finite positive value.");
    // The margin is equal on all sides, so centring in the printable area also centres on the
    // sheet. An image wider than the area gets an x below the margin, possibly a negative one.
    const double x = request.CenterOnPage ? (aw - pw) * 0.5 + m : m;
    const double y = request.CenterOnPage ? (ah - ph) * 0.5 + m : m;
    // Compares the unrounded sizes, so an edge rounded up by part of a pixel doesn't count as
    // clipping; the tolerance absorbs floating-point error, as scale * dw may land just above aw.
    // Fit can't exceed the area, and an unclipped layout gets the whole image as its crop.
    const bool clipped = fit == PrintFitMode::Fill ? scale * dw > aw + ClipTolerance || scale * dh > ah + ClipTolerance
                         : fit == PrintFitMode::None ? dw > aw + ClipTolerance || dh > ah + ClipTolerance
                                                     : false;
    const PrintRect crop = clipped ? ComputeCropRect(rw, rh, x, y, pw, ph, m, aw, ah, ppi)
                                   : PrintRect{0, 0, static_cast<double>(rw), static_cast<double>(rh)};
    return PrintLayout{scale, x, y, rw, rh, crop, clipped};
}

}  // namespace PrintLayoutCalculator

}  // namespace zamo
