#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "composite/ITextureBackend.h"
#include "composite/PreviewSnapshot.h"

namespace zamo {

// Tiles and bytes uploaded by one reconcile.
struct PreviewTileUploadStats {
    int64_t Tiles = 0;
    int64_t Bytes = 0;
    friend bool operator==(const PreviewTileUploadStats&, const PreviewTileUploadStats&) = default;
};

// Composites a document on the GPU from the engine's tiled preview snapshot:
// each draw takes the newest snapshot, uploads the changed tiles in view,
// blends the visible layers into an off-screen target at device resolution
// and draws that onto the lease canvas. The user-interface thread enqueues
// snapshots and disposes; the render thread draws.
class GpuLeaseCompositor {
public:
    static constexpr int64_t DefaultByteBudget = 268435456;
    static constexpr int64_t MinimumByteBudget = 1048576;

    // (document id, layer id, tile x, tile y, CPU-fallback tile)
    using TextureKey = std::tuple<Guid, uint64_t, uint32_t, uint32_t, bool>;

    // Diagnostic lines go to the log (the engine's diagnostic output).
    explicit GpuLeaseCompositor(std::function<void(std::string_view)> log = {});
    ~GpuLeaseCompositor();

    bool IsReady() const { return ready_ && !disposeRequested_; }
    int32_t CachedTileCount() const { return static_cast<int32_t>(textures_.size()); }
    PreviewTileUploadStats LastUploadStats() const { return lastUploadStats_; }
    int64_t CacheHits() const { return cacheHits_; }
    int64_t CacheEvictions() const { return cacheEvictions_; }
    int64_t ContextLosses() const { return contextLosses_; }
    int32_t FallbackNodeCount() const { return fallbackNodeCount_; }
    int64_t ResidentBytes() const { return residentBytes_; }
    int64_t SurfaceBytes() const { return static_cast<int64_t>(targetWidth_) * targetHeight_ * 8; }
    int64_t ByteBudget() const { return byteBudget_; }
    // Below one mebibyte fails with std::out_of_range.
    void SetByteBudget(int64_t value);
    bool HasCachedTexture(const TextureKey& key) const { return textures_.contains(key); }

    // Latest wins: an older pending snapshot is overwritten.
    void EnqueueSnapshot(PreviewRenderSnapshot snapshot);
    bool EnsureInitialized(ITextureBackend& context);
    bool Draw(ITextureBackend& context, TextureRect source, TextureRect destination, float opacity, double deviceScale);
    void RequestDispose();
    // Releases at once when no draw runs, else at the start of the next draw.
    void ReleaseNow();

    // The paint alpha of a factor: 255 x f clamped to 0..255 (NaN 0), truncated.
    static uint8_t AlphaOf(double factor);

private:
    struct CachedTexture {
        uint64_t Generation = 0;
        std::unique_ptr<IBackendTexture> Image;
        int64_t ByteCount = 0;
        int64_t LastUse = 0;
    };

    bool DrawCore(ITextureBackend& context, TextureRect source, TextureRect destination, float opacity,
                  double deviceScale);
    bool ReconcilePendingSnapshot(ITextureBackend& context, TextureRect viewport);
    bool EnsureTargets(ITextureBackend& context, int32_t width, int32_t height);
    void EvictToBudget(const std::set<TextureKey>& visibleKeys);
    void ReleaseContextResources();
    void ClearTextures();
    void Log(const std::string& line) const;

    std::function<void(std::string_view)> log_;
    mutable std::mutex snapshotGate_;
    std::optional<PreviewRenderSnapshot> pendingSnapshot_;
    std::optional<PreviewRenderSnapshot> activeSnapshot_;
    std::map<TextureKey, CachedTexture> textures_;
    std::set<BlendMode> blenders_;
    bool targets_ = false;
    ITextureBackend* context_ = nullptr;
    int32_t targetWidth_ = 0;
    int32_t targetHeight_ = 0;
    bool ready_ = false;
    std::atomic<bool> disposeRequested_{false};
    std::atomic<int32_t> activeDraws_{0};
    // Makes the user-interface thread's release and a draw's release exclusive.
    std::mutex releaseGate_;
    int64_t usageClock_ = 0;
    int64_t residentBytes_ = 0;
    int64_t byteBudget_ = DefaultByteBudget;
    PreviewTileUploadStats lastUploadStats_;
    int64_t cacheHits_ = 0;
    int64_t cacheEvictions_ = 0;
    int64_t contextLosses_ = 0;
    int32_t fallbackNodeCount_ = 0;
};

}  // namespace zamo
