#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "brush/BrushStyle.h"
#include "brush/BrushTip.h"
#include "shell/brush/BrushCardParameters.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class IUiDispatcher;

// A rendered preview: straight (not premultiplied) RGBA, rows top to bottom.
struct BrushPreviewImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgba;
};
using BrushPreviewImagePtr = std::shared_ptr<const BrushPreviewImage>;

struct PreviewSize {
    int32_t Width;
    int32_t Height;
};

// Pictures of what a brush paints, drawn by the brush engine itself on a
// worker thread (a stroke along a fixed curve, or one dab for the tip
// thumbnail) with a generator seeded from the style and colour, so a request
// always gives the same pixels. They are cached under a key of every input
// that changes the picture, compared by content (the tip mask and the
// switched-on sections, texture pattern included), within a byte budget with
// least-recently-used eviction. Requests for a key being rendered share that
// render; a failed render is not remembered.
class BrushPreviewCache : public std::enable_shared_from_this<BrushPreviewCache> {
public:
    static constexpr PreviewSize TooltipSize{300, 140};
    static constexpr PreviewSize CardSize{46, 24};
    static constexpr PreviewSize TipThumbnailSize{18, 18};
    static constexpr int64_t DefaultByteBudget = 32 << 20;

    // What of a card the picture depends on.
    struct EffectivePreview {
        float Hardness = 0.0f;
        float SizeScale = 1.0f;
        float Roundness = 1.0f;
        float Angle = 0.0f;  // degrees
        float Jitter = 0.0f;
        float Scatter = 0.0f;
        std::shared_ptr<const std::vector<uint8_t>> TipMask;
        int32_t TipMaskWidth = 0;
        int32_t TipMaskHeight = 0;
        // The card's sections on a default tip; null when it has none.
        std::shared_ptr<const BrushTip> Dynamics;

        static EffectivePreview From(BrushStyle style, float hardnessScale, float sizeScale,
                                     const BrushCardParameters* parameters);
    };

    struct Key {
        BrushStyle Style = BrushStyle::Round;
        uint32_t Color = 0;  // 0xAARRGGBB
        float Hardness = 0.0f;
        float SizeScale = 0.0f;
        float Roundness = 0.0f;
        float Angle = 0.0f;
        float Jitter = 0.0f;
        float Scatter = 0.0f;
        int32_t Width = 0;
        int32_t Height = 0;
        bool Thumbnail = false;
        // The mask's length and 64-bit content hash, its size.
        uint64_t TipMaskHash = 0;
        size_t TipMaskLength = 0;
        int32_t TipMaskWidth = 0;
        int32_t TipMaskHeight = 0;
        // The switched-on sections in their file form, compared in full.
        std::string Dynamics;

        auto Tie() const {
            return std::tie(Style, Color, Hardness, SizeScale, Roundness, Angle, Jitter, Scatter, Width, Height,
                            Thumbnail, TipMaskHash, TipMaskLength, TipMaskWidth, TipMaskHeight, Dynamics);
        }
        bool operator<(const Key& other) const { return Tie() < other.Tie(); }
        bool operator==(const Key& other) const { return Tie() == other.Tie(); }
    };

    explicit BrushPreviewCache(IUiDispatcher& ui);

    // Stops handing finished renders to the user-interface thread, for when
    // its dispatcher goes away; renders still running are then dropped.
    void Detach();

    // The stroke preview; a width or height of 0 or less fails with
    // ArgumentOutOfRangeError ("width", "height"). A stop request ends the
    // wait with OperationCanceledError; the render still completes and is kept.
    Task<BrushPreviewImagePtr> GetAsync(BrushStyle style, uint32_t color, int32_t width, int32_t height,
                                        float hardnessScale, float sizeScale,
                                        std::shared_ptr<const BrushCardParameters> parameters,
                                        std::stop_token token = {});
    // One dab of the tip at TipThumbnailSize.
    Task<BrushPreviewImagePtr> GetTipThumbnailAsync(BrushStyle style, uint32_t color,
                                                    std::shared_ptr<const BrushCardParameters> parameters,
                                                    std::stop_token token = {});

    // Empties the cache; renders in flight still store their results.
    void InvalidateAll();
    void ResetForTesting();

    static Key MakeKey(BrushStyle style, uint32_t color, int32_t width, int32_t height, bool thumbnail,
                       const EffectivePreview& effective);
    // The stroke preview's pixels, synchronously and uncached.
    static std::vector<uint8_t> RenderRgba(BrushStyle style, uint32_t color, int32_t width, int32_t height,
                                           const EffectivePreview& effective);
    static std::vector<uint8_t> RenderTipRgba(BrushStyle style, uint32_t color, int32_t width, int32_t height,
                                              const EffectivePreview& effective);

    int64_t ByteBudget() const { return byteBudget_.load(); }
    // Below one mebibyte is refused; nothing is evicted until the next store.
    void SetByteBudget(int64_t value);
    size_t ResidentCount() const;
    size_t InFlightCount() const;
    int64_t ResidentBytes() const { return residentBytes_.load(); }
    int64_t EvictionCount() const { return evictionCount_.load(); }
    // Renders started since construction.
    int64_t RenderCount() const { return renderCount_.load(); }

private:
    struct CachedPreview {
        BrushPreviewImagePtr Image;
        int64_t ByteCount = 0;
        int64_t LastUse = 0;
    };

    Task<BrushPreviewImagePtr> Request(Key key, BrushStyle style, uint32_t color, EffectivePreview effective,
                                       std::stop_token token);
    static Task<BrushPreviewImagePtr> Failed(std::exception_ptr error);
    BrushPreviewImagePtr LookUp(const Key& key);
    // The render under way for the key, or a new one.
    Task<BrushPreviewImagePtr> RenderFor(const Key& key, BrushStyle style, uint32_t color, EffectivePreview effective);
    static Task<BrushPreviewImagePtr> Render(std::shared_ptr<BrushPreviewCache> self, Key key, BrushStyle style,
                                             uint32_t color, EffectivePreview effective);
    void Forget(const Key& key);
    BrushPreviewImagePtr Store(const Key& key, std::vector<uint8_t> pixels);
    void EvictToBudget();

    // The dispatcher renders come back through, cleared by Detach; shared
    // with the workers, which may finish after the cache's users are gone.
    struct Handoff {
        std::mutex Lock;
        IUiDispatcher* Ui = nullptr;
    };
    class WorkerAwaiter;

    std::shared_ptr<Handoff> handoff_;
    mutable std::mutex sync_;
    std::map<Key, CachedPreview> cache_;
    std::map<Key, Task<BrushPreviewImagePtr>> inFlight_;
    int64_t usageClock_ = 0;
    std::atomic<int64_t> residentBytes_{0};
    std::atomic<int64_t> evictionCount_{0};
    std::atomic<int64_t> byteBudget_{DefaultByteBudget};
    std::atomic<int64_t> renderCount_{0};
};

}  // namespace zamo
