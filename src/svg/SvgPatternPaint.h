#pragma once

#include <string>

#include "svg/SvgGradientPaint.h"
#include "svg/SvgScene.h"

// A resolved pattern paint server: the content one tile draws and the tile.
namespace zamo::svg {

struct SvgPatternPaint {
    std::string Id;
    SvgNodeList Content = EmptyList<SvgNodePtr>();
    float Width = 0, Height = 0;
    SvgGradientUnits Units = SvgGradientUnits::ObjectBoundingBox;
    float X = 0, Y = 0;
    SvgMatrix Transform = SvgMatrix::Identity();
    // Content coordinates into the tile (from the pattern's view box).
    SvgMatrix ViewBoxTransform = SvgMatrix::Identity();

    bool IsUsable() const { return Width > 0 && Height > 0 && !Content->empty(); }

    friend bool operator==(const SvgPatternPaint& a, const SvgPatternPaint& b) {
        return a.Id == b.Id && a.Content == b.Content && SameFloat(a.Width, b.Width) && SameFloat(a.Height, b.Height) &&
               a.Units == b.Units && SameFloat(a.X, b.X) && SameFloat(a.Y, b.Y) && a.Transform == b.Transform &&
               a.ViewBoxTransform == b.ViewBoxTransform;
    }
};

}  // namespace zamo::svg
