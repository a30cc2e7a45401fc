#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/ExamplePlugins.h"
#include "filter/FilterOps.h"
#include "filter/Lut3D.h"
#include "filter/PluginRegistry.h"
#include "filter/ProceduralTextures.h"

namespace zamo {
namespace {

// A feathered ellipse: 255 in the middle, a soft ramp, 0 outside.
std::vector<uint8_t> FeatheredSelection(int w, int h) {
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w * 0.35), dy = (y - h / 2.0) / (h * 0.35);
            const double d = std::sqrt(dx * dx + dy * dy);
            mask[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::clamp((1.2 - d) / 0.4, 0.0, 1.0) * 255.0);
        }
    return mask;
}

// Every filter of the catalogue, the two example plugins included, runs on a
// layer with transparency and changes only selected pixels.
TEST(CatalogueSelection, EveryFilterStaysInsideAFeatheredSelection) {
    PluginRegistry::ResetForTesting();
    RegisterExamplePlugins();
    constexpr int W = 257, H = 129;
    const auto mask = FeatheredSelection(W, H);
    // Settings for the filters whose defaults leave an image as it is.
    std::vector<float> inverse;
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) inverse.insert(inverse.end(), {1.0f - r, 1.0f - g, 1.0f - b});
    const std::string sky = ProceduralTextures::RegisterSkyImage({std::vector<uint8_t>(4 * 4 * 4, 200), 4, 4});
    const std::map<std::string, std::string> settings = {
        {"sky_replacement", R"({"tolerance": 3, "sky_path": ")" + sky + R"("})"},
        {"color_lookup", ColorLookupOps::BuildParametersJson(Lut3D(2, inverse), "trilinear", 1)},
        {"match_color", R"({"l_mean": 60, "l_std": 5, "a_mean": 10, "a_std": 3, "b_mean": -20, "b_std": 4})"},
        {"brightness_contrast", R"({"use_classic": true, "brightness": 30, "contrast": 20})"},
        {"brightness_contrast_ps", R"({"brightness": 30, "contrast": 20})"},
        {"channel_mixer", R"({"red_g": 30})"},
        {"curves", R"({"points": [[0, 255], [255, 0]]})"},
        {"levels", R"({"gamma": 2})"},
        {"selective_color", R"({"reds_cyan": 40, "neutrals_black": 30, "blues_yellow": -20})"},
        {"hue_saturation", R"({"hue": 40, "saturation": 0.5})"},
        {"vibrance", R"({"vibrance": 0.6})"},
        {"exposure", R"({"exposure": 0.5})"},
    };
    size_t ran = 0;
    for (const auto& entry : FilterOps::FilterIds()) {
        SCOPED_TRACE(entry.Id);
        auto layer = test::NoiseLayer(W, H, 11);
        const auto original = layer->Pixels;
        const auto found = settings.find(entry.Id);
        // The borders paint the layer's edges, which lie outside the
        // selection unless the band is wide enough to reach it.
        const bool border = entry.Id.ends_with("border") || entry.Id.ends_with("frame");
        const JsonValue params = found != settings.end() ? test::Params(found->second)
                                 : border                ? test::Params(R"({"size": 60})")
                                                         : JsonValue();
        const bool changed = FilterOps::ApplyFilterMasked(*layer, entry.Id, mask, &params);
        ++ran;
        ASSERT_EQ(layer->Pixels.size(), original.size());
        bool insideChanged = false;
        for (size_t i = 0; i < mask.size(); ++i) {
            const bool same =
                std::equal(original.begin() + 4 * i, original.begin() + 4 * i + 4, layer->Pixels.begin() + 4 * i);
            if (mask[i] == 0) {
                ASSERT_TRUE(same) << "pixel " << i << " is outside the selection";
            }
            insideChanged |= !same;
        }
        EXPECT_EQ(changed, insideChanged);
        // The CMYK round trip keeps 8-bit colours, and rounded corners lie
        // outside any selection that is not at a corner.
        EXPECT_EQ(insideChanged, entry.Id != "cmyk" && entry.Id != "round_corners")
            << "the default settings change a noisy image";
    }
    EXPECT_EQ(ran, FilterOps::BuiltInFilterIds().size() + 2);
    PluginRegistry::ResetForTesting();
}

}  // namespace
}  // namespace zamo
