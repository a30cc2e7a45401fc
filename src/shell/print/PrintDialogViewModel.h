#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Event.h"
#include "engine/print/PrintLayout.h"
#include "io/RgbaImage.h"
#include "shell/print/PrintDestination.h"
#include "shell/print/PrintJob.h"

namespace zamo {

// The print dialog's state: choices as indices into fixed lists, the custom
// paper, margin, scale and caption. Every real change rebuilds the settings
// and the layout, so the summary or the error line is always current.
class PrintDialogViewModel {
public:
    static constexpr int32_t DefaultDocumentWidthPx = 3000;
    static constexpr int32_t DefaultDocumentHeightPx = 2000;
    static constexpr double LayoutResolution = 300.0;
    static constexpr int32_t PaperCount = 3;
    static constexpr int32_t OrientationCount = 2;
    static constexpr int32_t FitModeCount = 3;
    static constexpr int32_t UnitCount = 3;

    // Sizes below 1 become 1; the document is printed at its resolution
    // (pixels per inch), LayoutResolution when it has none that is finite
    // and positive.
    PrintDialogViewModel(int32_t documentWidthPx = DefaultDocumentWidthPx,
                         int32_t documentHeightPx = DefaultDocumentHeightPx, double resolution = LayoutResolution);

    // The name of each property whose value changed.
    Event<std::string_view> PropertyChanged;

    int32_t SelectedPaperIndex() const { return paper_; }
    void SetSelectedPaperIndex(int32_t value);
    bool IsCustomPaper() const { return paper_ == 2; }
    int32_t SelectedOrientationIndex() const { return orientation_; }
    void SetSelectedOrientationIndex(int32_t value);
    int32_t SelectedFitModeIndex() const { return fitMode_; }
    void SetSelectedFitModeIndex(int32_t value);
    int32_t SelectedUnitIndex() const { return unit_; }
    void SetSelectedUnitIndex(int32_t value);
    double CustomWidthPoints() const { return customWidth_; }
    void SetCustomWidthPoints(double value);
    double CustomHeightPoints() const { return customHeight_; }
    void SetCustomHeightPoints(double value);
    double Margin() const { return margin_; }
    void SetMargin(double value);
    double ScalePercent() const { return scale_; }
    void SetScalePercent(double value);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string value);

    // Starts from the page choices of an earlier confirmed dialog: paper,
    // orientation, scaling, scale, margin and its unit, and the destination
    // when it is still listed. The caption belongs to the print it named.
    void TakeChoicesFrom(const PrintDialogViewModel& earlier);

    const std::string& StatusMessage() const { return status_; }
    bool HasError() const { return hasError_; }
    const std::string& LayoutSummary() const { return summary_; }

    // The printer or PDF file the job goes to.
    PrintDestinationChoice Destination;

    int32_t DocumentWidthPx() const { return documentWidth_; }
    int32_t DocumentHeightPx() const { return documentHeight_; }
    double Resolution() const { return resolution_; }
    // The document's pixels, when there is one to print: the preview shows
    // them and the job prints them.
    std::shared_ptr<const RgbaImage> Image;

    // The page the current choices give, with the image placed (an image
    // without pixels where the model has none); none while they fail.
    std::optional<PrintJob> BuildJob(std::string title);
    // The image's size on paper as laid out, in the margin's unit; none
    // while the choices fail.
    struct PrintedSize {
        double Width = 0;
        double Height = 0;
        std::string Unit;
    };
    std::optional<PrintedSize> PrintedImageSize();

    // The checked settings, or none with the failure in StatusMessage.
    std::optional<std::shared_ptr<const PrintSettings>> TryBuildSettings();
    // The request TryBuildSettings laid out, for the settings it built.
    PrintLayoutRequest BuildRequest(std::shared_ptr<const PrintSettings> settings) const;
    std::string BuildSummary(const PrintPaper& paper, PrintOrientation orientation, PrintFitMode fitMode,
                             const PrintLayout& layout) const;

private:
    template <typename T>
    void Set(T& field, T value, std::string_view name);
    void Refresh() { TryBuildSettings(); }
    bool Fail(std::string message);
    void SetOutput(std::string status, bool hasError, std::string summary);

    int32_t documentWidth_;
    int32_t documentHeight_;
    double resolution_;
    int32_t paper_ = 0;
    int32_t orientation_ = 0;
    int32_t fitMode_ = 0;
    int32_t unit_ = 0;
    double customWidth_ = 612;
    double customHeight_ = 792;
    double margin_ = 0;
    double scale_ = 100;
    std::string caption_;
    std::string status_;
    bool hasError_ = false;
    std::string summary_;
};

}  // namespace zamo
