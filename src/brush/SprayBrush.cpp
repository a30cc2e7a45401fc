/*
 * Scatters dots over a disc and stamps a small coverage pattern at each. A dab fetches one pattern
 * for its dot size and hardness, from the shared cache or newly built, then draws a random centre
 * per dot, drops the dot if that centre is unusable, and writes the pattern with clipping at the
 * target and the selection. Patterns are handed out as shared pointers to const data, so a dab
 * paints from its own reference without holding the cache lock.
 */
#include "brush/SprayBrush.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "brush/Brng.h"
#include "brush/StyleMath.h"
#include "core/Numerics.h"

namespace zamo::SprayBrush {

namespace {

// Hardness fills the low byte and the size sits above it, so distinct keys have distinct hashes.
struct KeyHash {
    size_t operator()(const SprayStampKey& key) const {
        return static_cast<size_t>(key.DotSize) << 8 | static_cast<size_t>(key.Hardness);
    }
};

// Readers share the lock; a miss builds its stamp outside the lock and then
// stores it, the later of two racing stores winning (both stamps are equal).
class StampCache {
public:
    // The pointer is copied while the lock is held; null means a miss.
    std::shared_ptr<const Stamp> Find(const SprayStampKey& key) const {
        std::shared_lock lock(mutex_);
        const auto found = stamps_.find(key);
        return found == stamps_.end() ? nullptr : found->second;
    }

    void Store(const SprayStampKey& key, std::shared_ptr<const Stamp> stamp) {
        std::unique_lock lock(mutex_);
        // A full cache still accepts a key it already holds, since replacing an entry does not
        // make it grow.
        if (stamps_.size() < MaxCachedStamps || stamps_.contains(key)) stamps_[key] = std::move(stamp);
    }

    size_t Count() const {
        std::shared_lock lock(mutex_);
        return stamps_.size();
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<SprayStampKey, std::shared_ptr<const Stamp>, KeyHash> stamps_;
};

StampCache& Cache() {
    static StampCache cache;
    return cache;
}

}  // namespace

SprayStampKey SprayStampKey::For(float dotSize, float hardness) {
    // A size of 5.1 gives 20.4 and is stored as 20; a hardness of 0.83 gives 16.6 and is stored as
    // 17. The largest results, 2048 and 20, fit the narrow fields.
    return {static_cast<uint16_t>(SaturatingCast<int32_t>(RoundHalfEven(std::clamp(dotSize, 0.0f, 512.0f) * 4.0f))),
            static_cast<uint8_t>(SaturatingCast<int32_t>(RoundHalfEven(std::clamp(hardness, 0.0f, 1.0f) * 20.0f)))};
}

Stamp BuildSprayStamp(float dotSize, float hardness) {
    Stamp stamp;
    if (dotSize <= 3.0f) {
        const float c = hardness * 0.7f + 0.3f;
        stamp.push_back({0, 0, c});
        if (dotSize > 1.2f) {
            for (const auto& [dx, dy] :
                 {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}) {
                stamp.push_back({dx, dy, c * 0.3f});
            }
        }
        return stamp;
    }
    const float r = dotSize / 2.0f;
    const int32_t e = SaturatingCast<int32_t>(std::ceil(r));
    const float core = (hardness * 0.5f + 0.5f) * r;
    for (int32_t dy = -e; dy <= e; ++dy) {
        for (int32_t dx = -e; dx <= e; ++dx) {
            const auto d2 = static_cast<float>(dx * dx + dy * dy);
            if (!(d2 <= r * r)) continue;
            const float d = std::sqrt(d2);
            // Coverage falls linearly from 1 at the core's edge to about 0 at the rim. With
            // diameter 8 and hardness 0, r is 4 and the core 2, so a pixel at distance 3 gets
            // about 0.5.
            const float factor = d <= core ? 1.0f : std::clamp(1.0f - (d - core) / (r - core + 0.000001f), 0.0f, 1.0f);
            stamp.push_back({dx, dy, factor});
        }
    }
    return stamp;
}

std::shared_ptr<const Stamp> SprayStamp(float dotSize, float hardness) {
    const SprayStampKey key = SprayStampKey::For(dotSize, hardness);
    StampCache& cache = Cache();
    if (auto found = cache.Find(key)) return found;
    // Built from the key's rounded values, not from the arguments, so that the stamp does not
    // depend on which request came first: a size of 5.1 is built as 5.0.
    auto built = std::make_shared<const Stamp>(
        BuildSprayStamp(static_cast<float>(key.DotSize) * 0.25f, static_cast<float>(key.Hardness) / 20.0f));
    cache.Store(key, built);
    return built;
}

size_t CachedStampCount() { return Cache().Count(); }

uint32_t DotCount(int32_t sprayDensity, float size) {
    // Size 25 gives a factor of 0.25 + 0.5, so a density of 100 throws 75 dots.
    return SaturatingCast<uint32_t>(static_cast<float>(sprayDensity) * (std::min(0.5f, size / 100.0f) + 0.5f));
}

void DrawSprayBrush(const DabOps::DabTarget& target, uint32_t dotCount, const Rgba& colour, bool eraser, float x,
                    float y, float size, float particleSize, float pressure, float opacity, float hardness) {
    // The negated comparisons also turn away a NaN size or pressure.
    if (!target.IsPaintable() || !(size > 0.0f) || dotCount == 0 || !(pressure > 0.0f)) return;
    if (!StyleMath::Finite(x, y, size)) return;
    const std::shared_ptr<const Stamp> stamp = SprayStamp(particleSize, hardness);
    const float strength = static_cast<float>(colour[3]) / 255.0f * (pressure * opacity);
    const int64_t width = target.Width;
    const int64_t height = target.Height;
    IRng& rng = Brng::Current();
    const uint32_t dots = std::min(dotCount, MaxDotsPerDab);
    for (uint32_t n = 0; n < dots; ++n) {
        // Both numbers are drawn before any test, so a lost dot still uses up its two draws and
        // the following dots stay where they are.
        const float u = rng.NextFloat();
        const float v = rng.NextFloat();
        // The square root spreads the dots evenly by area; the plain draw would crowd them at the
        // centre. A draw of 0.25 lands at half the radius, inside which a quarter of the area
        // lies.
        const float root = std::sqrt(u);
        const int64_t cx = SaturateToInt64(RoundHalfEven(x + std::cos(StyleMath::TwoPi * v) * root * size));
        const int64_t cy = SaturateToInt64(RoundHalfEven(y + std::sin(StyleMath::TwoPi * v) * root * size));
        // A dot off the canvas or outside the selection is lost.
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
        if (StyleMath::MaskFactor(target.Mask, static_cast<size_t>(cy * width + cx)) == 0.0f) continue;
        for (const SprayStampPixel& p : *stamp) {
            const int64_t px = cx + p.Dx;
            const int64_t py = cy + p.Dy;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            const auto index = static_cast<size_t>(py * width + px);
            // Tested again for each pixel, because a dot centred inside the selection can reach
            // across its edge.
            const float m = StyleMath::MaskFactor(target.Mask, index);
            if (m == 0.0f) continue;
            // Truncated, not rounded, in this style.
            const uint8_t c = ClampToByte(p.AlphaFactor * (m * strength) * 255.0f);
            StyleMath::WriteCoverage(target.Pixels.data() + index * 4, colour, eraser, c);
        }
    }
}

}  // namespace zamo::SprayBrush
