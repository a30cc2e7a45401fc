// TransformPixels on a 6000 x 4000 CMYK image (the size of a large print
// document), against lcms2 converting the same buffer with the same profile.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <random>
#include <string>
#include <vector>

#include "composite/IccColorTransform.h"
#include "core/Files.h"
#include "core/Parallel.h"

namespace {

// Pixels is 24,000,000, so a CMYK source takes 96,000,000 bytes and an RGB result 72,000,000.
constexpr size_t Width = 6000, Height = 4000, Pixels = Width * Height;

const std::vector<uint8_t>& ProfileBytes() {
    static const auto bytes = zamo::ReadFileBytes("/usr/share/color/icc/ghostscript/default_cmyk.icc", 1 << 24);
    return bytes;
}

// A photograph-like CMYK image: smooth gradients with noise, few exact repeats.
const std::vector<uint8_t>& Photo() {
    // Built on the first call and kept for the whole run. Both benchmarks call this before their
    // timed loop, so they convert the same bytes and never time the generation.
    static const auto image = [] {
        std::vector<uint8_t> px(Pixels * 4);
        // The fixed seed gives the same noise in every run, which keeps timings comparable.
        std::mt19937 rng(1);
        for (size_t y = 0; y < Height; ++y)
            for (size_t x = 0; x < Width; ++x) {
                uint8_t* p = &px[(y * Width + x) * 4];
                // The mask makes sums above 255 wrap: at x = 5999 the ramp gives 254, and noise of
                // 7 makes 261, stored as 5. The diagonal ramp in the third channel peaks at 211,
                // so noise cannot wrap it.
                p[0] = static_cast<uint8_t>((x * 255 / Width + rng() % 8) & 255);
                p[1] = static_cast<uint8_t>((y * 255 / Height + rng() % 8) & 255);
                p[2] = static_cast<uint8_t>(((x + y) * 127 / Width + rng() % 8) & 255);
                p[3] = static_cast<uint8_t>(rng() % 64);
            }
        return px;
    }();
    return image;
}

// Print artwork: flat fields and clean gradients, many repeated colours.
const std::vector<uint8_t>& Artwork() {
    static const auto image = [] {
        std::vector<uint8_t> px(Pixels * 4);
        for (size_t y = 0; y < Height; ++y)
            for (size_t x = 0; x < Width; ++x) {
                uint8_t* p = &px[(y * Width + x) * 4];
                // Cells are 500 x 400 pixels, and those whose column and row add up to a multiple
                // of 3 are flat. Pixel (1000, 400) is in column 2, row 1, so it takes the one
                // field colour; (500, 0) falls in the gradient.
                const bool field = ((x / 500) + (y / 400)) % 3 == 0;
                p[0] = field ? 200 : static_cast<uint8_t>(x * 255 / Width);
                p[1] = field ? 30 : 0;
                p[2] = field ? 0 : static_cast<uint8_t>(y * 255 / Height);
                p[3] = field ? 10 : 0;
            }
        return px;
    }();
    return image;
}

const std::vector<uint8_t>& Image(int64_t kind) { return kind == 0 ? Photo() : Artwork(); }
const char* Kind(int64_t kind) { return kind == 0 ? "photo" : "artwork"; }

void TransformPixels(benchmark::State& state) {
    zamo::IccProfile profile;
    zamo::IccProfile::TryParse(ProfileBytes(), profile);
    zamo::IccColorTransform t;
    zamo::IccColorTransform::TryCreate(profile, t);
    const auto& image = Image(state.range(1));
    std::vector<uint8_t> out(Pixels * 3);
    // Stays in force until the function returns, so it covers the whole timed loop. The first
    // argument picks the threads and the second the image, whereas Lcms2Transform takes only the
    // image.
    zamo::ScopedForceSerial serial(state.range(0) == 0);
    for (auto _ : state) {
        t.TransformPixels(image, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Pixels));
    state.SetLabel(std::string(Kind(state.range(1))) + (state.range(0) == 0 ? ", one thread" : ", all cores"));
}
// Wall time is needed because the default CPU time counts the main thread alone and would miss
// work done on other cores.
BENCHMARK(TransformPixels)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void Lcms2Transform(benchmark::State& state) {
    const auto& bytes = ProfileBytes();
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The two formats fix the layout at four bytes in and three out per pixel, matching the
    // buffers; cmsDoTransform then takes a count of pixels, not bytes.
    cmsHTRANSFORM x = cmsCreateTransform(in, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    const auto& image = Image(state.range(0));
    std::vector<uint8_t> out(Pixels * 3);
    for (auto _ : state) {
        cmsDoTransform(x, image.data(), out.data(), static_cast<cmsUInt32Number>(Pixels));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Pixels));
    state.SetLabel(std::string(Kind(state.range(0))) + ", lcms2, one thread");
    cmsDeleteTransform(x);
    cmsCloseProfile(srgb);
    cmsCloseProfile(in);
}
BENCHMARK(Lcms2Transform)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
