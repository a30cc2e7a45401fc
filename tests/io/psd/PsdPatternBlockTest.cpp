#include "io/psd/PsdPatternBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/EffectPixelSource.h"
#include "document/LayerEffect.h"
#include "io/psd/PsdExporter.h"
#include "io/psd/PsdFillLayers.h"
#include "io/psd/PsdImporter.h"

namespace zamo::psd {
namespace {

// A 3 x 2 tile with a different value in every sample.
PixelSourcePtr Tile(bool colour) {
    EffectPixelSource source;
    source.Width = 3, source.Height = 2;
    for (uint8_t i = 0; i < (colour ? 24 : 6); ++i)
        source.Samples.push_back(colour && i % 4 == 3 ? 255 : static_cast<uint8_t>(17 + i * 9));
    return std::make_shared<const EffectPixelSource>(std::move(source));
}

// A layer whose one effect draws from the tile.
std::shared_ptr<Layer> Patterned(const std::string& kind, const std::string& id) {
    std::vector<uint8_t> pixels(8 * 8 * 4, 200);
    auto layer = Layer::WithPixels("Patterned", 8, 8, std::move(pixels), LayerType::Raster);
    auto effect = std::make_shared<LayerEffect>();
    effect->SetKind(kind);
    effect->SetEnabled(true);
    if (kind == "BevelEmboss") {
        effect->SetUseTexture(true);
        effect->SetTexturePatternId(id);
        effect->SetTexturePatternName("Weave");
        effect->SetTextureSource(Tile(false));
    } else {
        if (kind == "Stroke") effect->SetFillType(StrokeFillType::Pattern);
        effect->SetPatternId(id);
        effect->SetPatternName("Weave");
        effect->SetPatternSource(Tile(true));
    }
    layer->Effects = {effect};
    return layer;
}

std::vector<uint8_t> Export(const LayerList& layers, BitsPerChannel depth,
                            std::span<const PsdRawTaggedBlock> kept = {}) {
    const std::vector<uint8_t> composite(8 * 8 * 4, 255);
    return PsdExporter::ExportPsdBytes(layers, 8, 8, composite, ColorMode::Rgb, depth, kept, false);
}

// The records of the file's pattern blocks.
size_t PatternRecords(const PsdImportResult& result) {
    size_t count = 0;
    if (result.DocumentRoundTrip)
        for (const PsdRawTaggedBlock& b : *result.DocumentRoundTrip)
            if (b.Key == "Patt" || b.Key == "Pat2" || b.Key == "Pat3")
                count += PsdFillLayers::ParsePatternCollection(b.Data).size();
    return count;
}

// A document whose effects draw from patterns that no kept block holds (made
// from a KRA file, or a PSD file's layers saved in the native format and
// opened again) writes those patterns into the file: the effects read back
// with the same tiles, at every depth, where they came back without them.
TEST(PsdPatternBlockTest, EffectPatternsAreWrittenWithTheEffects) {
    struct Case {
        const char* Kind;
        const char* Id;
        BitsPerChannel Depth;
    } cases[] = {
        {"PatternOverlay", "c0ffee00-0000-4000-8000-000000000001", BitsPerChannel::Eight},
        {"Stroke", "c0ffee00-0000-4000-8000-000000000002", BitsPerChannel::Sixteen},
        {"BevelEmboss", "c0ffee00-0000-4000-8000-000000000003", BitsPerChannel::ThirtyTwo},
        {"PatternOverlay", "", BitsPerChannel::Eight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Id);
        const auto layer = Patterned(c.Kind, c.Id);
        const PsdImportResult back = PsdImporter::ImportPsdDocumentFromBytes(Export({layer}, c.Depth));
        ASSERT_EQ(back.Layers.size(), 1u);
        ASSERT_EQ(back.Layers[0]->Effects.size(), 1u);
        const LayerEffect& read = *back.Layers[0]->Effects[0];
        const bool texture = std::string(c.Kind) == "BevelEmboss";
        const PixelSourcePtr& source = texture ? read.TextureSource() : read.PatternSource();
        const PixelSourcePtr& written =
            texture ? layer->Effects[0]->TextureSource() : layer->Effects[0]->PatternSource();
        ASSERT_TRUE(source) << "the effect came back without its pattern";
        EXPECT_EQ(*source, *written);
        EXPECT_EQ(texture ? read.TexturePatternId() : read.PatternId(), PsdPatternBlock::WrittenPatternId(c.Id));
        EXPECT_EQ(PatternRecords(back), 1u);
    }
}

// A pattern the kept block already holds is not written twice, and two
// effects of one pattern share one record; a file without pattern effects
// gets no pattern block.
TEST(PsdPatternBlockTest, EachPatternIsWrittenOnce) {
    const auto overlay = Patterned("PatternOverlay", "c0ffee00-0000-4000-8000-00000000000a");
    const auto stroke = Patterned("Stroke", "c0ffee00-0000-4000-8000-00000000000a");
    const PsdImportResult first =
        PsdImporter::ImportPsdDocumentFromBytes(Export({overlay, stroke}, BitsPerChannel::Eight));
    EXPECT_EQ(PatternRecords(first), 1u);
    ASSERT_TRUE(first.DocumentRoundTrip);

    const PsdImportResult again =
        PsdImporter::ImportPsdDocumentFromBytes(Export({overlay}, BitsPerChannel::Eight, *first.DocumentRoundTrip));
    EXPECT_EQ(PatternRecords(again), 1u);
    ASSERT_EQ(again.Layers.size(), 1u);
    ASSERT_TRUE(again.Layers[0]->Effects[0]->PatternSource());
    EXPECT_EQ(*again.Layers[0]->Effects[0]->PatternSource(), *overlay->Effects[0]->PatternSource());

    std::vector<uint8_t> pixels(8 * 8 * 4, 200);
    const auto plain = Layer::WithPixels("Plain", 8, 8, std::move(pixels), LayerType::Raster);
    EXPECT_EQ(PatternRecords(PsdImporter::ImportPsdDocumentFromBytes(Export({plain}, BitsPerChannel::Eight))), 0u);
}

}  // namespace
}  // namespace zamo::psd
