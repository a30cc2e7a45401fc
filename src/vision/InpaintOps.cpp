#include <algorithm>

#include "vision/InpaintOps.h"
#include "vision/LamaInpaintOps.h"

namespace zamo::InpaintOps {

void RunInpaint(Layer& layer, std::span<const uint8_t> hole, InpaintMethod method, int32_t radius) {
    switch (method) {
        case InpaintMethod::Telea: TeleaInpaint(layer, hole, radius); return;
        case InpaintMethod::Criminisi: CriminisiInpaintWithRadius(layer, hole, radius); return;
        case InpaintMethod::AiLaMa:
            // Without the model or the runtime the network's reason stays in
            // LastError and PatchMatch fills instead.
            if (LamaInpaintOps::TryInpaint(layer, hole)) return;
            [[fallthrough]];
        default: PatchMatchOps::PatchMatchInpaint(layer, hole, std::max<int32_t>(2, radius), 5);
    }
}

}  // namespace zamo::InpaintOps
