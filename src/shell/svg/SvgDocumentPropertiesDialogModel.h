#pragma once

// The document properties dialog: the canvas size as an SVG author sees it
// (the view box of an exported file) in pixels, millimetres or inches, the
// anchor the content keeps when the size changes, the canvas backdrop and
// the grid. The view edits the box texts and choices; Apply reads them into
// one record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/canvas/CanvasBackdrop.h"

namespace zamo {

// What Apply hands to the caller.
struct SvgDocumentPropertiesApply {
    uint32_t Width = 1;
    uint32_t Height = 1;
    int32_t AnchorX = 0;  // -1 left, 0 centre, 1 right
    int32_t AnchorY = 0;  // -1 top, 0 centre, 1 bottom
    CanvasBackdrop Backdrop = CanvasBackdrop::Checker;
    double GridSpacing = 8;
    bool GridVisible = false;

    friend bool operator==(const SvgDocumentPropertiesApply&, const SvgDocumentPropertiesApply&) = default;
};

class SvgDocumentPropertiesDialogModel {
public:
    enum class Unit : int32_t { Pixel = 0, Millimetre = 1, Inch = 2 };
    static constexpr std::array<std::string_view, 3> UnitChoices{"px", "mm", "in"};
    static constexpr std::array<std::string_view, 3> AnchorXChoices{"Left", "Center", "Right"};
    static constexpr std::array<std::string_view, 3> AnchorYChoices{"Top", "Center", "Bottom"};
    static constexpr std::array<std::string_view, 4> BackdropChoices{"Checkerboard (none)", "Solid white",
                                                                     "Solid black", "Solid grey"};

    // A resolution of 0 or below counts as 72.
    SvgDocumentPropertiesDialogModel(uint32_t width, uint32_t height, double ppi, int32_t anchorX, int32_t anchorY,
                                     CanvasBackdrop backdrop, double gridSpacing, bool gridVisible);

    // 0 for a negative anchor, 1 for 0, 2 for a positive one; and back.
    static int32_t AnchorIndex(int32_t anchor) { return anchor < 0 ? 0 : anchor == 0 ? 1 : 2; }
    static int32_t AnchorValue(int32_t index) { return index <= 0 ? -1 : index == 1 ? 0 : 1; }

    Unit SelectedUnit() const { return unit_; }
    std::string_view UnitLabel() const { return UnitChoices[static_cast<size_t>(unit_)]; }
    // Rewrites both size boxes from the stored sizes in the new unit, so a
    // size typed but not applied is dropped.
    void SetUnit(Unit unit);
    double ToDisplay(uint32_t pixels) const;
    // A value in the selected unit as whole pixels: halves to even,
    // saturated, at least 1.
    uint32_t ToPixels(double value) const;

    // The boxes and choices the view edits.
    std::string WidthText, HeightText, GridSpacingText;
    int32_t AnchorXIndex = 1, AnchorYIndex = 1, BackdropIndex = 0;
    bool GridVisible = false;

    // The record of the boxes, or none (with ValidationMessage) when a size
    // box holds a comma: it is refused, not read as a thousands separator,
    // since many users write it as the decimal sign. A box left as shown
    // keeps the stored size exactly; one that does not read as a positive
    // number keeps it too.
    std::optional<SvgDocumentPropertiesApply> Apply();
    std::string ValidationMessage;

private:
    std::string Shown(uint32_t pixels) const;
    // The size a box asks for: its stored value when unchanged, else the
    // typed number in pixels; none for a text that does not read.
    std::optional<uint32_t> ReadSize(const std::string& text, uint32_t stored) const;

    double ppi_;
    Unit unit_ = Unit::Pixel;
    uint32_t widthPixels_, heightPixels_;
};

}  // namespace zamo
