// The SVG edit mode's interactive geometry: a boolean union of two
// 10,000-point paths, and picking the object under the pointer in a scene
// of 10,000 shapes (one query per pointer move).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SvgPathTestUtil.h"
#include "svg/PathBooleanOps.h"
#include "svg/SvgSceneHitTest.h"

namespace {

using namespace zamo::svg;

// Both rings are built once before the loop, so the time reported covers the union alone, and
// every iteration works on the same a and b.
void BM_BooleanUnion(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto a = test::WavyRing(0, n), b = test::WavyRing(700, n);
    for (auto _ : state) {
        // Declared inside the loop so that each call starts without a reason left over from the
        // one before.
        std::optional<std::string> reason;
        auto result = PathBooleanOps::Apply(a, b, SvgBooleanOp::Union, reason);
        benchmark::DoNotOptimize(result);
    }
    // Each of the two rings is asked for n, so the argument 10000 is reported as 20000.
    state.counters["points"] = 2.0 * n;
}
BENCHMARK(BM_BooleanUnion)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 100 groups of 100 shapes (rects, circles and 8-node paths) on a grid.
SvgScenePtr Scene() {
    std::vector<SvgNodePtr> groups;
    for (int g = 0; g < 100; ++g) {
        std::vector<SvgNodePtr> shapes;
        for (int i = 0; i < 100; ++i) {
            // The remainder picks the column and the integer division the row, first of the group,
            // then of the shape in it. For g = 23 and i = 47 that is x = 3 * 1000 + 7 * 100 = 3700
            // and y = 2 * 1000 + 4 * 100 = 2400.
            const float x = static_cast<float>((g % 10) * 1000 + (i % 10) * 100);
            const float y = static_cast<float>((g / 10) * 1000 + (i / 10) * 100);
            // A group gets 34 rects, 33 circles and 33 paths, interleaved. Each shape's geometry
            // ends within 80 units of its cell's corner, so the 100 unit cells keep neighbours
            // from overlapping.
            if (i % 3 == 0) {
                auto r = std::make_shared<SvgRectSceneNode>();
                r->X = x, r->Y = y, r->Width = 80, r->Height = 60;
                shapes.push_back(r);
            } else if (i % 3 == 1) {
                auto c = std::make_shared<SvgCircleSceneNode>();
                c->CenterX = x + 40, c->CenterY = y + 40, c->Radius = 35;
                shapes.push_back(c);
            } else {
                std::vector<SvgPathNode> nodes;
                for (int k = 0; k < 8; ++k) {
                    // Steps of 45 degrees on a circle of radius 38: k = 0 lands at (78, 40) in the
                    // cell, k = 2 at (40, 78).
                    const double a = k * M_PI / 4;
                    nodes.push_back(SvgPathNode::Corner(x + 40 + static_cast<float>(38 * std::cos(a)),
                                                        y + 40 + static_cast<float>(38 * std::sin(a))));
                }
                SvgSubPath s;
                s.Nodes = MakeList(std::move(nodes));
                // The last corner does not repeat the first, so the flag is what closes the
                // octagon.
                s.Closed = true;
                auto doc = std::make_shared<SvgPathDocument>();
                doc->SubPaths = MakeList(std::vector<SvgSubPath>{s});
                auto p = std::make_shared<SvgPathSceneNode>();
                p->Path = doc;
                shapes.push_back(p);
            }
        }
        auto group = std::make_shared<SvgGroupSceneNode>();
        group->Children = MakeList(std::move(shapes));
        groups.push_back(group);
    }
    auto scene = std::make_shared<SvgSceneDocument>();
    auto root = std::make_shared<SvgGroupSceneNode>();
    root->Children = MakeList(std::move(groups));
    scene->Root = root;
    return scene;
}

void BM_SceneHitTest(benchmark::State& state) {
    // Building the 10,000 shapes stays outside the timed loop.
    const SvgScenePtr scene = Scene();
    int k = 0;
    for (auto _ : state) {
        const SvgPoint p{static_cast<float>((k * 7919) % 10000), static_cast<float>((k * 104729) % 10000)};
        ++k;
        benchmark::DoNotOptimize(SvgSceneHitTest::HitTestObject(scene, p, 2));
    }
}
BENCHMARK(BM_SceneHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
