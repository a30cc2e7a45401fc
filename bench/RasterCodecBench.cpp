// Encoding and decoding throughput of the system's own raster codecs on a
// 2048 x 2048 image, in bytes of RGBA per second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "io/bmp/BmpCodec.h"
#include "io/gif/GifCodec.h"
#include "io/pnm/PnmCodec.h"
#include "io/qoi/QoiCodec.h"
#include "io/tga/TgaCodec.h"

namespace {

// One iteration handles 2048 * 2048 * 4 = 16,777,216 bytes of RGBA.
constexpr int Side = 2048;

// Gradients under light noise: long runs are rare, small steps common.
const std::vector<uint8_t>& Photo() {
    static const std::vector<uint8_t> rgba = [] {
        std::vector<uint8_t> px(static_cast<size_t>(Side) * Side * 4);
        std::mt19937 random(5);
        // i steps over whole pixels, so i / 4 is the pixel index: i = 8192 is pixel 2048, which
        // gives x = 0, y = 1.
        for (size_t i = 0; i < px.size(); i += 4) {
            const size_t x = i / 4 % Side, y = i / 4 / Side;
            // x / 8 reaches 255 at the right edge, so the noise can wrap: 255 + 3 = 258 is stored
            // as 2. The blue channel peaks at 4094 / 16 = 255 and has no noise.
            px[i] = static_cast<uint8_t>(x / 8 + random() % 4);
            px[i + 1] = static_cast<uint8_t>(y / 8 + random() % 4);
            px[i + 2] = static_cast<uint8_t>((x + y) / 16);
            px[i + 3] = 255;
        }
        return px;
    }();
    return rgba;
}

// With rle false, TgaRle keeps the default of the options type, so the raw TGA benchmarks depend
// on that default.
zamo::ImageSaveOptions Options(bool rle) {
    zamo::ImageSaveOptions options;
    if (rle) options.TgaRle = 1;
    return options;
}

// Photo() is fetched before the loop, so building the picture is not timed. The rate counts the
// RGBA input, not the encoded size, which keeps formats of different compression comparable.
template <class Encode>
void RunEncode(benchmark::State& state, Encode encode) {
    const std::vector<uint8_t>& rgba = Photo();
    for (auto _ : state) benchmark::DoNotOptimize(encode(rgba));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rgba.size()));
}

// The file is encoded once, ahead of the timed loop. Throughput is again counted in RGBA bytes
// rather than file bytes, so a decode rate can be set beside the encode rate of the same format.
template <class Encode, class Decode>
void RunDecode(benchmark::State& state, Encode encode, Decode decode) {
    const std::vector<uint8_t> file = encode(Photo());
    for (auto _ : state) benchmark::DoNotOptimize(decode(file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Photo().size()));
}

// These lambdas hide the codecs' differing parameter lists behind one call that takes just the
// pixels, the form RunEncode and RunDecode expect.
const auto Bmp = [](const std::vector<uint8_t>& px) { return zamo::BmpCodec::Encode(px, Side, Side, nullptr); };
const auto TgaRaw = [](const std::vector<uint8_t>& px) {
    // A named object, because Encode takes the options by address and they must live through the
    // call.
    const zamo::ImageSaveOptions o = Options(false);
    return zamo::TgaCodec::Encode(px, Side, Side, &o);
};
const auto TgaRle = [](const std::vector<uint8_t>& px) {
    const zamo::ImageSaveOptions o = Options(true);
    return zamo::TgaCodec::Encode(px, Side, Side, &o);
};
const auto Qoi = [](const std::vector<uint8_t>& px) { return zamo::QoiCodec::Encode(px, Side, Side); };
const auto Pnm = [](const std::vector<uint8_t>& px) { return zamo::PnmCodec::Encode(px, Side, Side, nullptr); };
const auto Gif = [](const std::vector<uint8_t>& px) { return zamo::GifCodec::Encode(px, Side, Side); };

void BM_BmpEncode(benchmark::State& s) { RunEncode(s, Bmp); }
// The decoder is handed over as a function; its input comes from the matching encoder, so a change
// to that encoder's output also changes what is decoded here.
void BM_BmpDecode(benchmark::State& s) { RunDecode(s, Bmp, zamo::BmpCodec::TryDecode); }
void BM_TgaEncodeRaw(benchmark::State& s) { RunEncode(s, TgaRaw); }
void BM_TgaEncodeRle(benchmark::State& s) { RunEncode(s, TgaRle); }
void BM_TgaDecodeRaw(benchmark::State& s) { RunDecode(s, TgaRaw, zamo::TgaCodec::Decode); }
void BM_TgaDecodeRle(benchmark::State& s) { RunDecode(s, TgaRle, zamo::TgaCodec::Decode); }
void BM_QoiEncode(benchmark::State& s) { RunEncode(s, Qoi); }
void BM_QoiDecode(benchmark::State& s) { RunDecode(s, Qoi, zamo::QoiCodec::Decode); }
void BM_PnmEncode(benchmark::State& s) { RunEncode(s, Pnm); }
void BM_PnmDecode(benchmark::State& s) { RunDecode(s, Pnm, zamo::PnmCodec::Decode); }
// GIF is measured for encoding only.
void BM_GifEncode(benchmark::State& s) { RunEncode(s, Gif); }

BENCHMARK(BM_BmpEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaEncodeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaEncodeRle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaDecodeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TgaDecodeRle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QoiEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QoiDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PnmEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PnmDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEncode)->Unit(benchmark::kMillisecond);

}  // namespace
