#pragma once

#include "document/GradientDef.h"

namespace zamo::GradientStopOrder {

// The gradient with its colour and transparency stops each in location order,
// for sampling. Returns the same object when both lists are already in
// non-decreasing order. Otherwise a new gradient: each list sorted stably,
// every stop keeping its own midpoint (50 where its midpoint list had no
// entry), Midpoint, Angle, Scale, GradientType and Noise copied. Never changes the
// source. A null gradient is an ArgumentNullError for "gradient".
GradientPtr SortedForSampling(const GradientPtr& gradient);

}  // namespace zamo::GradientStopOrder
