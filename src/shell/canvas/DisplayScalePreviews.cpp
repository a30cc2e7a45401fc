/*
 * Draws text and vector layers from toolkit bitmaps that are kept per layer between frames. Draw
 * asks both suppliers for previews at one target scale, merges the two lists by layer index and
 * passes each preview to DrawOne, which reuses or rebuilds the bitmap and then places it. Once the
 * merge is done, Prune drops the entries whose layer gave no preview of that kind.
 */
#include "shell/canvas/DisplayScalePreviews.h"

#include <cmath>
#include <limits>

#include "core/Errors.h"

namespace zamo {

namespace {

void Prune(auto& cache, const std::set<uint64_t>& live) {
    std::erase_if(cache, [&](const auto& entry) { return !live.contains(entry.first); });
}

}  // namespace

void DisplayScalePreviews::Dispose() {
    texts_.clear();
    vectors_.clear();
}

std::optional<DisplayPreviewDraw> DisplayScalePreviews::DrawOne(Cache& cache, const DisplayLayerPreview& preview,
                                                                float requestedScale, float rasterScale,
                                                                double deviceScale, const ToScreen& toScreen) {
    auto it = cache.find(preview.LayerId);
    // The entry shares ownership of the pixel array, so its address cannot be reused by a new
    // array while the entry lives; changed pixels must arrive in a new array to be noticed.
    const bool reuse = it != cache.end() && it->second.Pixels == preview.Pixels && it->second.Width == preview.Width &&
                       it->second.Height == preview.Height;
    if (!reuse) {
        constexpr uint32_t Limit = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
        if (preview.Width > Limit || preview.Height > Limit) throw OverflowError();
        // With both sides within the signed 32-bit range the product stays just below 2^64, so it
        // cannot wrap.
        const uint64_t bytes = uint64_t{preview.Width} * preview.Height * 4;
        if (!preview.Pixels || preview.Pixels->size() < bytes) throw ArgumentOutOfRangeError("pixels");
        DisplayBitmap bitmap =
            factory_(std::span(preview.Pixels->data(), static_cast<size_t>(bytes)), preview.Width, preview.Height);
        // Reached only after the factory has returned, so a throw leaves any older entry of this
        // layer in place.
        it = cache
                 .insert_or_assign(preview.LayerId,
                                   Entry{preview.Pixels, std::move(bitmap), preview.Width, preview.Height})
                 .first;
    }
    const std::optional<PointD> at = toScreen(preview.CanvasX, preview.CanvasY);
    if (!at) return std::nullopt;
    // At scale 2 and deviceScale 2 the requested scale is 4; a 100 pixel wide preview rasterised
    // at 2 covers 50 document pixels and is drawn 100 * 4 / (2 * 2) = 100 units wide.
    const double denominator = static_cast<double>(rasterScale) * deviceScale;
    DisplayPreviewDraw draw;
    draw.Bitmap = it->second.Bitmap;
    draw.Width = preview.Width;
    draw.Height = preview.Height;
    draw.X = at->X;
    draw.Y = at->Y;
    draw.DrawWidth = static_cast<float>(preview.Width * requestedScale) / denominator;
    draw.DrawHeight = static_cast<float>(preview.Height * requestedScale) / denominator;
    draw.Opacity = preview.Opacity;
    return draw;
}

std::vector<DisplayPreviewDraw> DisplayScalePreviews::Draw(
    double scale, double deviceScale, const std::function<std::vector<DisplayLayerPreview>(float)>& texts,
    const std::function<std::vector<DisplayLayerPreview>(float)>& vectors, const ToScreen& toScreen) {
    std::vector<DisplayPreviewDraw> draws;
    // The negated comparisons also reject NaN.
    if (!(deviceScale > 0) || !std::isfinite(deviceScale) || !(scale > 0) || !std::isfinite(scale)) return draws;
    const auto target = static_cast<float>(scale * deviceScale);
    const std::vector<DisplayLayerPreview> t = texts ? texts(target) : std::vector<DisplayLayerPreview>{};
    const std::vector<DisplayLayerPreview> v = vectors ? vectors(target) : std::vector<DisplayLayerPreview>{};
    std::set<uint64_t> liveTexts, liveVectors;
    // Interleaved in layer order; a text layer goes first at equal indices.
    size_t i = 0, j = 0;
    while (i < t.size() || j < v.size()) {
        const bool text = j >= v.size() || (i < t.size() && t[i].LayerIndex <= v[j].LayerIndex);
        // The id counts as live before DrawOne runs, so a layer without a screen position is
        // skipped but keeps its bitmap.
        const DisplayLayerPreview& p = text ? t[i++] : v[j++];
        (text ? liveTexts : liveVectors).insert(p.LayerId);
        if (auto d = DrawOne(text ? texts_ : vectors_, p, target, p.RasterScale, deviceScale, toScreen))
            draws.push_back(std::move(*d));
    }
    Prune(texts_, liveTexts);
    Prune(vectors_, liveVectors);
    return draws;
}

}  // namespace zamo
