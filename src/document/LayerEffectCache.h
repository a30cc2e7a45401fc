#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "document/BlendMode.h"
#include "document/PixelRect.h"

namespace zamo {

// A surface the compositor draws behind its layer (drop shadow, outer glow):
// RGBA of the expanded size, with the effect's blend mode and opacity.
struct BehindStyleSurface {
    std::vector<uint8_t> Pixels;
    ::zamo::BlendMode BlendMode = ::zamo::BlendMode::Normal;
    float Opacity = 1;
};

// The effect image the compositor keeps on a layer between composites: the
// layer drawn with its effects on a canvas expanded by the paddings, and the
// surfaces that go behind it. Immutable once stored; one record may be shared
// by several layers.
struct LayerEffectCache {
    std::vector<uint8_t> Pixels;
    std::vector<BehindStyleSurface> BehindSurfaces;
    int32_t ExpandedWidth = 0;
    int32_t ExpandedHeight = 0;
    int32_t PadLeft = 0;
    int32_t PadTop = 0;
    int32_t PadRight = 0;
    int32_t PadBottom = 0;
    bool DeferBevelTexture = false;
    // The canvas in the layer's pixels the image was drawn for, when an
    // effect is placed on the canvas rather than on the layer.
    std::optional<PixelRect> Canvas;
    // LayerEffect::LatestRevision() when the rendering began: the record is
    // stale for a layer one of whose effects has a higher revision.
    uint64_t EffectRevision = 0;

    // The bytes of its images.
    int64_t ByteCount() const;
};

// The layer's hold on its effect cache. The compositor may render on a worker
// thread while the layer is edited. Every invalidation advances the layer's
// cache generation, and a record counts only for the generation it was
// rendered from, so an edit made during a render can never be hidden by the
// stale image the render stores afterwards. Invalidating costs two atomic
// operations and allocates nothing. An edit that names the pixels it changed
// keeps the stale record with the union of those rectangles, so the next
// render redraws only what they reach.
class EffectCacheSlot {
public:
    EffectCacheSlot() = default;
    // A copy holds the same record (records are immutable) and generation.
    EffectCacheSlot(const EffectCacheSlot& other) { CopyFrom(other); }
    EffectCacheSlot& operator=(const EffectCacheSlot& other) {
        CopyFrom(other);
        return *this;
    }

    // The record of the current generation, or null when the cache must be
    // rebuilt.
    std::shared_ptr<const LayerEffectCache> Load() const;
    // True when there is no record to reuse (the layer's EffectCacheDirty).
    bool Dirty() const { return Load() == nullptr; }
    // The generation to pass to Store for a render that starts now.
    uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }
    // Marks the cache stale: advances the generation and drops the record.
    void Invalidate();
    // Stores a record rendered from the layer as it was at generation. False
    // when the layer was invalidated since: such a record is never loaded.
    bool Store(std::shared_ptr<const LayerEffectCache> record, uint64_t generation);
    // Marks the cache stale for a change of the layer's pixels within rect
    // (layer pixels) only: the record stays for TakeStale.
    void InvalidateRegion(const PixelRect& rect);

    // A stored record and the layer pixels changed since it was rendered.
    struct StaleRecord {
        std::shared_ptr<const LayerEffectCache> Record;
        PixelRect Changed;
    };
    // Removes and returns the record when only region invalidations came
    // since it was rendered and none since generation; the caller redraws
    // the changed part and stores the result for that generation. A caller
    // left holding the only reference may redraw the record in place, so
    // records are created mutable (std::make_shared<LayerEffectCache>).
    std::optional<StaleRecord> TakeStale(uint64_t generation);

private:
    struct Stored {
        std::shared_ptr<const LayerEffectCache> Record;
        uint64_t Generation = 0;
        // The latest generation Changed accounts for.
        uint64_t UpTo = 0;
        PixelRect Changed;
    };

    void CopyFrom(const EffectCacheSlot& other);

    std::atomic<uint64_t> generation_{0};
    // Lets an invalidation skip the shared pointer when nothing is stored.
    std::atomic<bool> hasRecord_{false};
    std::atomic<std::shared_ptr<const Stored>> stored_;
    // Orders stores against region invalidations, which read the record.
    std::mutex regionLock_;
};

}  // namespace zamo
