#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "document/PixelBuffer.h"

namespace zamo {

// A read-only set of layer ids shared between the service and its
// presentations.
using LayerIdSetPtr = std::shared_ptr<const std::unordered_set<uint64_t>>;

// Dirty bounds as the document reports them: x0, y0, x1, y1, the ends
// exclusive, canvas pixels.
using DirtyBounds = std::array<uint32_t, 4>;

// The pixels the canvas draws: straight-alpha RGBA8888 rows, top to bottom,
// Width x 4 bytes each with no padding. Shared by the service and every
// presentation that refers to it, so a bitmap the service lets go stays
// valid for a reader still holding an older presentation. While it is the
// service's current bitmap, each refresh uploads its dirty region into the
// pixels in place, on the user-interface thread: read them there. The first
// frame of a document that is one opaque layer shares that layer's bytes
// (read them through a const bitmap, which never copies); the service
// writes such a bitmap never, it shows a copy of its own instead.
struct PresentationBitmap {
    uint32_t Width = 0;
    uint32_t Height = 0;
    PixelBuffer Pixels;
    // A per-object number for diagnostics.
    uint64_t Id = 0;

    size_t Stride() const { return static_cast<size_t>(Width) * 4; }
};

using PresentationBitmapPtr = std::shared_ptr<const PresentationBitmap>;

// What a reader takes as a whole: the service replaces it, never changes it.
// Bitmap and Composite compare by identity, the id sets by content.
struct PublishedPresentationState {
    PresentationBitmapPtr Bitmap;
    // The composite's bytes (the bitmap's pixels), or null.
    std::shared_ptr<const std::vector<uint8_t>> Composite;
    int64_t TransparentPixelCount = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint64_t DocumentRevision = 0;
    int64_t PresentationGeneration = 0;
    LayerIdSetPtr DisplayTextLayerIds;
    LayerIdSetPtr DisplayVectorLayerIds;

    bool HasTransparency() const { return TransparentPixelCount > 0; }

    friend bool operator==(const PublishedPresentationState& a, const PublishedPresentationState& b);
};

// A whole-document composite made off the user-interface thread, waiting to
// be adopted by PublishPreparedPresentation.
struct PreparedPresentation {
    int64_t Generation = 0;
    uint64_t DocumentRevision = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Width x Height x 4 bytes, or empty for a presentation that can never
    // be adopted. For a document that is one opaque layer drawn plainly,
    // the layer's own bytes (kept shared when published).
    std::shared_ptr<const std::vector<uint8_t>> Pixels;
    int64_t TransparentPixelCount = 0;
    LayerIdSetPtr DisplayTextLayerIds;
    LayerIdSetPtr DisplayVectorLayerIds;

    friend bool operator==(const PreparedPresentation& a, const PreparedPresentation& b);
};

// One cached layer thumbnail and the engine's revision it was made at.
struct LayerThumbnailBitmapCache {
    uint64_t Revision = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    PresentationBitmapPtr Bitmap;

    friend bool operator==(const LayerThumbnailBitmapCache&, const LayerThumbnailBitmapCache&) = default;
};

}  // namespace zamo
