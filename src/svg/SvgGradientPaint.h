#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "svg/SvgScene.h"

// Gradient paint servers resolved from a scene's raw resources, ready to be
// sampled per pixel by the rasteriser.
namespace zamo::svg {

enum class SvgGradientUnits : int32_t { ObjectBoundingBox = 0, UserSpaceOnUse = 1 };
enum class SvgGradientSpread : int32_t { Pad = 0, Repeat = 1, Reflect = 2 };

struct SvgGradientStop {
    float Offset = 0;
    ColorPtr Color = MakeColor(0, 0, 0);
    friend bool operator==(const SvgGradientStop& a, const SvgGradientStop& b) {
        return SameFloat(a.Offset, b.Offset) && a.Color == b.Color;
    }
};

struct SvgGradientPaint {
    bool IsRadial = false;
    // Ascending offsets.
    SharedList<SvgGradientStop> Stops = EmptyList<SvgGradientStop>();
    SvgGradientUnits Units = SvgGradientUnits::ObjectBoundingBox;
    SvgGradientSpread Spread = SvgGradientSpread::Pad;
    float X1 = 0, Y1 = 0, X2 = 1, Y2 = 0;
    float Cx = 0.5f, Cy = 0.5f, R = 0.5f, Fx = 0.5f, Fy = 0.5f;
    // The focal circle's radius: the gradient runs from the focal circle to
    // the end circle.
    float Fr = 0;
    SvgMatrix Transform = SvgMatrix::Identity();

    bool IsUsable() const { return !Stops->empty(); }

    // The colour at (x, y) for geometry with the given bounds, both in the
    // space the gradient's coordinates are read in.
    Rgba Sample(float x, float y, const SvgBounds& bounds) const;
    // Maps t into 0..1 by the spread method; NaN and infinities give 0.
    float ApplySpread(float t) const;
    Rgba Interpolate(float t) const;

    friend bool operator==(const SvgGradientPaint& a, const SvgGradientPaint& b);
};

std::string ToString(const SvgGradientPaint& paint);

using SvgGradientMap = std::map<std::string, SvgGradientPaint>;

namespace SvgGradientResolver {
// Every usable "linearGradient" and "radialGradient" resource of the scene,
// with href inheritance followed. An href that leads back into its own
// chain counts as absent; the ids whose link closed such a loop go to
// loops when given. Null scenes fail ("document").
SvgGradientMap ResolveAll(const SvgSceneDocument* document, std::vector<std::string>* loops = nullptr);

// The quoted value of an attribute inside raw element markup (a stop), or
// nothing; the name may end a longer attribute name.
std::optional<std::string> AttributeText(std::string_view markup, std::string_view name);
// A declaration of the markup's style attribute.
std::optional<std::string> StyleValue(std::string_view markup, std::string_view property);
}  // namespace SvgGradientResolver

}  // namespace zamo::svg
