// Dabs per second of the dab kernels, each painting repeatedly over one spot
// of a half-transparent layer: the uncapped kernels soon blend over opaque
// paint, the capped one always blends over the half-transparent base. And one
// long stroke of capped dabs (the target: a 2000 px stroke at size 100 and
// spacing 0.25 well inside a 16 ms frame). The plain dab also reports the
// memory floor of its pixels (read and written once at the copy bandwidth of
// one thread, measured in the same run) and its ratio to it.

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

void Plain(benchmark::State& state) {
    // Every pixel of the dab's square read and written once.
    const auto size = static_cast<double>(state.range(0));
    const double floor = (size + 1) * (size + 1) * 8 / CopyBandwidth();
    const double perDab = Dabs(state, [](BenchCanvas& canvas, float c, float size) {
        DabOps::DrawDab(canvas.Target(), Colour, false, c, c, size, Hardness, Opacity);
    });
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = perDab / floor;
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

// Sections that leave the coverage as it is: the dab takes the pixel kernel
// alone, as every capped dab did before its rows were painted eight at a time.
struct UnchangedSections final : ITipSections {
    float NextTextureDepth() const override { return 0.0f; }
    float Modulate(int32_t, int32_t, float coverage, float, float, float) const override { return coverage; }
};

// 2000 px at size 100 and spacing 0.25: a dab every 25 px, 81 dabs, over a
// layer whose alpha is the first argument (a new layer, half transparent,
// opaque); the second argument 1 paints with the pixel kernel alone.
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
    state.SetLabel(sections ? "pixel kernel" : "rows");
}

BENCHMARK(Plain)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(Rotated)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(BitmapStamp)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(Capped)->Arg(5)->Arg(50)->Arg(300)->Arg(1000);
BENCHMARK(Stroke2000AtSize100)->ArgsProduct({{0, 128, 255}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
