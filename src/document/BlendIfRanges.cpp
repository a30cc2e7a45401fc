/*
 * Tells whether the ranges let every value pass: both gray pairs and all eight channel pairs must
 * equal the full range.
 */
#include "document/BlendIfRanges.h"

#include <algorithm>

namespace zamo {

bool BlendIfRanges::IsPassive() const {
    return ThisLayer.IsFullRange() && Underlying.IsFullRange() && AreAllFull(ThisLayerChannels) &&
           AreAllFull(UnderlyingChannels);
}

bool BlendIfRanges::AreAllFull(std::span<const BlendIfRange> ranges) {
    return std::all_of(ranges.begin(), ranges.end(), [](const BlendIfRange& r) { return r.IsFullRange(); });
}

}  // namespace zamo
