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

// One gradient's colours over geometry with the given bounds: what depends
// on the paint and the bounds alone is worked out once, so that sampling
// every pixel of a shape costs only the per-point terms. At gives what the
// paint's Sample gives; for a shape of many pixels (pixels at least
// TabulateFrom) a point takes the colour of the nearest of TableSize
// evenly spaced steps along the gradient.
class SvgGradientSampler {
public:
    static constexpr size_t TableSize = 1024;
    static constexpr uint64_t TabulateFrom = TableSize * 4;

    SvgGradientSampler(const SvgGradientPaint& paint, const SvgBounds& bounds, uint64_t pixels = 0);
    Rgba At(float x, float y) const;

private:
    struct Stop {
        float Offset;
        float Red, Green, Blue, Alpha;  // 0..1
        Rgba Color;
    };
    Rgba Interpolate(float t) const;
    float Parameter(float x, float y) const;

    const SvgGradientPaint& paint_;
    SvgBounds bounds_;
    std::vector<Stop> stops_;
    std::vector<Rgba> table_;
    bool transformed_ = false, boxUnits_ = false;
    float boxWidth_ = 0, boxHeight_ = 0;
    SvgMatrix inverse_ = SvgMatrix::Identity();
    // Linear: from p1 along (dx, dy), length squared l.
    float x1_ = 0, y1_ = 0, dx_ = 0, dy_ = 0, length2_ = 0;
    // Radial: focal point and radius, end-circle radius, and the terms of
    // the circle equation that do not depend on the point.
    float fx_ = 0, fy_ = 0, fr_ = 0, r_ = 0;
    double cdx_ = 0, cdy_ = 0, dr_ = 0, a_ = 0;
};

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
