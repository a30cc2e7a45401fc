// Colour reduction to 256 colours on a 3000 x 2000 photo-like image, against
// ImageMagick's `convert -colors 256` on the same pixels in the same run.
// Counters: the time of each and their ratio (zamo / magick), and the mean
// absolute channel error of each against the source and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "document/Layer.h"
#include "filter/QuantizeOps.h"

namespace {

// At four bytes a pixel this makes buffers of 24,000,000 bytes. The same two constants form the
// -size argument for convert, because a raw RGBA file carries no dimensions of its own.
constexpr int W = 3000, H = 2000;

// Smooth colour fields with grain: about a million distinct colours, as a
// camera photo has.
const std::vector<uint8_t>& Source() {
    // Built once, on the first call, and then shared by reference. The fixed seed gives both
    // reducers the same pixels in each run, so errors can be compared between runs.
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4);
        std::mt19937 random(5);
        std::normal_distribution<float> grain(0, 6);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t* p = px.data() + 4 * (static_cast<size_t>(y) * W + x);
                // Without grain the channels stay within 28 to 228, 38 to 218 and 18 to 238.
                const float fields[3] = {128 + 100 * std::sin(x * 0.002f + y * 0.001f),
                                         128 + 90 * std::cos(y * 0.003f - x * 0.0007f),
                                         128 + 110 * std::sin((x + y) * 0.0015f + 1)};
                // Grain can carry a value past either end: a blue of 238 plus 20 is 258.
                // Converting an out-of-range float to uint8_t is undefined behaviour, so the clamp
                // has to come before the cast.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(std::clamp(fields[c] + grain(random), 0.0f, 255.0f));
                p[3] = 255;
            }
        return px;
    }();
    return pixels;
}

// Averages over red, green and blue only, since alpha is 255 throughout the source. Needs a
// non-empty a and a b at least as long. For two pixels where one channel differs by 6, the sum is
// 6 and the divisor 8 / 4 * 3 = 6, so the result is 1.
double MeanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    uint64_t sum = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum += static_cast<uint64_t>(std::abs(int{a[i + c]} - int{b[i + c]}));
    return static_cast<double>(sum) / (static_cast<double>(a.size()) / 4 * 3);
}

// ImageMagick on raw RGBA through files; empty when convert is missing.
std::vector<uint8_t> RunMagick(bool dither, double& seconds) {
    const auto dir = std::filesystem::temp_directory_path() / "zamo-quantize-bench";
    std::filesystem::create_directories(dir);
    const auto in = dir / "in.rgba", out = dir / "out.rgba";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // convert opens the file.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(Source().data()), static_cast<std::streamsize>(Source().size()));
    const std::string size = std::to_string(W) + "x" + std::to_string(H);
    // Size and depth must stand before the input name, as they tell convert how to read the raw
    // bytes. "+dither" is ImageMagick's way of switching dithering off.
    const std::string command = "convert -size " + size + " -depth 8 rgba:" + in.string() +
                                (dither ? " -dither FloydSteinberg" : " +dither") +
                                " -colors 256 rgba:" + out.string() + " 2>/dev/null";
    // The measured span covers the shell, the start of the process and its own file reading and
    // writing, besides the reduction. Writing in.rgba and reading out.rgba back fall outside it.
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<uint8_t> result;
    // On a non-zero status the result stays empty, which the caller notices by its size.
    if (status == 0) {
        std::ifstream file(out, std::ios::binary);
        result.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove_all(dir);
    return result;
}

// Argument 0: direct mapping; 1: Floyd-Steinberg on both sides.
void BM_ReduceColors256_AgainstMagick(benchmark::State& state) {
    const bool dither = state.range(0) == 1;
    auto layer = zamo::Layer::WithPixels("bench", W, H, Source(), zamo::LayerType::Raster);
    const zamo::JsonValue params =
        zamo::ParseJson(dither ? R"({"colors": 256, "dither": true})" : R"({"colors": 256})");
    double zamoSeconds = 0, magickSeconds = 0, zamoError = 0, magickError = 0;
    for (auto _ : state) {
        // The reduction overwrites the layer's pixels, so each iteration restores them before the
        // clock starts.
        layer->Pixels = Source();
        const auto start = std::chrono::steady_clock::now();
        zamo::QuantizeOps::ApplyReduceColors(*layer, {}, &params);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        zamoSeconds += elapsed;
        // The errors keep the last iteration's value, while the times are summed and divided by
        // the iteration count below.
        zamoError = MeanError(Source(), layer->Pixels);
        double seconds = 0;
        const auto magick = RunMagick(dither, seconds);
        // Returning here also skips the counters, whose ratios would otherwise divide by zero.
        if (magick.size() != Source().size()) {
            state.SkipWithError("ImageMagick convert is not available");
            return;
        }
        magickSeconds += seconds;
        magickError = MeanError(Source(), magick);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["zamo_ms"] = 1000 * zamoSeconds / n;
    state.counters["magick_ms"] = 1000 * magickSeconds / n;
    state.counters["time_ratio"] = zamoSeconds / magickSeconds;
    state.counters["zamo_error"] = zamoError;
    state.counters["magick_error"] = magickError;
    state.counters["error_ratio"] = zamoError / magickError;
    state.SetLabel(dither ? "Floyd-Steinberg" : "direct");
}

// Manual time is needed because the loop body also runs ImageMagick and both error sums; only the
// elapsed time passed to SetIterationTime counts.
BENCHMARK(BM_ReduceColors256_AgainstMagick)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace
