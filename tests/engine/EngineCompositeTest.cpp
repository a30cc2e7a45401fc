#include <gtest/gtest.h>

#include <algorithm>

#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

// The four bytes of canvas pixel (x, y) of a canvas width pixels wide.
Rgba PixelAt(const Bytes& rgba, int32_t width, int32_t x, int32_t y) {
    // Rows are stored top to bottom without gaps, four bytes a pixel: (3, 2) on a canvas 4 wide
    // starts at (2 * 4 + 3) * 4 = 44, the last pixel of a 48-byte buffer. The cast comes first so
    // that the product is computed in size_t.
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// Paints every visible pixel of an effect layer green and pads by two
// pixels, so that its use shows in the composite and in the padding.
class GreenEffects final : public IEffectRenderer {
public:
    static constexpr int32_t Pad = 2;

    EffectPadding CalculateEffectPadding(const EffectList&) const override { return {Pad, Pad, Pad, Pad}; }
    std::vector<uint8_t> ApplyInternalLayerEffects(std::span<const uint8_t> pixels, int32_t, int32_t, const EffectList&,
                                                   bool, LayerFill) const override {
        std::vector<uint8_t> out(pixels.begin(), pixels.end());
        // Alpha is left as it is and fully transparent pixels are skipped: {255, 255, 255, 255}
        // becomes {0, 255, 0, 255}, while {0, 0, 0, 0} stays. Testing i + 3 keeps the alpha read
        // inside the buffer.
        for (size_t i = 0; i + 3 < out.size(); i += 4)
            if (out[i + 3] != 0) out[i] = 0, out[i + 1] = 255, out[i + 2] = 0;
        return out;
    }
    std::vector<uint8_t> ApplyLayerEffectsExpanded(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                                   const EffectList& effects, EffectPadding pad, LayerFill fill,
                                                   std::optional<std::span<const uint8_t>> interior, bool defer,
                                                   std::vector<BehindStyleSurface>*) const override {
        // An interior handed in by the caller is taken as already rendered; without one, the
        // layer's own pixels are painted green here first.
        const std::vector<uint8_t> inner = interior
                                               ? std::vector<uint8_t>(interior->begin(), interior->end())
                                               : ApplyInternalLayerEffects(pixels, width, height, effects, defer, fill);
        // The result is larger than the layer by the padding on each side: 4 by 3 with two pixels
        // all round becomes 8 by 7. Layer row 0 then starts at byte (2 * 8 + 2) * 4 = 72, and the
        // border keeps the zeros the vector was created with, so it stays transparent.
        const int32_t ew = pad.Left + width + pad.Right, eh = pad.Top + height + pad.Bottom;
        std::vector<uint8_t> out(static_cast<size_t>(ew) * eh * 4);
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(inner.begin() + static_cast<std::ptrdiff_t>(y) * width * 4, width * 4,
                        out.begin() + (static_cast<std::ptrdiff_t>(y + pad.Top) * ew + pad.Left) * 4);
        return out;
    }
    void ApplyDeferredBevelTextures(std::span<uint8_t>, std::span<const uint8_t>, int32_t, int32_t, const EffectList&,
                                    float, ShapeStroke, std::optional<PixelRect>,
                                    std::optional<PixelRect>) const override {}
    bool ApplyLayerImpasto(std::span<uint8_t>, int32_t, int32_t, std::span<const uint8_t>, float, float,
                           float) const override {
        return false;
    }
};

TEST(EngineCompositeTest, AShortOutputBufferIsRefusedBeforeAnything) {
    Engine engine("Untitled", 4, 3, false);
    // 47 bytes, one short of the 48 that 4 by 3 pixels need. The fill of 7 makes even a partial
    // write visible in the comparison after the throw.
    Bytes output(4 * 3 * 4 - 1, 7);
    try {
        engine.Rendering().CompositeInto(output, 0, 0, 4, 3);
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "The output buffer is smaller than the canvas.");
        EXPECT_EQ(e.ParamName(), "output");
    }
    EXPECT_EQ(output, Bytes(output.size(), 7));
    // Not even the tile mirror was synchronised.
    EXPECT_TRUE(engine.GetDocument().Layers[0]->Dirty);
    // The refusal has to come before any bookkeeping, so the generation is still at its starting
    // value too.
    EXPECT_EQ(engine.Rendering().DocumentGeneration(), 0u);
    EXPECT_THROW(engine.Rendering().CompositeRegionInto(output, 0, 0, 4, 3), ArgumentError);
}

TEST(EngineCompositeTest, CompositingARegion) {
    Engine engine("Untitled", 4, 3, false);
    EXPECT_EQ(engine.Rendering().GetCompositePixels(), Bytes(4 * 3 * 4, 255));

    Bytes output(4 * 3 * 4, 9);
    // The numbers are left, top, right and bottom, with right and bottom exclusive: columns 1 and
    // 2 are drawn and column 3 keeps its 9s. The bottom of 9 lies past the canvas height of 3 and
    // is cut back to it rather than refused.
    engine.Rendering().CompositeInto(output, 1, 1, 3, 9);
    EXPECT_EQ(PixelAt(output, 4, 1, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(output, 4, 2, 2), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(output, 4, 0, 1), (Rgba{9, 9, 9, 9}));
    EXPECT_EQ(PixelAt(output, 4, 3, 2), (Rgba{9, 9, 9, 9}));

    // Excluded layers are cleared out of the region; null and empty sets
    // exclude nothing.
    const Engine::LayerIdSet none;
    // A new engine has a single layer, so excluding the active one leaves nothing to draw. The
    // region must then read 0, not the old 9s.
    const Engine::LayerIdSet background{engine.LayerList().ActiveLayerId()};
    Bytes withEmpty(output.size(), 9), withNull(output.size(), 9), excluded(output.size(), 9);
    engine.Rendering().CompositeInto(withEmpty, 0, 0, 4, 3, &none);
    engine.Rendering().CompositeInto(withNull, 0, 0, 4, 3, nullptr);
    engine.Rendering().CompositeInto(excluded, 0, 0, 4, 3, &background);
    EXPECT_EQ(withEmpty, withNull);
    EXPECT_EQ(excluded, Bytes(output.size(), 0));
}

// While a stroke is live, the layers below it come from their kept composite.
TEST(EngineCompositeTest, RegionCompositingReusesTheCompositeBelowAStroke) {
    Engine engine("Untitled", 4, 3, false);
    Document& doc = EngineTestAccess::Doc(engine);
    std::shared_ptr<Layer> top = Layer::NewTransparent("Top", 4, 3);
    top->Id = doc.AllocateLayerId();
    // Makes only pixel (0, 0) opaque; its colour stays black. Everywhere else the top layer is
    // transparent and lets through whatever is used below it.
    top->Pixels[3] = 255;
    doc.Layers.push_back(top);
    // A kept composite that differs from the real one shows where it is used.
    EngineTestAccess::SetBelowStroke(engine, Bytes(4 * 3 * 4, 40), 1);

    Bytes output(4 * 3 * 4, 9);
    // Pixel (0, 0) shows the top layer over the kept composite, (1, 0) shows the planted 40s
    // unchanged, and (2, 0) lies outside the region, so it keeps its 9s.
    engine.Rendering().CompositeRegionInto(output, 0, 0, 2, 1);
    EXPECT_EQ(PixelAt(output, 4, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(output, 4, 1, 0), (Rgba{40, 40, 40, 40}));
    EXPECT_EQ(PixelAt(output, 4, 2, 0), (Rgba{9, 9, 9, 9}));

    const Engine::LayerIdSet none;
    // No layer has this id, so nothing is really left out. A set that isn't empty is still enough
    // to bypass the kept composite, and the real white background shows instead of the 40s.
    const Engine::LayerIdSet excluded{424242};
    Bytes emptySet(output.size(), 9);
    engine.Rendering().CompositeRegionInto(emptySet, 0, 0, 2, 1, &none);
    EXPECT_EQ(PixelAt(emptySet, 4, 1, 0), (Rgba{40, 40, 40, 40}));
    Bytes full(output.size(), 9);
    engine.Rendering().CompositeRegionInto(full, 0, 0, 2, 1, &excluded);
    EXPECT_EQ(PixelAt(full, 4, 1, 0), (Rgba{255, 255, 255, 255}));

    // The stroke on the bottom layer composites everything.
    EngineTestAccess::SetBelowStroke(engine, Bytes(4 * 3 * 4, 40), 0);
    Bytes bottom(output.size(), 9);
    engine.Rendering().CompositeRegionInto(bottom, 0, 0, 2, 1);
    EXPECT_EQ(PixelAt(bottom, 4, 1, 0), (Rgba{255, 255, 255, 255}));
}

TEST(EngineCompositeTest, CompositesDrawWithTheEnginesServices) {
    Engine engine("Untitled", 4, 3, false);
    Layer& background = *EngineTestAccess::Doc(engine).Layers[0];
    auto effect = std::make_shared<LayerEffect>();
    // The effect is of no particular kind: GreenEffects ignores the list it is given, so the layer
    // only needs an enabled entry for the renderer to be used.
    effect->SetEnabled(true);
    background.Effects = {effect};

    // The process-wide default draws no effects.
    EXPECT_EQ(PixelAt(engine.Rendering().GetCompositePixels(), 4, 1, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(engine.GetActiveLayerEffectSupport(background).PadLeft, 0);

    engine.Rendering().SetCompositeServices({std::make_shared<GreenEffects>()});
    // The first composite has already run with the default renderer. Invalidating the layer's
    // effect cache keeps a result from that run from standing in for the new renderer's.
    background.EffectCache.Invalidate();
    EXPECT_EQ(PixelAt(engine.Rendering().GetCompositePixels(), 4, 1, 1), (Rgba{0, 255, 0, 255}));
    Bytes region(4 * 3 * 4);
    engine.Rendering().CompositeRegionInto(region, 0, 0, 4, 3);
    // The region buffer starts as zeros, so green in the last pixel can only come from this call.
    // It shows that region compositing uses the installed services as well as the full composite
    // does.
    EXPECT_EQ(PixelAt(region, 4, 3, 2), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(engine.GetActiveLayerEffectSupport(background).PadLeft, GreenEffects::Pad);
    // A duplicate keeps them.
    EXPECT_EQ(PixelAt(engine.DuplicateDocument()->Rendering().GetCompositePixels(), 4, 0, 0), (Rgba{0, 255, 0, 255}));
}

}  // namespace
}  // namespace zamo
