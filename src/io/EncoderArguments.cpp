/*
 * Rejects bad encoder input in two steps: the sides are tested first, so the buffer check runs
 * only with both sides between 1 and maxSide.
 */
#include "io/EncoderArguments.h"

#include <string>

#include "core/Errors.h"
#include "io/RgbaImageOps.h"

namespace zamo {

void CheckEncoderArguments(std::span<const uint8_t> rgba, int32_t width, int32_t height, uint32_t maxSide,
                           std::string_view dimensionMessage) {
    // A side of -1 becomes 4294967295 here, so the upper bound below catches it too.
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) throw ArgumentError(std::string(dimensionMessage));
    RgbaImageOps::CheckBuffer(rgba, width, height);
}

}  // namespace zamo
