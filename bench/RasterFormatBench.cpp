// Decoding and encoding of the HDR, DDS, TIFF, EXR and AVIF codecs on one
// 2048 x 2048 picture, in megapixels per second; and a photographic
// 4000 x 3000 TIFF decoded as the editor opens one (BM_TiffDecodePhotograph:
// compression as the save option numbers it, then 1 to decode in turn on
// one thread instead of in runs of strips on all cores).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchPhotograph.h"
#include "core/Parallel.h"
#include "io/ImageCodecs.h"
#include "io/ImageSaveOptions.h"
#include "io/avif/AvifNative.h"
#include "io/exr/ExrNative.h"
#include "io/tiff/TiffCodec.h"

namespace {

// BlockSurface divides this by 4 to count blocks, so it must stay a multiple of 4.
constexpr int Side = 2048;

// Smooth colour with a soft alpha ramp.
const std::vector<uint8_t>& Picture() {
    static const std::vector<uint8_t> rgba = [] {
        std::vector<uint8_t> px(static_cast<size_t>(Side) * Side * 4);
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * Side + x) * 4];
                // The sine and cosine terms stay within 28 to 228, so these casts need no clamp.
                p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x / 97.0));
                p[1] = static_cast<uint8_t>(128 + 100 * std::cos(y / 131.0));
                p[2] = static_cast<uint8_t>((x + y) / 16);
                // Alpha starts at 64 and reaches 255 at x = 1528 (64 + 191). Without the min, the
                // right edge would give 64 + 255 = 319 and wrap to 63.
                p[3] = static_cast<uint8_t>(std::min(255, 64 + x / 8));
            }
        }
        return px;
    }();
    return rgba;
}

// A DDS surface of BC1 or BC3 blocks of varied endpoints and indices.
std::vector<uint8_t> BlockSurface(const char* fourCc, size_t blockBytes) {
    // 512 * 512 = 262,144 blocks follow a 128-byte header, giving 2 MiB of data at 8 bytes a block
    // and 4 MiB at 16.
    const size_t blocks = (Side / 4) * (Side / 4);
    std::vector<uint8_t> file(128 + blocks * blockBytes);
    const uint32_t header[] = {0x20534444, 124, 0x1007, Side, Side};
    // Writes each word lowest byte first, whatever the byte order of the host: 2048 becomes 0, 8,
    // 0, 0. Header bytes not set here or below stay zero.
    for (size_t i = 0; i < 5; ++i)
        for (size_t b = 0; b < 4; ++b) file[i * 4 + b] = static_cast<uint8_t>(header[i] >> (8 * b));
    file[76] = 32;
    file[80] = 0x4;
    // Reads exactly four characters, so fourCc must have at least that many.
    for (size_t b = 0; b < 4; ++b) file[84 + b] = static_cast<uint8_t>(fourCc[b]);
    uint32_t state = 12345;
    for (size_t i = 128; i < file.size(); ++i) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The top byte is
        // used because the low bits of such a generator repeat after short periods. The fixed
        // start value makes the surface the same in each run.
        state = state * 1664525 + 1013904223;
        file[i] = static_cast<uint8_t>(state >> 24);
    }
    return file;
}

// Call this after the timing loop, when iterations() holds the final count. One iteration is about
// 4.19 megapixels, and kIsRate divides the total by the measured time.
void SetPixels(benchmark::State& state) {
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Side * Side / 1e6, benchmark::Counter::kIsRate);
}

void BM_Encode(benchmark::State& state, const char* extension) {
    for (auto _ : state)
        benchmark::DoNotOptimize(zamo::ImageCodecs::EncodeByExtension(Picture(), Side, Side, extension, nullptr));
    SetPixels(state);
}

void BM_Decode(benchmark::State& state, const char* extension) {
    // Encoding happens once and untimed, so the decoder is measured on a file from the project's
    // own encoder.
    const std::vector<uint8_t> file = zamo::ImageCodecs::EncodeByExtension(Picture(), Side, Side, extension, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(zamo::ImageCodecs::LoadRgba(file, extension));
    SetPixels(state);
}

void BM_DecodeBlocks(benchmark::State& state, const char* fourCc, size_t blockBytes) {
    const std::vector<uint8_t> file = BlockSurface(fourCc, blockBytes);
    for (auto _ : state) benchmark::DoNotOptimize(zamo::ImageCodecs::LoadRgba(file, "dds"));
    SetPixels(state);
}

void BM_TiffDecodePhotograph(benchmark::State& state) {
    constexpr int32_t Width = 4000, Height = 3000;
    zamo::ImageSaveOptions options;
    options.TiffCompression = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> file =
        zamo::TiffCodec::Encode(zamo::bench::Photograph(Width, Height), Width, Height, &options);
    // Placed after the encoding, so the setting is in force just for the decodes.
    const zamo::ScopedForceSerial serial(state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(zamo::TiffCodec::Decode(file));
    state.counters["file_mb"] = static_cast<double>(file.size()) / (1 << 20);
    // SetPixels would count Side * Side pixels; this picture has 12 megapixels, so the rate is
    // worked out here.
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Width * Height / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

// The product gives 4 * 2 = 8 runs. Real time is needed because work on other threads does not
// show in the main thread's processor time, which would inflate the rate.
BENCHMARK(BM_TiffDecodePhotograph)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"compression", "one_core"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Decode, Hdr, "hdr")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, Hdr, "hdr")->Unit(benchmark::kMillisecond);
// The last argument is the block size of the format: 8 bytes for BC1, 16 for BC3. A mismatch would
// give a file of the wrong length.
BENCHMARK_CAPTURE(BM_DecodeBlocks, Bc1, "DXT1", 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeBlocks, Bc3, "DXT5", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, DdsUncompressed, "dds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, TiffLzw, "tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, TiffLzw, "tif")->Unit(benchmark::kMillisecond);

// The library-backed codecs run only in builds that have them.
const bool libraryCodecsRegistered = [] {
    // Runs during static initialisation, before main, so these benchmarks join the list in time.
    // The names follow the "function/case" pattern that BENCHMARK_CAPTURE produces, so one filter
    // matches both kinds.
    if constexpr (zamo::ExrNative::IsAvailable) {
        benchmark::RegisterBenchmark("BM_Decode/Exr", BM_Decode, "exr")->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Encode/Exr", BM_Encode, "exr")->Unit(benchmark::kMillisecond);
    }
    if constexpr (zamo::AvifNative::IsAvailable) {
        benchmark::RegisterBenchmark("BM_Decode/Avif", BM_Decode, "avif")->Unit(benchmark::kMillisecond);
        // A single encode is the whole measurement here, with nothing averaged.
        benchmark::RegisterBenchmark("BM_Encode/Avif", BM_Encode, "avif")->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    // The value merely gives the constant an initialiser, which is what makes the lambda run.
    return true;
}();
