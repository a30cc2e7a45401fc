#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "composite/CompositeServices.h"
#include "document/BlendMode.h"
#include "document/Document.h"
#include "engine/TileMirror.h"

namespace zamo {

// The flattened image of a document, kept per 256 x 256 canvas tile with the
// revisions of the mirror tiles it was made from, so that compositing a region
// again recomposites only the tiles whose layer bytes changed and copies the
// rest. A live stroke refreshes a rectangle of the brush's reach after every
// batch of samples, while its dabs change only a part of it.
//
// It serves only documents whose every pixel of the composite depends on the
// same pixel of each layer and nothing else: raster layers of the canvas size
// at no offset, outside groups, with tiles, without masks, clipping, blend-if,
// effects, styles, adjustments or impasto. Anything else, or any change of the
// layer list, a layer's properties or the canvas, takes the ordinary path or
// starts the cache afresh. The buffer is canvas-sized but written only where
// tiles were composited, so untouched parts of it take no memory.
class RegionCompositeCache {
public:
    // Writes the composite of the region into the canvas-sized output, from
    // kept tiles where their sources are unchanged; false (nothing written)
    // when the document is not one this cache serves. The mirror must be in
    // step with the layers.
    bool CompositeInto(const LayerList& layers, const TileMirror& mirror, int32_t width, int32_t height,
                       const PixelRect& region, std::span<uint8_t> output, const CompositeServices& services);
    // Drops every kept tile and the buffer.
    void Clear();
    bool Empty() const { return !pixels_; }

private:
    // What the composite reads of each layer besides its tiles.
    struct LayerKey {
        const Layer* Object = nullptr;
        uint64_t Id = 0;
        uint64_t PropertyGeneration = 0;
        bool Visible = false;
        float Opacity = 0;
        float FillOpacity = 0;
        BlendMode Mode = BlendMode::Normal;

        friend bool operator==(const LayerKey&, const LayerKey&) = default;
    };

    static bool Serves(const Layer& layer, const TileMirror& mirror, int32_t width, int32_t height);

    std::vector<LayerKey> key_;
    uint64_t topology_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<uint8_t[]> pixels_;
    // Canvas tile key to the revision of each layer's tile there (0 where a
    // layer has none), in layer order.
    std::unordered_map<int64_t, std::vector<uint64_t>> tiles_;
};

}  // namespace zamo
