#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "engine/print/ContactSheet.h"
#include "shell/print/PrintDestination.h"

namespace zamo {

// The contact sheet dialog's state: page, unit, resolution, grid, gutters
// and captions, with a live preview for a sample number of images. Errors
// show only when the request is asked for; the preview just goes away.
class ContactSheetDialogViewModel {
public:
    static constexpr double PreviewSourceWidth = 2400.0;
    static constexpr double PreviewSourceHeight = 1600.0;
    static const std::vector<std::string>& UnitOptions();

    ContactSheetDialogViewModel();

    // The name of each property whose value changed.
    Event<std::string_view> PropertyChanged;

    double WidthUnits() const { return widthUnits_; }
    void SetWidthUnits(double value);
    double HeightUnits() const { return heightUnits_; }
    void SetHeightUnits(double value);
    const std::string& Units() const { return units_; }
    // A blank unit stores "inches".
    void SetUnits(std::string value);
    double Resolution() const { return resolution_; }
    void SetResolution(double value);
    double Columns() const { return columns_; }
    void SetColumns(double value);
    double Rows() const { return rows_; }
    void SetRows(double value);
    bool AutoSpacing() const { return autoSpacing_; }
    void SetAutoSpacing(bool value);
    const std::optional<double>& HorizontalSpacingUnits() const { return horizontalSpacing_; }
    void SetHorizontalSpacingUnits(std::optional<double> value);
    const std::optional<double>& VerticalSpacingUnits() const { return verticalSpacing_; }
    void SetVerticalSpacingUnits(std::optional<double> value);
    bool Caption() const { return caption_; }
    void SetCaption(bool value);
    double FontSizePt() const { return fontSize_; }
    void SetFontSizePt(double value);
    int32_t PreviewImageCount() const { return previewImages_; }
    void SetPreviewImageCount(int32_t value);

    const std::string& StatusMessage() const { return status_; }
    bool HasError() const { return hasError_; }
    bool HasPreview() const { return hasPreview_; }
    const std::string& PreviewText() const { return previewText_; }
    const std::string& PreviewDetailText() const { return previewDetail_; }
    int32_t PreviewColumns() const { return previewColumns_; }
    int32_t PreviewRows() const { return previewRows_; }
    int32_t PreviewPageCount() const { return previewPages_; }
    int32_t PreviewThumbnailWidth() const { return thumbnailWidth_; }
    int32_t PreviewThumbnailHeight() const { return thumbnailHeight_; }
    double PreviewActiveAreaWidth() const { return activeWidth_; }
    double PreviewActiveAreaHeight() const { return activeHeight_; }
    double PreviewCellWidth() const { return cellWidth_; }
    double PreviewCellHeight() const { return cellHeight_; }

    // The printer or PDF file the sheet goes to.
    PrintDestinationChoice Destination;

    // Starts from the choices of an earlier confirmed dialog: page, unit,
    // resolution, grid, gutters, captions, and the destination when it is
    // still listed.
    void TakeChoicesFrom(const ContactSheetDialogViewModel& earlier);

    // The checked request, or none with the failure in StatusMessage.
    std::optional<ContactSheetRequest> TryBuildRequest();

    struct Built {
        ContactSheetRequest Request;
        std::optional<ContactSheetLayout> Layout;
        std::string Error;  // empty on success
    };
    // Validates the form and lays it out for `imageCount` images.
    Built TryBuild(int32_t imageCount) const;
    static std::optional<std::string> ValidateSpacing(const std::optional<double>& value, std::string_view label);
    // "0.#", invariant.
    static std::string Format(double value);

private:
    template <typename T>
    void Set(T& field, T value, std::string_view name);
    template <typename T>
    void Output(T& field, T value, std::string_view name);
    void RefreshPreview();
    void ClearPreview();

    double widthUnits_ = 8;
    double heightUnits_ = 10;
    std::string units_ = "inches";
    double resolution_ = 300;
    double columns_ = 5;
    double rows_ = 6;
    bool autoSpacing_ = true;
    std::optional<double> horizontalSpacing_;
    std::optional<double> verticalSpacing_;
    bool caption_ = true;
    double fontSize_ = 12;
    int32_t previewImages_ = 12;

    std::string status_;
    bool hasError_ = false;
    bool hasPreview_ = false;
    std::string previewText_;
    std::string previewDetail_;
    int32_t previewColumns_ = 0, previewRows_ = 0, previewPages_ = 0;
    int32_t thumbnailWidth_ = 0, thumbnailHeight_ = 0;
    double activeWidth_ = 0, activeHeight_ = 0, cellWidth_ = 0, cellHeight_ = 0;
};

}  // namespace zamo
