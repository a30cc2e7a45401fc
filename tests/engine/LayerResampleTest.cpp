#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <vector>

#include "core/Numerics.h"
#include "core/Parallel.h"
#include "core/Simd.h"
#include "engine/LayerResample.h"

namespace zamo {
namespace {

using LayerResample::Interpolation;

uint8_t* volatile g_lastDirty = nullptr;

// Frees n bytes of 0xA5 for the allocator to hand out again for the next
// buffer of that size (from the heap, not as fresh pages): an output pixel
// the resample forgets to write shows as that instead of as the transparent
// black of fresh memory.
void LeaveDirtyMemory(size_t n) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator holds freed memory back and fills new buffers
    // itself: the bytes are still checked, against what it fills them with.
    (void)n;
    return;
#endif
    static const bool fromHeap = mallopt(M_MMAP_THRESHOLD, 16 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
    ASSERT_TRUE(fromHeap);
    std::vector<uint8_t> dirty(n, 0xA5);
    g_lastDirty = dirty.data();
}

// The resample of a rotated, scaled layer whose corner pixels fall off it,
// with a map that gives nothing in one band: on every SIMD level and on one
// core or all, every output pixel is the scalar sampler's value at its
// position, rounded, and transparent where the map or the layer gives none;
// the same map written for eight pixels at once gives the same bytes. The
// outputs are wider and taller than a tile with a few columns left over, and
// narrower than a tile.
TEST(LayerResample, TilesAndSimdLevelsGiveTheSamplersBytes) {
    constexpr uint32_t W = 301, H = 157;
    auto layer = Layer::WithPixels("l", W, H, std::vector<uint8_t>(size_t{W} * H * 4), LayerType::Raster);
    for (size_t i = 0; i < layer->Pixels.size(); ++i) layer->Pixels[i] = static_cast<uint8_t>(i * 131 + i / 977);
    layer->OffsetX = 3;
    layer->OffsetY = -2;
    const float c = std::cos(0.4f) * 1.3f, s = std::sin(0.4f) * 1.3f;
    const auto lanes = [&](auto x, float y, auto& sx, auto& sy) {
        if (y > 60 && y < 64) return false;
        sx = 150 + (x - 180) * c - (y - 70) * s;
        sy = 80 + (x - 180) * s + (y - 70) * c;
        return true;
    };
    const auto map = [&](float x, float y, float& sx, float& sy) { return lanes(x, y, sx, sy); };
    const LayerResample::Source source{layer->Pixels.data(), static_cast<int32_t>(W), static_cast<int32_t>(H)};
    for (const LayerResample::OutputRect rect :
         {LayerResample::OutputRect{-20, -15, 419, 230}, LayerResample::OutputRect{140, -9, 21, 181}})
        for (const Interpolation interpolation : {Interpolation::Bilinear, Interpolation::Bicubic}) {
            const auto width = static_cast<size_t>(rect.Width);
            std::vector<uint8_t> expected(width * static_cast<size_t>(rect.Height) * 4, 0);
            for (int32_t i = 0; i < rect.Height; ++i)
                for (int32_t j = 0; j < rect.Width; ++j) {
                    float sx = 0, sy = 0, px[4];
                    if (!map(static_cast<float>(rect.Left + j), static_cast<float>(rect.Top + i), sx, sy)) continue;
                    const float lx = sx - layer->OffsetX, ly = sy - layer->OffsetY;
                    const bool inside = interpolation == Interpolation::Bicubic
                                            ? LayerResample::SampleBicubic(source, lx, ly, px)
                                            : LayerResample::SampleBilinear(source, lx, ly, px);
                    if (!inside) continue;
                    for (int k = 0; k < 4; ++k) expected[(width * i + j) * 4 + k] = RoundToByte(px[k]);
                }
            for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()})
                for (const bool serial : {false, true}) {
                    const ScopedSimdLevel pin(level);
                    const ScopedForceSerial force(serial);
                    LeaveDirtyMemory(expected.size());
                    EXPECT_EQ(LayerResample::Resample(*layer, rect, interpolation, std::nullopt, 0, 0, map), expected)
                        << rect.Width << " wide, " << static_cast<int>(interpolation) << " level "
                        << static_cast<int>(level) << " serial " << serial;
                    LeaveDirtyMemory(expected.size());
                    EXPECT_EQ(LayerResample::Resample(*layer, rect, interpolation, std::nullopt, 0, 0, lanes), expected)
                        << rect.Width << " wide, lanes " << static_cast<int>(interpolation) << " level "
                        << static_cast<int>(level);
                }
        }
}

}  // namespace
}  // namespace zamo
