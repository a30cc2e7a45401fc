/*
 * Holds a document's resolution and display units as a plain value, with each axis carrying its
 * own number and units.
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "document/RecordSupport.h"

namespace zamo {

enum class ResolutionUnit : int32_t {
    PixelsPerInch = 1,
    PixelsPerCentimeter = 2,
};

enum class CanvasUnit : int32_t {
    Inches = 1,
    Centimeters = 2,
    Points = 3,
    Picas = 4,
    Columns = 5,
};

// The PSD resolution-information resource.
struct DocumentResolution {
    // Counted in HorizontalUnit: 300 pixels per inch is about 118.11 pixels per centimeter.
    double HorizontalPixelsPerUnit = 0;
    ResolutionUnit HorizontalUnit = ResolutionUnit::PixelsPerInch;
    CanvasUnit WidthUnit = CanvasUnit::Inches;
    double VerticalPixelsPerUnit = 0;
    ResolutionUnit VerticalUnit = ResolutionUnit::PixelsPerInch;
    CanvasUnit HeightUnit = CanvasUnit::Inches;

    // A new field must be added here too, or the tuple leaves it out.
    auto Tie() const {
        return std::tie(HorizontalPixelsPerUnit, HorizontalUnit, WidthUnit, VerticalPixelsPerUnit, VerticalUnit,
                        HeightUnit);
    }
    ZAMO_VALUE_RECORD(DocumentResolution)
};

}  // namespace zamo
