#pragma once

// One frame of a filter's live preview, computed from a layer's saved pixels
// alone (never from the document), so a worker thread can make it while the
// user-interface thread goes on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composite/CompositeServices.h"
#include "core/Json.h"
#include "document/Layer.h"
#include "document/PixelBuffer.h"
#include "document/PixelRect.h"
#include "shell/engine/PresentationRecords.h"
#include "shell/engine/PreviewView.h"

namespace zamo {

// The part of a layer a preview renders (layer pixels) and the side of the
// square of layer pixels that one computed pixel stands for: 1 renders every
// pixel, as Apply does; a larger step need not be whole (the screen's pixel
// at a zoom of 67 % is 1.5 layer pixels), and then the squares of the step
// grid have the whole sides between the multiples of the step (1, 2, 1, 2...).
struct PreviewArea {
    PixelRect Region;
    double Step = 1;
    friend bool operator==(const PreviewArea&, const PreviewArea&) = default;
};

// The whole layer at full size, unless the filter has a region form and a
// view is given: then the part of the layer the view shows, one computed
// pixel per device pixel at any zoom below 100 % when the filter's reach is
// a length it can shrink alike or when, with these parameters (none: the
// defaults), it reads no pixel but its own, so the filter runs on what the
// screen can show and no more. Empty when the view misses the layer.
PreviewArea PreviewAreaFor(const std::string& filterId, const Layer& layer, const std::optional<PreviewView>& view,
                           const JsonValue* parameters = nullptr);

// The saved pixels shrunk by a step: the mean of each square of the layer's
// step grid (squares cut at the layer's far edges) within Squares, a
// rectangle in squares. Frames at that step share it while it covers what
// they read.
struct ShrunkPixels {
    double Step = 1;
    PixelRect Squares;
    PixelBuffer Pixels;
    // Set where these are the means of blocks of another shrink's squares
    // (a wide blur previews on them, see RenderPreviewFrame): that shrink,
    // Step then the blocks' side in its squares and Squares in blocks.
    std::shared_ptr<const ShrunkPixels> Of;
};

// Buffers of earlier frames a frame may write into: a whole-layer buffer
// with the part of it that may differ from the saved pixels, and a
// canvas-sized composite.
struct PreviewBuffers {
    PixelBuffer Layer;
    PixelRect LayerChanged;
    std::shared_ptr<PresentationBitmap> Composite;
};

struct FilterPreviewFrame {
    PixelRect Region;
    // Tight RGBA rows of Region; empty for a frame made in a layer buffer.
    PixelBuffer Pixels;
    // The shrink a frame at a larger step read, for the next frames to reuse.
    std::shared_ptr<const ShrunkPixels> Shrunk{};
    // Memory a frame at a larger step writes its filtered squares (or
    // blocks) into before it spreads them, handed on to the next frame so
    // that one need not touch new memory: the `scratch` it was given, grown
    // where it was too small.
    PixelBuffer Scratch{};
    // A frame of part of the layer made in a layer buffer: that whole
    // buffer, the saved pixels with the frame's rows in the region.
    PixelBuffer LayerPixels{};
};

// The filtered pixels of the area: over the whole layer exactly what the
// filter gives within the mask (one byte per layer pixel, empty: all; zero
// keeps the pixel); over a region at step 1 the same pixels there, the
// filter reading the saved pixels around it as far as it reaches; at a
// larger step the filter runs on the saved pixels shrunk by the step (its
// length parameter with it; `shrunk` is reused when it covers what the
// filter reads) and each computed pixel fills its square of the layer's
// step grid; a Gaussian blur wide on that grid runs on blocks of its
// squares instead, each square reading it between the blocks (within a
// level or two of the blur on the squares; `shrunk` may then be the blocks'
// means of an earlier frame). A region frame is written into `spare` when that holds its
// size, and the squares into `scratch` when that is large enough (buffers of
// an earlier frame, so no new memory is touched). With `layer`, a frame of
// part of the layer is written straight into a whole-layer buffer instead
// (LayerPixels), which then needs no copy to become the layer's pixels:
// layer->Layer when it is one (taken), else `spare` when that is one, else
// a new one, with the saved pixels put back outside the region where the
// buffer may differ from them. Fails as the filter does.
FilterPreviewFrame RenderPreviewFrame(const Layer& baseline, const std::vector<uint8_t>& mask,
                                      const std::string& filterId, const JsonValue& parameters, PreviewArea area,
                                      std::shared_ptr<const ShrunkPixels> shrunk = nullptr, PixelBuffer spare = {},
                                      PixelBuffer scratch = {}, PreviewBuffers* layer = nullptr);

// The document as a frame's worker composites it, taken on the
// user-interface thread when the frame starts: copies of its layers (sharing
// their pixels), the index of the one the preview filters, the canvas, the
// part of it the frame changes (canvas pixels; the whole canvas: the
// composite is made anew) and what the presentation leaves out.
struct PreviewScene {
    LayerList Layers;
    size_t Target = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    PixelRect Region;
    LayerIdSetPtr Excluded;
    CompositeServices Services;
};

// A frame made ready to show: the target layer's whole buffer with the
// frame in it and, with a scene, the document's composite over the scene's
// region at full resolution (a canvas-sized bitmap, only that region
// written) with the region's count of pixels that are not opaque.
struct ComposedPreview {
    PixelBuffer LayerPixels;
    std::shared_ptr<PresentationBitmap> Composite;
    int64_t TransparentPixels = 0;
};

// Puts a frame of RenderPreviewFrame into the saved layer: a whole-layer
// frame's buffer, or the layer buffer a region's frame was made in, is
// taken as it is (the frame keeps no pixels then), a region's rows go over
// the saved pixels in the spare layer buffer (only its changed part is put
// back) or in a copy. With a scene it composites the scene's region with
// that buffer as its target's pixels. Reads nothing but its arguments, so it
// runs on a worker; fails as the compositor does.
ComposedPreview ComposePreviewFrame(const Layer& baseline, FilterPreviewFrame& frame, const PreviewScene* scene,
                                    PreviewBuffers spares = {});

}  // namespace zamo
