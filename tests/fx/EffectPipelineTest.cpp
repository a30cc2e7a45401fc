#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "composite/BlendOps.h"
#include "composite/CompositeOps.h"
#include "composite/CompositeServices.h"
#include "core/Errors.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "fx/EffectGenerators.h"
#include "fx/EffectPipeline.h"
#include "fx/EmbossRelief.h"
#include "fx/FxHelpers.h"
#include "fx/FxTestSupport.h"
#include "fx/LayerEffectRenderer.h"

namespace zamo {
namespace {

using fxtest::AlphaOf;
using fxtest::Effect;
using fxtest::List;
using fxtest::RectMask;
using fxtest::RgbaOf;

constexpr int W = 30, H = 30;
constexpr Rgba Red{255, 0, 0, 255};

std::vector<uint8_t> Square() { return RgbaOf(RectMask(W, H, 10, 10, 20, 20), Red); }

std::vector<uint8_t> Core(const std::vector<uint8_t>& pixels, const EffectList& effects, float fill = 1) {
    return EffectPipeline::ApplyLayerEffectsCore(pixels, W, H, effects, false, false, fill, nullptr);
}

TEST(EffectPipelineTest, OnlyEffectsThatReadTheLayerNearbyHaveARegionReach) {
    auto sized = [](const char* kind, float size) { return Effect(kind, [=](LayerEffect& e) { e.SetSize(size); }); };
    auto gradient = std::make_shared<const GradientDef>(GradientDef::BlackToWhite(0));
    const struct {
        const char* Name;
        EffectList Effects;
        bool Local;
    } cases[] = {
        {"none", {}, true},
        {"shadow, glow, colour stroke, overlay, bevel",
         List({sized("DropShadow", 50), sized("OuterGlow", 20), sized("Stroke", 10), Effect("ColorOverlay"),
               sized("BevelEmboss", 20), sized("InnerShadow", 5)}),
         true},
        {"outer glow in a gradient", List({Effect("OuterGlow", [&](LayerEffect& e) { e.SetGradient(gradient); })}),
         true},
        {"inner glow in a gradient", List({Effect("InnerGlow", [&](LayerEffect& e) { e.SetGradient(gradient); })}),
         false},
        {"pattern overlay", List({Effect("PatternOverlay")}), false},
        {"gradient overlay", List({Effect("GradientOverlay")}), false},
        {"gradient stroke", List({Effect("Stroke", [](LayerEffect& e) { e.SetFillType(StrokeFillType::Gradient); })}),
         false},
        {"textured bevel", List({Effect("BevelEmboss", [](LayerEffect& e) { e.SetUseTexture(true); })}), false},
        {"satin", List({Effect("Satin")}), false},
        {"extrusion", List({Effect("Extrude3D")}), false},
        {"dissolving shadow", List({Effect("DropShadow", [](LayerEffect& e) { e.SetBlendMode(BlendMode::Dissolve); })}),
         false},
        {"bevel dissolving its shadow",
         List({Effect("BevelEmboss", [](LayerEffect& e) { e.SetShadowBlend(BlendMode::Dissolve); })}), false},
        {"unmeasurable size", List({sized("DropShadow", NAN)}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(EffectPipeline::RegionReach(c.Effects).has_value(), c.Local);
    }
    // A disabled effect does not count, and a larger blur reaches farther.
    auto off = Effect("PatternOverlay");
    off->SetEnabled(false);
    EXPECT_EQ(EffectPipeline::RegionReach(List({off})), 0);
    EXPECT_GT(*EffectPipeline::RegionReach(List({sized("DropShadow", 50)})),
              *EffectPipeline::RegionReach(List({sized("DropShadow", 5)})) + 40);
}

// A drop shadow and an outer glow drawn without the layer are the surfaces
// the expanded pass puts behind it, over a soft-edged layer, within a
// wanted window, from a shape; any other enabled effect is refused.
TEST(EffectPipelineTest, AShadowAndAGlowDrawnAloneAreTheSurfacesBehindTheLayer) {
    std::vector<uint8_t> soft = RectMask(W, H, 8, 6, 22, 24);
    for (int x = 8; x < 22; ++x) soft[static_cast<size_t>(x + W * 6)] = static_cast<uint8_t>(20 * (x - 7));
    const std::vector<uint8_t> pixels = RgbaOf(soft, Red), shape = RectMask(W, H, 4, 4, 16, 26, 200);
    auto shadow = Effect("DropShadow", [](LayerEffect& e) {
        e.SetSize(6);
        e.SetDistance(4);
        e.SetSpread(20);
        e.SetOpacity(0.6f);
    });
    auto glow = Effect("OuterGlow", [](LayerEffect& e) {
        e.SetSize(5);
        e.SetBlendMode(BlendMode::Multiply);
    });
    auto stroke = Effect("Stroke");
    stroke->SetEnabled(false);
    const EffectPadding padding{9, 7, 11, 12};
    const struct {
        const char* Name;
        EffectList Effects;
        std::optional<PixelRect> Wanted;
        bool Shaped;
        float Fill;
    } cases[] = {
        {"shadow and glow", List({shadow, glow, stroke}), std::nullopt, false, 1.0f},
        {"glow within a window", List({glow}), PixelRect{12, 10, 40, 30}, false, 0.5f},
        {"shadow of a shape", List({shadow}), PixelRect{0, 0, 20, 49}, true, 1.0f},
        {"glow of a shape at part fill", List({shadow, glow}), std::nullopt, true, 0.7f},
        {"glow at no fill", List({glow}), std::nullopt, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::span<const uint8_t> measured =
            c.Shaped ? std::span<const uint8_t>(shape) : std::span<const uint8_t>();
        std::vector<BehindStyleSurface> expected;
        EffectPipeline::ApplyLayerEffectsExpanded(pixels, W, H, c.Effects, padding, LayerFill(c.Fill), std::nullopt,
                                                  false, &expected, c.Wanted, measured);
        const std::vector<BehindStyleSurface> alone =
            EffectPipeline::ShadowAndGlowSurfaces(pixels, W, H, c.Effects, padding, c.Fill, c.Wanted, measured);
        ASSERT_EQ(alone.size(), expected.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            EXPECT_TRUE(alone[i].Pixels == expected[i].Pixels) << "surface " << i;
            EXPECT_EQ(alone[i].BlendMode, expected[i].BlendMode);
            EXPECT_EQ(alone[i].Opacity, expected[i].Opacity);
        }
    }
    EXPECT_THROW(EffectPipeline::ShadowAndGlowSurfaces(pixels, W, H, List({shadow, Effect("Stroke")}), padding, 1.0f),
                 ArgumentError);
}

TEST(EffectPipelineTest, WithoutEffectsOnlyTheFillOpacityApplies) {
    std::vector<uint8_t> pixels = Square();
    pixels[3] = 1;
    EXPECT_EQ(Core(pixels, {}), pixels);
    const auto faded = Core(pixels, {}, 0.5f);
    EXPECT_EQ(faded[4 * (15 + W * 15) + 3], 128);
    EXPECT_EQ(faded[3], 0);
    auto disabled = Effect("DropShadow", [](LayerEffect& e) { e.SetSize(5); });
    disabled->SetEnabled(false);
    pixels[0] = 77;
    pixels[3] = 0;
    std::vector<uint8_t> expected = pixels;
    expected[0] = 0;  // transparent pixels come back as transparent black
    EXPECT_EQ(Core(pixels, List({disabled})), expected);
    EXPECT_EQ(Core(Square(), List({Effect("stroke"), Effect("Drop Shadow")})), Square());
}

// A Normal colour overlay at 80 % over a layer whose fill opacity hides part
// of it: the overlay shows by its own opacity, the content by what is left.
// With the interior effects blended as a group the overlay is mixed into the
// content at full fill and faded with it.
TEST(EffectPipelineTest, ANormalOverlayShowsByItsOpacityOverAFadedFill) {
    auto overlay = Effect("ColorOverlay", [](LayerEffect& e) {
        e.SetColor(Rgba{0, 0, 255, 255});
        e.SetOpacity(0.8f);
    });
    const size_t inside = 4 * (15 + W * 15), outside = 4 * (2 + W * 2);
    const struct {
        float Fill;
        bool InteriorAsGroup;
        int Alpha, Red, Blue;
    } cases[] = {
        {1.0f, false, 255, 51, 204},  // the colours mix; the shape keeps its alpha
        {0.0f, false, 204, 0, 255},   // only the overlay, at its opacity
        {0.5f, false, 230, 28, 227},  // 0.8 + 0.5 x 0.2 of the shape shows
        {1.0f, true, 255, 51, 204},   // at full fill the option changes nothing
        {0.5f, true, 128, 51, 204},   // the mix of full fill, half faded
        {0.0f, true, 0, 0, 0},        // nothing shows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Fill << (c.InteriorAsGroup ? " as a group" : ""));
        const auto out = EffectPipeline::ApplyLayerEffectsCore(Square(), W, H, List({overlay}), false, false,
                                                               LayerFill(c.Fill, c.InteriorAsGroup), nullptr);
        EXPECT_EQ(out[inside + 3], c.Alpha);
        EXPECT_NEAR(out[inside], c.Red, 1);
        EXPECT_NEAR(out[inside + 2], c.Blue, 1);
        EXPECT_EQ(out[outside + 3], 0);
    }
}

// Blending the interior effects as a group fades the overlays, satin and
// inner glow with the content; an inner shadow and a stroke are drawn as
// without the option.
TEST(EffectPipelineTest, OnlyInteriorEffectsFadeWithTheContentAsAGroup) {
    const struct {
        std::shared_ptr<LayerEffect> Effect;
        bool Interior;
    } cases[] = {
        {Effect("ColorOverlay",
                [](LayerEffect& e) {
                    e.SetColor(Rgba{0, 0, 255, 255});
                }),
         true},
        {Effect("Satin",
                [](LayerEffect& e) {
                    e.SetColor(Rgba{0, 0, 255, 255});
                }),
         true},
        {Effect("InnerGlow",
                [](LayerEffect& e) {
                    e.SetColor(Rgba{0, 0, 255, 255});
                    e.SetSize(4);
                }),
         true},
        {Effect("InnerShadow", [](LayerEffect& e) { e.SetSize(3); }), false},
        {Effect("Stroke", [](LayerEffect& e) { e.SetPosition(StrokePosition::Inside); }), false},
        {Effect("Stroke", [](LayerEffect& e) { e.SetPosition(StrokePosition::Outside); }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Effect->Kind());
        const auto apart = Core(Square(), List({c.Effect}), 0.5f);
        const auto grouped = EffectPipeline::ApplyLayerEffectsCore(Square(), W, H, List({c.Effect}), false, false,
                                                                   LayerFill(0.5f, true), nullptr);
        EXPECT_EQ(grouped != apart, c.Interior);
        if (c.Interior) {
            EXPECT_EQ(grouped[4 * (15 + W * 15) + 3], 128) << "faded with the content";
        }
    }
}

TEST(EffectPipelineTest, OnlyTheFirstEnabledEffectOfAKindDraws) {
    auto down = [](float distance) {
        return Effect("DropShadow", [distance](LayerEffect& e) {
            e.SetAngle(90);
            e.SetDistance(distance);
        });
    };
    auto first = down(3), second = down(6);
    const auto both = Core(Square(), List({first, second}));
    EXPECT_EQ(both, Core(Square(), List({first})));
    first->SetEnabled(false);
    EXPECT_EQ(Core(Square(), List({first, second})), Core(Square(), List({second})));
    EXPECT_EQ(AlphaOf(Core(Square(), List({second})))[15 + W * 25], 255);
}

TEST(EffectPipelineTest, OverlaysBlendAsTheirModesDo) {
    const auto overlay = Effect("ColorOverlay", [](LayerEffect& e) {
        e.SetColor({0, 0, 255, 255});
        e.SetOpacity(0.5f);
    });
    const auto normal = Core(Square(), List({overlay}));
    EXPECT_EQ((std::vector<uint8_t>(normal.begin() + 4 * (15 + W * 15), normal.begin() + 4 * (15 + W * 15) + 4)),
              (std::vector<uint8_t>{128, 0, 128, 255}));
    // At fill 0 the overlay still shows at the layer's unfaded alpha.
    overlay->SetOpacity(1);
    EXPECT_EQ(Core(Square(), List({overlay}), 0)[4 * (15 + W * 15) + 3], 255);
    // Other modes are the blend of the overlay pixel over the layer pixel.
    overlay->SetBlendMode(BlendMode::Multiply);
    overlay->SetOpacity(0.7f);
    std::vector<uint8_t> soft = Square();
    soft[4 * (12 + W * 12) + 3] = 140;
    const auto multiplied = Core(soft, List({overlay}));
    std::vector<uint8_t> expected(4);
    BlendOps::BlendPixelsInto(std::span(soft).subspan(4 * (12 + W * 12), 4), std::vector<uint8_t>{0, 0, 255, 140},
                              BlendMode::Multiply, nullptr, 0.7f, expected);
    EXPECT_EQ(
        (std::vector<uint8_t>(multiplied.begin() + 4 * (12 + W * 12), multiplied.begin() + 4 * (12 + W * 12) + 4)),
        expected);
    EXPECT_EQ(Core(Square(), List({Effect("GradientOverlay")})), Square()) << "no gradient, nothing drawn";
    const auto pattern = Core(Square(), List({Effect("PatternOverlay")}));
    EXPECT_EQ(pattern[4 * (15 + W * 15)], 128);
}

TEST(EffectPipelineTest, ExtrusionWithATransparentColourIsWhite) {
    const auto extrude = Effect("Extrude3D", [](LayerEffect& e) {
        e.SetColor({10, 20, 30, 0});
        e.SetDepth(3);
    });
    const auto out = Core(Square(), List({extrude}));
    EXPECT_EQ(out[4 * (9 + W * 15)], 255);
    EXPECT_EQ(out[4 * (9 + W * 15) + 1], 255);
}

EffectPadding Padding(std::shared_ptr<LayerEffect> effect) {
    return EffectPipeline::CalculateEffectPadding(List({std::move(effect)}));
}

TEST(EffectPipelineTest, PaddingOfEachKind) {
    auto shadow = [](float angle, float distance, float size) {
        return Effect("DropShadow", [=](LayerEffect& e) {
            e.SetAngle(angle);
            e.SetDistance(distance);
            e.SetSize(size);
        });
    };
    auto stroke = [](StrokePosition position, float size) {
        return Effect("Stroke", [=](LayerEffect& e) {
            e.SetPosition(position);
            e.SetSize(size);
        });
    };
    auto bevel = [](BevelStyle style, float size, float soften) {
        return Effect("BevelEmboss", [=](LayerEffect& e) {
            e.SetStyle(style);
            e.SetSize(size);
            e.SetSoften(soften);
        });
    };
    auto glow = [](float size) { return Effect("OuterGlow", [=](LayerEffect& e) { e.SetSize(size); }); };
    struct Case {
        std::shared_ptr<LayerEffect> Effect;
        EffectPadding Expected;
    };
    const std::vector<Case> cases{
        {shadow(90, 10, 5), {5, 0, 5, 15}},
        {shadow(0, 0, 0), {0, 0, 0, 0}},
        {shadow(0, 0, 1), {1, 1, 1, 1}},
        {shadow(0, 100000, 0), {4096, 0, 0, 0}},
        {glow(1), {4, 4, 4, 4}},
        {glow(10), {8, 8, 8, 8}},
        {stroke(StrokePosition::Center, 3), {3, 3, 3, 3}},
        {stroke(StrokePosition::Outside, 3), {4, 4, 4, 4}},
        {stroke(StrokePosition::Inside, 3), {0, 0, 0, 0}},
        {bevel(BevelStyle::OuterBevel, 10, 2.5f), {14, 14, 14, 14}},
        {bevel(BevelStyle::InnerBevel, 10, 2.5f), {0, 0, 0, 0}},
        {Effect("Extrude3D", [](LayerEffect& e) { e.SetDepth(10); }), {10, 0, 0, 0}},
        {Effect("InnerShadow", [](LayerEffect& e) { e.SetSize(50); }), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Padding(c.Effect), c.Expected) << c.Effect->Kind();
    EXPECT_EQ(EffectPipeline::CalculateEffectPadding(
                  List({bevel(BevelStyle::StrokeEmboss, 2, 0), stroke(StrokePosition::Inside, 8)})),
              (EffectPadding{9, 9, 9, 9}));
    // Sizes from files are held to what the editor offers: a glow of a
    // billion pixels pads like one of 250.
    EXPECT_EQ(Padding(glow(1e9f)), Padding(glow(250)));
}

TEST(EffectPipelineTest, PaddingRefusesBadValues) {
    auto expectError = [](std::shared_ptr<LayerEffect> effect, const char* param, const char* message) {
        try {
            Padding(std::move(effect));
            ADD_FAILURE() << param;
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), param);
            EXPECT_STREQ(e.what(), message);
        }
    };
    expectError(Effect("DropShadow", [](LayerEffect& e) { e.SetDistance(-1); }), "Distance",
                "Effect distances and radii must be non-negative.");
    expectError(Effect("DropShadow", [](LayerEffect& e) { e.SetAngle(std::nanf("")); }), "Angle",
                "Effect values must be finite.");
    expectError(Effect("OuterGlow", [](LayerEffect& e) { e.SetSize(-2); }), "Size",
                "Effect distances and radii must be non-negative.");
    EXPECT_EQ(EffectPipeline::CheckedNonNegativeSupport(5000), 4096);
    EXPECT_EQ(EffectPipeline::CheckedNonNegativeSupport(-3), 0);
    EXPECT_EQ(EffectPipeline::NonNegativeCeiling(2.1f), 3);
    EXPECT_EQ(EffectPipeline::NonNegativeCeiling(0), 0);
    EXPECT_THROW(EffectPipeline::CheckedRoundToInt(3e9f), OverflowError);
}

// The outer half of a centre stroke is drawn once: as strong over a clear
// pixel within the layer's rectangle as beyond it.
TEST(EffectPipelineTest, ACentreStrokesOuterHalfIsAsStrongWithinTheLayerAsBeyondIt) {
    // Content filling columns 2 to 9 of a 10 x 10 layer: clear on its left
    // within the layer, reaching its right side.
    const std::vector<uint8_t> pixels = RgbaOf(RectMask(10, 10, 2, 0, 10, 10), Red);
    const LayerEffectRenderer renderer;
    for (const float size : {1.0f, 3.0f}) {
        const auto centre = List({Effect("Stroke", [&](LayerEffect& e) {
            e.SetPosition(StrokePosition::Center);
            e.SetSize(size);
            e.SetColor({0, 0, 255, 255});
        })});
        const EffectPadding padding = renderer.CalculateEffectPadding(centre);
        const auto out =
            renderer.ApplyLayerEffectsExpanded(pixels, 10, 10, centre, padding, 1, std::nullopt, false, nullptr);
        const int pw = 10 + padding.Left + padding.Right;
        auto alphaAt = [&](int x) {
            return out[4 * static_cast<size_t>(padding.Left + x + pw * (padding.Top + 5)) + 3];
        };
        ASSERT_GE(padding.Right, 1);
        for (int d = 1; d <= std::min(2, padding.Right); ++d)
            EXPECT_EQ(alphaAt(2 - d), alphaAt(9 + d)) << "size " << size << ", " << d << " pixel(s) out";
        EXPECT_EQ(alphaAt(1), size == 1.0f ? 128 : 255) << size;
    }
}

// A drop shadow the layer knocks out is cut away under the layer's outside
// stroke as well as under its content, as far as the stroke covers each
// pixel: a stroke below full opacity, or a gradient stroke whose gradient is
// half transparent, shows what lies behind the layer through it, not the
// shadow. A shadow that is not knocked out shows through.
TEST(EffectPipelineTest, AKnockedOutShadowDoesNotShowThroughTheOutsideStroke) {
    const std::vector<uint8_t> pixels = RgbaOf(RectMask(10, 10, 3, 3, 7, 7), Red);
    const LayerEffectRenderer renderer;
    auto halfClear = std::make_shared<GradientDef>();
    halfClear->ColorStops = {{0, {0, 0, 255, 255}}, {4096, {0, 0, 255, 255}}};
    halfClear->TransparencyStops = {{0, 128}, {4096, 128}};
    const struct {
        const char* Name;
        std::function<void(LayerEffect&)> Fill;
    } strokes[] = {
        {"colour at half opacity",
         [](LayerEffect& e) {
             e.SetOpacity(0.5f);
             e.SetColor({0, 0, 255, 255});
         }},
        {"half transparent gradient",
         [&](LayerEffect& e) {
             e.SetOpacity(1.0f);
             e.SetFillType(StrokeFillType::Gradient);
             e.SetGradient(halfClear);
         }},
    };
    for (const auto& stroke : strokes)
        for (const bool knockOut : {true, false}) {
            SCOPED_TRACE(stroke.Name);
            const auto effects = List({Effect("DropShadow",
                                              [&](LayerEffect& e) {
                                                  e.SetDistance(0);
                                                  e.SetSpread(100);
                                                  e.SetSize(3);
                                                  e.SetKnockOut(knockOut);
                                              }),
                                       Effect("Stroke", [&](LayerEffect& e) {
                                           e.SetPosition(StrokePosition::Outside);
                                           e.SetSize(2);
                                           stroke.Fill(e);
                                       })});
            const EffectPadding padding = renderer.CalculateEffectPadding(effects);
            const auto out =
                renderer.ApplyLayerEffectsExpanded(pixels, 10, 10, effects, padding, 1, std::nullopt, false, nullptr);
            const int pw = 10 + padding.Left + padding.Right;
            // One pixel left of the content, under the whole stroke and shadow.
            const uint8_t* px = out.data() + 4 * static_cast<size_t>(padding.Left + 2 + pw * (padding.Top + 5));
            if (knockOut) {
                EXPECT_EQ(px[3], 128) << "the half-opaque stroke alone";
                EXPECT_EQ(px[2], 255);
            } else {
                EXPECT_EQ(px[3], 255) << "the stroke over the shadow";
                EXPECT_EQ(px[2], 128);
            }
        }
}

TEST(EffectPipelineTest, ExpandedPassPlacesTheLayerAndWhatReachesBeyondIt) {
    const auto pixels = Square();
    const LayerEffectRenderer renderer;
    EXPECT_EQ(renderer.ApplyLayerEffectsExpanded(pixels, W, H, {}, {}, 1, std::nullopt, false, nullptr), pixels);
    // A centre stroke of 3 reaches 3 pixels out of a layer filled to its edge.
    const std::vector<uint8_t> full = RgbaOf(std::vector<uint8_t>(100, 255), Red);
    const auto centre = List({Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Center);
        e.SetSize(3);
        e.SetColor({0, 0, 255, 255});
    })});
    const EffectPadding padding = renderer.CalculateEffectPadding(centre);
    const auto out = renderer.ApplyLayerEffectsExpanded(full, 10, 10, centre, padding, 1, std::nullopt, false, nullptr);
    const int pw = 16;
    ASSERT_EQ(out.size(), static_cast<size_t>(pw * pw * 4));
    auto alphaAt = [&](int x, int y) { return out[4 * static_cast<size_t>(x + pw * y) + 3]; };
    EXPECT_EQ(alphaAt(2, 8), 255);
    EXPECT_EQ(alphaAt(1, 8), 128);
    EXPECT_EQ(alphaAt(0, 8), 0);
    EXPECT_EQ(out[4 * (8 + pw * 8)], 255) << "the layer inside";

    // With a behind list the shadow and glow come back separately.
    const auto behind = List({Effect("DropShadow", [](LayerEffect& e) { e.SetDistance(4); }),
                              Effect("OuterGlow", [](LayerEffect& e) { e.SetSize(4); })});
    const EffectPadding pad = renderer.CalculateEffectPadding(behind);
    std::vector<BehindStyleSurface> surfaces;
    const auto image = renderer.ApplyLayerEffectsExpanded(pixels, W, H, behind, pad, 1, std::nullopt, false, &surfaces);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].Pixels.size(), image.size());
    EXPECT_EQ(image, EffectPipeline::PadLayerPixels(pixels, W, H, pad));
    const auto drawn = renderer.ApplyLayerEffectsExpanded(pixels, W, H, behind, pad, 1, std::nullopt, false, nullptr);
    EXPECT_NE(drawn, image);

    try {
        renderer.ApplyLayerEffectsExpanded(pixels, W, H, {}, {}, 1, std::span(pixels).first(pixels.size() - 1), false,
                                           nullptr);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "The internal surface must exactly match the original layer dimensions.");
        EXPECT_EQ(e.ParamName(), "internalSurface");
    }
    EXPECT_THROW(EffectPipeline::PadLayerPixels(pixels, W, H, {-1, 0, 0, 0}), OverflowError);
    std::vector<uint8_t> surface(10);
    EXPECT_THROW(renderer.ApplyDeferredBevelTextures(surface, pixels, W, H, {}, 1, {}, std::nullopt, std::nullopt),
                 ArgumentError);
}

// A square whose fill fades from opaque at its left to clear at its right,
// stroked outside by 2 in green through the renderer. Measured on its pixels
// the stroke fills the clear half; measured on its shape it runs round the
// square and does not show through the faded fill.
TEST(EffectPipelineTest, AShapedLayersEffectsFollowItsShapeAndItsFillFadesWithinIt) {
    std::vector<uint8_t> pixels = Square();
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            pixels[4 * static_cast<size_t>(x + W * y) + 3] = static_cast<uint8_t>(255 - 28 * (x - 10));
    const std::vector<uint8_t> shape = RectMask(W, H, 10, 10, 20, 20);
    const auto stroke = List({Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Outside);
        e.SetSize(2);
        e.SetColor({0, 255, 0, 255});
    })});
    const LayerEffectRenderer renderer;
    const EffectPadding padding = renderer.CalculateEffectPadding(stroke);
    const int pw = W + padding.Left + padding.Right;
    auto at = [&](const std::vector<uint8_t>& image, int x, int y) {
        const size_t i = 4 * static_cast<size_t>(x + padding.Left + pw * (y + padding.Top));
        return std::array<int, 4>{image[i], image[i + 1], image[i + 2], image[i + 3]};
    };
    const auto shaped = renderer.ApplyShapedLayerEffectsExpanded(pixels, shape, W, H, stroke, padding, 1, std::nullopt,
                                                                 false, nullptr, std::nullopt);
    const auto byPixels =
        renderer.ApplyLayerEffectsExpanded(pixels, W, H, stroke, padding, 1, std::nullopt, false, nullptr);
    // Beyond the right edge, where the fill is clear, the stroke runs along the shape.
    EXPECT_EQ(at(shaped, 20, 15), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(shaped, 21, 15), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(shaped, 22, 15)[3], 0);
    // Inside, the faded fill shows over nothing: no green beneath it.
    EXPECT_EQ(at(shaped, 18, 15), (std::array<int, 4>{255, 0, 0, 31}));
    EXPECT_EQ(at(shaped, 12, 15), (std::array<int, 4>{255, 0, 0, 199}));
    // A rim pixel the shape half covers: the stroke fills the half beside it,
    // under a clear fill as under a whole one.
    std::vector<uint8_t> rimmed = shape, whole = pixels;
    for (int y = 10; y < 20; ++y) {
        rimmed[static_cast<size_t>(20 + W * y)] = 128;
        whole[4 * static_cast<size_t>(20 + W * y)] = 255;
        whole[4 * static_cast<size_t>(20 + W * y) + 3] = 128;
    }
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        const auto rim = renderer.ApplyShapedLayerEffectsExpanded(clear ? pixels : whole, rimmed, W, H, stroke, padding,
                                                                  1, std::nullopt, false, nullptr, std::nullopt);
        const std::array<int, 4> px = at(rim, 20, 15);
        EXPECT_NEAR(px[1], clear ? 255 : 127, 2);
        EXPECT_NEAR(px[3], clear ? 127 : 255, 2);
    }
    // Measured on the pixels the stroke fills the faint part of the square.
    EXPECT_GE(at(byPixels, 19, 15)[1], 250);
    EXPECT_EQ(at(byPixels, 22, 15)[3], 0);
    // The internal pass measures the shape too: an inside stroke of 2 lies
    // along the right edge however faint the fill is there.
    const auto inside = List({Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Inside);
        e.SetSize(2);
        e.SetColor({0, 255, 0, 255});
    })});
    const auto interior = renderer.ApplyShapedInternalLayerEffects(pixels, shape, W, H, inside, false, 1);
    EXPECT_EQ(interior[4 * static_cast<size_t>(19 + W * 15) + 1], 255);
    EXPECT_EQ(interior[4 * static_cast<size_t>(19 + W * 15) + 3], 255);
    EXPECT_EQ(interior[4 * static_cast<size_t>(15 + W * 15)], 255) << "the fill between the strokes";
    EXPECT_THROW(renderer.ApplyShapedInternalLayerEffects(pixels, std::span(shape).first(10), W, H, inside, false, 1),
                 ArgumentError);
}

TEST(EffectPipelineTest, APatternStrokePaintsItsPatternNotItsColour) {
    const LayerEffectRenderer renderer;
    const std::vector<uint8_t> full = RgbaOf(std::vector<uint8_t>(100, 255), Red);
    // Green and blue columns, one pixel each.
    const auto pattern =
        std::make_shared<const EffectPixelSource>(EffectPixelSource{{0, 255, 0, 255, 0, 0, 255, 255}, 2, 1});
    auto stroke = Effect("Stroke", [&](LayerEffect& e) {
        e.SetPosition(StrokePosition::Outside);
        e.SetSize(3);
        e.SetColor({255, 255, 0, 255});
        e.SetFillType(StrokeFillType::Pattern);
        e.SetPatternSource(pattern);
        e.SetScale(100);
    });
    const auto stroked = [&](const std::shared_ptr<LayerEffect>& effect) {
        const EffectPadding padding = renderer.CalculateEffectPadding(List({effect}));
        return renderer.ApplyLayerEffectsExpanded(full, 10, 10, List({effect}), padding, 1, std::nullopt, false,
                                                  nullptr);
    };
    const std::vector<uint8_t> out = stroked(stroke);
    const int pw = 18;
    ASSERT_EQ(out.size(), static_cast<size_t>(pw * pw * 4));
    const auto rgbAt = [&](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = image.data() + 4 * static_cast<size_t>(x + pw * y);
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // Across the band left of the layer the columns alternate.
    EXPECT_EQ(rgbAt(out, 2, 8), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(rgbAt(out, 3, 8), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(rgbAt(out, 8, 8), (Rgba{255, 0, 0, 255})) << "the layer inside";
    // The tiles lie where they fall on the layer whatever the margin: with
    // an odd one the column two pixels left of the layer is still green.
    const auto wide = renderer.ApplyLayerEffectsExpanded(full, 10, 10, List({stroke}), EffectPadding{5, 5, 5, 5}, 1,
                                                         std::nullopt, false, nullptr);
    for (const int x : {-3, -2, -1}) {
        const uint8_t* p = wide.data() + 4 * static_cast<size_t>(5 + x + 20 * 9);
        EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), x % 2 == 0 ? (Rgba{0, 255, 0, 255}) : (Rgba{0, 0, 255, 255})) << x;
    }
    // Without a usable pattern the band is mid grey, as a pattern overlay's
    // shape is; a colour stroke keeps its colour.
    stroke->SetPatternSource(nullptr);
    EXPECT_EQ(rgbAt(stroked(stroke), 3, 8), (Rgba{128, 128, 128, 255}));
    stroke->SetFillType(StrokeFillType::Color);
    EXPECT_EQ(rgbAt(stroked(stroke), 3, 8), (Rgba{255, 255, 0, 255}));
}

TEST(EffectPipelineTest, ADropShadowBeyondItsOwnMarginIsLeftOut) {
    // Angle 0 casts the shadow left; the margin towards it stops at 4096.
    struct Case {
        float Distance, Size;
        int32_t Width;
        bool Kept;
    };
    const Case cases[] = {
        {4200, 0, 100, false},  // lands at -4200..-4100, all left of -4096
        {4200, 0, 105, true},   // its right edge reaches -4095
        {4200, 25, 100, true},  // the blur's 25 pixels bring it in
        {30000, 250, 20000, false}, {30000, 250, 30000, true}, {12, 5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Distance << " " << c.Size << " " << c.Width);
        const auto shadow = Effect("DropShadow", [&](LayerEffect& e) {
            e.SetDistance(c.Distance);
            e.SetSize(c.Size);
        });
        const EffectList kept = EffectPipeline::ThatDrawOnLayer(List({shadow}), c.Width, 10);
        EXPECT_EQ(kept.size(), c.Kept ? 1u : 0u);
    }
    // Downwards (angle 90) it is the height that counts; other kinds, a
    // disabled shadow and one that cannot be measured stay for the rest of
    // the pipeline to judge.
    const auto down = Effect("DropShadow", [](LayerEffect& e) {
        e.SetAngle(90);
        e.SetDistance(5000);
    });
    EXPECT_EQ(EffectPipeline::ThatDrawOnLayer(List({down}), 10000, 10).size(), 0u);
    EXPECT_EQ(EffectPipeline::ThatDrawOnLayer(List({down}), 10, 1000).size(), 1u);
    auto disabled = Effect("DropShadow", [](LayerEffect& e) { e.SetDistance(30000); });
    disabled->SetEnabled(false);
    const auto broken = Effect("DropShadow", [](LayerEffect& e) { e.SetDistance(std::nanf("")); });
    const auto glow = Effect("OuterGlow", [](LayerEffect& e) { e.SetSize(250); });
    EXPECT_EQ(EffectPipeline::ThatDrawOnLayer(List({disabled, broken, glow}), 1, 1).size(), 3u);
}

TEST(EffectPipelineTest, ADropShadowsMarginStopsAtTheCanvas) {
    // Down 100 with a blur of size 10 (five passes of radius 3) it reaches
    // {15, 0, 15, 115}; the room is how far the canvas reaches past the
    // layer. Other effects keep their margin.
    const auto shadow = Effect("DropShadow", [](LayerEffect& e) {
        e.SetAngle(90);
        e.SetDistance(100);
        e.SetSize(10);
    });
    const auto stroke = Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Outside);
        e.SetSize(3);
    });
    struct Case {
        EffectPadding Room, Shadow, WithStroke;
    };
    const Case cases[] = {
        {{1000, 1000, 1000, 1000}, {15, 0, 15, 115}, {15, 4, 15, 115}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {4, 4, 4, 4}},
        {{2, 50, 7, 30}, {2, 0, 7, 30}, {4, 4, 7, 30}},
    };
    const LayerEffectRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Room.Left << " " << c.Room.Top << " " << c.Room.Right << " "
                                        << c.Room.Bottom);
        EXPECT_EQ(EffectPipeline::CalculateEffectPadding(List({shadow}), c.Room), c.Shadow);
        EXPECT_EQ(renderer.CalculateEffectPaddingWithin(List({shadow, stroke}), c.Room), c.WithStroke);
    }
    EXPECT_EQ(renderer.CalculateEffectPadding(List({shadow})), (EffectPadding{15, 0, 15, 115}));
}

TEST(EffectPipelineTest, AShadowOrExtrusionOffTheCanvasEdgeCompositesAsOnALargerCanvas) {
    // An 8 x 8 layer near the edges of a 64 x 64 canvas, its shadow or its
    // extrusion running off them (or wholly off the canvas): the canvas shows
    // what the same part of a canvas 100 pixels larger all round shows, and
    // the layer's effect image is no larger than the canvas (an extrusion
    // 4000 deep once asked for a margin of its depth).
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    constexpr int Side = 64, Margin = 100, Big = Side + 2 * Margin;
    struct Case {
        const char* Kind;
        float X, Y, Angle, Distance, Size;
    };
    const Case cases[] = {
        {"DropShadow", 50, 6, 135, 20, 16}, {"DropShadow", 4, 30, 0, 20, 30},   {"DropShadow", 20, 2, 270, 12, 8},
        {"DropShadow", 50, 50, 135, 60, 5}, {"DropShadow", 28, 28, 45, 5, 250}, {"Extrude3D", 50, 6, 135, 40, 0},
        {"Extrude3D", 4, 30, 200, 4000, 0}, {"Extrude3D", 28, 28, 45, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Kind << " " << c.X << ", " << c.Y << " at " << c.Angle);
        const auto layerAt = [&](float x, float y) {
            auto layer = Layer::WithPixels("L", 8, 8, RgbaOf(RectMask(8, 8, 1, 0, 8, 7, 220), Red), LayerType::Raster);
            layer->OffsetX = x, layer->OffsetY = y;
            layer->Effects = {Effect(c.Kind, [&](LayerEffect& e) {
                e.SetAngle(c.Angle);
                if (std::string_view(c.Kind) == "Extrude3D") {
                    e.SetDepth(c.Distance);
                } else {
                    e.SetDistance(c.Distance);
                    e.SetSize(c.Size);
                }
                e.SetColor({0, 0, 90, 255});
            })};
            return layer;
        };
        const auto small = layerAt(c.X, c.Y);
        const auto canvas = CompositeOps::CompositeTiled({small}, {}, Side, Side, nullptr, services);
        const auto larger =
            CompositeOps::CompositeTiled({layerAt(c.X + Margin, c.Y + Margin)}, {}, Big, Big, nullptr, services);
        int differing = 0;
        for (int y = 0; y < Side; ++y)
            differing += std::memcmp(canvas.data() + 4 * Side * y, larger.data() + 4 * (Margin + Big * (Margin + y)),
                                     4 * Side) != 0;
        EXPECT_EQ(differing, 0);
        const auto image = small->EffectCache.Load();
        ASSERT_TRUE(image);
        EXPECT_LE(image->ExpandedWidth, Side);
        EXPECT_LE(image->ExpandedHeight, Side);
    }
}

// A type layer's partly covered pixels mix with what lies beneath them at
// its edge gamma: over the backdrop, and over what its effects draw behind
// it (an outside stroke lies wholly under the edge). What the effects draw
// beyond the content blends plainly.
TEST(EffectPipelineTest, TypeEdgesMixAtTheirGammaOverTheBackdropAndTheirEffects) {
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    constexpr Rgba Grey{129, 129, 129, 255}, White{255, 255, 255, 255};
    // A red square with half-covered columns at both sides.
    std::vector<uint8_t> mask = RectMask(W, H, 10, 10, 20, 20);
    for (int y = 10; y < 20; ++y) mask[9 + W * y] = mask[20 + W * y] = 128;
    auto mixed = [](uint8_t source, uint8_t beneath, float gamma) {
        const double s = std::pow(source / 255.0, gamma), b = std::pow(beneath / 255.0, gamma);
        return std::pow((128.0 * s + 127.0 * b) / 255.0, 1.0 / gamma) * 255.0;
    };
    for (const bool stroked : {false, true}) {
        SCOPED_TRACE(stroked ? "with an outside stroke" : "without effects");
        auto composite = [&](float gamma) {
            auto text = Layer::WithPixels("T", W, H, RgbaOf(mask, Red), LayerType::Text);
            text->TextEdgeGamma = gamma;
            if (stroked)
                text->Effects = {Effect("Stroke", [&](LayerEffect& e) {
                    e.SetPosition(StrokePosition::Outside);
                    e.SetSize(3);
                    e.SetColor(White);
                })};
            auto backdrop =
                Layer::WithPixels("B", W, H, fxtest::RgbaOf(RectMask(W, H, 0, 0, W, H), Grey), LayerType::Raster);
            return CompositeOps::CompositeTiled({backdrop, text}, {}, W, H, nullptr, services);
        };
        const std::vector<uint8_t> plain = composite(1.0f), gamma = composite(1.45f);
        const uint8_t beneath = stroked ? 255 : 129;
        for (int y = 10; y < 20; ++y)
            for (const int x : {9, 20}) {
                const uint8_t* px = gamma.data() + 4 * (x + W * y);
                EXPECT_NEAR(px[0], mixed(255, beneath, 1.45f), 1) << x << ", " << y;
                EXPECT_NEAR(px[1], mixed(0, beneath, 1.45f), 1) << x << ", " << y;
                EXPECT_NEAR(plain[4 * (x + W * y) + 1], mixed(0, beneath, 1.0f), 1) << x << ", " << y;
            }
        int elsewhere = 0;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == 0 || mask[i] == 255) elsewhere += std::memcmp(&plain[4 * i], &gamma[4 * i], 4) != 0;
        EXPECT_EQ(elsewhere, 0);
    }
    // Under an emboss the edge lies over the relief drawn outside the layer:
    // the edge mixes at the gamma, the outside relief itself plainly.
    for (const BevelStyle style : {BevelStyle::Emboss, BevelStyle::PillowEmboss}) {
        SCOPED_TRACE(style == BevelStyle::Emboss ? "emboss" : "pillow emboss");
        auto composite = [&](float gamma) {
            auto text = Layer::WithPixels("T", W, H, RgbaOf(mask, Red), LayerType::Text);
            text->TextEdgeGamma = gamma;
            text->Effects = {Effect("BevelEmboss", [&](LayerEffect& e) {
                e.SetStyle(style);
                e.SetSize(4);
                e.SetHighlightBlend(BlendMode::Screen);
                e.SetShadowBlend(BlendMode::Multiply);
                e.SetHighlightOpacity(0.75f);
                e.SetShadowOpacity(0.75f);
            })};
            auto backdrop =
                Layer::WithPixels("B", W, H, fxtest::RgbaOf(RectMask(W, H, 0, 0, W, H), Grey), LayerType::Raster);
            return CompositeOps::CompositeTiled({backdrop, text}, {}, W, H, nullptr, services);
        };
        const std::vector<uint8_t> plain = composite(1.0f), gamma = composite(1.45f);
        int outside = 0, edge = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            const bool same = std::memcmp(&plain[4 * i], &gamma[4 * i], 4) == 0;
            if (mask[i] == 0) outside += !same;
            if (mask[i] == 128) edge += !same;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(edge, 20);
    }
}

// An emboss lit on both sides shares each partly covered pixel between its
// inside and outside relief by the coverage, and that share is laid once
// over the layer: the styled layer is its own surface with the relief drawn
// over it, edge pixels too (split again around the surface, a half-covered
// pixel kept a quarter of each side's relief).
TEST(EffectPipelineTest, AnEmbossLaysItsReliefOnceOverPartlyCoveredPixels) {
    std::vector<uint8_t> mask = RectMask(W, H, 10, 10, 20, 20);
    for (int y = 10; y < 20; ++y) mask[static_cast<size_t>(9 + W * y)] = mask[static_cast<size_t>(20 + W * y)] = 128;
    const std::vector<uint8_t> pixels = RgbaOf(mask, {40, 40, 40, 255});
    for (const BevelStyle style : {BevelStyle::Emboss, BevelStyle::PillowEmboss}) {
        SCOPED_TRACE(style == BevelStyle::Emboss ? "emboss" : "pillow emboss");
        const auto effects = List({Effect("BevelEmboss", [&](LayerEffect& e) {
            e.SetStyle(style);
            e.SetSize(4);
            e.SetDepth(100);
            e.SetAngle(0);
            e.SetAltitude(30);
            e.SetHighlightBlend(BlendMode::Screen);
            e.SetShadowBlend(BlendMode::Multiply);
            e.SetHighlightOpacity(1.0f);
            e.SetShadowOpacity(1.0f);
        })});
        const EffectPadding padding = EffectPipeline::CalculateEffectPadding(effects);
        const int pw = W + padding.Left + padding.Right, ph = H + padding.Top + padding.Bottom;
        const size_t n = static_cast<size_t>(pw) * static_cast<size_t>(ph);
        const std::vector<uint8_t> styled = EffectPipeline::ApplyLayerEffectsExpanded(
            pixels, W, H, effects, padding, 1.0f, std::nullopt, false, nullptr);
        std::vector<uint8_t> expected = EffectPipeline::PadLayerPixels(pixels, W, H, padding);
        const std::vector<uint8_t> alpha = AlphaOf(expected);
        const auto [highlight, shadow] = EmbossRelief::GenerateBevelEmboss(
            alpha, pw, ph, EffectPipeline::BevelParamsOf(*effects[0]), std::nullopt, false);
        FxHelpers::CompositeEffect(expected, highlight, BlendMode::Screen, n, 1.0f);
        FxHelpers::CompositeEffect(expected, shadow, BlendMode::Multiply, n, 1.0f);
        ASSERT_EQ(styled.size(), expected.size());
        int lit = 0;
        for (int y = 10; y < 20; ++y)
            for (const int x : {9, 20}) {
                const size_t i = static_cast<size_t>(x + padding.Left) + static_cast<size_t>(pw) * (y + padding.Top);
                lit += highlight[4 * i + 3] > 0 || shadow[4 * i + 3] > 0;
                for (size_t c = 0; c < 4; ++c)
                    EXPECT_NEAR(styled[4 * i + c], expected[4 * i + c], 1) << x << ", " << y << " channel " << c;
            }
        EXPECT_EQ(lit, 20);
    }
}

TEST(EffectPipelineTest, TheRendererLeavesOutEffectsItCannotMeasure) {
    const LayerEffectRenderer renderer;
    const auto stroke = Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Outside);
        e.SetSize(2);
    });
    const auto broken = Effect("DropShadow", [](LayerEffect& e) { e.SetDistance(std::nanf("")); });
    const EffectPadding padding = renderer.CalculateEffectPadding(List({broken, stroke}));
    EXPECT_EQ(padding, renderer.CalculateEffectPadding(List({stroke})));
    EXPECT_EQ(
        renderer.ApplyLayerEffectsExpanded(Square(), W, H, List({broken, stroke}), padding, 1, std::nullopt, false,
                                           nullptr),
        renderer.ApplyLayerEffectsExpanded(Square(), W, H, List({stroke}), padding, 1, std::nullopt, false, nullptr));
}

TEST(EffectPipelineTest, ALayerWhoseEffectsOverflowIsDrawnUnstyled) {
    auto pattern = std::make_shared<EffectPixelSource>();
    pattern->Width = pattern->Height = 1;
    pattern->Samples = {9, 9, 9, 255};
    const auto far = List({Effect("PatternOverlay", [&](LayerEffect& e) {
        e.SetOffsetHorizontal(1e12f);
        e.SetPatternSource(pattern);
    })});
    EXPECT_THROW(EffectPipeline::ApplyInternalLayerEffects(Square(), W, H, far, false, 1), OverflowError);
    const LayerEffectRenderer renderer;
    EXPECT_EQ(renderer.ApplyLayerEffectsExpanded(Square(), W, H, far, {}, 1, std::nullopt, false, nullptr), Square());
}

TEST(EffectPipelineTest, AHugeShadowOnAWideLayerStaysWithinItsPadding) {
    // 30,000 x 1 pixels with a shadow of 250 at distance 30,000: the padding
    // bounds every buffer the renderer sizes.
    const int width = 30000;
    const std::vector<uint8_t> line = RgbaOf(RectMask(width, 1, 100, 0, 200, 1), Red);
    const auto effects = List({Effect("DropShadow",
                                      [](LayerEffect& e) {
                                          e.SetSize(1e6f);
                                          e.SetDistance(1e9f);
                                          e.SetAngle(0);
                                      }),
                               Effect("InnerShadow", [](LayerEffect& e) {
                                   e.SetSize(1e6f);
                                   e.SetDistance(1e9f);
                               })});
    const EffectPadding padding = EffectPipeline::CalculateEffectPadding(effects);
    EXPECT_LE(std::max({padding.Left, padding.Top, padding.Right, padding.Bottom}), 4096);
    const auto out =
        EffectPipeline::ApplyLayerEffectsExpanded(line, width, 1, effects, padding, 1, std::nullopt, false, nullptr);
    EXPECT_EQ(out.size(),
              static_cast<size_t>(width + padding.Left + padding.Right) * (1 + padding.Top + padding.Bottom) * 4);
}

TEST(EffectPipelineTest, EmbossLiesAroundTheLayerAndStrokesAboveIt) {
    const auto effects = List({Effect("BevelEmboss",
                                      [](LayerEffect& e) {
                                          e.SetStyle(BevelStyle::Emboss);
                                          e.SetSize(4);
                                          e.SetDepth(100);
                                          e.SetAngle(90);
                                          e.SetAltitude(30);
                                      }),
                               Effect("Stroke", [](LayerEffect& e) {
                                   e.SetSize(2);
                                   e.SetColor({0, 255, 0, 255});
                               })});
    const EffectPadding padding = EffectPipeline::CalculateEffectPadding(effects);
    const auto out =
        EffectPipeline::ApplyLayerEffectsExpanded(Square(), W, H, effects, padding, 1, std::nullopt, false, nullptr);
    const int pw = W + padding.Left + padding.Right;
    // The inside stroke is the top of the stack: pure green at the edge.
    const size_t edge = 4 * static_cast<size_t>(10 + padding.Left + pw * (15 + padding.Top));
    EXPECT_EQ((std::vector<uint8_t>(out.begin() + edge, out.begin() + edge + 4)),
              (std::vector<uint8_t>{0, 255, 0, 255}));
    // Something of the relief lies outside the layer.
    bool outside = false;
    for (int x = 0; x < padding.Left + 10; ++x)
        outside |= out[4 * static_cast<size_t>(x + pw * (15 + padding.Top)) + 3] != 0;
    EXPECT_TRUE(outside);
}

TEST(EffectPipelineTest, TheInternalPassKeepsWhatStaysInsideTheLayer) {
    auto outside = Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Outside);
        e.SetSize(3);
    });
    EXPECT_EQ(
        EffectPipeline::ApplyInternalLayerEffects(Square(), W, H, List({outside, Effect("DropShadow")}), false, 1),
        Square());
    auto inside = Effect("Stroke", [](LayerEffect& e) {
        e.SetSize(2);
        e.SetColor({0, 255, 0, 255});
    });
    const auto stroked = EffectPipeline::ApplyInternalLayerEffects(Square(), W, H, List({inside}), false, 1);
    EXPECT_EQ(stroked[4 * (10 + W * 15) + 1], 255);
    auto emboss = Effect("BevelEmboss", [](LayerEffect& e) { e.SetStyle(BevelStyle::Emboss); });
    EXPECT_EQ(EffectPipeline::ApplyInternalLayerEffects(Square(), W, H, List({emboss, inside}), false, 1), Square())
        << "an emboss draws its strokes itself, above its relief";
}

TEST(EffectPipelineTest, DeferredBevelsDrawOntoTheCompositedRegion) {
    const auto bevel = Effect("BevelEmboss", [](LayerEffect& e) {
        e.SetSize(4);
        e.SetDepth(100);
        e.SetAngle(90);
        e.SetAltitude(30);
        e.SetHighlightBlend(BlendMode::Normal);
        e.SetHighlightOpacity(1);
    });
    std::vector<uint8_t> region = RgbaOf(std::vector<uint8_t>(W * H, 255), {50, 50, 50, 255});
    const std::vector<uint8_t> untouched = region;
    EffectPipeline::ApplyDeferredBevelTextures(region, Square(), W, H, List({bevel}), 0);
    EXPECT_EQ(region, untouched) << "opacity 0";
    EffectPipeline::ApplyDeferredBevelTextures(region, Square(), W, H, List({bevel}), 1);
    EXPECT_GT(region[4 * (15 + W * 10)], 50) << "the lit top edge";
    EXPECT_EQ(region[4 * (15 + W * 2)], 50) << "nothing outside the base's shape";
}

// A clip base's overlays lie over its clipped layers, as merged PSD images
// show; without a clipped layer drawn they stay on the base. Each overlay
// kind at half opacity over a blue square clipped to a red base: inside
// both the overlay mixes with blue, where only the base is with red. A base
// whose interior effects blend with it as a group while its clipped layers
// do not is drawn whole under them, alone or as the base of a merged chain.
TEST(EffectPipelineTest, AClipBasesOverlaysLieOverItsClippedLayers) {
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {0, 255, 0, 255}}, {4096, {0, 255, 0, 255}}};
    const auto pattern = std::make_shared<const EffectPixelSource>(EffectPixelSource{{0, 255, 0, 255}, 1, 1});
    const std::shared_ptr<LayerEffect> overlays[] = {
        Effect("ColorOverlay",
               [](LayerEffect& e) {
                   e.SetColor({0, 255, 0, 255});
               }),
        Effect("GradientOverlay", [&](LayerEffect& e) { e.SetGradient(gradient); }),
        Effect("PatternOverlay", [&](LayerEffect& e) { e.SetPatternSource(pattern); }),
    };
    const Rgba blue{0, 0, 255, 255};
    const struct {
        bool InteriorAsGroup, ClippedAsGroup, Chain;
        Rgba OverClipped;
    } options[] = {
        {false, false, false, {0, 128, 128, 255}}, {false, true, false, {0, 128, 128, 255}},
        {true, true, false, {0, 128, 128, 255}},   {true, false, false, blue},
        {false, false, true, {0, 128, 128, 255}},  {true, false, true, blue},
    };
    for (const auto& overlay : overlays) {
        for (const auto& o : options) {
            SCOPED_TRACE(testing::Message() << overlay->Kind() << " interior " << o.InteriorAsGroup << " clipped "
                                            << o.ClippedAsGroup << " chain " << o.Chain);
            overlay->SetOpacity(0.5f);
            auto base = Layer::WithPixels("base", W, H, Square(), LayerType::Raster);
            base->Id = 1;
            base->Effects = {overlay};
            base->BlendInteriorAsGroup = o.InteriorAsGroup;
            base->BlendClippedAsGroup = o.ClippedAsGroup;
            auto clipped =
                Layer::WithPixels("clipped", 5, 5, RgbaOf(std::vector<uint8_t>(25, 255), blue), LayerType::Raster);
            clipped->Id = 2, clipped->ClippingMask = true, clipped->OffsetX = 10, clipped->OffsetY = 10;
            LayerList layers{base, clipped};
            if (o.Chain) {
                // Two clipped layers in a group that merges its clipping chains.
                auto second = Layer::WithPixels("second", 1, 1, RgbaOf({255}, blue), LayerType::Raster);
                second->Id = 3, second->ClippingMask = true, second->OffsetX = 11, second->OffsetY = 11;
                auto group = std::make_shared<Layer>();
                group->Id = 4, group->Type = LayerType::Group, group->IsGroup = true;
                group->BlendMode = BlendMode::PassThrough, group->BlendClippedAsGroup = true;
                for (const auto& layer : {base, clipped, second}) layer->ParentId = 4;
                layers = {base, clipped, second, group};
            }
            const auto image = CompositeOps::CompositeTiled(layers, {}, W, H, nullptr, services);
            const auto near = [&](int x, int y, Rgba expected) {
                const uint8_t* p = image.data() + 4 * static_cast<size_t>(x + W * y);
                for (int c = 0; c < 4; ++c)
                    if (std::abs(p[c] - expected[static_cast<size_t>(c)]) > 1) return false;
                return true;
            };
            EXPECT_TRUE(near(12, 12, o.OverClipped)) << "over the clipped layer";
            EXPECT_TRUE(near(17, 17, {128, 128, 0, 255}))
                << "over the base alone " << int(image[4 * (17 + W * 17)]) << ',' << int(image[4 * (17 + W * 17) + 1])
                << ',' << int(image[4 * (17 + W * 17) + 2]) << ',' << int(image[4 * (17 + W * 17) + 3]);
            EXPECT_TRUE(near(2, 2, {0, 0, 0, 0})) << "outside the base";
            clipped->Visible = false;
            EXPECT_EQ(CompositeOps::CompositeTiled(layers, {}, W, H, nullptr, services)[4 * (12 + W * 12) + 2], 0)
                << "no clipped layer drawn";
        }
    }
}

// Reference pictures of ours for the effects whose maths the tests do not
// restate: a full style on a soft-edged disc.
TEST(EffectPipelineTest, ReferencePictureOfAStyle) {
    const auto pixels = RgbaOf(fxtest::DiscMask(W, H, 14.5f, 14.5f, 9.0f), {200, 120, 40, 255});
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {255, 255, 0, 255}}, {4096, {0, 128, 255, 255}}};
    auto contour = std::make_shared<ContourCurve>(ContourCurve{"Cone", {{0, 0}, {0.5f, 1}, {1, 0}}});
    const auto effects = List({
        Effect("Satin",
               [&](LayerEffect& e) {
                   e.SetColor({20, 0, 60, 255});
                   e.SetDistance(5);
                   e.SetSize(6);
                   e.SetAngle(30);
                   e.SetOpacity(0.6f);
                   e.SetBlendMode(BlendMode::Multiply);
                   e.SetContour(contour);
               }),
        Effect("InnerGlow",
               [&](LayerEffect& e) {
                   e.SetSize(5);
                   e.SetGradient(gradient);
                   e.SetBlendMode(BlendMode::Screen);
                   e.SetOpacity(0.8f);
               }),
        Effect("OuterGlow",
               [&](LayerEffect& e) {
                   e.SetSize(6);
                   e.SetSpread(20);
                   e.SetRange(60);
                   e.SetColor({255, 255, 190, 255});
                   e.SetBlendMode(BlendMode::Screen);
               }),
        Effect("BevelEmboss",
               [&](LayerEffect& e) {
                   e.SetSize(5);
                   e.SetDepth(150);
                   e.SetAngle(120);
                   e.SetAltitude(30);
                   e.SetUseTexture(true);
                   e.SetTexturePatternName("Bubbles");
               }),
    });
    const EffectPadding padding = EffectPipeline::CalculateEffectPadding(effects);
    const auto out =
        EffectPipeline::ApplyLayerEffectsExpanded(pixels, W, H, effects, padding, 0.8f, std::nullopt, false, nullptr);
    EXPECT_EQ(fxtest::Fingerprint(out), 2142425750410415504ull);
}

// The outer glow shows beside the shape, never through it: beneath an
// antialiased edge at full fill the content lies over the whole glow, as
// over the backdrop; under a lower fill the glow fills what the shape leaves
// beside the faded content; under no fill, what the shape leaves.
TEST(EffectPipelineTest, AnOuterGlowShowsBesideTheShapeWhateverTheFill) {
    // A square whose left column is an edge of alpha 128.
    std::vector<uint8_t> mask = RectMask(W, H, 10, 10, 20, 20);
    for (int y = 10; y < 20; ++y) mask[static_cast<size_t>(10 + W * y)] = 128;
    const auto pixels = RgbaOf(mask, Red);
    const auto effects = List({Effect("OuterGlow", [](LayerEffect& e) { e.SetSize(4); })});
    const EffectPadding pad = EffectPipeline::CalculateEffectPadding(effects);
    const int pw = W + pad.Left + pad.Right;
    auto glowAt = [&](float fill, int x, int y) {
        std::vector<BehindStyleSurface> behind;
        EffectPipeline::ApplyLayerEffectsExpanded(pixels, W, H, effects, pad, fill, std::nullopt, false, &behind);
        EXPECT_EQ(behind.size(), 1u);
        return static_cast<int>(behind.at(0).Pixels[4 * static_cast<size_t>(x + pad.Left + pw * (y + pad.Top)) + 3]);
    };
    const int whole = glowAt(1, 10, 15);
    ASSERT_GT(whole, 200);
    EXPECT_EQ(glowAt(1, 9, 15), glowAt(0, 9, 15)) << "beside the shape the fill changes nothing";
    EXPECT_NEAR(glowAt(0, 10, 15), whole * 127 / 255.0, 1);
    // Under half the fill the faded edge covers 64 of each 255.
    EXPECT_NEAR(glowAt(0.5f, 10, 15), whole * 127 / (255.0 - 64), 1);
    EXPECT_EQ(glowAt(0, 15, 15), 0);
    EXPECT_EQ(glowAt(0.5f, 15, 15), 0);
}

TEST(EffectPipelineTest, InsideEffectsCoverAnEdgePixelsColourAndKeepItsAlpha) {
    // A blue square whose left column is an antialiased edge of alpha 128,
    // under an opaque red gradient: the edge takes the gradient's colour
    // whole (the blue does not show through it) at the edge's own alpha.
    auto pixels = RgbaOf(RectMask(W, H, 10, 10, 20, 20), Rgba{0, 0, 255, 255});
    for (int y = 10; y < 20; ++y) pixels[4 * static_cast<size_t>(10 + W * y) + 3] = 128;
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, Red}, {4096, Red}};
    const auto overlay = List({Effect("GradientOverlay", [&](LayerEffect& e) { e.SetGradient(gradient); })});
    const size_t edge = 4 * static_cast<size_t>(10 + W * 15);
    const auto drawn = Core(pixels, overlay);
    EXPECT_EQ((Rgba{drawn[edge], drawn[edge + 1], drawn[edge + 2], drawn[edge + 3]}), (Rgba{255, 0, 0, 128}));
    // Deferred over a clip base's clipped layers, the edge is covered by the
    // edge's alpha once.
    std::vector<uint8_t> region(static_cast<size_t>(W) * H * 4);
    EffectPipeline::ApplyDeferredBevelTextures(region, pixels, W, H, overlay, 1);
    EXPECT_EQ((Rgba{region[edge], region[edge + 1], region[edge + 2], region[edge + 3]}), (Rgba{255, 0, 0, 128}));
    // So does a Normal inside stroke: laid over the edge it would thicken it.
    const auto stroked = Core(pixels, List({Effect("Stroke", [](LayerEffect& e) {
                                  e.SetPosition(StrokePosition::Inside);
                                  e.SetSize(3);
                                  e.SetColor(Red);
                              })}));
    EXPECT_EQ((Rgba{stroked[edge], stroked[edge + 1], stroked[edge + 2], stroked[edge + 3]}), (Rgba{255, 0, 0, 128}));
}

TEST(EffectPipelineTest, AGradientStrokeDrawsItsGradientAcrossTheLayer) {
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}};
    const auto stroke = [&](StrokePosition position, StrokeFillType fill) {
        return List({Effect("Stroke", [&](LayerEffect& e) {
            e.SetPosition(position);
            e.SetSize(3);
            e.SetFillType(fill);
            e.SetGradient(gradient);
            e.SetColor({255, 0, 0, 255});  // the first stop, as an import leaves it
        })});
    };
    const auto at = [](const std::vector<uint8_t>& image, int x, int y) {
        const size_t i = 4 * static_cast<size_t>(x + W * y);
        return Rgba{image[i], image[i + 1], image[i + 2], image[i + 3]};
    };
    // The stroke shows the gradient laid on the stroke's own frame, edge to
    // edge: the content for an inside stroke, the content widened by the
    // stroke for an outside one, never the margin around it.
    const auto overlayOn = [&](int side) {
        const float edge = static_cast<float>(side);
        return EffectGenerators::GenerateGradientOverlay(RectMask(side, side, 0, 0, side, side), side, side, *gradient,
                                                         false, 0, 100, 0, 0, false,
                                                         EffectGenerators::GradientBox{0, 0, edge, edge});
    };
    const auto atOn = [&](const std::vector<uint8_t>& image, int side, int x, int y) {
        const size_t i = 4 * static_cast<size_t>(x + side * y);
        return Rgba{image[i], image[i + 1], image[i + 2], image[i + 3]};
    };
    const auto inside = Core(Square(), stroke(StrokePosition::Inside, StrokeFillType::Gradient));
    const auto content = overlayOn(10);
    for (int x : {10, 19}) EXPECT_EQ(at(inside, x, 15), atOn(content, 10, x - 10, 5)) << x;
    EXPECT_GT(at(inside, 10, 15)[0], at(inside, 10, 15)[2]) << "red towards the left";
    EXPECT_GT(at(inside, 19, 15)[2], at(inside, 19, 15)[0]) << "blue towards the right";
    const auto outside = Core(Square(), stroke(StrokePosition::Outside, StrokeFillType::Gradient));
    const auto widened = overlayOn(16);
    for (int x : {7, 9, 20, 22}) EXPECT_EQ(at(outside, x, 15), atOn(widened, 16, x - 7, 8)) << x;
    EXPECT_EQ(at(outside, 7, 15), Red) << "the first stop where the stroke begins";
    EXPECT_EQ(at(outside, 15, 15), Red) << "the layer itself";
    // A rim of pixels covered less than half (type's antialiasing) does not
    // widen the frame; a layer covered less than half everywhere spans what
    // it covers.
    const auto rgb = [](const Rgba& c) { return std::array<uint8_t, 3>{c[0], c[1], c[2]}; };
    std::vector<uint8_t> rimmed = RgbaOf(RectMask(W, H, 9, 9, 21, 21), Red);
    std::vector<uint8_t> faint = Square();
    for (size_t i = 0; i < rimmed.size(); i += 4) {
        if (rimmed[i + 3] != 0 && Square()[i + 3] == 0) rimmed[i + 3] = 119;
        if (faint[i + 3] != 0) faint[i + 3] = 100;
    }
    for (const auto& [name, pixels] : {std::pair{"rimmed", rimmed}, std::pair{"faint", faint}}) {
        const auto drawn = Core(pixels, stroke(StrokePosition::Outside, StrokeFillType::Gradient));
        for (int x : {7, 8, 21, 22}) EXPECT_EQ(rgb(at(drawn, x, 15)), rgb(atOn(widened, 16, x - 7, 8))) << name << x;
    }
    // A colour fill keeps its colour, gradient or not.
    const auto coloured = Core(Square(), stroke(StrokePosition::Outside, StrokeFillType::Color));
    EXPECT_EQ(at(coloured, 21, 15), Red);
    EXPECT_EQ(at(coloured, 8, 15), Red);
}

// A raster layer's content always reaches its sides: an inside stroke runs
// along them, on a layer wider than a tile too, and not along the seams
// between the compositor's tiles.
TEST(EffectPipelineTest, AnInsideStrokeRunsAlongTheLayersSides) {
    constexpr int Wide = 600, Tall = 40;
    auto layer =
        Layer::WithPixels("full", Wide, Tall, RgbaOf(RectMask(Wide, Tall, 0, 0, Wide, Tall), Red), LayerType::Raster);
    layer->OffsetX = 5;
    layer->Effects = {Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Inside);
        e.SetSize(3);
        e.SetColor({0, 0, 255, 255});
    })};
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    const auto image = CompositeOps::CompositeTiled({layer}, {}, Wide + 10, Tall, nullptr, services);
    const auto blue = [&](int x, int y) { return image[4 * static_cast<size_t>(x + (Wide + 10) * y) + 2]; };
    for (const int x : {5, 7, Wide + 2, Wide + 4}) EXPECT_EQ(blue(x, 20), 255) << "a side at " << x;
    for (const int y : {0, 2, Tall - 3, Tall - 1}) EXPECT_EQ(blue(300, y), 255) << "the top or bottom at " << y;
    for (const int x : {8, 250, 256, 261, 300, 512, Wide + 1}) EXPECT_EQ(blue(x, 20), 0) << "within at " << x;
    EXPECT_EQ(blue(4, 20), 0) << "beside the layer";
}

// A layer wider than a tile, its fill fading to clear at its right end, with
// an effect shape: the compositor's tiles stroke the shape's outline, and
// once the pixels change the stroke follows them again.
TEST(EffectPipelineTest, TheCompositorStrokesALayersEffectShapeAcrossTiles) {
    constexpr int Wide = 600, Tall = 40, Canvas = 610;
    std::vector<uint8_t> pixels = RgbaOf(RectMask(Wide, Tall, 0, 10, Wide, 30), Red);
    for (int y = 10; y < 30; ++y)
        for (int x = 0; x < Wide; ++x)
            pixels[4 * static_cast<size_t>(x + Wide * y) + 3] = static_cast<uint8_t>(x < 300 ? 255 : 0);
    auto layer = Layer::WithPixels("faded", Wide, Tall, pixels, LayerType::Raster);
    layer->OffsetX = 5;
    layer->Effects = {Effect("Stroke", [](LayerEffect& e) {
        e.SetPosition(StrokePosition::Outside);
        e.SetSize(2);
        e.SetColor({0, 255, 0, 255});
    })};
    layer->EffectShape =
        Layer::EffectShapeAlpha{std::make_shared<const std::vector<uint8_t>>(RectMask(Wide, Tall, 0, 10, Wide, 30)),
                                layer->ContentGeneration()};
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    auto at = [&](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = image.data() + 4 * static_cast<size_t>(x + Canvas * y);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto shaped = CompositeOps::CompositeTiled({layer}, {}, Canvas, Tall, nullptr, services);
    EXPECT_EQ(at(shaped, 5 + Wide, 20), (std::array<int, 4>{0, 255, 0, 255})) << "beyond the shape's clear end";
    EXPECT_EQ(at(shaped, 5 + 450, 9), (std::array<int, 4>{0, 255, 0, 255})) << "along its clear edge";
    EXPECT_EQ(at(shaped, 5 + 450, 20)[3], 0) << "no stroke under the clear fill";
    EXPECT_EQ(at(shaped, 5 + 100, 20), (std::array<int, 4>{255, 0, 0, 255}));
    // An edit of a few pixels: every tile is redrawn from the pixels.
    layer->SetPixel(0, 0, Red);
    layer->EffectCache.InvalidateRegion(PixelRect{0, 0, 1, 1});
    const auto byPixels = CompositeOps::CompositeTiled({layer}, {}, Canvas, Tall, nullptr, services);
    EXPECT_EQ(at(byPixels, 5 + Wide, 20)[3], 0) << "the pixels end at the middle";
    EXPECT_EQ(at(byPixels, 5 + 301, 20), (std::array<int, 4>{0, 255, 0, 255}));
}

// A shape whose pixels hold its own 2 px red stroke over a grey fill, wide
// enough to be drawn in tiles: the stroke lies over the overlay and over the
// clipped layers, an inside stroke effect over it, as long as the pixels
// are the ones the stroke was read from.
TEST(EffectPipelineTest, AShapesOwnStrokeLiesOverItsOverlaysAndClippedLayers) {
    constexpr int Wide = 600, Tall = 30;
    const std::vector<uint8_t> inside = RectMask(Wide, Tall, 3, 5, Wide - 3, 25);
    const std::vector<uint8_t> fill = RectMask(Wide, Tall, 5, 7, Wide - 5, 23);
    std::vector<uint8_t> pixels = RgbaOf(inside, Red), share(inside.size());
    for (size_t i = 0; i < inside.size(); ++i) {
        if (fill[i]) std::memset(pixels.data() + 4 * i, 204, 3);
        share[i] = static_cast<uint8_t>(inside[i] && !fill[i] ? 255 : 0);
    }
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    const Rgba green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255}, grey{204, 204, 204, 255};
    const struct {
        const char* What;
        bool Effects, Clipped;
        Rgba Edge, Band, Middle;
    } cases[] = {
        {"overlay and stroke effect", true, false, blue, Red, green},
        {"a clip base's", true, true, blue, Red, green},
        {"a clip base without effects", false, true, Red, Red, yellow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto base = Layer::WithPixels("shape", Wide, Tall, pixels, LayerType::Raster);
        base->Id = 1;
        if (c.Effects)
            base->Effects = {Effect("ColorOverlay", [&](LayerEffect& e) { e.SetColor(green); }),
                             Effect("Stroke", [&](LayerEffect& e) {
                                 e.SetPosition(StrokePosition::Inside);
                                 e.SetSize(1);
                                 e.SetColor(blue);
                             })};
        base->ShapeStroke =
            Layer::ShapeStrokeBand{std::make_shared<const std::vector<uint8_t>>(share), Red, base->ContentGeneration()};
        LayerList layers{base};
        if (c.Clipped) {
            auto clipped = Layer::WithPixels(
                "clipped", Wide, Tall, RgbaOf(std::vector<uint8_t>(inside.size(), 255), yellow), LayerType::Raster);
            clipped->Id = 2, clipped->ClippingMask = true;
            layers.push_back(clipped);
        }
        auto at = [&](const std::vector<uint8_t>& image, int x, int y) {
            const uint8_t* p = image.data() + 4 * static_cast<size_t>(x + Wide * y);
            return Rgba{p[0], p[1], p[2], p[3]};
        };
        const auto image = CompositeOps::CompositeTiled(layers, {}, Wide, Tall, nullptr, services);
        for (const int x : {3, Wide - 4}) EXPECT_EQ(at(image, x, 12), c.Edge) << "the outline at " << x;
        EXPECT_EQ(at(image, 4, 12), c.Band) << "the rest of the shape's stroke";
        EXPECT_EQ(at(image, 300, 6), c.Band) << "its stroke along the top";
        EXPECT_EQ(at(image, 300, 15), c.Middle) << "the fill";
        EXPECT_EQ(at(image, 300, 2)[3], 0) << "outside the shape";
        // Painted pixels keep their own colours: nothing is laid over them.
        base->SetPixel(300, 15, grey);
        base->EffectCache.InvalidateRegion(PixelRect{300, 15, 301, 16});
        const auto edited = CompositeOps::CompositeTiled(layers, {}, Wide, Tall, nullptr, services);
        EXPECT_EQ(at(edited, 4, 12), c.Effects ? green : yellow) << "the stroke's pixels under the rest";
    }
}

// A stroke below full opacity, or one in another mode, takes away the
// content it covers: what lies behind the layer shows through it and is what
// it blends with. At full opacity a Normal stroke covers the content as
// before.
TEST(EffectPipelineTest, AStrokeTakesAwayTheContentItCovers) {
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    const Rgba blue{0, 0, 255, 255}, white{255, 255, 255, 255}, yellow{255, 255, 0, 255};
    const struct {
        const char* What;
        StrokePosition Position;
        BlendMode Mode;
        float Opacity;
        Rgba Color, Backdrop;
        Rgba Inner, Outer;  // at the first pixel inside the outline, and the one outside
    } cases[] = {
        {"inside, half opacity",
         StrokePosition::Inside,
         BlendMode::Normal,
         0.5f,
         Red,
         white,
         {255, 128, 128, 255},
         white},
        {"centre, half opacity",
         StrokePosition::Center,
         BlendMode::Normal,
         0.5f,
         Red,
         white,
         {255, 128, 128, 255},
         {255, 128, 128, 255}},
        {"centre, multiply",
         StrokePosition::Center,
         BlendMode::Multiply,
         0.5f,
         {128, 128, 128, 255},
         yellow,
         {191, 191, 0, 255},
         {191, 191, 0, 255}},
        {"inside, full opacity", StrokePosition::Inside, BlendMode::Normal, 1.0f, Red, white, Red, white},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto backdrop = Layer::WithPixels("backdrop", W, H, RgbaOf(std::vector<uint8_t>(W * H, 255), c.Backdrop),
                                          LayerType::Raster);
        auto square =
            Layer::WithPixels("square", W, H, RgbaOf(RectMask(W, H, 10, 10, 20, 20), blue), LayerType::Raster);
        square->Effects = {Effect("Stroke", [&](LayerEffect& e) {
            e.SetPosition(c.Position);
            e.SetBlendMode(c.Mode);
            e.SetOpacity(c.Opacity);
            e.SetSize(2);
            e.SetColor(c.Color);
        })};
        const auto image = CompositeOps::CompositeTiled({backdrop, square}, {}, W, H, nullptr, services);
        auto near = [&](int x, int y, Rgba expected) {
            const uint8_t* p = image.data() + 4 * static_cast<size_t>(x + W * y);
            for (int ch = 0; ch < 4; ++ch)
                if (std::abs(p[ch] - expected[static_cast<size_t>(ch)]) > 1) return false;
            return true;
        };
        EXPECT_TRUE(near(10, 15, c.Inner)) << "inside the outline";
        EXPECT_TRUE(near(9, 15, c.Outer)) << "outside it";
        EXPECT_TRUE(near(15, 15, blue)) << "the content the stroke does not reach";
    }
}

TEST(EffectPipelineTest, AnAlignedGradientOverlayRunsFromTheFirstPixelsCentreToTheLasts) {
    // Black to white across an 8 x 1 layer: the outermost pixels take the
    // two stops and the row is symmetric about the layer's middle, at every
    // angle that runs along it.
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}};
    constexpr int Side = 8;
    const auto pixels = RgbaOf(RectMask(Side, 1, 0, 0, Side, 1), Red);
    for (const float angle : {0.0f, 180.0f}) {
        const auto image = EffectPipeline::ApplyLayerEffectsCore(pixels, Side, 1,
                                                                 List({Effect("GradientOverlay",
                                                                              [&](LayerEffect& e) {
                                                                                  e.SetGradient(gradient);
                                                                                  e.SetAngle(angle);
                                                                              })}),
                                                                 false, false, 1, nullptr);
        const auto grey = [&](int x) { return static_cast<int>(image[4 * static_cast<size_t>(x)]); };
        EXPECT_EQ(grey(angle == 0.0f ? 0 : Side - 1), 0) << angle;
        EXPECT_EQ(grey(angle == 0.0f ? Side - 1 : 0), 255) << angle;
        for (int x = 0; x < Side / 2; ++x) EXPECT_EQ(grey(x), 255 - grey(Side - 1 - x)) << angle << " at " << x;
    }
}

// A shape's layer keeps a clear pixel around its path, and may hold its own
// stroke beyond it: with an effect frame the aligned overlay spans the frame
// instead, until the pixels change.
TEST(EffectPipelineTest, AnAlignedGradientOverlaySpansTheLayersEffectFrame) {
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}};
    constexpr int Wide = 12;
    auto layer = Layer::WithPixels("shape", Wide, 1, RgbaOf(RectMask(Wide, 1, 0, 0, Wide, 1), Red), LayerType::Raster);
    layer->OffsetX = 3;
    layer->Effects = {Effect("GradientOverlay", [&](LayerEffect& e) { e.SetGradient(gradient); })};
    layer->EffectFrame = Layer::EffectFrameBox{PixelRect{2, 0, 10, 1}, layer->ContentGeneration()};
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    const auto greys = [&] {
        const auto image = CompositeOps::CompositeTiled({layer}, {}, Wide + 3, 1, nullptr, services);
        std::vector<int> row;
        for (int x = 0; x < Wide; ++x) row.push_back(image[4 * static_cast<size_t>(x + 3)]);
        return row;
    };
    const std::vector<int> framed = greys();
    EXPECT_EQ(framed[0], 0);
    EXPECT_EQ(framed[2], 0) << "the frame's first pixel takes the first stop";
    EXPECT_EQ(framed[9], 255) << "its last pixel the last stop";
    EXPECT_EQ(framed[11], 255);
    for (int x = 2; x < 6; ++x) EXPECT_EQ(framed[x], 255 - framed[11 - x]) << "symmetric about the frame at " << x;
    // Drawn over a clipped layer, the overlay still spans the frame.
    auto clipped = Layer::WithPixels("clipped", Wide, 1, std::vector<uint8_t>(Wide * 4, 0), LayerType::Raster);
    clipped->OffsetX = 3;
    clipped->ClippingMask = true;
    const auto overClipped = CompositeOps::CompositeTiled({layer, clipped}, {}, Wide + 3, 1, nullptr, services);
    for (int x = 0; x < Wide; ++x) EXPECT_NEAR(overClipped[4 * static_cast<size_t>(x + 3)], framed[x], 1) << x;
    // A move keeps the pixels and their frame.
    layer->OffsetX = 3;
    layer->RenewContentGeneration();
    layer->EffectCache.Invalidate();
    EXPECT_EQ(greys(), framed);
    // Painted pixels are the layer's own: the overlay spans the layer again.
    layer->MarkContentChanged();
    layer->EffectCache.Invalidate();
    const std::vector<int> whole = greys();
    EXPECT_EQ(whole[0], 0);
    EXPECT_EQ(whole[11], 255);
    EXPECT_GT(whole[2], 0);
    EXPECT_LT(whole[9], 255);
}

TEST(EffectPipelineTest, AGradientNotAlignedWithTheLayerRunsAcrossTheCanvas) {
    // Red to blue across a 40 x 18 canvas; a 10 x 10 layer shows the part of
    // it where the layer lies, wherever it is moved, and an aligned gradient
    // keeps to the layer (its left side red). The same holds where the layer
    // is a clip base, whose overlays and inside stroke wait for its clipped
    // layers and are drawn over them.
    constexpr int Wide = 40, Tall = 18;
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}};
    const auto acrossCanvas = EffectGenerators::GenerateGradientOverlay(
        RectMask(Wide, Tall, 0, 0, Wide, Tall), Wide, Tall, *gradient, false, 0, 100, 0, 0, false,
        EffectGenerators::GradientBox{0, 0, static_cast<float>(Wide), static_cast<float>(Tall)});
    const auto canvasBlue = [&](int x, int y) { return acrossCanvas[4 * static_cast<size_t>(x + Wide * y) + 2]; };
    const CompositeServices services{std::make_shared<LayerEffectRenderer>()};
    struct Case {
        const char* Name;
        std::shared_ptr<LayerEffect> Fx;
        int X, Y;  // a pixel the effect covers fully, from the layer's top-left
    };
    const Case cases[] = {
        {"overlay",
         Effect("GradientOverlay",
                [&](LayerEffect& e) {
                    e.SetGradient(gradient);
                    e.SetAlignWithLayer(false);
                }),
         1, 8},
        {"outside stroke",
         Effect("Stroke",
                [&](LayerEffect& e) {
                    e.SetPosition(StrokePosition::Outside);
                    e.SetSize(2);
                    e.SetFillType(StrokeFillType::Gradient);
                    e.SetGradient(gradient);
                    e.SetAlignWithLayer(false);
                }),
         -1, 8},
        {"inside stroke",
         Effect("Stroke",
                [&](LayerEffect& e) {
                    e.SetPosition(StrokePosition::Inside);
                    e.SetSize(2);
                    e.SetFillType(StrokeFillType::Gradient);
                    e.SetGradient(gradient);
                    e.SetAlignWithLayer(false);
                }),
         0, 8},
    };
    for (const Case& c : cases) {
        for (const bool clipBase : {false, true}) {
            const std::string name = std::string(c.Name) + (clipBase ? " of a clip base" : "");
            auto square = [] {
                auto layer = Layer::WithPixels("square", 10, 10,
                                               RgbaOf(RectMask(10, 10, 0, 0, 10, 10), Rgba{255, 255, 255, 255}),
                                               LayerType::Raster);
                layer->OffsetY = 4;
                return layer;
            };
            auto layer = square();
            c.Fx->SetAlignWithLayer(false);
            layer->Effects = {c.Fx};
            LayerList layers{layer};
            if (clipBase) {
                // An overlay that draws nothing: the base's inside stroke too
                // waits for the clipped layers.
                layer->Effects.push_back(Effect("ColorOverlay", [](LayerEffect& e) { e.SetOpacity(0); }));
                layers.push_back(square());
                layers.back()->ClippingMask = true;
            }
            for (const int offset : {2, 25}) {
                // A move leaves the effect image to the compositor to redraw.
                for (const auto& l : layers) l->OffsetX = static_cast<float>(offset);
                const auto image = CompositeOps::CompositeTiled(layers, {}, Wide, Tall, nullptr, services);
                const int x = c.X + offset, y = c.Y + 4;
                EXPECT_NEAR(image[4 * static_cast<size_t>(x + Wide * y) + 2], canvasBlue(x, y), 1)
                    << name << " at " << offset;
            }
            c.Fx->SetAlignWithLayer(true);
            layer->EffectCache.Invalidate();
            const auto aligned = CompositeOps::CompositeTiled(layers, {}, Wide, Tall, nullptr, services);
            EXPECT_LT(aligned[4 * static_cast<size_t>(c.X + 25 + Wide * (c.Y + 4)) + 2],
                      canvasBlue(c.X + 25, c.Y + 4) - 40)
                << name << ": an aligned gradient ends on the layer, not on the canvas";
        }
    }
}

TEST(EffectPipelineTest, ParallelLayersRenderAsSerialOnes) {
    const auto effects = List({Effect("DropShadow", [](LayerEffect& e) { e.SetSize(6); }),
                               Effect("Stroke", [](LayerEffect& e) { e.SetSize(2); }),
                               Effect("BevelEmboss", [](LayerEffect& e) { e.SetSize(3); })});
    const auto pixels = Square();
    const EffectPadding padding = EffectPipeline::CalculateEffectPadding(effects);
    std::vector<uint8_t> serial;
    {
        ScopedForceSerial force;
        serial =
            EffectPipeline::ApplyLayerEffectsExpanded(pixels, W, H, effects, padding, 1, std::nullopt, false, nullptr);
    }
    std::vector<std::vector<uint8_t>> results(8);
    ParallelFor(0, 8, [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            results[static_cast<size_t>(i)] = EffectPipeline::ApplyLayerEffectsExpanded(
                pixels, W, H, effects, padding, 1, std::nullopt, false, nullptr);
    });
    for (const auto& r : results) EXPECT_EQ(r, serial);
    EXPECT_EQ(pixels, Square());
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// A layer with a soft-edged disc, a hard block on its right side and a
// faint speck: edges of every kind near the wanted rectangles below.
std::vector<uint8_t> EdgedLayer(int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float disc = std::clamp((30.0f - std::hypot(x - 40.0f, y - 45.0f)) / 3.0f, 0.0f, 1.0f);
            const bool block = x >= w - 25 && y >= 20 && y < 70;
            const bool speck = x == 70 && y == 10;
            uint8_t* px = pixels.data() + 4 * (static_cast<size_t>(y) * w + x);
            px[0] = static_cast<uint8_t>(3 * x), px[1] = static_cast<uint8_t>(2 * y), px[2] = 90;
            px[3] = block ? 255 : speck ? 40 : static_cast<uint8_t>(255.0f * disc);
        }
    return pixels;
}

// Every pixel of rect in a surface drawn over crop, and in its surfaces
// behind the layer, has the bytes of the whole surface (wholeWidth pixels
// wide) there.
void ExpectTheWholeSurfaceWithin(const PixelRect& rect, const PixelRect& crop, const std::vector<uint8_t>& drawn,
                                 const std::vector<BehindStyleSurface>& drawnBehind, int wholeWidth,
                                 const std::vector<uint8_t>& whole,
                                 const std::vector<BehindStyleSurface>& wholeBehind) {
    auto differing = [&](const std::vector<uint8_t>& region, const std::vector<uint8_t>& reference) {
        int count = 0;
        for (int y = rect.Y0; y < rect.Y1; ++y)
            for (int x = rect.X0; x < rect.X1; ++x)
                count +=
                    std::memcmp(region.data() + 4 * (static_cast<size_t>(y - crop.Y0) * crop.Width() + (x - crop.X0)),
                                reference.data() + 4 * (static_cast<size_t>(y) * wholeWidth + x), 4) != 0;
        return count;
    };
    EXPECT_EQ(differing(drawn, whole), 0);
    ASSERT_EQ(drawnBehind.size(), wholeBehind.size());
    for (size_t i = 0; i < drawnBehind.size(); ++i)
        EXPECT_EQ(differing(drawnBehind[i].Pixels, wholeBehind[i].Pixels), 0) << "behind " << i;
}

TEST(EffectPipelineTest, TheWantedPixelsHaveTheBytesOfTheWholeSurface) {
    auto stroke = [](StrokePosition position, float size, BlendMode mode, float opacity) {
        return Effect("Stroke", [=](LayerEffect& e) {
            e.SetPosition(position);
            e.SetSize(size);
            e.SetColor({20, 200, 90, 255});
            e.SetBlendMode(mode);
            e.SetOpacity(opacity);
        });
    };
    // Bevels lit as the style editor lights them: the defaults draw none.
    auto bevel = [](std::function<void(LayerEffect&)> set) {
        return Effect("BevelEmboss", [=](LayerEffect& e) {
            e.SetDepth(100);
            e.SetAngle(120);
            e.SetAltitude(30);
            set(e);
        });
    };
    auto others = [&] {
        return std::vector<std::shared_ptr<LayerEffect>>{Effect("DropShadow",
                                                                [](LayerEffect& e) {
                                                                    e.SetSize(12);
                                                                    e.SetDistance(6);
                                                                }),
                                                         Effect("OuterGlow", [](LayerEffect& e) { e.SetSize(6); }),
                                                         bevel([](LayerEffect& e) { e.SetSize(5); })};
    };
    const struct {
        const char* Name;
        EffectList Effects;
    } cases[] = {
        {"inside stroke", List({stroke(StrokePosition::Inside, 4, BlendMode::Normal, 1)})},
        {"faint inside stroke", List({stroke(StrokePosition::Inside, 9, BlendMode::Normal, 0.6f)})},
        {"centre stroke", List({stroke(StrokePosition::Center, 6, BlendMode::Normal, 1)})},
        {"faint centre stroke", List({stroke(StrokePosition::Center, 5, BlendMode::Normal, 0.5f)})},
        {"centre stroke behind", List({stroke(StrokePosition::Center, 5, BlendMode::Multiply, 1)})},
        {"outside stroke", List({stroke(StrokePosition::Outside, 7, BlendMode::Normal, 1)})},
        {"inside stroke in a mode", List({stroke(StrokePosition::Inside, 3, BlendMode::Screen, 0.8f)})},
        {"inner glow and a hard outer bevel",
         List({Effect("InnerGlow", [](LayerEffect& e) { e.SetSize(7); }), bevel([](LayerEffect& e) {
                   e.SetStyle(BevelStyle::OuterBevel);
                   e.SetTechnique(Technique::ChiselHard);
                   e.SetSize(6);
               })})},
        {"soft emboss", List({bevel([](LayerEffect& e) {
             e.SetStyle(BevelStyle::Emboss);
             e.SetTechnique(Technique::ChiselSoft);
             e.SetSize(6);
         })})},
        {"pillow emboss lit in screen", List({bevel([](LayerEffect& e) {
             e.SetStyle(BevelStyle::PillowEmboss);
             e.SetHighlightBlend(BlendMode::Screen);
             e.SetShadowBlend(BlendMode::Multiply);
             e.SetSize(5);
             e.SetSoften(2);
         })})},
        {"stroke among shadow, glow and bevel",
         [&] {
             const auto drawn = others();
             EffectList effects(drawn.begin(), drawn.end());
             effects.push_back(stroke(StrokePosition::Inside, 4, BlendMode::Normal, 1));
             return effects;
         }()},
    };
    constexpr int Lw = 100, Lh = 90;
    const std::vector<uint8_t> pixels = EdgedLayer(Lw, Lh);
    const PixelRect wanted[] = {{40, 40, 60, 55}, {0, 0, 30, 20}, {95, 30, 140, 80}, {10, 60, 200, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const EffectPadding padding = EffectPipeline::CalculateEffectPadding(c.Effects);
        const int pw = Lw + padding.Left + padding.Right, ph = Lh + padding.Top + padding.Bottom;
        std::vector<BehindStyleSurface> wholeBehind;
        const std::vector<uint8_t> whole = EffectPipeline::ApplyLayerEffectsExpanded(
            pixels, Lw, Lh, c.Effects, padding, 1, std::nullopt, false, &wholeBehind);
        for (const PixelRect& rect : wanted) {
            const PixelRect within = rect.ClampTo(pw, ph);
            SCOPED_TRACE(testing::Message() << within.X0 << ", " << within.Y0);
            std::vector<BehindStyleSurface> behind;
            const std::vector<uint8_t> part = EffectPipeline::ApplyLayerEffectsExpanded(
                pixels, Lw, Lh, c.Effects, padding, 1, std::nullopt, false, &behind, within);
            ASSERT_EQ(behind.size(), wholeBehind.size());
            ExpectTheWholeSurfaceWithin(within, {0, 0, pw, ph}, part, behind, pw, whole, wholeBehind);
        }
    }
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// What the compositor does for a region an edit reaches: the layer within
// the effects' reach of it, drawn on its own, gives the wanted pixels the
// bytes of the whole surface.
TEST(EffectPipelineTest, ARegionDrawnFromTheLayerWithinItsReachHasTheBytesOfTheWholeSurface) {
    const auto profile =
        std::make_shared<const ContourCurve>(ContourCurve{"ridge", {{0, 0}, {0.4f, 1}, {0.7f, 0.3f}, {1, 0.8f}}});
    auto bevel = [](BevelStyle style, float size, float soften, std::function<void(LayerEffect&)> more = {}) {
        return Effect("BevelEmboss", [=](LayerEffect& e) {
            e.SetStyle(style);
            e.SetSize(size);
            e.SetSoften(soften);
            e.SetDepth(140);
            e.SetAngle(120);
            e.SetAltitude(30);
            if (more) more(e);
        });
    };
    auto glow = [](float size, float spread, Technique technique) {
        return Effect("OuterGlow", [=](LayerEffect& e) {
            e.SetSize(size);
            e.SetSpread(spread);
            e.SetTechnique(technique);
            e.SetColor({250, 230, 20, 255});
        });
    };
    const struct {
        const char* Name;
        EffectList Effects;
    } cases[] = {
        {"smooth inner bevel", List({bevel(BevelStyle::InnerBevel, 20, 0)})},
        {"thin inner bevel, softened", List({bevel(BevelStyle::InnerBevel, 1, 1)})},
        {"wide inner bevel, softened", List({bevel(BevelStyle::InnerBevel, 37, 9.5f)})},
        {"lowered inner bevel with a profile and a gloss", List({bevel(BevelStyle::InnerBevel, 13, 2,
                                                                       [&](LayerEffect& e) {
                                                                           e.SetDirection(Direction::Down);
                                                                           e.SetContour(profile);
                                                                           e.SetGlossContour(profile);
                                                                       })})},
        {"inner bevel of size 14 with a profile", List({bevel(BevelStyle::InnerBevel, 14, 0,
                                                              [&](LayerEffect& e) {
                                                                  e.SetDepth(100);
                                                                  e.SetContour(profile);
                                                              })})},
        {"smooth outer bevel", List({bevel(BevelStyle::OuterBevel, 15, 4)})},
        {"smooth emboss", List({bevel(BevelStyle::Emboss, 17, 0)})},
        {"emboss lit in screen", List({bevel(BevelStyle::Emboss, 11, 3,
                                             [](LayerEffect& e) {
                                                 e.SetHighlightBlend(BlendMode::Screen);
                                                 e.SetShadowBlend(BlendMode::Multiply);
                                             })})},
        {"smooth pillow emboss", List({bevel(BevelStyle::PillowEmboss, 21, 1.5f)})},
        {"soft chiselled inner bevel",
         List({bevel(BevelStyle::InnerBevel, 9, 2, [](LayerEffect& e) { e.SetTechnique(Technique::ChiselSoft); })})},
        {"glow", List({glow(20, 0, Technique::Smooth)})},
        {"small glow", List({glow(2, 0, Technique::Smooth)})},
        {"spread glow", List({glow(17, 40, Technique::Smooth)})},
        {"hard glow", List({glow(9, 100, Technique::Smooth)})},
        {"precise glow", List({glow(13, 20, Technique::ChiselHard)})},
        {"glow in a gradient", List({Effect("OuterGlow",
                                            [](LayerEffect& e) {
                                                e.SetSize(15);
                                                e.SetGradient(
                                                    std::make_shared<const GradientDef>(GradientDef::BlackToWhite(0)));
                                            })})},
        {"glow, stroke and bevel",
         List({glow(20, 0, Technique::Smooth), Effect("Stroke", [](LayerEffect& e) { e.SetSize(10); }),
               bevel(BevelStyle::InnerBevel, 20, 0)})},
    };
    constexpr int Lw = 150, Lh = 120;
    const std::vector<uint8_t> pixels = EdgedLayer(Lw, Lh);
    // Across the disc's soft rim, at the block's corner and side, over the
    // faint speck, and off the layer.
    const PixelRect wanted[] = {
        {60, 60, 84, 71}, {150, 40, 190, 70}, {170, 80, 200, 130}, {95, 25, 125, 45}, {0, 0, 40, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<int32_t> reach = EffectPipeline::RegionReach(c.Effects);
        ASSERT_TRUE(reach.has_value());
        const EffectPadding padding = EffectPipeline::CalculateEffectPadding(c.Effects);
        const int pw = Lw + padding.Left + padding.Right, ph = Lh + padding.Top + padding.Bottom;
        std::vector<BehindStyleSurface> wholeBehind;
        const std::vector<uint8_t> whole = EffectPipeline::ApplyLayerEffectsExpanded(
            pixels, Lw, Lh, c.Effects, padding, 1, std::nullopt, false, &wholeBehind);
        const PixelRect layerRect{padding.Left, padding.Top, padding.Left + Lw, padding.Top + Lh};
        for (const PixelRect& rect : wanted) {
            const PixelRect tile = rect.ClampTo(pw, ph);
            SCOPED_TRACE(testing::Message() << tile.X0 << ", " << tile.Y0);
            const PixelRect crop =
                PixelRect{tile.X0 - *reach, tile.Y0 - *reach, tile.X1 + *reach, tile.Y1 + *reach}.ClampTo(pw, ph);
            const PixelRect inside = layerRect.Intersect(crop);
            std::vector<uint8_t> drawn(static_cast<size_t>(crop.Width() * crop.Height()) * 4);
            std::vector<BehindStyleSurface> behind(wholeBehind.size());
            for (BehindStyleSurface& surface : behind) surface.Pixels = drawn;
            // Without a layer pixel within reach the region is clear.
            if (!inside.IsEmpty()) {
                const auto w = static_cast<int>(inside.Width()), h = static_cast<int>(inside.Height());
                std::vector<uint8_t> part(static_cast<size_t>(w) * h * 4);
                for (int y = 0; y < h; ++y)
                    std::memcpy(
                        part.data() + static_cast<size_t>(y) * w * 4,
                        pixels.data() +
                            (static_cast<size_t>(inside.Y0 - padding.Top + y) * Lw + (inside.X0 - padding.Left)) * 4,
                        static_cast<size_t>(w) * 4);
                const EffectPadding around{inside.X0 - crop.X0, inside.Y0 - crop.Y0, crop.X1 - inside.X1,
                                           crop.Y1 - inside.Y1};
                const PixelRect within{tile.X0 - crop.X0, tile.Y0 - crop.Y0, tile.X1 - crop.X0, tile.Y1 - crop.Y0};
                behind.clear();
                drawn = EffectPipeline::ApplyLayerEffectsExpanded(part, w, h, c.Effects, around, 1, std::nullopt, false,
                                                                  &behind, within);
            }
            ExpectTheWholeSurfaceWithin(tile, crop, drawn, behind, pw, whole, wholeBehind);
        }
    }
}

// Beyond a layer's stored rectangle lies clear: the effects that read its
// edge from inside draw the same on a layer whose pixels fill their bounds
// (an import cropped to its content) as on a canvas-sized layer holding the
// same pixels with clear around them.
TEST(EffectPipelineTest, InsideEffectsDrawTheSameWhetherTheLayerFillsItsBoundsOrTheCanvas) {
    struct Content {
        const char* name;
        int w, h;
        std::vector<uint8_t> alpha;
    };
    std::vector<uint8_t> disc(11 * 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            disc[static_cast<size_t>(x + 11 * y)] =
                RoundToByte(255.0f * std::clamp(6.0f - std::hypot(x - 5.0f, y - 5.0f), 0.0f, 1.0f));
    std::vector<uint8_t> holed = RectMask(14, 10, 0, 0, 14, 10);
    for (int y = 4; y < 6; ++y)
        for (int x = 9; x < 11; ++x) holed[static_cast<size_t>(x + 14 * y)] = 0;
    const Content contents[] = {{"an opaque rectangle", 12, 9, RectMask(12, 9, 0, 0, 12, 9)},
                                {"a disc touching its sides", 11, 11, disc},
                                {"a rectangle with a hole", 14, 10, holed}};
    auto gradient = std::make_shared<GradientDef>();
    gradient->ColorStops = {{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}};
    const auto glow = [&](bool withGradient, int32_t source, Technique technique) {
        return Effect("InnerGlow", [=](LayerEffect& e) {
            e.SetSize(4);
            e.SetColor({255, 255, 0, 255});
            e.SetSource(source);
            e.SetTechnique(technique);
            if (withGradient) e.SetGradient(gradient);
        });
    };
    const auto bevel = [](Technique technique, float soften) {
        return Effect("BevelEmboss", [=](LayerEffect& e) {
            e.SetStyle(BevelStyle::InnerBevel);
            e.SetTechnique(technique);
            e.SetSize(4);
            e.SetSoften(soften);
            e.SetDepth(100);
            e.SetAngle(120);
            e.SetAltitude(30);
        });
    };
    const std::pair<const char*, std::shared_ptr<LayerEffect>> effects[] = {
        {"smooth inner bevel", bevel(Technique::Smooth, 0)},
        {"softened smooth inner bevel", bevel(Technique::Smooth, 3)},
        {"chiselled inner bevel", bevel(Technique::ChiselHard, 0)},
        {"softly chiselled inner bevel", bevel(Technique::ChiselSoft, 2)},
        {"gradient inner glow from the edge", glow(true, 0, Technique::Smooth)},
        {"gradient inner glow from the centre", glow(true, 1, Technique::Smooth)},
        {"precise gradient inner glow", glow(true, 0, Technique::ChiselHard)},
        {"inner glow from the edge", glow(false, 0, Technique::Smooth)},
        {"inner glow from the centre", glow(false, 1, Technique::Smooth)},
        {"precise inner glow", glow(false, 0, Technique::ChiselHard)},
        {"inner shadow", Effect("InnerShadow",
                                [](LayerEffect& e) {
                                    e.SetAngle(120);
                                    e.SetDistance(3);
                                    e.SetSize(3);
                                })},
        {"satin", Effect("Satin",
                         [](LayerEffect& e) {
                             e.SetAngle(30);
                             e.SetDistance(3);
                             e.SetSize(3);
                         })},
        {"wide satin", Effect("Satin",
                              [](LayerEffect& e) {
                                  e.SetAngle(-50);
                                  e.SetDistance(4.5f);
                                  e.SetSize(9);
                              })},
        {"inside stroke", Effect("Stroke",
                                 [](LayerEffect& e) {
                                     e.SetPosition(StrokePosition::Inside);
                                     e.SetSize(2);
                                     e.SetColor({0, 200, 0, 255});
                                 })},
    };
    constexpr int X0 = 8, Y0 = 7;
    for (const Content& content : contents) {
        const auto own = RgbaOf(content.alpha, Red);
        std::vector<uint8_t> canvas(static_cast<size_t>(W) * H * 4);
        for (int y = 0; y < content.h; ++y)
            std::copy_n(own.begin() + 4 * y * content.w, 4 * content.w, canvas.begin() + 4 * (X0 + W * (Y0 + y)));
        for (const auto& [name, effect] : effects) {
            const auto drawnOwn =
                EffectPipeline::ApplyInternalLayerEffects(own, content.w, content.h, List({effect}), false, 1.0f);
            const auto drawnCanvas =
                EffectPipeline::ApplyInternalLayerEffects(canvas, W, H, List({effect}), false, 1.0f);
            int differing = 0;
            for (int y = 0; y < content.h; ++y)
                for (int x = 0; x < content.w; ++x)
                    for (int c = 0; c < 4; ++c)
                        differing += drawnOwn[4 * static_cast<size_t>(x + content.w * y) + c] !=
                                     drawnCanvas[4 * static_cast<size_t>(X0 + x + W * (Y0 + y)) + c];
            EXPECT_EQ(differing, 0) << name << " on " << content.name;
        }
    }
}

}  // namespace
}  // namespace zamo
