// Time per dab of the heavier brush styles at size 100, each drawing over the
// same spot of a half-transparent canvas with a seeded generator: the
// watercolour (up to 20 marks), spray (1000 dots of particle size 2 and 8),
// a rotated star (the stamp is built and turned per dab), a bristle path
// segment and the blender (a 3 x 3 box over a copy of its window). And a
// whole wet-paint stroke of 500 px at size 100 and spacing 0.25 (20 wet dabs,
// each with its snapshot and bilinear pickup) through the stroke pipeline.

#include <benchmark/benchmark.h>

#include "BenchCanvas.h"
#include "brush/Brng.h"
#include "brush/BrushStyles.h"
#include "brush/SprayBrush.h"
#include "brush/StrokeOps.h"
#include "brush/Xoshiro256StarStar.h"

namespace zamo {
namespace {

constexpr Rgba Colour{200, 60, 30, 255};
constexpr int32_t Side = 256;
constexpr float Centre = Side * 0.5f;
constexpr float Size = 100.0f;

// Runs draw(target) once per iteration over a half-transparent canvas.
template <typename Draw>
void Dabs(benchmark::State& state, Draw draw) {
    BenchCanvas canvas(Side, Side);
    const DabOps::DabTarget target = canvas.Target();
    Xoshiro256StarStar rng(17);
    Brng::Scoped(rng, [&](IRng& current) {
        for (auto _ : state) {
            draw(target, current);
            benchmark::ClobberMemory();
        }
    });
    state.SetItemsProcessed(state.iterations());
}

void Watercolor(benchmark::State& state) {
    Dabs(state, [](const DabOps::DabTarget& t, IRng& rng) {
        BrushStyles::DrawWatercolorBrushWithRng(t, Colour, false, Centre, Centre, Size, 1, 1, 0.6f, 1, rng);
    });
}

void Spray(benchmark::State& state) {
    const auto particle = static_cast<float>(state.range(0));
    Dabs(state, [&](const DabOps::DabTarget& t, IRng&) {
        SprayBrush::DrawSprayBrush(t, 1000, Colour, false, Centre, Centre, Size, particle, 1, 0.5f, 0.5f);
    });
}

void RotatedStar(benchmark::State& state) {
    Dabs(state, [](const DabOps::DabTarget& t, IRng&) {
        BrushStyles::DrawStarBrush(t, Colour, false, Centre, Centre, Size, 1, 0.8f, 0.8f, 0.6f, 0.5f, 1);
    });
}

void BristleSegment(benchmark::State& state) {
    Dabs(state, [](const DabOps::DabTarget& t, IRng&) {
        BrushStyles::DrawBristleSegment(t, Colour, false, Centre - 12, Centre, Centre + 12, Centre, Size, 1, 0.8f);
    });
}

void Blender(benchmark::State& state) {
    Dabs(state,
         [](const DabOps::DabTarget& t, IRng&) { BrushStyles::DrawBlenderBrush(t, Centre, Centre, Size, 1, 1); });
}

void WetPaintStroke(benchmark::State& state) {
    BrushTip tip;
    tip.Style = BrushStyle::WetPaint;
    tip.Size = Size;
    tip.Spacing = 0.25f;
    tip.WetnessDeposit = 0.6f;
    tip.PickupRate = 0.5f;
    tip.PigmentMix = 0.5f;
    tip.StreakPreservation = 0.5f;
    BenchCanvas canvas(700, 200);
    std::vector<uint8_t> wetness;
    const std::vector<Point3> points{{100, 100, 1}, {600, 100, 1}};
    StrokeOps::StrokeSettings c = StrokeOps::StrokeSettings::ForTip(tip);
    c.Target = canvas.Target();
    c.Points = points;
    c.Colour = Colour;
    StrokeOps::StrokeState cState;
    cState.WetnessMap = &wetness;
    for (auto _ : state) {
        // A fresh brush for every stroke.
        std::optional<WetPaintState> brush;
        cState.WetState = &brush;
        StrokeOps::DrawSpecializedStroke(c, cState);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Watercolor);
BENCHMARK(Spray)->Arg(2)->Arg(8);
BENCHMARK(RotatedStar);
BENCHMARK(BristleSegment);
BENCHMARK(Blender);
BENCHMARK(WetPaintStroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zamo
