// Blend kernels on 4096 x 4096 buffers: BlendPixelsInto per mode in Mpx/s,
// and BlendBuffers in Normal (opaque and half-alpha sources) in bytes per
// second beside a memcpy of the same bytes. BlendRowInCache times the row
// blend of the compositor on one row that stays in the cache (the
// arithmetic alone, seconds per pixel): a source of varying partial alpha over an
// opaque backdrop in Normal and Soft Light, at full and at half opacity.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "composite/BlendOps.h"
#include "document/BlendModes.h"

namespace {

constexpr size_t Side = 4096;
constexpr size_t Pixels = Side * Side;
constexpr size_t Bytes = Pixels * 4;

std::vector<uint8_t> RandomPixels(uint32_t seed, int alpha) {
    std::vector<uint8_t> pixels(Bytes);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < Bytes; i += 4) {
        const uint32_t v = rng();
        pixels[i] = static_cast<uint8_t>(v);
        pixels[i + 1] = static_cast<uint8_t>(v >> 8);
        pixels[i + 2] = static_cast<uint8_t>(v >> 16);
        pixels[i + 3] = alpha < 0 ? static_cast<uint8_t>(v >> 24) : static_cast<uint8_t>(alpha);
    }
    return pixels;
}

const std::vector<uint8_t>& Backdrop() {
    static const std::vector<uint8_t> pixels = RandomPixels(1, 255);
    return pixels;
}

void BlendPixelsIntoByMode(benchmark::State& state) {
    const auto mode = static_cast<zamo::BlendMode>(state.range(0));
    state.SetLabel(zamo::BlendModes::Label(mode));
    static const std::vector<uint8_t> source = RandomPixels(2, -1);
    const std::vector<uint8_t>& backdrop = Backdrop();
    std::vector<uint8_t> output(Bytes);
    for (auto _ : state) {
        for (size_t i = 0; i < Bytes; i += 4) {
            zamo::BlendOps::BlendPixelsInto(std::span(backdrop).subspan(i, 4), std::span(source).subspan(i, 4), mode,
                                            nullptr, 0.8f, std::span(output).subspan(i, 4));
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(Pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BlendPixelsIntoByMode)->DenseRange(0, 26)->Unit(benchmark::kMillisecond);

void BlendBuffersNormal(benchmark::State& state, int alpha) {
    const std::vector<uint8_t> source = RandomPixels(3, alpha);
    std::vector<uint8_t> destination = Backdrop();
    for (auto _ : state) {
        zamo::BlendOps::BlendBuffers(destination, source, zamo::BlendMode::Normal, nullptr, 1.0f);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes));
}
BENCHMARK_CAPTURE(BlendBuffersNormal, Opaque, 255)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlendBuffersNormal, HalfAlpha, 128)->Unit(benchmark::kMillisecond);

void Memcpy(benchmark::State& state) {
    const std::vector<uint8_t> source = RandomPixels(3, 255);
    std::vector<uint8_t> destination = Backdrop();
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), Bytes);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes));
}
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

void BlendRowInCache(benchmark::State& state) {
    const auto mode = static_cast<zamo::BlendMode>(state.range(0));
    const float opacity = static_cast<float>(state.range(1)) / 100.0f;
    state.SetLabel(zamo::BlendModes::Label(mode));
    constexpr size_t RowPixels = 4096;
    std::vector<uint8_t> source(RowPixels * 4);
    std::mt19937 rng(4);
    for (size_t i = 0; i < source.size(); i += 4) {
        const uint32_t v = rng();
        std::memcpy(&source[i], &v, 4);
        // 128 to 255, as a painted layer's soft edges and glazes.
        source[i + 3] |= 128;
    }
    // The backdrop stays opaque under every pass; its colours drift, which
    // the arithmetic does not depend on.
    std::vector<uint8_t> row(Backdrop().begin(), Backdrop().begin() + RowPixels * 4);
    for (auto _ : state) {
        zamo::BlendOps::BlendRowSkippingTransparent(row, source, mode, nullptr, opacity);
        benchmark::DoNotOptimize(row.data());
    }
    state.counters["s/px"] = benchmark::Counter(
        static_cast<double>(RowPixels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BlendRowInCache)
    ->ArgNames({"mode", "opacity"})
    ->ArgsProduct({{static_cast<int>(zamo::BlendMode::Normal), static_cast<int>(zamo::BlendMode::SoftLight)},
                   {100, 50}});

}  // namespace
