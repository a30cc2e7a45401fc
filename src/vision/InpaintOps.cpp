#include <algorithm>

#include "vision/InpaintOps.h"

namespace zamo::InpaintOps {

void RunInpaint(Layer& layer, std::span<const uint8_t> hole, InpaintMethod method, int32_t radius) {
    switch (method) {
        case InpaintMethod::Telea: TeleaInpaint(layer, hole, radius); return;
        case InpaintMethod::Criminisi: CriminisiInpaintWithRadius(layer, hole, radius); return;
        default:
            // LaMa has no runtime here, so it takes the fallback every other
            // method takes.
            PatchMatchOps::PatchMatchInpaint(layer, hole, std::max<int32_t>(2, radius), 5);
    }
}

}  // namespace zamo::InpaintOps
