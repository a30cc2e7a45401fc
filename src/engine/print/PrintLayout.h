#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// The geometry of a print job: sheet lengths are points (72 to the inch),
// document and rendered sizes pixels, resolution pixels per inch.

enum class PrintOrientation : int32_t { Portrait = 0, Landscape = 1 };
enum class PrintFitMode : int32_t { Fit = 0, Fill = 1, None = 2 };
enum class PrintUnits : int32_t { Inch = 0, Centimeter = 1, Millimeter = 2 };

std::string_view PrintUnitsName(PrintUnits units);

// A sheet as defined (presets are portrait). Two NaN lengths compare equal.
struct PrintPaper {
    std::optional<std::string> Name;  // none for a custom paper
    double Width = 0;
    double Height = 0;

    // The preset of that name, ignoring case; argument error for "name".
    static const PrintPaper& FromName(std::string_view name);
    // A nameless paper; both edges must exceed 36 pt.
    static PrintPaper Custom(double width, double height);
    // The paper as it lies: landscape puts the longer edge across.
    PrintPaper Oriented(PrintOrientation orientation) const;

    friend bool operator==(const PrintPaper& a, const PrintPaper& b);
};

// In table order; the first is the default paper.
const std::array<PrintPaper, 8>& PaperPresets();

struct PrintRect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    friend bool operator==(const PrintRect&, const PrintRect&) = default;
};

struct PrintSettingsOptions {
    std::optional<PrintPaper> Paper;  // none gives the first preset
    PrintOrientation Orientation = PrintOrientation::Portrait;
    bool ScaleToFit = true;
    double ScalePercent = 100;
    bool CenterImage = true;
    double TopInches = 0;
    double LeftInches = 0;
    double BleedInches = 0;
    bool CropMarks = false;
    bool RegistrationMarks = false;
    bool AuxiliaryMarks = false;
    std::optional<PrintRect> PrintableArea;  // points, on the oriented sheet
};

// Validated, immutable settings of a print job.
class PrintSettings {
public:
    // Argument errors name the offending parameter.
    explicit PrintSettings(PrintSettingsOptions options);

    const PrintPaper& Paper() const { return paper_; }
    PrintOrientation Orientation() const { return options_.Orientation; }
    bool ScaleToFit() const { return options_.ScaleToFit; }
    double ScalePercent() const { return options_.ScalePercent; }
    bool CenterImage() const { return options_.CenterImage; }
    double TopInches() const { return options_.TopInches; }
    double LeftInches() const { return options_.LeftInches; }
    double BleedInches() const { return options_.BleedInches; }
    bool CropMarks() const { return options_.CropMarks; }
    bool RegistrationMarks() const { return options_.RegistrationMarks; }
    bool AuxiliaryMarks() const { return options_.AuxiliaryMarks; }
    const std::optional<PrintRect>& PrintableArea() const { return options_.PrintableArea; }
    PrintPaper ResolvedPaper() const { return paper_.Oriented(options_.Orientation); }
    bool HasAnyMarks() const { return CropMarks() || RegistrationMarks() || AuxiliaryMarks(); }

    static void ValidatePosition(const char* parameter, double inches);
    void ValidatePrintable(const PrintRect& area) const;

private:
    PrintSettingsOptions options_;
    PrintPaper paper_;
};

struct PrintLayoutRequest {
    int32_t DocumentWidthPx = 0;
    int32_t DocumentHeightPx = 0;
    // Supplies the oriented paper only.
    std::shared_ptr<const PrintSettings> Settings;
    PrintFitMode FitMode = PrintFitMode::Fit;
    bool CenterOnPage = true;
    double MarginsUnits = 0;  // on every side
    PrintUnits Units = PrintUnits::Inch;
    double Resolution = 300;
    friend bool operator==(const PrintLayoutRequest&, const PrintLayoutRequest&) = default;
};

struct PrintLayout {
    double Scale = 0;
    double PlacementX = 0;  // points on the oriented sheet
    double PlacementY = 0;
    int32_t RenderedWidthPx = 0;
    int32_t RenderedHeightPx = 0;
    PrintRect CropRect;  // rendered pixels inside the printable area
    bool Clipped = false;
    friend bool operator==(const PrintLayout&, const PrintLayout&) = default;
};

namespace PrintLayoutCalculator {

inline constexpr int64_t PixelBudget = 1000000000;

// Places the document on the oriented sheet; ZamoException with a
// "Print layout: " text when it cannot.
PrintLayout Compute(const PrintLayoutRequest& request);
double PointsPerUnit(PrintUnits units);
// The length on paper of that many rendered pixels at the resolution (pixels
// per inch), in the units: 400 px at 72 ppi are 5.56 in.
double PrintedLength(int32_t renderedPx, double resolution, PrintUnits units);
int32_t RoundRenderedEdge(const char* name, double value);
PrintRect ComputeCropRect(int32_t rw, int32_t rh, double x, double y, double pw, double ph, double m, double aw,
                          double ah, double resolution);
double RoundClamped(double min, double max, double value);

}  // namespace PrintLayoutCalculator

}  // namespace zamo
