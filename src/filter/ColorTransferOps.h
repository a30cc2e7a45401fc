#pragma once

#include <cstdint>
#include <span>

#include "core/Json.h"

namespace zamo {

class Layer;

// Mean and population standard deviation of L*, a* and b*; all zero stands
// for an empty measurement.
struct LabStats {
    double LMean = 0, LStd = 0, AMean = 0, AStd = 0, BMean = 0, BStd = 0;
    friend bool operator==(const LabStats&, const LabStats&) = default;
};

// "Match Color": moves the Lab statistics of the selected visible pixels onto
// those of another image. Bad or missing statistics are not errors: nothing
// changes and the result is false.
namespace ColorTransferOps {

// Over every visible pixel of an RGBA buffer.
LabStats ComputeLabStats(std::span<const uint8_t> rgba);
// Over the visible pixels that the mask selects (pixels beyond its end count
// as selected).
LabStats ComputeMaskedStats(std::span<const uint8_t> rgba, std::span<const uint8_t> mask);
bool TransferInto(std::span<uint8_t> rgba, std::span<const uint8_t> mask, const LabStats& source);
bool ApplyMatchColor(Layer& layer, std::span<const uint8_t> mask, const JsonValue* parameters);

struct Lab {
    double L, A, B;
};
Lab SrgbToLab(uint8_t r, uint8_t g, uint8_t b);
void LabToSrgb(double l, double a, double b, uint8_t* rgb);

}  // namespace ColorTransferOps

}  // namespace zamo
