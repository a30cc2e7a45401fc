#pragma once

#include <tuple>

#include "document/RecordSupport.h"

namespace zamo {

// One stroke sample: position in layer pixels and pen pressure 0..1.
struct Point3 {
    float X = 0;
    float Y = 0;
    float Pressure = 0;

    auto Tie() const { return std::tie(X, Y, Pressure); }
    ZAMO_VALUE_RECORD(Point3)
};

}  // namespace zamo
