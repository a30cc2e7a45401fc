#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/Files.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"
#include "io/psd/PsdTextEdges.h"

namespace zamo::psd {
namespace {

namespace fs = std::filesystem;

// The same type saved by different installations: the merged image alone
// tells whether its edges were mixed at the type gamma, and every type
// layer of the file takes what it shows (text.psd and text.psb hold the
// same layers).
TEST(PsdTextEdgesTest, TypeLayersTakeTheGammaTheirMergedImageShows) {
    const std::optional<fs::path> root = test::PsdFixtureDir();
    if (!root || !fs::exists(*root / "text.psb")) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const struct {
        const char* Name;
        float Gamma;
    } cases[] = {
        {"text.psd", 1.0f},
        {"text.psb", 1.45f},
        {"pen-text.psd", 1.0f},
        {"masks2.psd", 1.45f},
        {"artboard.psd", 1.45f},
        {"layer_effects.psd", 1.45f},
        {"masks.psb", 1.0f},
        // Type over a gradient stroke that fades out towards its ends.
        {"effect-stroke-gradient.psd", 1.45f},
        // Its merged image is not real (the version info says so): it shows
        // nothing of how type was mixed.
        {"adjustment-fillers.psd", 1.0f},
    };
    for (const auto& c : cases) {
        const PsdImportResult result =
            PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / c.Name, uint64_t{1} << 28));
        int typeLayers = 0;
        for (const auto& layer : result.Layers) {
            if (layer->Type != LayerType::Text) {
                EXPECT_EQ(layer->TextEdgeGamma, 1.0f) << c.Name << ": " << layer->Name;
                continue;
            }
            ++typeLayers;
            EXPECT_EQ(layer->TextEdgeGamma, c.Gamma) << c.Name << ": " << layer->Name;
        }
        EXPECT_GT(typeLayers, 0) << c.Name;
    }
}

// A grey backdrop with a dark type layer whose half-covered edge the merged
// image shows mixed at a gamma. Too few edge pixels, or only a layer whose
// colour an overlay replaces, settle nothing: the edges stay plain.
TEST(PsdTextEdgesTest, EnoughHalfCoveredEdgePixelsDecide) {
    constexpr int W = 40, H = 8;
    auto typeLayer = [](int edgePixels) {
        auto layer = Layer::WithPixels("T", W, H, std::vector<uint8_t>(W * H * 4), LayerType::Text);
        for (int x = 0; x < edgePixels; ++x) {
            uint8_t* px = layer->Pixels.data() + 4 * (x + W * 3);
            px[0] = 20, px[1] = 40, px[2] = 90, px[3] = 128;
        }
        return layer;
    };
    auto merged = [](int edgePixels, double gamma) {
        std::vector<uint8_t> image(W * H * 4, 200);
        for (int x = 0; x < edgePixels; ++x)
            for (int c = 0; c < 3; ++c) {
                const double s = std::pow(std::array{20, 40, 90}[c] / 255.0, gamma), b = std::pow(200 / 255.0, gamma);
                image[4 * (x + W * 3) + c] =
                    static_cast<uint8_t>(std::lround(std::pow((128 * s + 127 * b) / 255, 1 / gamma) * 255));
            }
        for (size_t i = 3; i < image.size(); i += 4) image[i] = 255;
        return image;
    };
    EXPECT_EQ(PsdTextEdges::MeasureEdgeGamma({typeLayer(W)}, merged(W, 1.45), W, H), 1.45f);
    EXPECT_EQ(PsdTextEdges::MeasureEdgeGamma({typeLayer(W)}, merged(W, 1.0), W, H), 1.0f);
    // A few edge pixels whose neighbour is no stand-in for their backdrop
    // (black beside them where the edge lies over the grey) miss by far under
    // either mix; they do not outweigh the rest.
    for (const double gamma : {1.45, 1.0}) {
        std::vector<uint8_t> image = merged(W, gamma);
        for (int x = 0; x < W; x += 5)
            for (int c = 0; c < 3; ++c) image[4 * (x + W * 2) + c] = image[4 * (x + W * 4) + c] = 0;
        EXPECT_EQ(PsdTextEdges::MeasureEdgeGamma({typeLayer(W)}, image, W, H), static_cast<float>(gamma)) << gamma;
    }
    EXPECT_EQ(PsdTextEdges::MeasureEdgeGamma({typeLayer(8)}, merged(8, 1.45), W, H), 1.0f);
    auto overlaid = typeLayer(W);
    auto overlay = std::make_shared<LayerEffect>();
    overlay->SetKind("ColorOverlay");
    overlay->SetEnabled(true);
    overlaid->Effects = {overlay};
    EXPECT_EQ(PsdTextEdges::MeasureEdgeGamma({overlaid}, merged(W, 1.45), W, H), 1.0f);
    EXPECT_EQ(PsdTextEdges::MeasureEdgeGamma({typeLayer(W)}, std::vector<uint8_t>(12), W, H), 1.0f);
}

}  // namespace
}  // namespace zamo::psd
