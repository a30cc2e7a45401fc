#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "composite/CompositeOps.h"
#include "composite/EffectRenderers.h"
#include "core/Files.h"
#include "fx/LayerEffectRenderer.h"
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

// How far one composite is from another, both seen over white.
struct Difference {
    double Mean = 0;      // mean absolute difference over red, green and blue
    double FarShare = 0;  // share of pixels with a channel off by more than 8
    bool Within() const { return Mean <= 2 && FarShare <= 0.01; }
};

uint8_t OverWhite(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255); }

Difference Compare(const Bytes& ours, const Bytes& theirs) {
    Difference d;
    const size_t pixels = ours.size() / 4;
    uint64_t sum = 0, far = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta =
                std::abs(OverWhite(ours[p * 4 + c], ours[p * 4 + 3]) - OverWhite(theirs[p * 4 + c], theirs[p * 4 + 3]));
            sum += static_cast<uint64_t>(delta);
            worst = std::max(worst, delta);
        }
        far += worst > 8;
    }
    if (pixels) d.Mean = static_cast<double>(sum) / (3.0 * pixels), d.FarShare = static_cast<double>(far) / pixels;
    return d;
}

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

// Every peer document exports and comes back with its layer tree. With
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
        size_t written = 0;
        for (const auto& layer : psd.Layers) written += !layer->IsSectionDivider;
        EXPECT_EQ(back.Layers.size(), written);
        EXPECT_EQ(back.CanvasWidth, w);
        if (!keep) continue;
        std::string stem = fs::path(name).replace_extension().string();
        std::replace(stem.begin(), stem.end(), '/', '_');
        AtomicWriteFile(fs::path(keep) / (stem + ".kra"), kra);
        AtomicWriteFile(fs::path(keep) / (stem + ".png"), ImageCodecs::EncodePng(composite, w, h));
    }
}

}  // namespace
}  // namespace zamo::kra
