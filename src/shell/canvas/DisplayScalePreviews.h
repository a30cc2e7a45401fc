#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "document/Point2.h"
#include "engine/TextLayerTypes.h"

namespace zamo {

// One layer rasterised at the display scale, text or vector: the engine's
// preview record serves both kinds.
using DisplayLayerPreview = DisplayTextPreview;

// The toolkit image a preview's pixels were copied into, opaque to the shell.
using DisplayBitmap = std::shared_ptr<const void>;

// A preview bitmap placed on screen (control units, before the view rotation).
struct DisplayPreviewDraw {
    DisplayBitmap Bitmap;
    uint32_t Width = 0;
    uint32_t Height = 0;
    double X = 0, Y = 0, DrawWidth = 0, DrawHeight = 0;
    float Opacity = 1;
};

// Text and vector layers drawn at the display's resolution over a composite
// that leaves them out. Each preview's pixels are copied into a toolkit
// bitmap once per pixel array (by identity) and size, and drawn over the
// document area its raster scale covers (a preview the engine capped below
// the asked scale is drawn larger, not smaller); a layer that no longer
// has a preview of its kind loses its bitmap in the same frame. Text and
// vector bitmaps live in separate maps, so a layer id never picks up one of
// the other kind.
class DisplayScalePreviews {
public:
    // Copies width x height RGBA rows into a new toolkit bitmap.
    using BitmapFactory =
        std::function<DisplayBitmap(std::span<const uint8_t> pixels, uint32_t width, uint32_t height)>;
    // A document point on screen, none without a document.
    using ToScreen = std::function<std::optional<PointD>(float x, float y)>;

    explicit DisplayScalePreviews(BitmapFactory factory) : factory_(std::move(factory)) {}

    // The engine is asked at target = scale x deviceScale; each list is
    // bottom first. Nothing happens (and the caches stay) for a scale or
    // device scale that is not positive and finite. OverflowError for a
    // side beyond the 32-bit signed range, ArgumentOutOfRangeError
    // ("pixels") for a pixel array shorter than its rows; no entry is then
    // stored.
    std::vector<DisplayPreviewDraw> Draw(double scale, double deviceScale,
                                         const std::function<std::vector<DisplayLayerPreview>(float)>& texts,
                                         const std::function<std::vector<DisplayLayerPreview>(float)>& vectors,
                                         const ToScreen& toScreen);
    // Forgets every bitmap (another document, the canvas hidden).
    void Dispose();

    size_t TextBitmapCount() const { return texts_.size(); }
    size_t VectorBitmapCount() const { return vectors_.size(); }

private:
    struct Entry {
        std::shared_ptr<const std::vector<uint8_t>> Pixels;
        DisplayBitmap Bitmap;
        uint32_t Width = 0;
        uint32_t Height = 0;
    };
    using Cache = std::map<uint64_t, Entry>;
    std::optional<DisplayPreviewDraw> DrawOne(Cache& cache, const DisplayLayerPreview& preview, float requestedScale,
                                              float rasterScale, double deviceScale, const ToScreen& toScreen);

    BitmapFactory factory_;
    Cache texts_, vectors_;
};

}  // namespace zamo
