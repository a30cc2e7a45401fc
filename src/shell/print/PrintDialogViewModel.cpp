/*
 * Keeps the print dialog's choices, checks them and turns them into a laid-out page. A setter that
 * sees a new value stores it, raises its event and runs TryBuildSettings, which ends in SetOutput
 * with either a summary or an error. BuildJob and PrintedImageSize run the same check again and
 * then compute the layout from the same request, so they work from the current choices and keep no
 * settings between calls. The list indices are stored unchecked by the setters, and
 * TryBuildSettings is where a bad one is reported.
 */
#include "shell/print/PrintDialogViewModel.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

namespace {

// The position is the index the dialog stores, so the order must follow its list and the length
// must equal FitModeCount, which the clamp in BuildRequest relies on.
constexpr PrintFitMode FitModes[] = {PrintFitMode::Fit, PrintFitMode::Fill, PrintFitMode::None};
// Runs parallel to Symbols in UnitLabel: a change of order in one needs the same change in the
// other.
constexpr PrintUnits MarginUnits[] = {PrintUnits::Inch, PrintUnits::Centimeter, PrintUnits::Millimeter};
// Centimetres and millimetres are written alike in every language, the inch
// is not.
std::string UnitLabel(int32_t unit) {
    // The null entry marks the unit whose label is looked up in the interface's language. Other
    // indices are clamped, so 7 gives "mm".
    constexpr const char* Symbols[] = {nullptr, "cm", "mm"};
    const char* symbol = Symbols[std::clamp(unit, 0, PrintDialogViewModel::UnitCount - 1)];
    return symbol ? std::string(symbol) : I18n::Get("Ui.PrintUnitInchShort");
}
// BuildSummary indexes this by the enum's own value, not by the position in FitModes, so the order
// here has to follow the enum.
constexpr const char* FitLabelKeys[] = {"Ui.PrintFit", "Ui.PrintFill", "Ui.PrintNone"};
constexpr const char* Dot = " \xC2\xB7 ";

// Doubles take this overload before the template. With a plain == a NaN would differ from itself,
// and setting it again would count as a change each time.
bool Same(double a, double b) { return NanEquals(a, b); }
template <typename T>
bool Same(const T& a, const T& b) {
    return a == b;
}

}  // namespace

PrintDialogViewModel::PrintDialogViewModel(int32_t documentWidthPx, int32_t documentHeightPx, double resolution)
    : documentWidth_(std::max(1, documentWidthPx)),
      documentHeight_(std::max(1, documentHeightPx)),
      resolution_(std::isfinite(resolution) && resolution > 0 ? resolution : LayoutResolution) {
    // Fills the summary before anyone can listen, so a new dialog has its text without a first
    // change.
    Refresh();
}

// The property's own event goes out before Refresh, so a listener that reads LayoutSummary or
// HasError at that moment still gets the previous result. Their own events follow if they change.
template <typename T>
void PrintDialogViewModel::Set(T& field, T value, std::string_view name) {
    if (Same(field, value)) return;
    field = std::move(value);
    PropertyChanged(name);
    Refresh();
}

// Does not go through Set because IsCustomPaper depends on the same field. Going from 0 to 1
// raises one event, from 0 to 2 both, and the layout is rebuilt after them.
void PrintDialogViewModel::SetSelectedPaperIndex(int32_t value) {
    if (paper_ == value) return;
    const bool wasCustom = IsCustomPaper();
    paper_ = value;
    PropertyChanged("SelectedPaperIndex");
    if (wasCustom != IsCustomPaper()) PropertyChanged("IsCustomPaper");
    Refresh();
}
void PrintDialogViewModel::SetSelectedOrientationIndex(int32_t value) {
    Set(orientation_, value, "SelectedOrientationIndex");
}
void PrintDialogViewModel::SetSelectedFitModeIndex(int32_t value) { Set(fitMode_, value, "SelectedFitModeIndex"); }
void PrintDialogViewModel::SetSelectedUnitIndex(int32_t value) { Set(unit_, value, "SelectedUnitIndex"); }
void PrintDialogViewModel::SetCustomWidthPoints(double value) { Set(customWidth_, value, "CustomWidthPoints"); }
void PrintDialogViewModel::SetCustomHeightPoints(double value) { Set(customHeight_, value, "CustomHeightPoints"); }
void PrintDialogViewModel::SetMargin(double value) { Set(margin_, value, "Margin"); }
void PrintDialogViewModel::SetScalePercent(double value) { Set(scale_, value, "ScalePercent"); }
void PrintDialogViewModel::SetCaption(std::string value) { Set(caption_, std::move(value), "Caption"); }

// Uses the setters so that listeners hear of each difference. The layout is rebuilt after each
// changed value, so the output may pass through mixed states, and the last change settles it. The
// unit goes before the margin: a 10 meant as millimetres is not tried as 10 inches on the way.
// Destination.Printers must be filled beforehand, or Select finds no printer and falls back to the
// PDF file.
void PrintDialogViewModel::TakeChoicesFrom(const PrintDialogViewModel& earlier) {
    SetSelectedPaperIndex(earlier.paper_);
    SetSelectedOrientationIndex(earlier.orientation_);
    SetSelectedFitModeIndex(earlier.fitMode_);
    SetSelectedUnitIndex(earlier.unit_);
    SetCustomWidthPoints(earlier.customWidth_);
    SetCustomHeightPoints(earlier.customHeight_);
    SetMargin(earlier.margin_);
    SetScalePercent(earlier.scale_);
    Destination.Select(earlier.Destination.Selected());
}

// Raises events only for values that differ, and does not call Refresh, which would lead back
// here. Each event goes out before the later fields are assigned, so a HasError listener may still
// read the old message.
void PrintDialogViewModel::SetOutput(std::string status, bool hasError, std::string summary) {
    const auto assign = [this](auto& field, auto value, std::string_view name) {
        if (field == value) return;
        field = std::move(value);
        PropertyChanged(name);
    };
    assign(hasError_, hasError, "HasError");
    assign(status_, std::move(status), "StatusMessage");
    assign(summary_, std::move(summary), "LayoutSummary");
}

// Clears the summary along with setting the error, so a layout that no longer holds is not shown.
bool PrintDialogViewModel::Fail(std::string message) {
    SetOutput(std::move(message), true, {});
    return false;
}

// The clamps matter for a direct caller, since TryBuildSettings has rejected bad indices before it
// calls this. The margin stays in the chosen unit and travels with that unit, unconverted.
PrintLayoutRequest PrintDialogViewModel::BuildRequest(std::shared_ptr<const PrintSettings> settings) const {
    PrintLayoutRequest request;
    request.DocumentWidthPx = documentWidth_;
    request.DocumentHeightPx = documentHeight_;
    request.Settings = std::move(settings);
    request.FitMode = FitModes[std::clamp(fitMode_, 0, FitModeCount - 1)];
    request.CenterOnPage = true;
    request.MarginsUnits = margin_;
    request.Units = MarginUnits[std::clamp(unit_, 0, UnitCount - 1)];
    request.Resolution = resolution_;
    return request;
}

// On failure the reason is left in StatusMessage by TryBuildSettings. The job's Destination is not
// filled here; the caller sets it.
std::optional<PrintJob> PrintDialogViewModel::BuildJob(std::string title) {
    const auto settings = TryBuildSettings();
    if (!settings) return std::nullopt;
    const PrintLayoutRequest request = BuildRequest(*settings);
    const PrintLayout layout = PrintLayoutCalculator::Compute(request);
    return PrintJobs::ForDocument(std::move(title), Image, **settings, request, layout, caption_);
}

std::optional<PrintDialogViewModel::PrintedSize> PrintDialogViewModel::PrintedImageSize() {
    const auto settings = TryBuildSettings();
    if (!settings) return std::nullopt;
    const PrintLayoutRequest request = BuildRequest(*settings);
    const PrintLayout layout = PrintLayoutCalculator::Compute(request);
    using PrintLayoutCalculator::PrintedLength;
    return PrintedSize{PrintedLength(layout.RenderedWidthPx, request.Resolution, request.Units),
                       PrintedLength(layout.RenderedHeightPx, request.Resolution, request.Units), UnitLabel(unit_)};
}

// The index checks come first because the fit mode is used below as a plain array index.
std::optional<std::shared_ptr<const PrintSettings>> PrintDialogViewModel::TryBuildSettings() {
    if (paper_ < 0 || paper_ >= PaperCount) return Fail("Paper selection is invalid."), std::nullopt;
    if (orientation_ < 0 || orientation_ >= OrientationCount)
        return Fail("Orientation selection is invalid."), std::nullopt;
    if (fitMode_ < 0 || fitMode_ >= FitModeCount) return Fail("Scaling selection is invalid."), std::nullopt;
    if (unit_ < 0 || unit_ >= UnitCount) return Fail("Margin unit selection is invalid."), std::nullopt;
    // Written as a negated condition so that NaN and infinity fail together with zero and negative
    // values.
    if (!(std::isfinite(scale_) && scale_ > 0))
        return Fail("Scale must be a finite positive percentage."), std::nullopt;
    if (!(std::isfinite(margin_) && margin_ >= 0))
        return Fail("Margin must be zero or a finite positive number."), std::nullopt;
    try {
        // Only index 2 can reach the last branch after the range check. The custom size has no
        // check of its own above, so a refusal by the calls in this block arrives as an exception.
        const PrintPaper paper = paper_ == 0   ? PaperPresets()[0]
                                 : paper_ == 1 ? PrintPaper::FromName("a4")
                                               : PrintPaper::Custom(customWidth_, customHeight_);
        PrintSettingsOptions options;
        options.Paper = paper;
        options.Orientation = orientation_ != 0 ? PrintOrientation::Landscape : PrintOrientation::Portrait;
        // True for Fit alone. Fill and None are told apart by the request's FitMode.
        options.ScaleToFit = FitModes[fitMode_] == PrintFitMode::Fit;
        options.ScalePercent = scale_;
        auto settings = std::make_shared<const PrintSettings>(options);
        const PrintLayout layout = PrintLayoutCalculator::Compute(BuildRequest(settings));
        // Reported only once the layout has been computed, so a throw leaves the previous output
        // in place until Fail replaces it.
        SetOutput({}, false, BuildSummary(paper, options.Orientation, FitModes[fitMode_], layout));
        return settings;
    } catch (const ArgumentError& error) {
        // Handlers are tried in order, so this one stands first to keep the message that includes
        // the parameter. Exceptions of other types than these two leave through the setter that
        // caused the refresh.
        return Fail(error.MessageWithParameter()), std::nullopt;
    } catch (const ZamoException& error) {
        return Fail(error.what()), std::nullopt;
    }
}

std::string PrintDialogViewModel::BuildSummary(const PrintPaper& paper, PrintOrientation orientation,
                                               PrintFitMode fitMode, const PrintLayout& layout) const {
    // Worded in the interface's language, with the names the dialog's lists show.
    const char* name = paper.Name == "letter" ? "Ui.PrintPaperLetter"
                       : paper.Name == "a4"   ? "Ui.PrintPaperA4"
                                              : "Ui.PrintPaperCustom";
    std::string text = I18n::Get(name) + " " +
                       I18n::Get(orientation == PrintOrientation::Portrait ? "Ui.PrintPortrait" : "Ui.PrintLandscape");
    text += Dot + I18n::Get(FitLabelKeys[static_cast<int32_t>(fitMode)]);
    // Scale is a factor, so 0.5 is shown as 50%.
    text += Dot + FormatTrimmed(layout.Scale * 100, 1) + "%" + Dot;
    text += std::to_string(layout.RenderedWidthPx) + "\xC3\x97" + std::to_string(layout.RenderedHeightPx);
    // One side has to be a std::string, as two character pointers cannot be added.
    text += " px" + std::string(Dot) + I18n::T("Ui.PrintSummaryMargin0U1", FormatTrimmed(margin_, 2), UnitLabel(unit_));
    if (layout.Clipped) text += Dot + I18n::Get("Ui.PrintSummaryCropped");
    // A blank caption adds neither text nor a trailing separator.
    const std::string_view caption = Trim(caption_);
    if (!caption.empty()) text += Dot + std::string(caption);
    return text;
}

}  // namespace zamo
