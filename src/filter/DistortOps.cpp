/*
 * Rotates whole columns or rows of a layer's pixels, so pixels change place but none is blended or
 * lost. Both operations read their parameters, copy the pixels, then fill each four-byte pixel
 * from the copy at a wrapped coordinate; rotating in place would read pixels already overwritten.
 */
#include "filter/DistortOps.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "core/Numerics.h"
#include "document/Layer.h"
#include "filter/FilterSupport.h"

namespace zamo::DistortOps {

namespace {

// The process-wide source of unseeded melts, seeded unpredictably.
uint32_t SharedDraw() {
    static std::mutex lock;
    static std::mt19937 shared{std::random_device{}()};
    // Each draw advances the generator's state, so melts on several threads must take turns.
    std::lock_guard guard(lock);
    return shared();
}

// The remainder keeps the sign of v, so a negative one is lifted by one size: Wrap(-3, 10) goes
// from -3 to 7. The size must not be zero.
int64_t Wrap(int64_t v, int64_t size) {
    const int64_t r = v % size;
    return r < 0 ? r + size : r;
}

}  // namespace

void ApplyMelt(Layer& layer, const JsonValue* parameters) {
    const int32_t amount = FilterSupport::StrictInt32("amount", 30, parameters);
    const JsonValue* seedKey = FilterSupport::FindKey("seed", parameters);
    const int32_t seed = FilterSupport::StrictInt32("seed", 0, parameters);
    const int64_t w = layer.Width, h = layer.Height;
    if (amount <= 0 || w == 0 || h == 0) return;
    // A given seed of 0 still counts as seeded: the loop tests for the key, not its value.
    std::mt19937 seeded(static_cast<uint32_t>(seed));
    const std::vector<uint8_t> source = layer.Pixels;
    uint8_t* out = layer.Pixels.data();
    for (int64_t x = 0; x < w; ++x) {
        const int64_t t =
            FilterSupport::BelowFromDraw(seedKey ? seeded() : SharedDraw(), static_cast<uint32_t>(amount));
        if (t == 0) continue;
        // With t = 3 and h = 10, row 0 reads row 7 and row 3 reads row 0.
        for (int64_t y = 0; y < h; ++y)
            std::memcpy(out + 4 * (y * w + x), source.data() + 4 * (Wrap(y - t, h) * w + x), 4);
    }
}

void ApplyShear(Layer& layer, const JsonValue* parameters) {
    const int32_t amount = FilterSupport::StrictInt32("amount", 40, parameters);
    const bool horizontal = FilterSupport::StrictBool("horizontal", true, parameters);
    const int32_t direction = FilterSupport::StrictInt32("direction", 1, parameters);
    const int64_t w = layer.Width, h = layer.Height;
    if (w == 0 || h == 0) return;
    const std::vector<uint8_t> source = layer.Pixels;
    uint8_t* out = layer.Pixels.data();
    // A large amount or direction saturates instead of overflowing; the
    // shift wraps around anyway.
    auto shiftOf = [&](int64_t at, int64_t size) {
        // With amount 40, height 200 and direction 1, row 50 shifts by floor(0.25 x 40) = 10.
        return SaturatingCast<int64_t>(direction *
                                       std::floor(static_cast<double>(at) / static_cast<double>(size) * amount));
    };
    if (horizontal) {
        for (int64_t y = 0; y < h; ++y) {
            const int64_t shift = shiftOf(y, h);
            // Reducing the shift to 0 .. w - 1 first keeps the subtraction from overflowing when
            // the shift has saturated.
            for (int64_t x = 0; x < w; ++x)
                std::memcpy(out + 4 * (y * w + x), source.data() + 4 * (y * w + Wrap(x - Wrap(shift, w), w)), 4);
        }
        return;
    }
    for (int64_t x = 0; x < w; ++x) {
        const int64_t shift = shiftOf(x, w);
        for (int64_t y = 0; y < h; ++y)
            std::memcpy(out + 4 * (y * w + x), source.data() + 4 * (Wrap(y - Wrap(shift, h), h) * w + x), 4);
    }
}

}  // namespace zamo::DistortOps
