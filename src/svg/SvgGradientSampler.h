#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "svg/SvgGradientPaint.h"

namespace zamo::svg {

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
    // The colours of count pixels of a row, from column x of row y: out[k]
    // is At of the centre (x + k + 0.5, y + 0.5) mapped by toUser, the same
    // bytes, worked out eight pixels at a time.
    void Row(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count, Rgba* out) const;

private:
    // The radial parameters of a row's lanes (SvgGradientSampler.Rows.cpp).
    friend struct RadialLanes;
    struct Stop {
        float Offset;
        float Red, Green, Blue, Alpha;  // 0..1
        Rgba Color;
    };
    Rgba Interpolate(float t) const;
    float Parameter(float x, float y) const;
    // The colour at a parameter the spread has not been applied to.
    Rgba ColourAt(float t) const;
    void RowBody(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count, Rgba* out) const;
    void RowWide(const SvgMatrix& toUser, int32_t x, int32_t y, size_t count, Rgba* out) const;
    // The table's colours of the steps RowBody leaves in out (-1:
    // transparent), in their place.
    void LookUpSteps(Rgba* out, size_t count) const;

    const SvgGradientPaint& paint_;
    SvgBounds bounds_;
    std::vector<Stop> stops_;
    // Made only for a gradient of two stops or more.
    std::vector<Rgba> table_;
    bool transformed_ = false, boxUnits_ = false;
    float boxWidth_ = 0, boxHeight_ = 0;
    SvgMatrix inverse_ = SvgMatrix::Identity();
    // Linear: from p1 along (dx, dy), length squared l.
    float x1_ = 0, y1_ = 0, dx_ = 0, dy_ = 0, length2_ = 0;
    // Radial: focal point and radius, end-circle radius, and the terms of
    // the circle equation that do not depend on the point.
    float fx_ = 0, fy_ = 0, fr_ = 0, r_ = 0;
    // The circles are of the unit box, the point taken into it.
    bool radialBox_ = false;
    double cdx_ = 0, cdy_ = 0, dr_ = 0, a_ = 0;
    // 1 / a where that is exact, else 0.
    double inverseA_ = 0;
    // The focal circle touches the end circle from inside (a is 0 to the
    // precision its terms carry).
    bool touching_ = false;
};

}  // namespace zamo::svg
