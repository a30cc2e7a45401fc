// Dabs per second of the dab kernels, each painting repeatedly over one spot
// of a half-transparent layer: the uncapped kernels soon blend over opaque
// paint, the capped one always blends over the half-transparent base. And one
// long stroke of capped dabs (the target: a 2000 px stroke at size 100 and
// spacing 0.25 well inside a 16 ms frame). The plain dab also reports two
// floors of its pixels, each read and written once by one thread and
// measured in the same run, and its ratio to each: at the copy bandwidth of
// main memory (x_floor), and copied between canvases that stay in the cache,
// as the dab's pixels do from one dab to the next (x_cache_floor).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "BenchCanvas.h"
#include "BenchPercentile.h"
#include "brush/BrushCore.h"
#include "brush/DabOps.h"
#include "brush/ITipSections.h"

namespace zamo {
namespace {

constexpr Rgba Colour{200, 60, 30, 255};
constexpr float Hardness = 0.8f;
// Below 1 so no pixel takes the opaque-source shortcut of the blend.
constexpr float Opacity = 0.5f;

// Draws one dab per iteration at the centre of a canvas that fits it;
// returns the wall-clock seconds per dab.
template <typename Draw>
double Dabs(benchmark::State& state, Draw draw) {
    const auto size = static_cast<float>(state.range(0));
    const auto side = static_cast<int32_t>(size) + 16;
    BenchCanvas canvas(side, side);
    const float centre = side * 0.5f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draw(canvas, centre, size);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations());
    state.counters["px/dab"] = (size + 1.0f) * (size + 1.0f);
    return elapsed.count() / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// Bytes per second of one thread copying a buffer far larger than the
// caches (each byte read once and written once), the median of five copies.
double CopyBandwidth() {
    static const double bandwidth = [] {
        constexpr size_t bytes = size_t{256} << 20;
        std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
            runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return static_cast<double>(bytes) / Percentile(runs, 0.5);
    }();
    return bandwidth;
}

// The in-cache floor of a dab: the seconds to read and write once, by one
// thread, the bytes of its square of pixels, (size + 1) rows of size + 1
// pixels, within canvases laid out as the dab's. The dab's pixels stay in the
// cache from one dab to the next, so the floor copies between two canvases
// that stay there too, repeated as often as the dab is; the median of five
// batches.
double InCacheFloor(int32_t size) {
    const int32_t side = size + 16;
    const auto stride = static_cast<size_t>(side) * 4;
    const auto rowBytes = static_cast<size_t>(size + 1) * 4;
    const size_t corner = static_cast<size_t>(side - size - 1) / 2 * (stride + 4);
    std::vector<uint8_t> from(stride * static_cast<size_t>(side), 1), to(stride * static_cast<size_t>(side), 2);
    const int64_t copies = std::max<int64_t>(64, (int64_t{1} << 24) / static_cast<int64_t>(rowBytes * (size + 1)));
    std::vector<double> batches;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t k = 0; k < copies; ++k) {
            for (int32_t row = 0; row <= size; ++row) {
                const size_t at = corner + static_cast<size_t>(row) * stride;
                std::memcpy(to.data() + at, from.data() + at, rowBytes);
            }
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        batches.push_back(elapsed.count() / static_cast<double>(copies));
    }
    benchmark::DoNotOptimize(to.data());
    return Percentile(batches, 0.5);
}

void Plain(benchmark::State& state) {
    // Every pixel of the dab's square read and written once.
    const auto size = static_cast<double>(state.range(0));
    const double floor = (size + 1) * (size + 1) * 8 / CopyBandwidth();
    const double cacheFloor = InCacheFloor(static_cast<int32_t>(state.range(0)));
    const double perDab = Dabs(state, [](BenchCanvas& canvas, float c, float size) {
        DabOps::DrawDab(canvas.Target(), Colour, false, c, c, size, Hardness, Opacity);
    });
    state.counters["ns/px"] = perDab * 1e9 / ((size + 1) * (size + 1));
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = perDab / floor;
    state.counters["cache_floor_us"] = cacheFloor * 1e6;
    state.counters["x_cache_floor"] = perDab / cacheFloor;
}

void Rotated(benchmark::State& state) {
    Dabs(state, [](BenchCanvas& canvas, float c, float size) {
        DabOps::DrawDabRotated(canvas.Target(), Colour, false, c, c, size, Hardness, 0.6f, 0.5f, Opacity, nullptr, {});
    });
}

void BitmapStamp(benchmark::State& state) {
    const std::vector<uint8_t> stamp = BrushCore::GenerateRoundStamp(512, 256.0f, 256.0f, Hardness);
    Dabs(state, [&](BenchCanvas& canvas, float c, float size) {
        DabOps::DrawDabWithStamp(canvas.Target(), Colour, false, c, c, size, Hardness, Opacity, 1.0f, stamp, nullptr,
                                 {});
    });
}

void Capped(benchmark::State& state) {
    Dabs(state, [](BenchCanvas& canvas, float c, float size) {
        DabOps::DrawDabCapped(canvas.Target(), Colour, false, c, c, size, Hardness, Opacity, canvas.Cap(), nullptr, {});
    });
}

// Sections that leave the coverage as it is: the rows still ask them for
// every pixel the dab covers, as a textured tip's dabs do.
struct UnchangedSections final : ITipSections {
    float NextTextureDepth() const override { return 0.0f; }
    float Modulate(int32_t, int32_t, float coverage, float, float, float) const override { return coverage; }
};

// 2000 px at size 100 and spacing 0.25: a dab every 25 px, 81 dabs, over a
// layer whose alpha is the first argument (a new layer, half transparent,
// opaque); the second argument 1 paints through sections, which the rows
// ask pixel by pixel.
// `frames` is the stroke's time in 60 Hz frames (the target: at most 1).
void Stroke2000AtSize100(benchmark::State& state) {
    BenchCanvas canvas(2200, 200, static_cast<uint8_t>(state.range(0)));
    constexpr float size = 100.0f;
    constexpr float step = size * 0.25f;
    const UnchangedSections unchanged;
    const ITipSections* sections = state.range(1) == 1 ? &unchanged : nullptr;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (float x = 100.0f; x <= 2100.0f; x += step) {
            DabOps::DrawDabCapped(canvas.Target(), Colour, false, x, 100.0f, size, Hardness, 1.0f, canvas.Cap(),
                                  sections, {});
        }
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["frames"] =
        elapsed.count() / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())) * 60.0;
    state.SetLabel(sections ? "rows with sections" : "rows");
}

BENCHMARK(Plain)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(Rotated)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(BitmapStamp)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(Capped)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(Stroke2000AtSize100)->ArgsProduct({{0, 128, 255}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
