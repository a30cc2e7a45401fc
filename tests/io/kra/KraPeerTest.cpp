#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "composite/CompositeOps.h"
#include "composite/EffectRenderers.h"
#include "core/Files.h"
#include "fx/LayerEffectRenderer.h"
#include "io/CompositeDifference.h"
#include "io/ImageCodecs.h"
#include "io/kra/KraExchange.h"
#include "io/kra/KraImporter.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"

namespace zamo::kra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class ScopedEffects {
public:
    ScopedEffects() { EffectRenderers::Install(LayerEffectRenderer::Shared()); }
    ~ScopedEffects() { EffectRenderers::Install(nullptr); }
};

using Difference = test::CompositeDifference;
using test::Compare;

// The shared PSD documents whose KRA exports are held against Krita's
// rendering of them (scripts/kra-peer).
constexpr const char* PeerDocuments[] = {
    "2layers.psd",
    "masks.psd",
    "masks2.psd",
    "clipping-mask.psd",
    "clipping-mask2.psd",
    "clip-adjustment.psd",
    "transparency/fill-opacity.psd",
    "fill_adjustments.psd",
    "adjustment-fillers.psd",
    "adjustment-mask.psd",
    "layer_effects.psd",
    "patterns.psd",
    "vector-mask.psd",
    "blend-and-clipping.psd",
    "group-clipping/group-clipping.psd",
    "gradient-fill.psd",
};

// Every peer document exports and comes back with its layers. With
// ZAMO_KRA_PEER_OUT set, each export and our composite of the document are
// kept there (name.kra, name.png) for Krita to render.
TEST(KraPeerTest, PeerDocumentsExportAndComeBack) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const ScopedEffects effects;
    const char* keep = std::getenv("ZAMO_KRA_PEER_OUT");
    for (const char* name : PeerDocuments) {
        SCOPED_TRACE(name);
        const PsdImportResult psd =
            psd::PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / name, uint64_t{1} << 31));
        const int32_t w = psd.CanvasWidth, h = psd.CanvasHeight;
        const Bytes composite = CompositeOps::CompositeTiled(psd.Layers, {}, w, h);
        MemorySink sink;
        KraExchange().SaveKraToStream(psd.Layers, w, h, composite, "document", sink, std::nullopt);
        const Bytes kra = sink.Take();
        const KraImportResult back = KraImporter::ImportKraDocumentFromBytes(kra);
        // Clipping bases may come back inside groups of their own.
        std::vector<std::string> written, read;
        for (const auto& layer : psd.Layers)
            if (!layer->IsSectionDivider && layer->Type != LayerType::Group) written.push_back(layer->Name);
        for (const auto& layer : back.Layers)
            if (layer->Type != LayerType::Group) read.push_back(layer->Name);
        EXPECT_EQ(read, written);
        EXPECT_EQ(back.CanvasWidth, w);
        if (!keep) continue;
        std::string stem = fs::path(name).replace_extension().string();
        std::replace(stem.begin(), stem.end(), '/', '_');
        AtomicWriteFile(fs::path(keep) / (stem + ".kra"), kra);
        AtomicWriteFile(fs::path(keep) / (stem + ".png"), ImageCodecs::EncodePng(composite, w, h));
    }
}

Bytes KritaFile(const std::string& name) { return ReadFileBytes(fs::path(ZAMO_TEST_DATA_DIR) / "kra" / name, 1 << 24); }

// One line per layer, bottom first: its depth in the tree, kind and name.
std::vector<std::string> Tree(const LayerList& layers) {
    std::map<uint64_t, const Layer*> byId;
    for (const auto& layer : layers) byId[layer->Id] = layer.get();
    std::vector<std::string> lines;
    for (const auto& layer : layers) {
        int depth = 0;
        for (const Layer* at = layer.get(); at->ParentId && byId.contains(*at->ParentId); at = byId[*at->ParentId])
            ++depth;
        const char* kind = layer->Type == LayerType::Group    ? "group"
                           : layer->Type == LayerType::Vector ? "vector"
                           : layer->Type == LayerType::Text   ? "text"
                                                              : "paint";
        lines.push_back(std::to_string(depth) + " " + kind + (layer->Mask ? "+mask" : "") + " " + layer->Name);
    }
    return lines;
}

// Files Krita wrote (tests/data/kra) open with Krita's layer tree, its
// masks and the notes of what cannot be drawn.
TEST(KraPeerTest, KritaWrittenFilesOpenWithTheirTree) {
    const struct {
        const char* Name;
        std::vector<std::string> Tree;
        std::vector<std::string> Notes;
    } cases[] = {
        {"shapes", {"0 vector Vector Layer"}, {}},
        {"opacity-fill", {"0 paint Color Fill 1"}, {}},
        // A gradient fill is not drawn; Krita keeps a group's mask as a mask.
        {"masks3",
         {"0 paint Background", "1 paint Rounded Rectangle 1", "0 group+mask Group 1"},
         {"kra.generator.unsupported:Rounded Rectangle 1->gradient"}},
        {"clipping-mask3", {"0 paint Background", "1 paint Rectangle 1", "0 group Group 1", "0 paint Rectangle 2"}, {}},
        {"mask-density-vectormask",
         {"0 paint Background", "0 paint+mask Layer 1", "0 paint+mask Layer 1 copy", "0 paint+mask Layer 1 copy 2",
          "0 paint+mask Layer 1 copy 3"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const KraImportResult result = KraImporter::ImportKraDocumentFromBytes(KritaFile(c.Name + std::string(".kra")));
        EXPECT_EQ(Tree(result.Layers), c.Tree);
        std::vector<std::string> notes;
        for (const auto& layer : result.Layers)
            if (layer->ImportNotes) notes.insert(notes.end(), layer->ImportNotes->begin(), layer->ImportNotes->end());
        EXPECT_EQ(notes, c.Notes);
    }
}

// A vector layer draws as the SVG Krita made it from (librsvg's rendering:
// within 2 levels on average, edges anti-aliased apart on 1.5 % of the
// pixels), with the shapes' matrices; a file whose only layer is a colour
// fill opens as that colour over its pixel selection (the whole canvas).
TEST(KraPeerTest, KritaShapeAndFillLayersDrawFromTheirContent) {
    const KraImportResult shapes = KraImporter::ImportKraDocumentFromBytes(KritaFile("shapes.kra"));
    const RgbaImage svg = ImageCodecs::LoadRgba(KritaFile("shapes.png"), "png");
    ASSERT_EQ(svg.Width, shapes.CanvasWidth);
    const Difference d = Compare(shapes.Layers[0]->Pixels, svg.Rgba);
    EXPECT_LE(d.Mean, 2);
    EXPECT_LE(d.FarShare, 0.015);
    // The turned rectangle's middle: drawn only with its full matrix.
    EXPECT_EQ(shapes.Layers[0]->GetPixel(24, 24), (Rgba{0xc0, 0x30, 0x20, 255}));
    // Its shapes, under their matrices and the view box in points: the
    // background, the turned rectangle as its outline, the ellipse, the path.
    const std::vector<VectorShape>& parsed = std::get<VectorData>(shapes.Layers[0]->Data).Shapes;
    ASSERT_EQ(parsed.size(), 4u);
    const auto& background = std::get<RectShape>(parsed[0]);
    EXPECT_NEAR(background.X2, 96, 1e-3);
    EXPECT_NEAR(background.Y2, 64, 1e-3);
    const auto& turned = std::get<FreePathShape>(parsed[1]);
    ASSERT_EQ(turned.Pts.size(), 4u);
    // The source's corner (10, 8) turned by its matrix about the origin.
    EXPECT_NEAR(turned.Pts[0].X, 0.9f * 10 - 0.3f * 8 + 8, 1e-3);
    EXPECT_NEAR(turned.Pts[0].Y, 0.3f * 10 + 0.9f * 8 + 2, 1e-3);
    const auto& ellipse = std::get<CircleShape>(parsed[2]);
    EXPECT_NEAR(ellipse.X1, 46, 1e-3);
    EXPECT_NEAR(ellipse.Y2, 52, 1e-3);
    EXPECT_EQ(std::get<FreePathShape>(parsed[3]).Pts.size(), 3u);

    const KraImportResult fill = KraImporter::ImportKraDocumentFromBytes(KritaFile("opacity-fill.kra"));
    ASSERT_EQ(fill.Layers.size(), 1u);
    const Bytes& pixels = fill.Layers[0]->Pixels;
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}), (Rgba{255, 0, 0, 255})) << i / 4;
}

}  // namespace
}  // namespace zamo::kra
