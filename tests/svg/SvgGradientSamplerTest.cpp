#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Simd.h"
#include "svg/SvgGradientSampler.h"

namespace zamo::svg {
namespace {

SvgGradientPaint Gradient(bool radial, SvgGradientUnits units, SvgGradientSpread spread, size_t stops) {
    SvgGradientPaint g;
    g.IsRadial = radial;
    g.Units = units;
    g.Spread = spread;
    std::vector<SvgGradientStop> list;
    for (size_t i = 0; i < stops; ++i) {
        const auto v = static_cast<uint8_t>(i * 97 + 20);
        list.push_back({stops == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(stops - 1),
                        MakeColor(v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v * 3),
                                  static_cast<uint8_t>(i % 2 ? 90 : 255))});
    }
    g.Stops = MakeList(std::move(list));
    return g;
}

// A row of the sampler is its points one by one, mapped to user space as the
// rasteriser maps pixel centres: for linear and radial gradients in both
// units, with and without a gradient transform, every spread, tabulated or
// not, the cases that give a constant parameter (no length, no radius, a
// focal circle that touches the end circle), radial cones whose pixels take
// either root or none, circles whose term a is a power of two, rows of every length up to
// three groups of lanes, at both levels.
TEST(SvgGradientSamplerTest, RowsGiveTheColoursOfTheirPixelsOneByOne) {
    struct Case {
        std::string Name;
        SvgGradientPaint Paint;
        SvgMatrix ToUser;
    };
    const SvgMatrix skewed{0.8f, 0.3f, -0.25f, 1.1f, -40.5f, 13.25f};
    const SvgMatrix scaled{1.0f / 3.0f, 0, 0, 0.125f, 0.1f, -2};
    std::vector<Case> cases;
    for (const auto spread : {SvgGradientSpread::Pad, SvgGradientSpread::Repeat, SvgGradientSpread::Reflect}) {
        auto linear = Gradient(false, SvgGradientUnits::UserSpaceOnUse, spread, 3);
        linear.X1 = 10, linear.Y1 = -5, linear.X2 = 37.5f, linear.Y2 = 20;
        cases.push_back({"linear user", linear, SvgMatrix::Identity()});
        cases.push_back({"linear user skewed", linear, skewed});
        auto box = Gradient(false, SvgGradientUnits::ObjectBoundingBox, spread, 4);
        box.X1 = 0.1f, box.X2 = 0.35f, box.Y2 = 0.6f;
        cases.push_back({"linear box", box, scaled});
        box.Transform = SvgMatrix::Rotation(30, 0, 0);
        cases.push_back({"linear box rotated", box, skewed});
        linear.Transform = SvgMatrix{1.5f, 0.2f, 0.1f, 0.7f, 3, -4};
        cases.push_back({"linear user transformed", linear, scaled});
        // Parameters in the millions and billions, past whole floats.
        auto steep = Gradient(false, SvgGradientUnits::UserSpaceOnUse, spread, 3);
        steep.X2 = 4e-5f;
        cases.push_back({"linear user steep", steep, SvgMatrix{1000, 0, 0, 1000, -4e4f, 0}});
        auto radial = Gradient(true, SvgGradientUnits::UserSpaceOnUse, spread, 3);
        radial.Cx = 20, radial.Cy = 10, radial.R = 25, radial.Fx = 30, radial.Fy = 4, radial.Fr = 3;
        cases.push_back({"radial user", radial, SvgMatrix::Identity()});
        cases.push_back({"radial user skewed", radial, skewed});
        radial.Fx = 90;
        cases.push_back({"radial focus moved in", radial, skewed});
        // A focal circle larger than the end circle: the smaller root where
        // the larger one's circle would have a negative radius, none outside.
        radial.Fx = 24, radial.Fr = 40;
        cases.push_back({"radial focal circle larger", radial, skewed});
        auto centred = Gradient(true, SvgGradientUnits::ObjectBoundingBox, spread, 2);
        // The focus at the centre: the circles' term a is -1/4, by whose
        // inverse the roots are taken.
        cases.push_back({"radial box, focus at the centre", centred, scaled});
        centred.Fr = 0.2f;
        centred.Fx = 0.6f;
        cases.push_back({"radial box, ellipses on a box that is not square", centred, scaled});
        centred.Fx = 0.5f;
        centred.Fr = 0.5f;
        cases.push_back({"radial box, focal circle on the end circle", centred, scaled});
        centred.Fr = 0.1f;
        centred.Fx = 0.3f;
        centred.Transform = SvgMatrix{0.9f, 0.4f, -0.4f, 0.9f, 0.1f, 0};
        cases.push_back({"radial box transformed", centred, skewed});
    }
    auto flat = Gradient(false, SvgGradientUnits::UserSpaceOnUse, SvgGradientSpread::Pad, 2);
    flat.X2 = 0;
    cases.push_back({"linear without length", flat, skewed});
    auto point = Gradient(true, SvgGradientUnits::UserSpaceOnUse, SvgGradientSpread::Pad, 2);
    point.R = 0;
    cases.push_back({"radial without radius", point, skewed});
    cases.push_back({"one stop", Gradient(false, SvgGradientUnits::UserSpaceOnUse, SvgGradientSpread::Pad, 1), skewed});
    cases.push_back({"no stops", Gradient(false, SvgGradientUnits::UserSpaceOnUse, SvgGradientSpread::Pad, 0), skewed});

    const SvgBounds bounds{-12.5f, 3, 61, 47.25f};
    for (const Case& c : cases) {
        for (const uint64_t pixels : {uint64_t{0}, uint64_t{1} << 20}) {
            const SvgGradientSampler sampler(c.Paint, bounds, pixels);
            for (const SimdLevel level : {SimdLevel::Baseline, DetectedSimdLevel()}) {
                const ScopedSimdLevel pin(level);
                for (const int32_t y : {-7, 0, 19, 64}) {
                    for (size_t count = 0; count <= 25; ++count) {
                        const int32_t x = -9 + static_cast<int32_t>(count) * 3;
                        std::vector<Rgba> row(count);
                        sampler.Row(c.ToUser, x, y, count, row.data());
                        for (size_t k = 0; k < count; ++k) {
                            const SvgPoint p = c.ToUser.Apply(
                                {static_cast<float>(x + static_cast<int32_t>(k)) + 0.5f, static_cast<float>(y) + 0.5f});
                            ASSERT_EQ(row[k], sampler.At(p.X, p.Y))
                                << c.Name << ", spread " << static_cast<int>(c.Paint.Spread) << ", table "
                                << (pixels != 0) << ", level " << static_cast<int>(level) << ", pixel " << k << " of "
                                << count << " at " << x << ", " << y;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zamo::svg
