// PNG encoding with the system's writer beside libpng at the same zlib level,
// strategy and filter choice, and decoding of the same image as PNG and JPEG,
// and as a JPEG stored on its side, which the decoder turns upright.
// BM_PngSizeBesideLibpng compares file sizes: the writer's against libpng's
// with every filter on, once with the writer's default zlib strategy and
// once with the filtered strategy libpng picks by itself when filters are on.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/Parallel.h"
#include "io/ImageCodecs.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/png/PngCodec.h"

namespace {

constexpr int Side = 4096;

// Smooth shapes with sensor-like noise: compresses like a photograph.
const std::vector<uint8_t>& Photo() {
    static const std::vector<uint8_t> rgba = [] {
        std::vector<uint8_t> px(static_cast<size_t>(Side) * Side * 4);
        std::mt19937 random(17);
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * Side + x) * 4];
                const double u = x / 512.0, v = y / 512.0;
                const double base[3] = {128 + 90 * std::sin(u + 0.7 * std::cos(v * 1.3)),
                                        128 + 80 * std::cos(v * 0.8 - u * 0.4), 128 + 70 * std::sin((u + v) * 0.9)};
                for (int c = 0; c < 3; ++c) {
                    const int noise = static_cast<int>(random() % 13) - 6;
                    p[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(base[c]) + noise, 0, 255));
                }
                p[3] = 255;
            }
        }
        return px;
    }();
    return rgba;
}

// strategy: a zlib strategy, or nothing to leave libpng its own choice.
std::vector<uint8_t> EncodeWithLibpng(const std::vector<uint8_t>& rgba, int width, int height,
                                      std::optional<int> strategy = Z_DEFAULT_STRATEGY) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The writer's settings: every filter by least sum of absolute values,
    // zlib level 6 with the default strategy, one big IDAT.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, 6);
    if (strategy) png_set_compression_strategy(png, *strategy);
    png_set_compression_buffer_size(png, 1 << 20);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void SetBytes(benchmark::State& state, size_t outputBytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Photo().size()));
    state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
}

void EncodeWithTheWriter(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = zamo::PngCodec::EncodeWithOptions(Photo(), Side, Side, nullptr);
        size = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    SetBytes(state, size);
}

void BM_PngEncode(benchmark::State& state) { EncodeWithTheWriter(state); }
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

// The same on the calling thread alone, as on a machine whose other cores are busy.
void BM_PngEncodeOneThread(benchmark::State& state) {
    const zamo::ScopedForceSerial serial;
    EncodeWithTheWriter(state);
}
BENCHMARK(BM_PngEncodeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

void BM_PngEncodeLibpng(benchmark::State& state) {
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = EncodeWithLibpng(Photo(), Side, Side);
        size = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    SetBytes(state, size);
}
BENCHMARK(BM_PngEncodeLibpng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

void BM_PngSizeBesideLibpng(benchmark::State& state) {
    size_t ours = 0, sameStrategy = 0, libpngChoice = 0;
    for (auto _ : state) {
        ours = zamo::PngCodec::EncodeWithOptions(Photo(), Side, Side, nullptr).size();
        sameStrategy = EncodeWithLibpng(Photo(), Side, Side).size();
        libpngChoice = EncodeWithLibpng(Photo(), Side, Side, std::nullopt).size();
    }
    state.counters["zamo_MB"] = static_cast<double>(ours) / 1e6;
    state.counters["libpng_default_strategy_MB"] = static_cast<double>(sameStrategy) / 1e6;
    state.counters["libpng_filtered_MB"] = static_cast<double>(libpngChoice) / 1e6;
    state.counters["x_default_strategy"] = static_cast<double>(ours) / static_cast<double>(sameStrategy);
    state.counters["x_filtered"] = static_cast<double>(ours) / static_cast<double>(libpngChoice);
}
BENCHMARK(BM_PngSizeBesideLibpng)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PngDecode(benchmark::State& state) {
    const std::vector<uint8_t> file = zamo::ImageCodecs::EncodePng(Photo(), Side, Side);
    for (auto _ : state) benchmark::DoNotOptimize(zamo::LibraryRasterCodec::Decode(file).Rgba.data());
    SetBytes(state, file.size());
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegDecode(benchmark::State& state) {
    const std::vector<uint8_t> file = zamo::LibraryRasterCodec::EncodeJpeg(Photo(), Side, Side, 92);
    for (auto _ : state) benchmark::DoNotOptimize(zamo::LibraryRasterCodec::Decode(file).Rgba.data());
    SetBytes(state, file.size());
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same JPEG as a camera stores a portrait shot: on its side, with an
// EXIF orientation of 6 ("turn 90 degrees clockwise to show"), which the
// decoder turns upright.
void BM_JpegDecodeTurned(benchmark::State& state) {
    std::vector<uint8_t> file = zamo::LibraryRasterCodec::EncodeJpeg(Photo(), Side, Side, 92);
    // APP1: "Exif", a big-endian TIFF header and one directory entry,
    // Orientation (274), one SHORT of 6.
    const uint8_t app1[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                            0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,  0, 0, 0, 0};
    file.insert(file.begin() + 2, std::begin(app1), std::end(app1));
    for (auto _ : state) benchmark::DoNotOptimize(zamo::LibraryRasterCodec::Decode(file).Rgba.data());
    SetBytes(state, file.size());
}
BENCHMARK(BM_JpegDecodeTurned)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
