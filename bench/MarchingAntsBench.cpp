// Marching ants over an 8000 x 6000 selection with a long, broken border (a
// field of blobs): building the bitmap once per selection, one animation
// step (the dashes rewritten along the border), and a whole redraw frame
// (the step plus drawing the bitmap fitted into a 1920 x 1080 canvas).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/canvas/SelectionOverlay.h"
#include "core/Guid.h"
#include "shell/canvas/SelectionAntsBitmap.h"

namespace zamo {
namespace {

constexpr uint32_t W = 8000, H = 6000;

// Blobs from two crossing waves: thousands of islands and holes.
const std::vector<uint8_t>& ComplexMask() {
    static const std::vector<uint8_t> mask = [] {
        std::vector<uint8_t> m(static_cast<size_t>(W) * H);
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                const double v = std::sin(x * 0.031) * std::cos(y * 0.027) + 0.6 * std::sin((x + 2.0 * y) * 0.0041);
                m[static_cast<size_t>(y) * W + x] = v > 0.35 ? 255 : 0;
            }
        return m;
    }();
    return mask;
}

const Guid& Document() {
    static const Guid id = Guid::NewGuid();
    return id;
}

void CountBorder(benchmark::State& state, const SelectionAntsBitmap& ants) {
    const std::span<const uint8_t> p = ants.Pixels();
    int64_t border = 0;
    for (size_t i = 3; i < p.size(); i += 4) border += p[i] != 0;
    state.counters["border_px"] = static_cast<double>(border);
}

void BM_AntsBuild(benchmark::State& state) {
    SelectionAntsBitmap ants;
    uint64_t generation = 0;
    const std::vector<uint8_t>& mask = ComplexMask();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ants.Ensure(Document(), ++generation, mask, W, H, false));
    }
}
BENCHMARK(BM_AntsBuild)->Unit(benchmark::kMillisecond);

void BM_AntsStep(benchmark::State& state) {
    SelectionAntsBitmap ants;
    ants.Ensure(Document(), 1, ComplexMask(), W, H, false);
    uint32_t offset = 0;
    for (auto _ : state) {
        ants.WriteDashes(++offset % 8);
        benchmark::DoNotOptimize(ants.Pixels().data());
    }
    CountBorder(state, ants);
}
BENCHMARK(BM_AntsStep)->Unit(benchmark::kMillisecond);

void BM_AntsRedrawFrame(benchmark::State& state) {
    SelectionAntsBitmap ants;
    ants.Ensure(Document(), 1, ComplexMask(), W, H, false);
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::gray);
    // The whole document fitted into the canvas, as at Fit zoom.
    const double scale = std::min(1920.0 / W, 1080.0 / H);
    const QRectF view((1920 - W * scale) / 2, (1080 - H * scale) / 2, W * scale, H * scale);
    uint32_t offset = 0;
    for (auto _ : state) {
        ants.WriteDashes(++offset % 8);
        QPainter p(&canvas);
        SelectionOverlay::DrawMask(p, ants.Pixels().data(), W, H, QRectF(0, 0, W, H), view);
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_AntsRedrawFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
