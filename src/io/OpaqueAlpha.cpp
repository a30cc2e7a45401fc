#include "io/OpaqueAlpha.h"

namespace zamo {

bool MakeOpaqueIfAlphaAllZero(std::span<uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace zamo
