#pragma once

#include <cstdint>

#include "svg/SvgGeometryTypes.h"
#include "svg/SvgShared.h"

// A resolved gradient paint server: stops, geometry, units, spread and
// transform, as the gradient resources of a scene describe them.
namespace zamo::svg {

enum class SvgGradientUnits : int32_t { ObjectBoundingBox = 0, UserSpaceOnUse = 1 };
enum class SvgGradientSpread : int32_t { Pad = 0, Repeat = 1, Reflect = 2 };

struct SvgGradientStop {
    float Offset = 0;
    // Four bytes, straight alpha; compared by identity.
    ColorPtr Color = MakeColor(0, 0, 0);
    friend bool operator==(const SvgGradientStop& a, const SvgGradientStop& b) {
        return SameFloat(a.Offset, b.Offset) && a.Color == b.Color;
    }
};

struct SvgGradientPaint {
    bool IsRadial = false;
    SharedList<SvgGradientStop> Stops = EmptyList<SvgGradientStop>();
    SvgGradientUnits Units = SvgGradientUnits::ObjectBoundingBox;
    SvgGradientSpread Spread = SvgGradientSpread::Pad;
    float X1 = 0, Y1 = 0, X2 = 1, Y2 = 0;
    float Cx = 0.5f, Cy = 0.5f, R = 0.5f, Fx = 0.5f, Fy = 0.5f;
    SvgMatrix Transform = SvgMatrix::Identity();

    bool IsUsable() const { return !Stops->empty(); }

    friend bool operator==(const SvgGradientPaint& a, const SvgGradientPaint& b) {
        return a.IsRadial == b.IsRadial && a.Stops == b.Stops && a.Units == b.Units && a.Spread == b.Spread &&
               SameFloat(a.X1, b.X1) && SameFloat(a.Y1, b.Y1) && SameFloat(a.X2, b.X2) && SameFloat(a.Y2, b.Y2) &&
               SameFloat(a.Cx, b.Cx) && SameFloat(a.Cy, b.Cy) && SameFloat(a.R, b.R) && SameFloat(a.Fx, b.Fx) &&
               SameFloat(a.Fy, b.Fy) && a.Transform == b.Transform;
    }
};

}  // namespace zamo::svg
