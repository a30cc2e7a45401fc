/*
 * Checks PsdFlatten::FlattenLayersRgba on small hand-made layers against pixel values worked out
 * by hand. Solid builds a one-colour layer at an offset and At reads one RGBA pixel back, so a
 * test makes its layers, passes them bottom first with the canvas size, and looks at single pixels
 * or the whole buffer. The layers are shared pointers, so a test can change one after a call and
 * flatten again.
 */
#include "io/psd/PsdFlatten.h"

#include <gtest/gtest.h>

namespace zamo::psd {
namespace {

std::shared_ptr<Layer> Solid(uint32_t w, uint32_t h, Rgba colour, float x = 0, float y = 0) {
    std::vector<uint8_t> pixels(size_t{w} * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(colour.begin(), colour.end(), pixels.begin() + i);
    auto layer = Layer::WithPixels("L", w, h, std::move(pixels), LayerType::Raster);
    layer->OffsetX = x, layer->OffsetY = y;
    return layer;
}

Rgba At(const std::vector<uint8_t>& image, uint32_t width, uint32_t x, uint32_t y) {
    const size_t i = (size_t{y} * width + x) * 4;
    return {image[i], image[i + 1], image[i + 2], image[i + 3]};
}

// The expected buffer is 3 x 2 pixels of 4 bytes, 24 zeros. An empty list, an invisible layer,
// zero opacity and a filter that refuses must all end there.
TEST(PsdFlattenTest, NothingIncludedIsTransparent) {
    EXPECT_EQ(PsdFlatten::FlattenLayersRgba(3, 2, {}), std::vector<uint8_t>(24, 0));
    auto hidden = Solid(3, 2, {1, 2, 3, 255});
    hidden->Visible = false;
    auto clear = Solid(3, 2, {1, 2, 3, 255});
    clear->Opacity = 0;
    EXPECT_EQ(PsdFlatten::FlattenLayersRgba(3, 2, {hidden, clear}), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(
        PsdFlatten::FlattenLayersRgba(3, 2, {Solid(3, 2, {1, 2, 3, 255})}, [](size_t, const Layer&) { return false; }),
        std::vector<uint8_t>(24, 0));
}

TEST(PsdFlattenTest, LayersArePlacedAndBlendedInOrder) {
    // An opaque layer reproduces its pixels; one at (-5, -5) fills the corner
    // with its lower-right quarter.
    auto ramp = Layer::WithPixels("R", 10, 10, std::vector<uint8_t>(400), LayerType::Raster);
    for (size_t i = 0; i < 100; ++i) ramp->Pixels[i * 4] = static_cast<uint8_t>(i), ramp->Pixels[i * 4 + 3] = 255;
    EXPECT_EQ(PsdFlatten::FlattenLayersRgba(10, 10, {ramp}), ramp->Pixels);
    // Canvas (0, 0) now shows layer pixel (5, 5), whose red is 5 * 10 + 5 = 55, and canvas (4, 4)
    // shows pixel (9, 9) with 99. Canvas (5, 5) lies past the layer, so its alpha stays 0.
    ramp->OffsetX = ramp->OffsetY = -5;
    const std::vector<uint8_t> corner = PsdFlatten::FlattenLayersRgba(10, 10, {ramp});
    EXPECT_EQ(At(corner, 10, 0, 0), (Rgba{55, 0, 0, 255}));
    EXPECT_EQ(At(corner, 10, 4, 4), (Rgba{99, 0, 0, 255}));
    EXPECT_EQ(At(corner, 10, 5, 5)[3], 0);

    struct Case {
        BlendMode Mode;
        uint8_t Backdrop, Source, Expected;
    };
    // Linear burn gives 179 + 153 - 255 = 77 and multiply gives 255 * 128 / 255 = 128.
    // Pass-through on a plain layer acts as normal blending, so the source 90 replaces the
    // backdrop.
    for (const Case& c : {Case{BlendMode::LinearBurn, 179, 153, 77}, Case{BlendMode::Multiply, 255, 128, 128},
                          // Divide is clamped, not wrapped.
                          Case{BlendMode::Divide, 200, 100, 255}, Case{BlendMode::PassThrough, 10, 90, 90}}) {
        auto top = Solid(2, 2, {c.Source, c.Source, c.Source, 255});
        top->BlendMode = c.Mode;
        const std::vector<uint8_t> image =
            PsdFlatten::FlattenLayersRgba(2, 2, {Solid(2, 2, {c.Backdrop, c.Backdrop, c.Backdrop, 255}), top});
        EXPECT_NEAR(At(image, 2, 1, 1)[0], c.Expected, 1) << static_cast<int>(c.Mode);
    }
}

// A clipped layer shows only inside its base, and not at all over a hidden base.
TEST(PsdFlattenTest, ClippedLayersFollowTheirBase) {
    // The base covers only column 0 of a canvas two wide, so the red clipped layer shows at (0, 0)
    // and leaves (1, 0) transparent.
    auto base = Solid(1, 2, {0, 0, 0, 255});
    auto clipped = Solid(2, 2, {255, 0, 0, 255});
    clipped->ClippingMask = true;
    const std::vector<uint8_t> image = PsdFlatten::FlattenLayersRgba(2, 2, {base, clipped});
    EXPECT_EQ(At(image, 2, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 2, 1, 0)[3], 0);
    base->Visible = false;
    EXPECT_EQ(PsdFlatten::FlattenLayersRgba(2, 2, {base, clipped}), std::vector<uint8_t>(16, 0));
    auto hiddenClipped = Solid(2, 2, {0, 255, 0, 255});
    hiddenClipped->ClippingMask = true;
    hiddenClipped->Visible = false;
    base->Visible = true;
    EXPECT_EQ(At(PsdFlatten::FlattenLayersRgba(2, 2, {base, hiddenClipped}), 2, 0, 0), (Rgba{0, 0, 0, 255}));
}

}  // namespace
}  // namespace zamo::psd
