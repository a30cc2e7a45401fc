// The gradient tool's fill of a 4000 x 3000 layer, linear and radial, opaque
// and at half opacity, beside cairo (pixman) painting the same gradient with
// the source operator onto a buffer of the same size in the same iterations:
// on all cores (cairo in as many bands of rows, one surface each, on the
// same pool) and on one (`serial:1`).
#include <cairo.h>

#include <cmath>
#include <vector>

#include "PeerBench.h"
#include "core/Parallel.h"
#include "engine/GradientTool.h"

namespace zamo {
namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr float kX0 = 700, kY0 = 400, kX1 = 3300, kY1 = 2500;
const Rgba kStart{250, 10, 128, 255};
const Rgba kEnd{3, 240, 77, 200};

std::vector<uint8_t> Pattern() {
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 31 + i / 4096);
    return pixels;
}

void CairoBand(uint8_t* pixels, int32_t top, int32_t rows, bool radial, float opacity) {
    const int stride = static_cast<int>(kWidth * 4);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        pixels + static_cast<size_t>(top) * stride, CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth), rows, stride);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 0, -top);
    const double length = std::hypot(double{kX1} - kX0, double{kY1} - kY0);
    cairo_pattern_t* gradient = radial ? cairo_pattern_create_radial(kX0, kY0, 0, kX0, kY0, length)
                                       : cairo_pattern_create_linear(kX0, kY0, kX1, kY1);
    cairo_pattern_add_color_stop_rgba(gradient, 0, kStart[0] / 255.0, kStart[1] / 255.0, kStart[2] / 255.0,
                                      kStart[3] / 255.0);
    cairo_pattern_add_color_stop_rgba(gradient, 1, kEnd[0] / 255.0, kEnd[1] / 255.0, kEnd[2] / 255.0, kEnd[3] / 255.0);
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, gradient);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (opacity < 1)
        cairo_paint_with_alpha(cr, opacity);
    else
        cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

// Arguments: radial (0 linear, 1 radial), half (0 opaque, 1 half opacity),
// serial (1: one core for both).
void BM_GradientBesideCairo(benchmark::State& state) {
    const bool radial = state.range(0) != 0;
    const float opacity = state.range(1) != 0 ? 0.5f : 1.0f;
    const bool serial = state.range(2) != 0;
    const ScopedForceSerial oneCore(serial);
    std::vector<uint8_t> ours = Pattern();
    std::vector<uint8_t> theirs = ours;
    const int32_t bands = serial ? 1 : CoreCount();
    PeerTimings timings;
    for (auto _ : state) {
        timings.Iterate(
            state,
            [&] {
                GradientTool::ApplyGradient(ours, kWidth, kHeight, radial, kStart, kEnd, kX0, kY0, kX1, kY1, opacity,
                                            std::nullopt);
            },
            [&] {
                ParallelFor(0, bands, [&](int64_t first, int64_t last) {
                    for (int64_t band = first; band < last; ++band) {
                        const auto top = static_cast<int32_t>(band * kHeight / bands);
                        const auto bottom = static_cast<int32_t>((band + 1) * kHeight / bands);
                        CairoBand(theirs.data(), top, bottom - top, radial, opacity);
                    }
                });
            });
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(theirs.data());
    }
    timings.Report(state, "cairo");
}
BENCHMARK(BM_GradientBesideCairo)
    ->ArgNames({"radial", "half", "serial"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
