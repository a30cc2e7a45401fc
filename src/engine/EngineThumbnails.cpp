/*
 * Turns a layer's pixels, or its mask, into a small picture with a revision number beside it. Both
 * paths first refuse what has no size, since the size calculation divides by width and height. The
 * pixel path syncs the layer into the tile mirror before it reads the content generation; the mask
 * path only reads the document and takes the property generation instead. No picture is kept here:
 * a call samples anew.
 */
#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineThumbnails.h"

namespace zamo {
namespace {

// The larger side becomes largest (smaller images are scaled up); each side
// at least 1.
std::pair<uint32_t, uint32_t> ThumbnailSize(uint64_t width, uint64_t height, uint32_t largest) {
    // The smaller ratio fits both sides: 1024 by 256 with a largest of 128 gives min(0.125, 0.5),
    // so 128 by 32. The caller must have refused a zero side.
    const float scale = std::min(static_cast<float>(largest) / static_cast<float>(width),
                                 static_cast<float>(largest) / static_cast<float>(height));
    auto side = [scale](uint64_t size) {
        // A thin side can floor to 0: 4096 by 8 with a largest of 128 scales by 1/32, and the 8
        // becomes 0.25, which the clamp lifts to 1.
        const double scaled = std::floor(static_cast<double>(scale * static_cast<float>(size)));
        return static_cast<uint32_t>(std::clamp(scaled, 1.0, 4294967295.0));
    };
    return {side(width), side(height)};
}

}  // namespace

std::optional<LayerThumbnailInfo> EngineThumbnails::GetLayerThumbnail(uint64_t layerId, uint32_t largestDimension) {
    if (largestDimension == 0) return std::nullopt;
    Document& document = engine_.MutableDocument();
    const int32_t index = document.LayerIndexById(layerId);
    if (index < 0) return std::nullopt;
    const std::shared_ptr<Layer>& layer = document.Layers[static_cast<size_t>(index)];
    // The revision is the layer's own: syncing every layer for each of a
    // panel's thumbnails cost the square of the layer count.
    engine_.Rendering().MutableTileMirror().SyncLayer(document, layer);
    if (layer->Width == 0 || layer->Height == 0 || layer->Pixels.empty()) return std::nullopt;
    const auto [w, h] = ThumbnailSize(layer->Width, layer->Height, largestDimension);
    LayerThumbnailInfo info;
    info.LayerId = layerId;
    info.Revision = engine_.Rendering().LayerContentGeneration(layerId);
    info.Width = w;
    info.Height = h;
    info.Pixels = std::make_shared<const std::vector<uint8_t>>(
        Helpers::ThumbnailSampled(layer->Pixels, layer->Width, layer->Height, w, h));
    return info;
}

std::optional<LayerThumbnailInfo> EngineThumbnails::GetLayerMaskThumbnail(uint64_t layerId,
                                                                          uint32_t largestDimension) const {
    if (largestDimension == 0) return std::nullopt;
    const Document& document = engine_.GetDocument();
    const Layer* layer = document.GetLayerById(layerId);
    if (!layer || !layer->Mask) return std::nullopt;
    // Without mask bounds the mask spans the document. The edges are subtracted in 64 bits, as two
    // int32 edges far apart would overflow.
    int64_t width = document.Width, height = document.Height;
    if (layer->MaskBounds) {
        width = int64_t{layer->MaskBounds->Right} - layer->MaskBounds->Left;
        height = int64_t{layer->MaskBounds->Bottom} - layer->MaskBounds->Top;
    }
    if (width <= 0 || height <= 0) return std::nullopt;
    const auto [w, h] = ThumbnailSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height), largestDimension);
    // 32768 by 32768 is 2^30 pixels, one over the limit, and throws before the buffer is
    // allocated.
    if (uint64_t{w} * h > 0x3FFFFFFF) throw OverflowError("The mask thumbnail is too large.");

    const std::vector<uint8_t>& mask = *layer->Mask;
    auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 4);
    for (uint32_t i = 0; i < h; ++i) {
        // Nearest sample without averaging: a height of 100 into 4 rows reads rows 0, 25, 50 and
        // 75.
        const uint64_t row = static_cast<uint64_t>(height) * i / h;
        for (uint32_t j = 0; j < w; ++j) {
            const uint64_t column = static_cast<uint64_t>(width) * j / w;
            const uint64_t index = row * static_cast<uint64_t>(width) + column;
            // Where the mask's buffer ends before its bounds do, the default colour stands in.
            const uint8_t value = index < mask.size() ? mask[index] : layer->MaskDefaultColor;
            uint8_t* px = pixels->data() + (static_cast<size_t>(i) * w + j) * 4;
            px[0] = px[1] = px[2] = value;
            px[3] = 255;
        }
    }
    LayerThumbnailInfo info;
    info.LayerId = layerId;
    info.Revision = engine_.Rendering().LayerPropertyGeneration(layerId);
    info.Width = w;
    info.Height = h;
    info.Pixels = std::move(pixels);
    return info;
}

}  // namespace zamo
