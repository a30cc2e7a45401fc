#include "io/EncoderArguments.h"

#include <string>

#include "core/Errors.h"

namespace zamo {

void CheckEncoderArguments(std::span<const uint8_t> rgba, int32_t width, int32_t height, uint32_t maxSide,
                           std::string_view dimensionMessage) {
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) throw ArgumentError(std::string(dimensionMessage));
    const uint64_t needed = static_cast<uint64_t>(w) * h * 4;
    if (rgba.size() != needed)
        throw ArgumentError("The RGBA buffer holds " + std::to_string(rgba.size()) + " bytes but the dimensions need " +
                                std::to_string(needed) + ".",
                            "rgba");
}

}  // namespace zamo
