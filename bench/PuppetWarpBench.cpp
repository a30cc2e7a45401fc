// The puppet warp at the sizes a drag meets: one preview frame (mesh,
// warp, masked write into the layer) of a 2000 x 2000 layer with 20 pins
// while one pin is dragged, on the thread pool and on one thread, the warp kernel alone in both of its paths, and
// the triangulation of 200 pins. Beside them, the tracing of a 4096 x 4096
// line drawing into contours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include "BenchPercentile.h"
#include "core/Parallel.h"
#include "engine/Engine.h"
#include "vector/MeshDelaunay.h"
#include "vector/MeshWarpKernel.h"
#include "vector/VectorizeOps.h"

namespace zamo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kSide = 2000;

// Processor time used so far by all threads of the process.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<uint8_t> NoiseImage(int32_t w, int32_t h) {
    std::mt19937 rng(1);
    std::vector<uint8_t> image(static_cast<size_t>(w) * h * 4);
    for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
    return image;
}

// 20 pins on a 5 x 4 grid over most of the layer, slightly jittered so the
// mesh is not degenerate.
void GridPins(std::vector<float>& xs, std::vector<float>& ys) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> jitter(-30, 30);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            xs.push_back(100 + col * 450.0f + jitter(rng));
            ys.push_back(100 + row * 600.0f + jitter(rng));
        }
}

// Argument 1 runs the frame on one thread, for the ratio against the pool.
void BM_PuppetWarpPreviewFrame(benchmark::State& state) {
    const ScopedForceSerial serial(state.range(0) != 0);
    Engine engine("bench", kSide, kSide, false);
    Layer& layer = *engine.MutableDocument().Layers[0];
    layer.Pixels = NoiseImage(kSide, kSide);
    engine.Selection().SelectionAll();
    PuppetWarpTool& tool = engine.Transforms().PuppetWarp();
    if (tool.BeginSession(layer.Id) != PuppetWarpStatus::Ok) state.SkipWithError("no session");
    std::vector<float> xs, ys;
    GridPins(xs, ys);
    for (size_t i = 0; i < xs.size(); ++i) tool.AddPin(xs[i], ys[i]);
    std::vector<double> frames, cpu;
    int step = 0;
    for (auto _ : state) {
        // An inner pin dragged back and forth.
        const float dx = static_cast<float>((step++ % 40) - 20) * 3;
        tool.MovePin(6, xs[6] + dx, ys[6] + dx * 0.5f);
        const double cpuStart = ProcessCpuMs();
        const auto start = Clock::now();
        tool.Preview();
        const auto end = Clock::now();
        cpu.push_back(ProcessCpuMs() - cpuStart);
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        state.SetIterationTime(ms / 1000);
        frames.push_back(ms);
    }
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p95_ms"] = Percentile(frames, 0.95);
    // Processor time of every thread of the process during one frame.
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
}
BENCHMARK(BM_PuppetWarpPreviewFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_WarpKernel2000(benchmark::State& state) {
    const bool vectorised = state.range(0) != 0;
    const std::vector<uint8_t> source = NoiseImage(kSide, kSide);
    std::vector<uint8_t> output(source.size());
    std::vector<float> xs, ys;
    GridPins(xs, ys);
    std::vector<float> tx = xs, ty = ys;
    tx[6] += 40;
    ty[6] -= 25;
    std::vector<int32_t> triangles;
    for (const vector::MeshTriangle& t : vector::MeshDelaunay::Triangulate(xs, ys))
        triangles.insert(triangles.end(), {t.A, t.B, t.C});
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vector::MeshWarpKernel::WarpCore(output, source, kSide, kSide, xs, ys, tx, ty, triangles, vectorised));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WarpKernel2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Triangulate200Pins(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(0, kSide);
    std::vector<float> xs(200), ys(200);
    for (size_t i = 0; i < xs.size(); ++i) {
        xs[i] = coord(rng);
        ys[i] = coord(rng);
    }
    for (auto _ : state) benchmark::DoNotOptimize(vector::MeshDelaunay::Triangulate(xs, ys));
}
BENCHMARK(BM_Triangulate200Pins)->Unit(benchmark::kMicrosecond);

// Rings of ink lines on white, many of them with holes: about a million
// boundary segments.
void BM_VectorizeLineArt4096(benchmark::State& state) {
    constexpr int32_t side = 4096;
    std::vector<uint8_t> image(static_cast<size_t>(side) * side * 4, 255);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const int32_t cx = x % 128 - 64, cy = y % 128 - 64;
            const int32_t r2 = cx * cx + cy * cy;
            if ((r2 > 400 && r2 < 900) || (r2 > 2500 && r2 < 3100) || (x + 3 * y) % 257 < 2) {
                uint8_t* p = image.data() + (static_cast<size_t>(y) * side + x) * 4;
                p[0] = p[1] = p[2] = 0;
            }
        }
    size_t shapes = 0;
    for (auto _ : state) shapes = vector::VectorizeOps::ExtractContours(image, side, side, 128, 1.0f).size();
    state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_VectorizeLineArt4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zamo
