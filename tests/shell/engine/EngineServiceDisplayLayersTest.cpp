// The presentation leaves out the text and vector layers the canvas draws at
// the display scale, names them, and every other reader of pixels still gets
// the whole document.
#include <algorithm>

#include <gtest/gtest.h>

#include "shell/engine/EngineServiceTestSupport.h"
#include "text/TextTestFonts.h"

namespace zamo::test {
namespace {

Rgba PixelOf(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// A white background with a black "AAA" text layer over (10, 10) on top.
struct DisplayFixture : ServiceFixture {
    uint64_t Text = 0;
    DisplayFixture() : ServiceFixture(80, 60, false) {
        E().Text().SetTextRenderer(std::make_shared<const text::TextRenderer>(BlocksRenderer()));
        Layer& background = *Doc().Layers.front();
        for (size_t i = 0; i < background.Pixels.size(); ++i) background.Pixels[i] = 255;
        background.MarkContentChanged();
        TextData data = BlocksText("AAA");
        data.ParagraphRuns.emplace_back();
        data.X = 10;
        data.Y = 10;
        data.Color = {0, 0, 0, 255};
        Text = E().Text().CreateTextPreview(data);
        Service->RefreshComposite();
    }
    // A pixel inside the first "A" (a 10 x 14 box 2 px below the line top,
    // inside the raster's 4 px inset).
    static constexpr uint32_t InkX = 18, InkY = 20;
};

TEST(EngineServiceDisplayLayersTest, TheCompositeLeavesOutTheDisplayLayersThatItNames) {
    DisplayFixture f;
    const auto state = f.Service->PublishedPresentation();
    ASSERT_TRUE(state);
    EXPECT_EQ(*state->DisplayTextLayerIds, (std::unordered_set<uint64_t>{f.Text}));
    EXPECT_TRUE(state->DisplayVectorLayerIds->empty());
    // The presentation is white where the text is: the canvas draws it.
    ASSERT_EQ(f.FreshComposite()[(20 * 80 + 18) * 4], 0) << "the fixture's ink point";
    EXPECT_EQ(PixelOf(f.Shown(), 80, DisplayFixture::InkX, DisplayFixture::InkY), (Rgba{255, 255, 255, 255}));

    // Readers of the document get it whole, and the same bytes while
    // nothing changes.
    const auto whole = f.Service->DocumentCompositeBytes();
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, f.FreshComposite());
    EXPECT_EQ(f.Service->DocumentCompositeBytes(), whole);
    EXPECT_EQ(f.Service->PickCompositePixel(DisplayFixture::InkX, DisplayFixture::InkY, 1), (Rgba{0, 0, 0, 255}));

    // A prepared presentation leaves them out and names them the same way.
    const PreparedPresentation prepared = f.Service->PrepareFullPresentation();
    EXPECT_EQ(*prepared.DisplayTextLayerIds, (std::unordered_set<uint64_t>{f.Text}));
    EXPECT_EQ(*prepared.Pixels, f.Shown());

    // Without display layers the document composite is the presentation's.
    f.Service->SetLayerBlendMode(f.Text, BlendMode::Multiply);
    EXPECT_TRUE(f.Service->PublishedPresentation()->DisplayTextLayerIds->empty());
    EXPECT_EQ(f.Service->DocumentCompositeBytes(), f.Service->CompositeBytes());
    EXPECT_EQ(f.Shown(), f.FreshComposite());
}

// Between an edit and the frame that draws it, readers of the document
// already get the edit, with display layers and without.
TEST(EngineServiceDisplayLayersTest, TheDocumentCompositeIsReadFreshAfterAnEdit) {
    for (const bool display : {true, false}) {
        DisplayFixture f;
        if (!display) f.Service->SetLayerBlendMode(f.Text, BlendMode::Multiply);
        ASSERT_EQ(f.Service->PublishedPresentation()->DisplayTextLayerIds->empty(), !display);
        const uint64_t background = f.Doc().Layers.front()->Id;
        ASSERT_EQ(*f.Service->DocumentCompositeBytes(), f.FreshComposite()) << display;

        f.E().LayerProperties().SetLayerOpacity(background, 0.5f);
        EXPECT_EQ(*f.Service->DocumentCompositeBytes(), f.FreshComposite()) << display;

        // Pixels changed with only the dirty flag raised, as a preview step does.
        Layer& layer = *f.Doc().GetLayerByIdMut(background);
        std::fill(layer.Pixels.begin(), layer.Pixels.begin() + 4 * 80 * 5, uint8_t{9});
        f.Doc().MarkLayerPixelsChanged(layer);
        f.Doc().Dirty = true;
        EXPECT_EQ(*f.Service->DocumentCompositeBytes(), f.FreshComposite()) << display;

        f.Service->RefreshComposite();
        const auto settled = f.Service->DocumentCompositeBytes();
        EXPECT_EQ(*settled, f.FreshComposite()) << display;
        EXPECT_EQ(f.Service->DocumentCompositeBytes(), settled) << display << ": made once while nothing changes";
    }
}

// Typing into the text the canvas draws apart: the whole-document composite
// the navigator and the panels read after each keystroke is brought up to
// date over the keystroke's region alone (in its own bytes once no reader
// holds them), never composited whole again, and ends as the text written at
// once.
TEST(EngineServiceDisplayLayersTest, TypedTextUpdatesTheDocumentCompositeWithinItsBounds) {
    const auto typed = [](const std::string& text) {
        TextData data = BlocksText(text);
        data.ParagraphRuns.emplace_back();
        data.X = 10;
        data.Y = 10;
        data.Color = {0, 0, 0, 255};
        return data;
    };
    DisplayFixture f;
    const uint8_t* bytes = f.Service->DocumentCompositeBytes()->data();
    ASSERT_EQ(f.Service->WriteTextEdit(f.Text, typed("AAAB")), f.Text);
    ASSERT_EQ(*f.Service->PublishedPresentation()->DisplayTextLayerIds, (std::unordered_set<uint64_t>{f.Text}));
    const auto region = *f.Service->LastPresentationUploadRegion;
    EXPECT_LT((region.X1 - region.X0) * (region.Y1 - region.Y0), 80u * 60u / 2) << "the keystroke's bounds";
    auto afterOne = f.Service->DocumentCompositeBytes();
    EXPECT_EQ(afterOne->data(), bytes) << "updated in place, not composited whole";
    EXPECT_EQ(*afterOne, f.FreshComposite());

    // A reader still holding the bytes keeps them as they were.
    const std::vector<uint8_t> held = *afterOne;
    ASSERT_EQ(f.Service->WriteTextEdit(f.Text, typed("AAABA")), f.Text);
    ASSERT_EQ(f.Service->WriteTextEdit(f.Text, typed("AAABAB")), f.Text);
    const auto afterThree = f.Service->DocumentCompositeBytes();
    EXPECT_EQ(*afterOne, held);
    EXPECT_NE(*afterThree, held);
    EXPECT_EQ(*afterThree, f.FreshComposite());

    // The same as the text written at once.
    DisplayFixture once;
    ASSERT_EQ(once.Service->WriteTextEdit(once.Text, typed("AAABAB")), once.Text);
    EXPECT_EQ(*afterThree, once.FreshComposite());
    EXPECT_EQ(f.Shown(), once.Shown());
}

// Paints a 4 x 4 square of the background and refreshes: a frame bounded to
// the square.
void PaintSquare(DisplayFixture& f, uint32_t x, uint32_t y, Rgba color) {
    Layer& background = *f.Doc().Layers.front();
    for (uint32_t row = y; row < y + 4; ++row)
        for (uint32_t col = x; col < x + 4; ++col)
            for (size_t c = 0; c < 4; ++c) background.Pixels[(size_t{row} * 80 + col) * 4 + c] = color[c];
    const PixelRect square{int32_t(x), int32_t(y), int32_t(x + 4), int32_t(y + 4)};
    f.Doc().MarkLayerPixelsChanged(background, square);
    f.Doc().DirtyRect = square;
    f.Doc().Dirty = true;
    f.Service->RefreshComposite();
    ASSERT_EQ(f.Service->LastPresentationUploadRegion, (PreviewDirtyRegion{x, y, x + 4, y + 4}));
}

// The document composite is brought up to date over every frame drawn since
// it was made, however far apart they lie, and made whole again once more
// frames were drawn than the service remembers.
TEST(EngineServiceDisplayLayersTest, TheDocumentCompositeRedoesEveryFrameSinceItWasMade) {
    DisplayFixture f;
    const uint8_t* bytes = f.Service->DocumentCompositeBytes()->data();
    PaintSquare(f, 1, 1, kOpaqueRed);
    PaintSquare(f, 74, 54, Rgba{0, 0, 255, 255});
    const auto both = f.Service->DocumentCompositeBytes();
    EXPECT_EQ(both->data(), bytes) << "brought up to date in place";
    EXPECT_EQ(PixelOf(*both, 80, 2, 2), kOpaqueRed);
    EXPECT_EQ(PixelOf(*both, 80, 75, 55), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(*both, f.FreshComposite());

    // The first of many frames is older than the service remembers: the
    // frames it still knows of leave that square out.
    PaintSquare(f, 1, 50, Rgba{0, 255, 0, 255});
    for (int i = 0; i < 70; ++i) PaintSquare(f, 60, 2, i % 2 ? kOpaqueRed : Rgba{0, 0, 255, 255});
    ASSERT_EQ(f.Service->PresentationChanges.Since(f.Service->PublishedPresentationGeneration() - 71), std::nullopt);
    const auto later = f.Service->DocumentCompositeBytes();
    EXPECT_EQ(PixelOf(*later, 80, 2, 51), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(*later, f.FreshComposite());
}

TEST(EngineServiceDisplayLayersTest, ALayerJoiningOrLeavingTheDisplaySetIsRecompositedWhereverItLies) {
    DisplayFixture f;
    // A lock makes nothing dirty, yet the locked text is composited again.
    f.Service->SetLayerLocked(f.Text, true);
    EXPECT_TRUE(f.Service->PublishedPresentation()->DisplayTextLayerIds->empty());
    EXPECT_EQ(f.Shown(), f.FreshComposite());
    f.Service->SetLayerLocked(f.Text, false);
    EXPECT_EQ(PixelOf(f.Shown(), 80, DisplayFixture::InkX, DisplayFixture::InkY), (Rgba{255, 255, 255, 255}));

    // A small layer on top ends the text run. Only its corner is dirty, far
    // from the text, which must be composited all the same.
    const uint64_t top = f.E().LayerList().AddLayer("Top");
    Layer& small = *f.Doc().GetLayerByIdMut(top);
    small.Width = small.Height = 4;
    small.OffsetX = 70;
    small.OffsetY = 50;
    small.Pixels = PixelBuffer(4 * 4 * 4, 200);
    small.MarkContentChanged();
    small.Visible = false;
    f.Doc().Dirty = true;
    f.Service->RefreshComposite();
    ASSERT_EQ(*f.Service->PublishedPresentation()->DisplayTextLayerIds, (std::unordered_set<uint64_t>{f.Text}));
    small.Visible = true;
    f.Doc().DirtyRect = PixelRect{70, 50, 74, 54};
    f.Doc().Dirty = true;
    f.Service->RefreshComposite();
    EXPECT_TRUE(f.Service->PublishedPresentation()->DisplayTextLayerIds->empty());
    EXPECT_EQ(f.Shown(), f.FreshComposite());

    // Hidden again, the text leaves the composite everywhere.
    f.Service->SetLayerVisible(top, false);
    EXPECT_EQ(*f.Service->PublishedPresentation()->DisplayTextLayerIds, (std::unordered_set<uint64_t>{f.Text}));
    EXPECT_EQ(PixelOf(f.Shown(), 80, DisplayFixture::InkX, DisplayFixture::InkY), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(*f.Service->DocumentCompositeBytes(), f.FreshComposite());
}

TEST(EngineServiceDisplayLayersTest, VectorDisplayLayersAreLeftOutWithTheTextOnes) {
    ServiceFixture f(40, 30, false);
    const uint64_t vector = f.Service->AddVectorLayer("Shapes");
    SvgShape shape;
    shape.Svg = "<svg viewBox=\"0 0 10 10\"><path d=\"M0 0 L10 0 L10 10 L0 10 Z\"/></svg>";
    shape.X1 = 5, shape.Y1 = 5, shape.X2 = 25, shape.Y2 = 25;
    shape.FillColor = {0, 0, 255, 255};
    f.Service->AddVectorShape(shape);
    f.Service->RefreshComposite();
    const auto state = f.Service->PublishedPresentation();
    EXPECT_EQ(*state->DisplayVectorLayerIds, (std::unordered_set<uint64_t>{vector}));
    EXPECT_EQ(PixelOf(f.Shown(), 40, 15, 15)[3], 0);
    EXPECT_EQ(PixelOf(*f.Service->DocumentCompositeBytes(), 40, 15, 15), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(EngineService::UnionDisplayLayerIds(state->DisplayTextLayerIds, state->DisplayVectorLayerIds),
              state->DisplayVectorLayerIds);
}

}  // namespace
}  // namespace zamo::test
