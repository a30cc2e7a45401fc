#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "composite/CompositeOps.h"
#include "composite/EffectRenderers.h"
#include "fx/LayerEffectRenderer.h"
#include "io/CompositeDifference.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraAslDescriptorWriter.h"
#include "io/kra/KraBevelFit.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraImporter.h"
#include "io/kra/KraLayerStyles.h"
#include "io/kra/KraStyleObjects.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::kra {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Compare;
using test::StyleObject;

class ScopedEffects {
public:
    ScopedEffects() { EffectRenderers::Install(LayerEffectRenderer::Shared()); }
    ~ScopedEffects() { EffectRenderers::Install(nullptr); }
};

constexpr int32_t Side = 72;

// A 40 x 40 green square or disc in the middle of a clear 72 x 72 layer,
// with a bevel of the style and size.
std::shared_ptr<Layer> Beveled(BevelStyle style, float size, bool disc) {
    Bytes pixels(static_cast<size_t>(Side) * Side * 4, 0);
    for (int32_t y = 16; y < 56; ++y)
        for (int32_t x = 16; x < 56; ++x) {
            if (disc && (x - 35.5) * (x - 35.5) + (y - 35.5) * (y - 35.5) > 19.5 * 19.5) continue;
            uint8_t* px = pixels.data() + (static_cast<size_t>(y) * Side + x) * 4;
            px[0] = 60, px[1] = 160, px[2] = 90, px[3] = 255;
        }
    auto layer = Layer::WithPixels("Bevel", Side, Side, std::move(pixels), LayerType::Raster);
    layer->Id = 2;
    auto bevel = std::make_shared<LayerEffect>();
    bevel->SetKind("BevelEmboss");
    bevel->SetEnabled(true);
    bevel->SetOpacity(1);
    bevel->SetStyle(style);
    bevel->SetSize(size);
    bevel->SetDepth(100);
    bevel->SetAngle(120);
    bevel->SetAltitude(30);
    layer->Effects = {bevel};
    return layer;
}

// The layer drawn with its bevel as Krita draws it at the relief.
Bytes DrawnAsKrita(const Layer& layer, const KraBevelFit::Relief& r) {
    auto krita = Layer::CloneLayer(layer);
    auto bevel = layer.Effects[0]->CloneWithAngle(layer.Effects[0]->Angle());
    bevel->SetSize(r.Size), bevel->SetDepth(r.Depth), bevel->SetSoften(r.Soften), bevel->SetAltitude(r.Altitude);
    bevel->SetHighlightOpacity(r.HighlightOpacity), bevel->SetShadowOpacity(r.ShadowOpacity);
    bevel->SetKritaBevel(true);
    krita->Effects = {bevel};
    return CompositeOps::CompositeTiled({krita}, {}, Side, Side);
}

KraBevelFit::Relief ReliefIn(const psd::DescriptorStructure& d) {
    const auto value = [&](const char* key) {
        const auto* v = d.Get<psd::UnitFloatStructure>(key);
        EXPECT_TRUE(v) << key;
        return v ? static_cast<float>(v->Value) : 0.0f;
    };
    return {value("blur"), value("srgR"), value("Sftn"), value("Lald"), value("hglO") / 100, value("sdwO") / 100};
}

// Krita lights a bevel's face as a highlight and saturates its slopes, so
// our bevels are written with the depth, altitude and opacities whose
// relief, as Krita draws it, lies closest to ours: on a square's inner
// bevel and a disc's emboss, the written relief draws fewer pixels far
// from ours than the bevel's own would, keeps its size and softening, and
// the bevel reopens here with its own relief, drawn as before.
TEST(KraBevelFitTest, BevelsAreWrittenWithTheReliefKritaDrawsClosestAndReopenAsTheyWere) {
    const ScopedEffects effects;
    const struct {
        BevelStyle Style;
        bool Disc;
    } cases[] = {{BevelStyle::InnerBevel, false}, {BevelStyle::Emboss, true}, {BevelStyle::OuterBevel, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        const auto layer = Beveled(c.Style, 8, c.Disc);
        const LayerEffect& bevel = *layer->Effects[0];
        const KraBevelFit::Relief own = KraBevelFit::Of(bevel);
        const Bytes ours = CompositeOps::CompositeTiled({layer}, {}, Side, Side);
        const Bytes kra = KraExporter::BuildKra({layer}, Side, Side, ours, "d", std::nullopt);

        const psd::DescriptorStructure written = StyleObject(kra, "ebbl");
        const KraBevelFit::Relief krita = ReliefIn(written);
        EXPECT_NE(krita, own);
        EXPECT_EQ(krita.Size, own.Size);
        EXPECT_EQ(krita.Soften, own.Soften);
        const psd::DescriptorStructure* kept = written.Child(KraBevelRelief::OwnReliefKey);
        ASSERT_TRUE(kept);
        EXPECT_EQ(std::string(kept->ClassId.begin(), kept->ClassId.end()), KraBevelRelief::OwnReliefClass);
        const KraBevelFit::Relief back = ReliefIn(*kept);
        EXPECT_FLOAT_EQ(back.HighlightOpacity, own.HighlightOpacity);
        EXPECT_FLOAT_EQ(back.ShadowOpacity, own.ShadowOpacity);

        const double fitted = Compare(DrawnAsKrita(*layer, krita), ours).FarShare;
        const double plain = Compare(DrawnAsKrita(*layer, own), ours).FarShare;
        EXPECT_LT(fitted, plain * 0.75) << plain;

        const KraImportResult reopened = KraImporter::ImportKraDocumentFromBytes(kra);
        ASSERT_EQ(reopened.Layers.size(), 1u);
        ASSERT_EQ(reopened.Layers[0]->Effects.size(), 1u);
        const LayerEffect& again = *reopened.Layers[0]->Effects[0];
        EXPECT_FALSE(again.KritaBevel());
        EXPECT_EQ(KraBevelFit::Of(again), own);
        EXPECT_EQ(CompositeOps::CompositeTiled(reopened.Layers, {}, Side, Side), ours);
    }
}

// Krita draws a bevel much wider than the strokes it lies on (an emboss of
// size 41 on text) as a slab lit flat up to a hard rim: it comes nearer
// ours at a smaller size, softened. On three bars over a grey background
// (grey pixels, or white ones under a grey overlay), the written relief is
// smaller and softened, draws fewer pixels far from ours over that
// background than the bevel's own or the relief fitted over white would,
// and the bevel reopens as it was.
TEST(KraBevelFitTest, LargeBevelsAreFittedInSizeAndSofteningOverTheDocumentsBackground) {
    const ScopedEffects effects;
    constexpr int32_t W = 140, H = 120;
    for (const bool overlaid : {false, true}) {
        SCOPED_TRACE(overlaid ? "white under a grey overlay" : "grey");
        Bytes ground(static_cast<size_t>(W) * H * 4, overlaid ? 255 : 129);
        for (size_t i = 3; i < ground.size(); i += 4) ground[i] = 255;
        auto back = Layer::WithPixels("Background", W, H, ground, LayerType::Raster);
        back->Id = 1;
        if (overlaid) {
            auto overlay = std::make_shared<LayerEffect>();
            overlay->SetKind("ColorOverlay");
            overlay->SetEnabled(true);
            overlay->SetOpacity(1);
            overlay->SetColor({129, 129, 129, 255});
            back->Effects = {overlay};
        }
        Bytes bars(static_cast<size_t>(W) * H * 4, 0);
        for (int32_t y = 42; y < 78; ++y)
            for (const int32_t left : {50, 68, 86})
                for (int32_t x = left; x < left + 6; ++x) {
                    uint8_t* px = bars.data() + (static_cast<size_t>(y) * W + x) * 4;
                    px[0] = 120, px[1] = 20, px[2] = 80, px[3] = 255;
                }
        auto layer = Layer::WithPixels("Bars", W, H, bars, LayerType::Raster);
        layer->Id = 2;
        auto bevel = std::make_shared<LayerEffect>();
        bevel->SetKind("BevelEmboss");
        bevel->SetEnabled(true);
        bevel->SetOpacity(1);
        bevel->SetStyle(BevelStyle::Emboss);
        bevel->SetSize(41), bevel->SetDepth(100), bevel->SetAngle(90), bevel->SetAltitude(30);
        bevel->SetHighlightOpacity(0.5f), bevel->SetShadowOpacity(0.5f);
        layer->Effects = {bevel};
        const LayerList layers{back, layer};
        const KraBevelFit::Relief own = KraBevelFit::Of(*bevel);
        const Bytes ours = CompositeOps::CompositeTiled(layers, {}, W, H);
        const Bytes kra = KraExporter::BuildKra(layers, W, H, ours, "d", std::nullopt);
        const KraBevelFit::Relief krita = ReliefIn(StyleObject(kra, "ebbl", overlaid ? 1 : 0, overlaid ? 2 : 1));
        EXPECT_LT(krita.Size, own.Size);
        EXPECT_GT(krita.Soften, 0);
        const std::optional<KraBevelFit::Relief> overWhite = KraBevelFit::AsKritaDraws(*bevel, layer->Pixels, W, H);
        ASSERT_TRUE(overWhite);
        const auto far = [&](const KraBevelFit::Relief& r) {
            auto drawn = Layer::CloneLayer(*layer);
            auto e = bevel->CloneWithAngle(bevel->Angle());
            e->SetSize(r.Size), e->SetDepth(r.Depth), e->SetSoften(r.Soften), e->SetAltitude(r.Altitude);
            e->SetHighlightOpacity(r.HighlightOpacity), e->SetShadowOpacity(r.ShadowOpacity);
            e->SetKritaBevel(true);
            drawn->Effects = {e};
            return Compare(CompositeOps::CompositeTiled({back, drawn}, {}, W, H), ours).FarShare;
        };
        EXPECT_LT(far(krita), far(own) * 0.8);
        EXPECT_LT(far(krita), far(*overWhite));

        const KraImportResult reopened = KraImporter::ImportKraDocumentFromBytes(kra);
        ASSERT_EQ(reopened.Layers.size(), 2u);
        ASSERT_EQ(reopened.Layers[1]->Effects.size(), 1u);
        EXPECT_EQ(KraBevelFit::Of(*reopened.Layers[1]->Effects[0]), own);
        EXPECT_EQ(CompositeOps::CompositeTiled(reopened.Layers, {}, W, H), ours);
    }
}

// Bevels the fit does not judge are written with their own relief: one
// with a texture, one of a Krita file (drawn as Krita draws it already), a
// disabled one, one on a clear layer.
TEST(KraBevelFitTest, BevelsTheFitDoesNotJudgeKeepTheirOwnRelief) {
    const ScopedEffects effects;
    const struct {
        const char* What;
        std::function<void(Layer&, LayerEffect&)> Change;
    } cases[] = {
        {"textured", [](Layer&, LayerEffect& e) { e.SetUseTexture(true); }},
        {"from Krita", [](Layer&, LayerEffect& e) { e.SetKritaBevel(true); }},
        {"disabled", [](Layer&, LayerEffect& e) { e.SetEnabled(false); }},
        {"on a clear layer", [](Layer& l, LayerEffect&) { std::fill(l.Pixels.begin(), l.Pixels.end(), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto layer = Beveled(BevelStyle::InnerBevel, 8, false);
        c.Change(*layer, *layer->Effects[0]);
        EXPECT_EQ(KraBevelFit::AsKritaDraws(*layer->Effects[0], layer->Pixels, Side, Side), std::nullopt);
    }
    // Written as it is, without its relief beside it.
    const auto clear = Beveled(BevelStyle::InnerBevel, 8, false);
    std::fill(clear->Pixels.begin(), clear->Pixels.end(), 0);
    const Bytes kra = KraExporter::BuildKra({clear}, Side, Side, Bytes(Side * Side * 4, 0), "d", std::nullopt);
    const psd::DescriptorStructure written = StyleObject(kra, "ebbl");
    EXPECT_EQ(ReliefIn(written), KraBevelFit::Of(*clear->Effects[0]));
    EXPECT_EQ(written.Child(KraBevelRelief::OwnReliefKey), nullptr);
}

// The relief given for a layer goes to its first enabled bevel alone, and
// never to a bevel of a Krita file. (A style object keeps the last bevel
// it holds.)
TEST(KraBevelFitTest, TheReliefGoesToTheFirstEnabledBevelOfOurs) {
    BevelEmbossStyle off, first, second;
    first.Enabled = second.Enabled = true;
    first.Size = 6, second.Size = 9;
    const KraBevelFit::Relief relief{6, 25, 0, 50, 0.1f, 0.4f};
    const auto last = [&](std::vector<LayerStyle> styles, KraKritaDrawn krita) {
        const Bytes block = KraAslDescriptorWriter::BuildStyleBlock("x", styles, {}, std::nullopt, krita, relief);
        psd::SliceCursor cursor(block, 4);
        psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
        cursor.ReadU32();
        const psd::DescriptorStructure styl = psd::PsdDescriptorParser::ReadDescriptorBody(cursor, {});
        const psd::DescriptorStructure& bevel = *styl.Child("Lefx")->Child("ebbl");
        return std::pair(ReliefIn(bevel), bevel.Child(KraBevelRelief::OwnReliefKey) != nullptr);
    };
    const auto own = [](const BevelEmbossStyle& b) {
        return KraBevelFit::Relief{b.Size, b.Depth, b.Soften, b.Altitude, b.HighlightOpacity, b.ShadowOpacity};
    };
    EXPECT_EQ(last({off, first}, {}), std::pair(relief, true));
    EXPECT_EQ(last({first, second}, {}), std::pair(own(second), false));
    EXPECT_EQ(last({off, first}, {false, false, true}), std::pair(own(first), false));
}

}  // namespace
}  // namespace zamo::kra
