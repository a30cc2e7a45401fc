#pragma once

#include "document/GradientDef.h"

// Noise gradients as the effect generators sample them: the random colours
// laid out as ordinary stops.
namespace zamo::NoiseGradient {

// Evenly spaced colour stops (and, with AddTransparency, transparency stops
// at the same locations) drawn from the settings' seed: each channel starts
// anywhere in its range and moves at most a roughness-sized step from one
// stop to the next, turning back at the range's ends. Rougher gradients
// have more stops and larger steps. Deterministic: equal settings give
// equal stops on every machine.
GradientDef Stops(const GradientNoise& noise);

// The gradient ready for sampling: a noise gradient as its stops with the
// source's Midpoint, Angle, Scale and GradientType; any other with its stops
// in location order (GradientStopOrder::SortedForSampling). The result may
// point into `gradient`, which must outlive it.
GradientPtr ForSampling(const GradientDef& gradient);

}  // namespace zamo::NoiseGradient
