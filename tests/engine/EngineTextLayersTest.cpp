#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>

#include "core/ByteOrder.h"
#include "engine/Engine.h"
#include "engine/EngineFileTestSupport.h"
#include "text/TextTestFonts.h"

// Text layers through the engine, with the synthetic blocks font at 20 px
// (A advances 10 and is a 10 x 14 box 2 px below the line top; lines are 24
// high; the raster inset is 4).

namespace zamo {
namespace {

using test::BlocksText;

struct TextFixture {
    std::unique_ptr<Engine> E = std::make_unique<Engine>("Doc", 400, 300, true);
    TextFixture() { E->Text().SetTextRenderer(std::make_shared<const text::TextRenderer>(test::BlocksRenderer())); }

    // Layout-path text (an empty paragraph run sends it there) anchored at
    // (100, 50): its raster's corner is then the anchor.
    static TextData At(std::string text, float x = 100, float y = 50) {
        TextData data = BlocksText(std::move(text));
        data.ParagraphRuns.emplace_back();
        data.X = x;
        data.Y = y;
        return data;
    }
    const Layer& LayerById(uint64_t id) const { return *E->GetDocument().GetLayerById(id); }
};

TEST(EngineTextLayersTest, APreviewLayerGoesOnTopAndMapsCaretsOntoTheCanvas) {
    TextFixture f;
    const uint64_t id = f.E->Text().CreateTextPreview(TextFixture::At("AAA"));
    ASSERT_NE(id, 0u);
    const Document& doc = f.E->GetDocument();
    EXPECT_EQ(doc.Layers.back()->Id, id);
    EXPECT_EQ(doc.ActiveLayerIndex, static_cast<int32_t>(doc.Layers.size()) - 1);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(f.LayerById(id).Name, "Text Layer");

    const auto caret = f.E->Text().GetTextCaretBounds(id, 1);
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->X, 100 + 4 + 10);
    EXPECT_EQ(caret->Y, 50 + 4);
    EXPECT_EQ(caret->Height, 24);
    const auto line = f.E->Text().GetTextCaretLine(id, 1);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Y0, 54);
    EXPECT_EQ(line->Y1, 78);
    EXPECT_EQ(f.E->Text().HitTestTextCaret(id, 114, 66), 1);
    EXPECT_EQ(f.E->Text().HitTestTextCaret(id, std::nanf(""), 66), std::nullopt);
    EXPECT_EQ(f.E->Text().HitTestTextCaret(12345, 114, 66), std::nullopt);

    const auto quads = f.E->Text().GetTextSelectionQuads(id, 0, 2);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (TextSelectionQuad{104, 54, 124, 54, 124, 78, 104, 78}));
    EXPECT_EQ(f.E->Text().GetTextSelectionRects(id, 0, 2), (std::vector<RectF>{{104, 54, 20, 24}}));
    EXPECT_TRUE(f.E->Text().GetTextSelectionRects(12345, 0, 2).empty());
}

TEST(EngineTextLayersTest, RotatedTextMapsCanvasPointsBackToTheSameCaret) {
    TextFixture f;
    TextData data = TextFixture::At("AAAA\nAA");
    data.Angle = 30;
    const uint64_t id = f.E->Text().CreateTextPreview(data);
    for (int32_t index : {0, 2, 4, 6, 7}) {
        const auto box = f.E->Text().GetTextCaretLine(id, index);
        ASSERT_TRUE(box);
        // The middle of the caret's segment hit-tests to its own index.
        EXPECT_EQ(f.E->Text().HitTestTextCaret(id, (box->X0 + box->X1) / 2, (box->Y0 + box->Y1) / 2), index);
    }
    const auto quads = f.E->Text().GetTextSelectionQuads(id, 0, 4);
    ASSERT_EQ(quads.size(), 1u);
    // The top edge of a selection turns by the text's angle.
    EXPECT_NEAR(std::atan2(quads[0].Y1 - quads[0].Y0, quads[0].X1 - quads[0].X0) * 180 / 3.14159265, 30, 1e-3);
    EXPECT_EQ(f.E->Text().HitTestTextLayer(quads[0].X0 + 1, quads[0].Y0 + 5), id);
}

TEST(EngineTextLayersTest, ACanvasSizedRasterPlacesItsTextAtTheDataAnchor) {
    TextFixture f;
    const uint64_t id = f.E->Text().CreateTextPreview(TextFixture::At("AAA"));
    // As an import leaves it: the raster covers the canvas at no offset.
    Layer& layer = *EngineTestAccess::Doc(*f.E).GetLayerByIdMut(id);
    TextData& data = std::get<TextData>(layer.Data);
    layer.Width = 400;
    layer.Height = 300;
    layer.Pixels.assign(400 * 300 * 4, 0);
    layer.OffsetX = layer.OffsetY = 0;
    data.OffsetX = data.OffsetY = 0;
    EXPECT_EQ(f.E->Text().GetTextCaretBounds(id, 1)->X, 100 + 4 + 10);
    EXPECT_EQ(f.E->Text().HitTestTextCaret(id, 114, 66), 1);
    // One pixel narrower, it is an ordinary raster placed by its offsets.
    layer.Width = 399;
    layer.Pixels.resize(399 * 300 * 4);
    EXPECT_EQ(f.E->Text().GetTextCaretBounds(id, 1)->X, 4 + 10);
}

TEST(EngineTextLayersTest, AngleBelowAHundredthOfADegreeCountsAsUnrotated) {
    struct Case {
        float angle;
        bool rotated;
    };
    for (const Case c : {Case{0.005f, false}, Case{-0.005f, false}, Case{0.02f, true}, Case{-0.02f, true}}) {
        TextFixture f;
        TextData data = TextFixture::At("AAAA\nAA");
        data.Angle = c.angle;
        const uint64_t id = f.E->Text().CreateTextPreview(data);
        const auto caret = f.E->Text().GetTextCaretBounds(id, 7);
        ASSERT_TRUE(caret);
        // The caret after the second line's "AA": 20 px in, one line down.
        const bool atUnrotatedPlace = caret->X == 100 + 4 + 20 && caret->Y == 50 + 4 + 24;
        EXPECT_EQ(atUnrotatedPlace, !c.rotated) << c.angle;
    }
}

TEST(EngineTextLayersTest, OverBudgetPreviewsOfOtherScalesGoLeastRecentlyUsedFirst) {
    TextFixture f;
    Document& doc = EngineTestAccess::Doc(*f.E);
    const uint64_t a = f.E->Text().CreateTextPreview(TextFixture::At("A", 10, 10));
    const uint64_t b = f.E->Text().CreateTextPreview(TextFixture::At("AAAA", 10, 100));
    auto bytesOf = [](const std::vector<DisplayTextPreview>& previews, uint64_t id) {
        for (const DisplayTextPreview& p : previews)
            if (p.LayerId == id) return static_cast<int64_t>(p.Pixels->size());
        return int64_t{0};
    };
    const std::vector<DisplayTextPreview> atOne = f.E->Text().GetDisplayTextPreviews(1);
    // Only A is drawn at scale 1 once more, so B's scale-1 preview is the
    // least recently used.
    doc.GetLayerByIdMut(b)->Visible = false;
    ASSERT_EQ(f.E->Text().GetDisplayTextPreviews(1).size(), 1u);
    doc.GetLayerByIdMut(b)->Visible = true;
    const int64_t scaleOne = f.E->Text().DisplayPreviewBytes();
    ASSERT_EQ(scaleOne, bytesOf(atOne, a) + bytesOf(atOne, b));

    const std::vector<DisplayTextPreview> atTwo = f.E->Text().GetDisplayTextPreviews(2);
    const int64_t all = f.E->Text().DisplayPreviewBytes();
    const int64_t scaleTwo = bytesOf(atTwo, a) + bytesOf(atTwo, b);
    ASSERT_EQ(all, scaleOne + scaleTwo);

    // One byte over: B's scale-1 preview goes, A's stays.
    EngineTestAccess::SetDisplayPreviewBudget(*f.E, all - 1);
    f.E->Text().GetDisplayTextPreviews(2);
    EXPECT_EQ(f.E->Text().DisplayPreviewBytes(), all - bytesOf(atOne, b));
    // A budget below what scale 2 alone needs drops every other scale and
    // keeps the scale in use, even over the budget.
    EngineTestAccess::SetDisplayPreviewBudget(*f.E, 1);
    EXPECT_EQ(f.E->Text().GetDisplayTextPreviews(2).size(), 2u);
    EXPECT_EQ(f.E->Text().DisplayPreviewBytes(), scaleTwo);
}

TEST(EngineTextLayersTest, LayoutsAreKeptToTheirBudgetLeastRecentlyUsedFirstAndTheEditedOneStays) {
    TextFixture f;
    const auto bytes = [&] { return EngineTestAccess::TextLayoutBytes(*f.E); };
    const auto caret = [&](uint64_t id) { return f.E->Text().GetTextCaretBounds(id, 1); };
    const uint64_t a = f.E->Text().CreateTextPreview(TextFixture::At("AA\nAA", 10, 10));
    const uint64_t b = f.E->Text().CreateTextPreview(TextFixture::At(std::string(40, 'A') + "\nAAAA", 10, 80));
    const uint64_t c = f.E->Text().CreateTextPreview(TextFixture::At("AAA", 10, 160));
    const uint64_t d = f.E->Text().CreateTextPreview(TextFixture::At("A", 10, 220));
    // Each layout's share, as laying it out adds it.
    int64_t total = bytes();
    std::map<uint64_t, int64_t> share;
    std::map<uint64_t, std::optional<RectF>> carets;
    for (const uint64_t id : {a, b, c, d}) {
        carets[id] = caret(id);
        ASSERT_TRUE(carets[id]);
        share[id] = bytes() - total;
        total = bytes();
        ASSERT_GT(share[id], 0);
    }
    ASSERT_GT(share[b], share[d]);
    ASSERT_GT(share[c], share[d]);
    f.E->Text().ForgetLayer(d);
    total -= share[d];
    ASSERT_EQ(bytes(), total);

    // Asking for A again makes B the least recently used, then C: one byte
    // over the budget, D's layout lets B go, and B's, laid out again the
    // same, C.
    ASSERT_EQ(caret(a), carets[a]);
    EngineTestAccess::SetTextLayoutBudget(*f.E, total - 1);
    ASSERT_EQ(caret(d), carets[d]);
    EXPECT_EQ(bytes(), total - share[b] + share[d]);
    EXPECT_EQ(caret(b), carets[b]);
    EXPECT_EQ(bytes(), total - share[c] + share[d]);

    // With room for nothing, the layout just asked for stays, and so does the
    // edited text's whatever is asked for during its edit; accepted, it can go.
    EngineTestAccess::SetTextLayoutBudget(*f.E, 1);
    ASSERT_TRUE(caret(c));
    EXPECT_EQ(bytes(), share[c]);
    const TextEditOrigin origin{f.E->Text().GetTextLayerSnapshot(a), 0, false};
    ASSERT_EQ(f.E->Text().WriteTextEdit(a, TextFixture::At("AB\nAA", 10, 10)), a);
    ASSERT_TRUE(caret(a));
    const int64_t edited = bytes();
    ASSERT_TRUE(caret(b));
    EXPECT_EQ(bytes(), edited + share[b]);
    EXPECT_EQ(f.E->Text().AcceptTextEdit(a, false, origin), TextEditOutcome::Kept);
    ASSERT_TRUE(caret(c));
    EXPECT_EQ(bytes(), share[c]);
    // A layer that leaves takes its layout's bytes along.
    f.E->Text().ForgetLayer(c);
    EXPECT_EQ(bytes(), 0);
}

TEST(EngineTextLayersTest, EditingReRendersThatLayerAlone) {
    TextFixture f;
    const uint64_t raster = f.E->GetDocument().Layers.front()->Id;
    const uint64_t first = f.E->Text().CreateTextPreview(TextFixture::At("A", 10, 10));
    const uint64_t second = f.E->Text().CreateTextPreview(TextFixture::At("AB", 10, 100));
    ASSERT_EQ(f.E->Text().GetDisplayTextPreviews(1).size(), 2u);
    const int64_t bytesBefore = f.E->Text().DisplayPreviewBytes();
    const uint64_t untouched[] = {f.LayerById(raster).ContentGeneration(), f.LayerById(first).ContentGeneration()};
    const std::vector<uint8_t> firstPixels = f.LayerById(first).Pixels;
    const uint64_t generation = f.LayerById(second).ContentGeneration();

    ASSERT_TRUE(f.E->Text().UpdateTextLayerData(second, TextFixture::At("ABAB", 10, 100), false));
    EXPECT_EQ(f.LayerById(raster).ContentGeneration(), untouched[0]);
    EXPECT_EQ(f.LayerById(first).ContentGeneration(), untouched[1]);
    EXPECT_EQ(f.LayerById(first).Pixels, firstPixels);
    EXPECT_NE(f.LayerById(second).ContentGeneration(), generation);
    EXPECT_EQ(std::get<TextData>(f.LayerById(second).Data).Text, "ABAB");
    EXPECT_EQ(f.LayerById(second).Width, static_cast<uint32_t>(38 + 8));
    // Its display previews went with it, and the caret follows the new text.
    EXPECT_LT(f.E->Text().DisplayPreviewBytes(), bytesBefore);
    EXPECT_EQ(f.E->Text().GetTextCaretBounds(second, 4)->X, 10 + 4 + 38);

    f.E->Masks().LockLayer(first, true);
    EXPECT_FALSE(f.E->Text().UpdateTextLayerData(first, TextFixture::At("B"), false));
    EXPECT_FALSE(f.E->Text().UpdateTextLayerData(raster, TextFixture::At("B"), false));
    // A failed render leaves the layer as it was.
    TextData tooWide = TextFixture::At("A");
    tooWide.LayoutKind = TextLayoutKind::Paragraph;
    tooWide.BoxWidth = 1e6f;
    const std::vector<uint8_t> secondPixels = f.LayerById(second).Pixels;
    const Layer* secondLayer = &f.LayerById(second);
    EXPECT_FALSE(f.E->Text().UpdateTextLayerData(second, tooWide, false));
    EXPECT_EQ(&f.LayerById(second), secondLayer);
    EXPECT_EQ(std::get<TextData>(f.LayerById(second).Data).Text, "ABAB");
    EXPECT_EQ(f.LayerById(second).Pixels, secondPixels);
}

TEST(EngineTextLayersTest, TheVisualAnchorKeepsTheAlignedEdge) {
    struct Case {
        TextAlignment alignment;
        float shift;
    };
    for (const Case c : {Case{TextAlignment::Left, 0}, Case{TextAlignment::Justify, 0},
                         Case{TextAlignment::Center, -10}, Case{TextAlignment::Right, -20}}) {
        TextFixture f;
        TextData data = TextFixture::At("AA");
        data.Alignment = c.alignment;
        const uint64_t id = f.E->Text().CreateTextPreview(data);
        const float before = std::get<TextData>(f.LayerById(id).Data).OffsetX;
        data.Text = "AAAA";
        ASSERT_TRUE(f.E->Text().UpdateTextLayerData(id, data, true));
        EXPECT_EQ(std::get<TextData>(f.LayerById(id).Data).OffsetX - before, c.shift) << static_cast<int>(c.alignment);
    }
}

TEST(EngineTextLayersTest, RemovingAndRestoringPreviews) {
    TextFixture f;
    Document& doc = EngineTestAccess::Doc(*f.E);
    const uint64_t id = f.E->Text().CreateTextPreview(TextFixture::At("A"));
    const std::shared_ptr<Layer> snapshot = f.E->Text().GetTextLayerSnapshot(id);
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(f.E->Text().UpdateTextLayerData(id, TextFixture::At("AAA"), false));
    ASSERT_TRUE(f.E->Text().RestoreTextLayerSnapshot(*snapshot));
    EXPECT_EQ(f.E->Text().GetTextLayerData(id)->Text, "A");
    EXPECT_EQ(f.LayerById(id).Pixels, snapshot->Pixels);
    EXPECT_EQ(f.E->Text().GetTextCaretBounds(id, 9)->X, 100 + 4 + 10);

    // Removing the bottom layer leaves the active index at 0.
    std::rotate(doc.Layers.begin(), doc.Layers.end() - 1, doc.Layers.end());
    EXPECT_TRUE(f.E->Text().RemoveTextPreview(id));
    EXPECT_EQ(doc.ActiveLayerIndex, 0);
    EXPECT_FALSE(f.E->Text().RemoveTextPreview(id));
    EXPECT_FALSE(f.E->Text().RestoreTextLayerSnapshot(*snapshot));
}

TEST(EngineTextLayersTest, HitTestsSkipLockedAndHiddenTextOnTop) {
    TextFixture f;
    const uint64_t below = f.E->Text().CreateTextPreview(TextFixture::At("AAAA", 50, 50));
    const uint64_t locked = f.E->Text().CreateTextPreview(TextFixture::At("AAAA", 50, 50));
    const uint64_t hidden = f.E->Text().CreateTextPreview(TextFixture::At("AAAA", 50, 50));
    f.E->Masks().LockLayer(locked, true);
    EngineTestAccess::Doc(*f.E).GetLayerByIdMut(hidden)->Visible = false;
    EXPECT_EQ(f.E->Text().HitTestTextLayer(70, 60), below);
    EXPECT_EQ(f.E->Text().FindTextLayerAtPoint(70, 60), locked);
    EXPECT_EQ(f.E->Text().HitTestTextLayer(350, 250), 0u);
    EXPECT_EQ(f.E->Text().HitTestTextLayer(std::nanf(""), 60), 0u);
}

TEST(EngineTextLayersTest, LayoutAndPixelBounds) {
    TextFixture f;
    TextData data = TextFixture::At("A\nA\nA");
    data.Size = 10;
    data.Leading = 2;
    const uint64_t id = f.E->Text().CreateTextPreview(data);
    // Three lines of 12 with two leadings of 2: 40, plus the inset; the ink
    // box grows by 4 on every side; all grown by 1 at the end.
    const auto pixels = f.E->Text().GetTextLayerPixelBounds(id);
    ASSERT_TRUE(pixels);
    const auto layout = f.E->Text().GetTextLayerLayoutBounds(id);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Y, std::min(50.0f, pixels->Y - 4) - 1);
    EXPECT_EQ(layout->Y + layout->Height, std::max(50 + 40 + 4.0f, pixels->Y + pixels->Height + 4) + 1);

    // Alpha 10 is not ink.
    Layer& layer = *EngineTestAccess::Doc(*f.E).GetLayerByIdMut(id);
    for (size_t i = 3; i < layer.Pixels.size(); i += 4) layer.Pixels[i] = std::min<uint8_t>(layer.Pixels[i], 10);
    // A buffer of another length is measured anew.
    layer.Pixels.resize(layer.Pixels.size() + 1, 0);
    EXPECT_EQ(f.E->Text().GetTextLayerPixelBounds(id), std::nullopt);
}

TEST(EngineTextLayersTest, DisplayLayersAreThePlainTextRunAtTheTop) {
    TextFixture f;
    Document& doc = EngineTestAccess::Doc(*f.E);
    const uint64_t b = f.E->Text().CreateTextPreview(TextFixture::At("A"));
    const uint64_t a = f.E->Text().CreateTextPreview(TextFixture::At("AB"));
    const uint64_t top = f.E->LayerList().AddLayer("Hidden");
    doc.GetLayerByIdMut(top)->Visible = false;
    EXPECT_EQ(f.E->Text().GetDisplayTextLayerIds(), (Engine::LayerIdSet{a, b}));

    struct Case {
        const char* name;
        void (*change)(Layer&);
        bool display;
    };
    const Case cases[] = {
        {"in a group", [](Layer& l) { l.ParentId = 1; }, false},
        {"drop shadow", [](Layer& l) { l.Effects.push_back(std::make_shared<LayerEffect>()); }, false},
        {"multiply", [](Layer& l) { l.BlendMode = BlendMode::Multiply; }, false},
        {"fill 0.99", [](Layer& l) { l.FillOpacity = 0.99f; }, false},
        {"fill 0.99995", [](Layer& l) { l.FillOpacity = 0.99995f; }, true},
        {"warp none", [](Layer& l) { std::get<TextData>(l.Data).Warp.Kind = "none"; }, false},
    };
    for (const Case& c : cases) {
        const auto copy = Layer::CloneLayer(*doc.GetLayerById(a));
        c.change(*copy);
        EXPECT_EQ(EngineText::IsDisplayTextLayer(*copy), c.display) << c.name;
    }

    const auto previews = f.E->Text().GetDisplayTextPreviews(2);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].LayerId, b);
    EXPECT_EQ(previews[1].LayerIndex, doc.LayerIndexById(a));
    // Twice the pixels each way; the ink starts where the layer's does.
    EXPECT_EQ(previews[0].Width, 2u * 10 + 8);
    const auto ink = f.E->Text().GetTextLayerPixelBounds(b);
    EXPECT_NEAR(previews[0].CanvasX + 4 / 2.0f, ink->X, 1e-4);
    EXPECT_NO_THROW(f.E->Text().GetDisplayTextPreviews(1e-6f));
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        try {
            f.E->Text().GetDisplayTextPreviews(bad);
            FAIL();
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "targetScale");
        }
    }
}

TEST(EngineTextLayersTest, ATextLayerSurvivesANativeSaveWithItsTextRunsAndPixels) {
    ScratchFolder folder;
    TextFixture f;
    TextData data = TextFixture::At("AB A\nBA");
    TextStyleRun run;
    run.Start = 1;
    run.Length = 2;
    run.Color = Rgba{200, 10, 10, 255};
    run.Size = 30;
    data.StyleRuns.push_back(run);
    TextParagraphRun para;
    para.Start = 5;
    para.Length = 2;
    para.Alignment = TextAlignment::Right;
    data.ParagraphRuns.push_back(para);
    const uint64_t id = f.E->Text().CreateTextPreview(data);
    f.E->Files().SaveNative(folder / "text.zamo");

    Engine reopened("Untitled", 1, 1, true);
    reopened.Text().SetTextRenderer(std::make_shared<const text::TextRenderer>(test::BlocksRenderer()));
    reopened.Files().LoadNative(folder / "text.zamo");
    const Layer* layer = reopened.GetDocument().GetLayerById(id);
    ASSERT_TRUE(layer);
    const TextData& back = std::get<TextData>(layer->Data);
    const TextData& saved = std::get<TextData>(f.LayerById(id).Data);
    EXPECT_EQ(back.Text, saved.Text);
    EXPECT_EQ(back.StyleRuns, saved.StyleRuns);
    EXPECT_EQ(back.ParagraphRuns, saved.ParagraphRuns);
    EXPECT_EQ(layer->Pixels, f.LayerById(id).Pixels);
    // Rendering the reopened text again gives the same pixels.
    const std::vector<uint8_t> pixels = layer->Pixels;
    ASSERT_TRUE(reopened.Text().UpdateTextLayerData(id, back, false));
    EXPECT_EQ(reopened.GetDocument().GetLayerById(id)->Pixels, pixels);
}

TEST(EngineTextLayersTest, OpeningTextInAMissingFontNotesTheFallback) {
    ScratchFolder folder;
    TextFixture f;
    TextData data = TextFixture::At("AB");
    data.Font = "Lost Family";
    const uint64_t id = f.E->Text().CreateTextPreview(data);
    EXPECT_TRUE(std::get<TextData>(f.LayerById(id).Data).FontFallbackUsed);
    f.E->Files().SaveNative(folder / "lost.zamo");

    Engine reopened("Untitled", 1, 1, true);
    reopened.Text().SetTextRenderer(std::make_shared<const text::TextRenderer>(test::BlocksRenderer()));
    reopened.Files().LoadNative(folder / "lost.zamo");
    const std::vector<LayerImportNote> notes = reopened.Files().GetImportNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].LayerId, id);
    EXPECT_EQ(notes[0].Note, "Font 'Lost Family' is not available; 'Zamo Blocks' is used instead.");
}

// A PSD saved here names a text layer's font by its face's PostScript name
// ("DejaVuSans-Bold"); opened again it finds that font, with no note of a
// missing one, and a layer at 50 % opacity comes back at 50 %.
TEST(EngineTextLayersTest, ASavedPsdOpensWithItsFontAndItsOpacity) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    ASSERT_TRUE(std::filesystem::exists(dejavu / "DejaVuSans-Bold.ttf"));
    auto renderer = std::make_shared<text::TextRenderer>(text::TextRenderer::FontSet::None);
    renderer->Fonts().LoadFontFile("DejaVu Sans", (dejavu / "DejaVuSans.ttf").string());
    renderer->Fonts().LoadFontFile("DejaVu Sans", (dejavu / "DejaVuSans-Bold.ttf").string(), TextFontStyle::Bold);
    ScratchFolder folder;
    Engine saved("Doc", 200, 100, true);
    saved.Text().SetTextRenderer(renderer);
    TextData data = TextFixture::At("Ab", 20, 20);
    data.Font = "DejaVu Sans";
    data.FontStyle = TextFontStyle::Bold;
    const uint64_t id = saved.Text().CreateTextPreview(data);
    saved.LayerProperties().SetLayerOpacity(id, 0.5f);
    saved.Files().ExportPsd(folder / "text.psd");

    Engine reopened("Untitled", 1, 1, true);
    reopened.Text().SetTextRenderer(renderer);
    reopened.Files().ImportPsd(folder / "text.psd");
    const Layer& layer = *reopened.GetDocument().Layers.back();
    ASSERT_EQ(layer.Type, LayerType::Text);
    EXPECT_EQ(std::get<TextData>(layer.Data).Font, "DejaVuSans-Bold");
    EXPECT_EQ(layer.Opacity, 0.5f);
    for (const LayerImportNote& note : reopened.Files().GetImportNotes())
        EXPECT_EQ(note.Note.find("is not available"), std::string::npos) << note.Note;
}

// A PSD file places type by its origin: point type's on its first baseline,
// at the start of the line (its middle when centred, its end when set right),
// turned with the text; paragraph type's at its box. What is saved so opens
// again at the anchor it was laid out from, in the same kind and box.
TEST(EngineTextLayersTest, PsdTypeIsPlacedByItsOriginAndOpensAtItsAnchor) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    ASSERT_TRUE(std::filesystem::exists(dejavu / "DejaVuSans.ttf"));
    auto renderer = std::make_shared<text::TextRenderer>(text::TextRenderer::FontSet::None);
    renderer->Fonts().LoadFontFile("DejaVu Sans", (dejavu / "DejaVuSans.ttf").string());
    Engine saved("Doc", 400, 300, true);
    saved.Text().SetTextRenderer(renderer);
    const auto text = [](std::string s, float x, float y) {
        TextData data;
        data.Text = std::move(s);
        data.Font = "DejaVu Sans";
        data.Size = 24;
        data.Color = {0, 0, 0, 255};
        data.X = x;
        data.Y = y;
        return data;
    };
    std::vector<TextData> texts = {text("Ab", 20, 20), text("Ab", 200, 40), text("Ab\ncd", 60, 120),
                                   text("Ab cd ef", 220, 150)};
    texts[1].Alignment = TextAlignment::Center;
    texts[1].Angle = 30;
    texts[2].Alignment = TextAlignment::Right;
    texts[3].LayoutKind = TextLayoutKind::Paragraph;
    texts[3].BoxWidth = 80;
    texts[3].BoxHeight = 60;
    std::vector<uint64_t> ids;
    for (const TextData& data : texts) ids.push_back(saved.Text().CreateTextPreview(data));
    const std::vector<uint8_t> bytes = saved.Files().EncodeDocumentAsBytes(".psd", std::nullopt, {}, nullptr);

    Engine reopened("Untitled", 1, 1, true);
    reopened.Text().SetTextRenderer(renderer);
    reopened.Files().ImportPsd(bytes);
    std::vector<const TextData*> read;
    std::vector<uint64_t> readIds;
    for (const auto& layer : reopened.GetDocument().Layers)
        if (const auto* data = std::get_if<TextData>(&layer->Data)) {
            read.push_back(data);
            readIds.push_back(layer->Id);
        }
    ASSERT_EQ(read.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        // Laid out again, the text is drawn where it was. A single plain
        // line comes back with the style run the file gives it, laid out
        // as styled text is, from another corner of its raster.
        const std::optional<RectF> was = saved.Text().GetTextLayerPixelBounds(ids[i]);
        ASSERT_TRUE(reopened.Text().UpdateTextLayerData(readIds[i], *read[i], false));
        const std::optional<RectF> now = reopened.Text().GetTextLayerPixelBounds(readIds[i]);
        ASSERT_TRUE(was && now);
        EXPECT_NEAR(now->X, was->X, 1);
        EXPECT_NEAR(now->Y, was->Y, 1);
        EXPECT_NEAR(now->Width, was->Width, 1);
        EXPECT_NEAR(now->Height, was->Height, 1);
        if (i >= 2) {
            EXPECT_NEAR(read[i]->X, texts[i].X, 0.01);
            EXPECT_NEAR(read[i]->Y, texts[i].Y, 0.01);
        }
        EXPECT_EQ(read[i]->LayoutKind, texts[i].LayoutKind);
        if (texts[i].LayoutKind == TextLayoutKind::Paragraph) {
            EXPECT_EQ(read[i]->BoxWidth, texts[i].BoxWidth);
            EXPECT_EQ(read[i]->BoxHeight, texts[i].BoxHeight);
        }
    }
    // The plain line's origin as the file holds it: on the foot of "Ab"
    // (no descenders), at the start of the "A".
    ASSERT_TRUE(read[0]->TyShRaw);
    const auto transform = [&](size_t k) {
        return std::bit_cast<double>(LoadU64BE(read[0]->TyShRaw->data() + 2 + 8 * k));
    };
    const std::optional<RectF> ink = saved.Text().GetTextLayerPixelBounds(ids[0]);
    ASSERT_TRUE(ink);
    EXPECT_NEAR(transform(5), ink->Y + ink->Height, 1.5);
    EXPECT_NEAR(transform(4), ink->X, 2);
}

TEST(EngineTextLayersTest, CachedBoundsAndPreviewsFollowAMovedOrSwappedLayer) {
    TextFixture f;
    Document& doc = EngineTestAccess::Doc(*f.E);
    const uint64_t id = f.E->Text().CreateTextPreview(TextFixture::At("AB"));
    const float x = f.E->Text().GetTextLayerPixelBounds(id)->X;
    const float previewX = f.E->Text().GetDisplayTextPreviews(2).front().CanvasX;
    doc.GetLayerByIdMut(id)->OffsetX += 30;
    EXPECT_EQ(f.E->Text().GetTextLayerPixelBounds(id)->X, x + 30);
    EXPECT_EQ(f.E->Text().GetDisplayTextPreviews(2).front().CanvasX, previewX + 30);

    // A layer put back by history (a clone of other pixels) is not taken
    // for the one the preview was made of.
    const std::shared_ptr<Layer> before = Layer::CloneLayer(*doc.GetLayerById(id));
    ASSERT_TRUE(f.E->Text().UpdateTextLayerData(id, TextFixture::At("ABAB"), false));
    const uint32_t wide = f.E->Text().GetDisplayTextPreviews(2).front().Width;
    doc.Layers.back() = Layer::CloneLayer(*before);
    EXPECT_LT(f.E->Text().GetDisplayTextPreviews(2).front().Width, wide);
}

TEST(EngineTextLayersTest, PreviewsAreCappedAtSixtyFourMillionPixels) {
    TextFixture f;
    TextData data = TextFixture::At("AAAA\nAAAA", 0, 0);
    data.Size = 400;
    const uint64_t id = f.E->Text().CreateTextPreview(data);
    const Layer& layer = f.LayerById(id);
    const auto previews = f.E->Text().GetDisplayTextPreviews(16);
    ASSERT_EQ(previews.size(), 1u);
    const DisplayTextPreview& p = previews.front();
    EXPECT_LT(p.RasterScale, 16);
    EXPECT_LE(static_cast<double>(p.Width) * p.Height, 64000000 * 1.05);
    // The text scales; its 4 px margins do not.
    EXPECT_NEAR(p.Width, (layer.Width - 8.0f) * p.RasterScale + 8, 2);
}

// Rasterize Layer on a text: the drawn text as plain pixels where it showed,
// one entry whose undo gives back the editable text; a locked text stays.
TEST(EngineTextLayersTest, RasterizingATextKeepsItsPixelsWhereTheyShowAsOneEntry) {
    TextFixture f;
    Document& doc = EngineTestAccess::Doc(*f.E);
    const uint64_t id = f.E->Text().CreateTextPreview(TextFixture::At("AB"));
    // Moved by its layer offset too, with a fraction, as a drag leaves it.
    doc.GetLayerByIdMut(id)->OffsetX = 17.6f;
    doc.GetLayerByIdMut(id)->OffsetY = -3.25f;
    f.E->Rendering().ResetTileLayersFromDocument();
    const std::vector<uint8_t> shown = f.E->Rendering().GetCompositePixels();
    const TextData text = std::get<TextData>(f.LayerById(id).Data);
    ASSERT_NE(text.OffsetX, 0.0f);
    const std::vector<uint8_t> pixels(f.LayerById(id).Pixels.begin(), f.LayerById(id).Pixels.end());
    const int32_t entries = doc.History.EntryCount();

    f.E->Vectors().RasterizeLayer(id);
    const Layer& layer = f.LayerById(id);
    EXPECT_EQ(layer.Type, LayerType::Raster);
    EXPECT_TRUE(std::holds_alternative<RasterData>(layer.Data));
    EXPECT_EQ(std::vector<uint8_t>(layer.Pixels.begin(), layer.Pixels.end()), pixels);
    EXPECT_EQ(layer.OffsetX, 17 + Layer::WholePixels(text.OffsetX));
    EXPECT_EQ(layer.OffsetY, -3 + Layer::WholePixels(text.OffsetY));
    EXPECT_EQ(f.E->Rendering().GetCompositePixels(), shown);
    ASSERT_EQ(doc.History.EntryCount(), entries + 1);
    EXPECT_EQ(doc.History.EntryDescription(entries), "Rasterize Layer");
    EXPECT_EQ(f.E->Text().HitTestTextLayer(text.X + 25, text.Y + 8), 0u) << "no text to edit there";

    f.E->History().Undo();
    EXPECT_EQ(f.LayerById(id).Type, LayerType::Text);
    ASSERT_TRUE(std::holds_alternative<TextData>(f.LayerById(id).Data));
    EXPECT_EQ(std::get<TextData>(f.LayerById(id).Data).Text, "AB");
    EXPECT_EQ(f.LayerById(id).OffsetX, 17.6f);
    EXPECT_EQ(f.E->Rendering().GetCompositePixels(), shown);
    f.E->History().Redo();
    EXPECT_EQ(f.LayerById(id).Type, LayerType::Raster);
    EXPECT_EQ(f.E->Rendering().GetCompositePixels(), shown);

    const uint64_t locked = f.E->Text().CreateTextPreview(TextFixture::At("A", 10, 10));
    doc.GetLayerByIdMut(locked)->Locked = true;
    const int32_t before = doc.History.EntryCount();
    f.E->Vectors().RasterizeLayer(locked);
    EXPECT_EQ(f.LayerById(locked).Type, LayerType::Text);
    EXPECT_EQ(doc.History.EntryCount(), before);
}

// The text tool's edit: written as the user types without history, then
// accepted as one entry of its own (or none), or cancelled without a trace.
TEST(EngineTextLayersTest, AnAcceptedTextEditIsOneEntryAndAnUndoTakesItBack) {
    struct Case {
        const char* Name;
        bool Existing;  // an "AA" text layer is edited; else a new text
        std::string Typed;
        TextEditOutcome Outcome;
        std::optional<std::string> Entry;          // the entry recorded, if any
        std::optional<std::string> TextAfterUndo;  // none: no text layer
    };
    const Case cases[] = {
        {"new text", false, "AB", TextEditOutcome::Kept, "Add Text", std::nullopt},
        {"new text typed, then emptied", false, "", TextEditOutcome::Discarded, std::nullopt, std::nullopt},
        {"text changed", true, "AB", TextEditOutcome::Kept, "Edit Text", "AA"},
        {"text as it was", true, "AA", TextEditOutcome::Kept, std::nullopt, "AA"},
        {"text emptied", true, "", TextEditOutcome::Deleted, "Delete Layer: Text Layer", "AA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TextFixture f;
        Document& doc = f.E->MutableDocument();
        const uint64_t existing = c.Existing ? f.E->Text().CreateTextPreview(TextFixture::At("AA")) : 0;
        doc.ActiveLayerIndex = 0;
        doc.Modified = false;
        const TextEditOrigin origin{existing ? f.E->Text().GetTextLayerSnapshot(existing) : nullptr, 0, false};
        const size_t layers = doc.Layers.size();

        uint64_t id = existing;
        if (!c.Existing) id = f.E->Text().WriteTextEdit(0, TextFixture::At("A"));
        ASSERT_NE(id, 0u);
        if (!c.Typed.empty()) {
            ASSERT_EQ(f.E->Text().WriteTextEdit(id, TextFixture::At(c.Typed)), id);
        }
        EXPECT_EQ(doc.History.EntryCount(), 0) << "typing records nothing";

        EXPECT_EQ(f.E->Text().AcceptTextEdit(id, c.Typed.empty(), origin), c.Outcome);
        EXPECT_EQ(doc.History.EntryCount(), c.Entry ? 1 : 0);
        if (c.Entry) {
            EXPECT_EQ(doc.History.EntryDescription(0), c.Entry);
        }
        // A dropped new text leaves the unsaved mark as it was.
        if (c.Entry || c.Outcome == TextEditOutcome::Discarded) {
            EXPECT_EQ(doc.Modified, c.Entry.has_value());
        }
        if (c.Outcome == TextEditOutcome::Kept)
            EXPECT_EQ(f.E->Text().GetTextLayerData(id)->Text, c.Typed);
        else
            EXPECT_EQ(doc.GetLayerById(id), nullptr);

        if (!c.Entry) continue;
        f.E->History().Undo();
        const std::optional<TextData> undone = f.E->Text().GetTextLayerData(id);
        EXPECT_EQ(undone ? std::optional(undone->Text) : std::nullopt, c.TextAfterUndo);
        EXPECT_EQ(doc.Layers.size(), layers);
        f.E->History().Redo();
        EXPECT_EQ(doc.GetLayerById(id) != nullptr, c.Outcome == TextEditOutcome::Kept);
    }
}

TEST(EngineTextLayersTest, ACancelledTextEditLeavesTheDocumentAsItWas) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing text" : "new text");
        TextFixture f;
        Document& doc = f.E->MutableDocument();
        const uint64_t text = existing ? f.E->Text().CreateTextPreview(TextFixture::At("AA")) : 0;
        doc.ActiveLayerIndex = 0;
        doc.Modified = false;
        const size_t layers = doc.Layers.size();
        const TextEditOrigin origin{text ? f.E->Text().GetTextLayerSnapshot(text) : nullptr, 0, false};

        const uint64_t id = f.E->Text().WriteTextEdit(text, TextFixture::At("AB"));
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(doc.Modified);
        f.E->Text().CancelTextEdit(id, origin);

        EXPECT_EQ(doc.History.EntryCount(), 0);
        EXPECT_FALSE(doc.Modified);
        EXPECT_EQ(doc.ActiveLayerIndex, 0);
        EXPECT_EQ(doc.Layers.size(), layers);
        if (existing)
            EXPECT_EQ(f.E->Text().GetTextLayerData(id)->Text, "AA");
        else
            EXPECT_EQ(doc.GetLayerById(id), nullptr);
    }
}

}  // namespace
}  // namespace zamo
