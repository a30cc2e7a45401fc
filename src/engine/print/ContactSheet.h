#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zamo {

// What a contact sheet asks for, in physical page units. Absent or invalid
// values fall back to the defaults when a layout is made.
struct ContactSheetRequest {
    double WidthUnits = 8.0;
    double HeightUnits = 10.0;
    std::string Units = "inches";  // "inches", "cm", "mm", "px"/"pixels"
    double Resolution = 300.0;     // pixels per inch
    double Columns = 5.0;          // rounded when used
    double Rows = 6.0;
    bool AutoSpacing = true;  // both gutters from the page size
    std::optional<double> HorizontalSpacingUnits;
    std::optional<double> VerticalSpacingUnits;
    bool Caption = true;  // a caption band at the foot of every cell
    double FontSizePt = 12.0;
};

// Where one thumbnail and its caption go on a page, in page pixels.
struct ContactSheetSlot {
    int32_t Page = 0;
    double CellX = 0;
    double CellY = 0;
    double ImageX = 0;
    double ImageY = 0;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    double CaptionY = 0;  // top of the caption band
};

class ContactSheetLayout;

namespace ContactSheet {

// Validates and computes; ZamoException with a "Contact sheet: " text.
ContactSheetLayout CreateLayout(int32_t imageCount, const ContactSheetRequest& request);
double UnitsToPixels(const std::string& units, double value, double pixelsPerInch);
// `value` when finite and above 0, else `fallback`.
double Positive(double value, double fallback);

}  // namespace ContactSheet

// A grid of equal cells with a gutter at every page edge and between
// neighbours; sizes are page pixels.
class ContactSheetLayout {
public:
    int32_t ImageCount() const { return imageCount_; }
    int32_t PageWidthPx() const { return pageWidth_; }
    int32_t PageHeightPx() const { return pageHeight_; }
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    double HorizontalSpacingPx() const { return horizontalSpacing_; }
    double VerticalSpacingPx() const { return verticalSpacing_; }
    double CellWidth() const { return cellWidth_; }
    double CellHeight() const { return cellHeight_; }
    double ThumbnailAreaHeight() const { return thumbnailAreaHeight_; }
    double CaptionHeight() const { return captionHeight_; }
    double Resolution() const { return resolution_; }
    int32_t SlotsPerPage() const { return columns_ * rows_; }
    int32_t PageCount() const { return pageCount_; }

    // The size of a thumbnail of that source scaled to fit one cell's
    // thumbnail area, turned a quarter when allowed and worth it.
    std::pair<int32_t, int32_t> FitThumbnail(bool allowRotation, double sourceWidth, double sourceHeight) const;
    // Image `index` (row by row, page after page) of that source size: the
    // thumbnail centred in the cell's thumbnail area, the caption band below.
    ContactSheetSlot Place(int32_t index, double sourceWidth, double sourceHeight) const;

private:
    friend ContactSheetLayout ContactSheet::CreateLayout(int32_t, const ContactSheetRequest&);
    ContactSheetLayout() = default;

    int32_t imageCount_ = 0, pageWidth_ = 0, pageHeight_ = 0, columns_ = 0, rows_ = 0, pageCount_ = 0;
    double horizontalSpacing_ = 0, verticalSpacing_ = 0, cellWidth_ = 0, cellHeight_ = 0;
    double thumbnailAreaHeight_ = 0, captionHeight_ = 0, resolution_ = 0;
};

}  // namespace zamo
