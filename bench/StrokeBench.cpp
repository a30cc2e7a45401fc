// The stroke pipeline's own cost on top of the dab kernels (compare the
// 2000 px strokes here with Stroke2000AtSize100 of the dab benchmark): one
// whole stroke in a call, the same stroke as the 4 px segments of a live
// stroke, with and without dynamics, a stroke of tiny dabs where the pipeline
// dominates, the whole-stroke drawing primitive, and the flood fill.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchCanvas.h"
#include "brush/DrawOps.h"
#include "brush/StrokeOps.h"
#include "document/Layer.h"

namespace zamo {
namespace {

constexpr Rgba Colour{200, 60, 30, 255};

BrushTip Tip(float size, float spacing) {
    BrushTip tip;
    tip.Size = size;
    tip.Spacing = spacing;
    return tip;
}

StrokeOps::StrokeSettings Context(BenchCanvas& canvas, const BrushTip& tip, std::span<const Point3> points) {
    StrokeOps::StrokeSettings c = StrokeOps::StrokeSettings::ForTip(tip);
    c.Target = canvas.Target();
    c.Points = points;
    c.Colour = Colour;
    return c;
}

// 2000 px at size 100 and spacing 0.25: a dab every 25 px, 81 dabs, capped,
// over a layer whose alpha is the argument.
void WholeStroke2000AtSize100(benchmark::State& state) {
    BenchCanvas canvas(2200, 200, static_cast<uint8_t>(state.range(0)));
    const BrushTip tip = Tip(100, 0.25f);
    const std::vector<Point3> points{{100, 100, 1}, {2100, 100, 1}};
    StrokeOps::StrokeSettings c = Context(canvas, tip, points);
    StrokeOps::StrokeState cState;
    cState.StrokeCoverage = canvas.coverage;
    c.BaseSnapshot = std::span<const uint8_t>(canvas.base);
    for (auto _ : state) {
        StrokeOps::DrawSpecializedStroke(c, cState);
        benchmark::ClobberMemory();
    }
}

// The press and then one call per 4 px segment, as a live stroke arrives.
void LiveStroke(benchmark::State& state, const BrushTip& tip, uint8_t alpha) {
    BenchCanvas canvas(2200, 200, alpha);
    BuildUpState carry;
    std::vector<Point3> segment(2);
    int64_t calls = 0;
    for (auto _ : state) {
        carry.ResetForNewStroke();
        segment = {{100, 100, 1}, {100, 100, 1}};
        StrokeOps::StrokeSettings c = Context(canvas, tip, segment);
        StrokeOps::StrokeState cState;
        cState.Remainders = &carry;
        StrokeOps::DrawSpecializedStroke(c, cState);
        c.DrawFirstPoint = false;
        c.ElapsedSeconds = 0.004f;
        for (float x = 100; x < 2100; x += 4) {
            segment = {{x, 100, 0.8f}, {x + 4, 100, 0.8f}};
            c.Points = segment;
            c.DistanceSoFar = x - 100;
            StrokeOps::DrawSpecializedStroke(c, cState);
        }
        calls += 501;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(calls);
}

void LiveStroke2000AtSize100(benchmark::State& state) {
    LiveStroke(state, Tip(100, 0.25f), static_cast<uint8_t>(state.range(0)));
}

// Size and angle jitter, scatter copies and colour variation on every dab.
void LiveStroke2000WithDynamics(benchmark::State& state) {
    BrushTip tip = Tip(100, 0.25f);
    tip.ColorVariant = true;
    tip.VariantAmount = 0.3f;
    tip.RotationRandom = 0.2f;
    BrushShapeDynamics shape;
    shape.Enabled = true;
    shape.SizeDynamic.Jitter = 0.5f;
    shape.SizeDynamic.Control = 2;
    tip.ShapeDynamics = std::make_shared<const BrushShapeDynamics>(shape);
    BrushScattering scattering;
    scattering.Enabled = true;
    scattering.Count = 2;
    scattering.ScatterDynamic.Jitter = 0.5f;
    tip.Scattering = std::make_shared<const BrushScattering>(scattering);
    LiveStroke(state, tip, 128);
}

// 20,000 dabs of 2 px: what the pipeline costs per dab.
void TinyDabs(benchmark::State& state) {
    BenchCanvas canvas(2200, 200);
    const BrushTip tip = Tip(2, 0.05f);
    const std::vector<Point3> points{{100, 100, 1}, {2100, 100, 1}};
    const StrokeOps::StrokeSettings c = Context(canvas, tip, points);
    for (auto _ : state) {
        StrokeOps::DrawSpecializedStroke(c);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 20001);
}

void WholeStrokePrimitive2000AtSize100(benchmark::State& state) {
    BenchCanvas canvas(2200, 200);
    const BrushTip tip = Tip(100, 0.25f);
    const std::vector<Point3> points{{100, 100, 1}, {2100, 100, 1}};
    for (auto _ : state) {
        DrawOps::DrawBrushStroke(canvas.Target(), points, Colour, tip, false, canvas.coverage,
                                 std::span<const uint8_t>(canvas.base));
        benchmark::ClobberMemory();
    }
}

// A uniform square layer filled whole, alternating two colours.
void FloodFillUniform(benchmark::State& state) {
    const auto side = static_cast<uint32_t>(state.range(0));
    const std::shared_ptr<Layer> layer = Layer::NewTransparent("fill", side, side);
    bool odd = false;
    for (auto _ : state) {
        DrawOps::FloodFill(*layer, 0, 0, odd ? Rgba{0, 0, 0, 0} : Colour, 0, std::nullopt);
        odd = !odd;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

BENCHMARK(WholeStroke2000AtSize100)->Arg(0)->Arg(128)->Arg(255)->Unit(benchmark::kMillisecond);
BENCHMARK(LiveStroke2000AtSize100)->Arg(0)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(LiveStroke2000WithDynamics)->Unit(benchmark::kMillisecond);
BENCHMARK(TinyDabs)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeStrokePrimitive2000AtSize100)->Unit(benchmark::kMillisecond);
BENCHMARK(FloodFillUniform)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
