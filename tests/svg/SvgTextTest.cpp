// SVG text laid out, drawn and turned into paths, with the synthetic blocks
// font: at 20 px "A" is a 10 x 14 box advancing 10, "B" an 8 x 14 box
// advancing 10, "A" then "B" kerns by -1 and a space advances 5.

#include <gtest/gtest.h>

#include <thread>

#include "core/Errors.h"
#include "engine/SvgImageLoader.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneWriter.h"
#include "svg/SvgTextLayout.h"
#include "svg/SvgTextOutliner.h"
#include "text/TextTestFonts.h"

namespace zamo::svg {
namespace {

SvgSceneTextRunCommand TextRun(std::string text) {
    SvgSceneTextRunCommand run;
    run.Text = std::move(text);
    run.FontFamily = "Zamo Blocks";
    run.FontSize = 20;
    return run;
}

// The box of each laid-out run, in run order.
std::vector<SvgBounds> Boxes(const std::vector<SvgTextLayout::PlacedRun>& placed) {
    std::vector<SvgBounds> out;
    for (const auto& run : placed) {
        SvgBoundsBuilder b;
        for (const auto& c : run.Contours)
            for (const SvgPoint p : c) b.Include(p);
        out.push_back(b.Result());
    }
    return out;
}

void ExpectBox(const SvgBounds& b, float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(b.MinX, x0, 1e-3);
    EXPECT_NEAR(b.MinY, y0, 1e-3);
    EXPECT_NEAR(b.MaxX, x1, 1e-3);
    EXPECT_NEAR(b.MaxY, y1, 1e-3);
}

TEST(SvgTextLayoutTest, RunsFollowThePenAndChunksAreAnchoredAsAWhole) {
    const auto renderer = test::BlocksRenderer();
    struct Case {
        const char* name;
        std::vector<SvgSceneTextRunCommand> runs;
        std::vector<std::array<float, 4>> boxes;
    };
    auto with = [](SvgSceneTextRunCommand run, auto change) {
        change(run);
        return run;
    };
    const std::vector<Case> cases = {
        {"kerned pair", {TextRun("AB")}, {{10, 36, 27, 50}}},
        {"middle centres the chunk",
         {with(TextRun("AB"), [](auto& r) { r.Anchor = SvgTextAnchor::Middle; })},
         {{0.5f, 36, 17.5f, 50}}},
        {"end ends the chunk at the pen",
         {with(TextRun("AB"), [](auto& r) { r.Anchor = SvgTextAnchor::End; })},
         {{-9, 36, 8, 50}}},
        // Runs of one font are shaped together: the kerning holds across them,
        // and a placed run is followed, not overdrawn.
        {"a placed run is followed by the next",
         {with(TextRun("A"), [](auto& r) { r.X = 100; }), TextRun("B")},
         {{100, 36, 110, 50}, {109, 36, 117, 50}}},
        {"a new y keeps the pen's x and is not kerned against the chunk before",
         {TextRun("A"), with(TextRun("B"), [](auto& r) { r.Y = 80; })},
         {{10, 36, 20, 50}, {20, 66, 28, 80}}},
        {"kerning can be turned off", {with(TextRun("AB"), [](auto& r) { r.NoKerning = true; })}, {{10, 36, 28, 50}}},
        {"spans without places are kerned across",
         {TextRun("A"), with(TextRun("B"), [](auto& r) { r.Dy = 1; })},
         {{10, 36, 20, 50}, {19, 37, 27, 51}}},
        {"a middle chunk spans all its runs",
         {with(TextRun("A"), [](auto& r) { r.Anchor = SvgTextAnchor::Middle; }),
          with(TextRun("A"), [](auto& r) { r.Dx = 2; })},
         {{-1, 36, 9, 50}, {11, 36, 21, 50}}},
        {"each placed run starts its own chunk",
         {with(TextRun("A"), [](auto& r) { r.Anchor = SvgTextAnchor::End; }), with(TextRun("A"),
                                                                                   [](auto& r) {
                                                                                       r.X = 50;
                                                                                       r.Anchor = SvgTextAnchor::Middle;
                                                                                   })},
         {{0, 36, 10, 50}, {45, 36, 55, 50}}},
        {"letter spacing follows every cluster",
         {with(TextRun("AB"), [](auto& r) { r.LetterSpacing = 2; })},
         {{10, 36, 29, 50}}},
        {"the spacing after the last cluster is no part of an anchored chunk",
         {with(TextRun("AB"),
               [](auto& r) {
                   r.LetterSpacing = 2;
                   r.Anchor = SvgTextAnchor::End;
               })},
         {{-11, 36, 8, 50}}},
        {"a turned run turns about its origin",
         {with(TextRun("A"), [](auto& r) { r.Rotate = 90; })},
         {{10, 50, 24, 60}}},
        {"right to left starts at the right",
         {with(TextRun("AB"), [](auto& r) { r.Direction = SvgWritingDirection::RightToLeft; })},
         {{-9, 36, 8, 50}}},
        {"a size of zero draws nothing but keeps the pen",
         {with(TextRun("A"), [](auto& r) { r.FontSize = 0; }), with(TextRun("A"), [](auto& r) { r.Dx = 1; })},
         {{11, 36, 21, 50}}},
        {"a text length spreads its difference between the clusters",
         {with(TextRun("AB"), [](auto& r) { r.TextLength = 29; }), TextRun("A")},
         {{10, 36, 37, 50}, {39, 36, 49, 50}}},
        {"a text length of zero pulls the clusters back onto the start",
         {with(TextRun("AB"), [](auto& r) { r.TextLength = 0; }), TextRun("A")},
         {{0, 36, 20, 50}, {10, 36, 20, 50}}},
        {"a single cluster stays and the pen ends the length",
         {with(TextRun("A"), [](auto& r) { r.TextLength = 40; }), TextRun("B")},
         {{10, 36, 20, 50}, {50, 36, 58, 50}}},
        {"a text length with glyphs stretches them",
         {with(TextRun("AB"),
               [](auto& r) {
                   r.TextLength = 38;
                   r.StretchGlyphs = true;
               })},
         {{10, 36, 44, 50}}},
        {"sizes below one keep their size",
         {with(TextRun("A"), [](auto& r) { r.FontSize = 0.5f; })},
         {{10, 49.65f, 10.25f, 50}}},
        // In a column sideways glyphs turn a quarter clockwise with the em
        // box (16 up, 4 down) centred on the pen's x, and advance down.
        {"a column turns sideways glyphs and kerns them down it",
         {with(TextRun("AB"), [](auto& r) { r.Vertical = true; })},
         {{4, 50, 18, 67}}},
        {"a column's anchor moves it along the column, whatever the direction",
         {with(TextRun("AB"),
               [](auto& r) {
                   r.Vertical = true;
                   r.Anchor = SvgTextAnchor::Middle;
                   r.Direction = SvgWritingDirection::RightToLeft;
               })},
         {{4, 40.5f, 18, 57.5f}}},
        {"a column's spans and letter spacing follow down it",
         {with(TextRun("A"),
               [](auto& r) {
                   r.Vertical = true;
                   r.LetterSpacing = 2;
               }),
          with(TextRun("A"),
               [](auto& r) {
                   r.Vertical = true;
                   r.Dx = 1;
               })},
         {{4, 50, 18, 60}, {5, 62, 19, 72}}},
        {"a column's text length stretches down it",
         {with(TextRun("A"),
               [](auto& r) {
                   r.Vertical = true;
                   r.TextLength = 20;
                   r.StretchGlyphs = true;
               })},
         {{4, 50, 18, 70}}},
        // The chosen baseline sits on the pen line: hanging at 0.8 of the
        // ascent, the text top at the ascent, the bottom at the descent.
        {"a hanging baseline drops the run",
         {with(TextRun("A"), [](auto& r) { r.Baseline = SvgTextBaseline::Hanging; })},
         {{10, 48.8f, 20, 62.8f}}},
        {"a shift raises the run from its baseline",
         {with(TextRun("A"),
               [](auto& r) {
                   r.Baseline = SvgTextBaseline::TextTop;
                   r.BaselineShift = 5;
               })},
         {{10, 47, 20, 61}}},
        {"the text bottom raises the run by the descent",
         {with(TextRun("A"), [](auto& r) { r.Baseline = SvgTextBaseline::TextBottom; }), TextRun("A")},
         {{10, 32, 20, 46}, {20, 36, 30, 50}}},
        {"central and mathematical baselines",
         {with(TextRun("A"), [](auto& r) { r.Baseline = SvgTextBaseline::Central; }),
          with(TextRun("A"), [](auto& r) { r.Baseline = SvgTextBaseline::Mathematical; })},
         {{10, 42, 20, 56}, {20, 44, 30, 58}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto boxes = Boxes(SvgTextLayout::Lay(renderer, 10, 50, c.runs));
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            ExpectBox(boxes[i], c.boxes[i][0], c.boxes[i][1], c.boxes[i][2], c.boxes[i][3]);
    }
}

TEST(SvgTextLayoutTest, ScriptsStepByTheFontsOwnOffsetsAndDecorationsFollowTheBaseline) {
    const auto renderer = test::BlocksRenderer();
    const auto m = renderer.DecorationMetrics("Zamo Blocks", TextFontStyle::Regular, 20);
    ASSERT_GT(m.SuperscriptRise, 0);
    SvgSceneTextRunCommand up = TextRun("A"), down = TextRun("A");
    up.ScriptShift = 2;
    up.Decorations.resize(1);
    up.Decorations[0].Lines = SvgTextDecoration::Underline;
    down.ScriptShift = -1;
    const auto placed = SvgTextLayout::Lay(renderer, 10, 50, std::vector{up, down});
    const auto boxes = Boxes(placed);
    ASSERT_EQ(boxes.size(), 2u);
    ExpectBox(boxes[0], 10, 36 - 2 * m.SuperscriptRise, 20, 50 - 2 * m.SuperscriptRise);
    ExpectBox(boxes[1], 20, 36 + m.SubscriptDrop, 30, 50 + m.SubscriptDrop);
    ASSERT_EQ(placed[0].Decorations.size(), 1u);
    SvgBoundsBuilder line;
    for (const SvgPoint p : placed[0].Decorations[0].Quad) line.Include(p);
    EXPECT_NEAR((line.Result().MinY + line.Result().MaxY) / 2, 50 - 2 * m.SuperscriptRise + m.UnderlineMiddle, 1e-3);
}

TEST(SvgTextLayoutTest, SmallCapitalsComeFromTheFont) {
    const auto font = test::FixtureFont("NotoSans-Regular.ttf");
    if (!font) GTEST_SKIP() << "the SVG suite's fonts are not beside the checkout";
    text::TextRenderer renderer(text::TextRenderer::FontSet::None);
    renderer.Fonts().LoadFont("Noto Sans", test::ReadFontBytes(*font));
    SvgSceneTextRunCommand run;
    run.Text = "x";
    run.FontFamily = "Noto Sans";
    run.FontSize = 100;
    const auto plain = Boxes(SvgTextLayout::Lay(renderer, 0, 100, std::vector{run}));
    run.SmallCaps = true;
    const auto small = Boxes(SvgTextLayout::Lay(renderer, 0, 100, std::vector{run}));
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(small.size(), 1u);
    // The font's small capital stands taller than its lower-case letter
    // and lower than a capital.
    EXPECT_LT(small[0].MinY, plain[0].MinY - 1);
    EXPECT_GT(small[0].MinY, 100 - 71.4f + 1);
}

TEST(SvgTextLayoutTest, VariationAxesShapeAndOutlineTheGlyphs) {
    const auto font = test::FixtureFont("RobotoFlex.subset.ttf");
    if (!font) GTEST_SKIP() << "the SVG suite's fonts are not beside the checkout";
    text::TextRenderer renderer(text::TextRenderer::FontSet::None);
    renderer.Fonts().LoadFont("Roboto Flex", test::ReadFontBytes(*font));
    SvgSceneTextRunCommand run;
    run.Text = "Thin";
    run.FontFamily = "Roboto Flex";
    run.FontSize = 100;
    const auto width = [&](const std::string& variations) {
        run.Variations = variations;
        const auto boxes = Boxes(SvgTextLayout::Lay(renderer, 0, 100, std::vector{run}));
        return boxes.empty() ? 0.0f : boxes[0].Width();
    };
    // Narrow and thin letters are narrower than the defaults, wide and
    // heavy ones wider; an axis the font lacks changes nothing.
    const float normal = width("");
    EXPECT_GT(normal, 0);
    EXPECT_LT(width("wdth=25"), normal - 10);
    EXPECT_GT(width("wght=1000"), normal + 5);
    EXPECT_FLOAT_EQ(width("ZZZZ=5"), normal);
    // Without settings the weight, an oblique style and the optical size
    // of the font size set the axes; the run's own settings win over them.
    const auto styled = [&](const char* weight, const char* style, const std::string& variations) {
        run.FontWeight = weight;
        run.FontStyle = style;
        return width(variations);
    };
    EXPECT_FLOAT_EQ(styled("700", "normal", ""), styled("normal", "normal", "wght=700"));
    EXPECT_FLOAT_EQ(styled("bold", "normal", "wght=300"), styled("normal", "normal", "wght=300"));
    EXPECT_FLOAT_EQ(styled("normal", "normal", ""), styled("normal", "normal", "opsz=100"));
    EXPECT_GT(styled("normal", "normal", "opsz=14"), normal + 5);
    const auto slant = [&](const char* style, const std::string& variations) {
        run.FontStyle = style;
        run.Variations = variations;
        const auto placed = SvgTextLayout::Lay(renderer, 0, 100, std::vector{run});
        return placed.empty() ? std::vector<std::vector<SvgPoint>>() : placed[0].Contours;
    };
    EXPECT_EQ(slant("oblique", ""), slant("normal", "slnt=-10"));
    EXPECT_NE(slant("oblique", ""), slant("normal", ""));
    run.FontStyle = "normal";
    // The same settings give the same face.
    const auto face = renderer.Fonts().ResolveFont("Roboto Flex", 0, 100).Face;
    ASSERT_TRUE(face);
    EXPECT_EQ(face->WithVariations("wght=100"), face->WithVariations("wght=100"));
    EXPECT_EQ(face->WithVariations("wght=100")->Variations(), "wght=100");
}

TEST(SvgTextLayoutTest, IdeographsStandUprightInAColumn) {
    const auto font = test::FixtureFont("MPLUS1p-Regular.ttf");
    if (!font) GTEST_SKIP() << "the SVG suite's fonts are not beside the checkout";
    text::TextRenderer renderer(text::TextRenderer::FontSet::None);
    renderer.Fonts().LoadFont("Mplus 1p", test::ReadFontBytes(*font));
    const auto m = renderer.DecorationMetrics("Mplus 1p", TextFontStyle::Regular, 40);
    SvgSceneTextRunCommand run;
    run.Text =
        "\xE6\x97\xA5\xE6\x97\xA5"
        "A";  // two ideographs and a Latin letter
    run.FontFamily = "Mplus 1p";
    run.FontSize = 40;
    run.Vertical = true;
    const auto placed = SvgTextLayout::Lay(renderer, 100, 20, std::vector{run});
    ASSERT_EQ(placed.size(), 1u);
    // Each ideograph is centred across the column in its own em box, one
    // under the other; the letter after them lies sideways.
    std::vector<SvgBounds> glyphs;
    for (const auto& c : placed[0].Contours) {
        SvgBoundsBuilder b;
        for (const SvgPoint p : c) b.Include(p);
        glyphs.push_back(b.Result());
    }
    const float em = 40;
    EXPECT_NEAR(m.EmBoxTop, 40 * 0.86f, 1e-3);  // the font's typographic ascender of 860 over 140 below
    SvgBoundsBuilder first, second;
    for (const auto& g : glyphs) {
        if (g.MaxY <= 20 + em)
            first.Include({g.MinX, g.MinY}), first.Include({g.MaxX, g.MaxY});
        else if (g.MaxY <= 20 + 2 * em)
            second.Include({g.MinX, g.MinY}), second.Include({g.MaxX, g.MaxY});
    }
    const auto a = first.Result(), b = second.Result();
    EXPECT_NEAR((a.MinX + a.MaxX) / 2, 100, 1.5);
    EXPECT_GT(a.MinY, 20);
    EXPECT_NEAR(b.MinY - a.MinY, em, 1e-2);
    EXPECT_NEAR(b.MinX, a.MinX, 1e-3);
    SvgBoundsBuilder all;
    for (const auto& g : glyphs) all.Include({g.MaxX, g.MaxY});
    EXPECT_GT(all.Result().MaxY, 20 + 2 * em);
}

TEST(SvgTextLayoutTest, ARunThatCannotBeLaidOutEndsAloneWithItsReason) {
    std::vector<SvgSceneTextRunCommand> runs{TextRun(std::string(text::TextRenderer::MaxTextLength + 1, 'A')),
                                             TextRun("B")};
    runs[1].X = 0;
    std::vector<std::string> errors;
    const auto placed = SvgTextLayout::Lay(test::BlocksRenderer(), 0, 50, runs, &errors);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].RunIndex, 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("The text is too long to lay out", 0), 0u);
    // A renderer without fonts refuses every run.
    errors.clear();
    const text::TextRenderer none(text::TextRenderer::FontSet::None);
    EXPECT_TRUE(SvgTextLayout::Lay(none, 0, 50, std::vector{TextRun("A")}, &errors).empty());
    EXPECT_EQ(errors, (std::vector<std::string>{"Font 'Zamo Blocks' is not loaded."}));
}

TEST(SvgTextLayoutTest, TextOnAPathPutsEachClusterMiddleOnThePath) {
    const auto renderer = test::BlocksRenderer();
    SvgSceneTextRunCommand run = TextRun("AA");
    run.PathPlacement.emplace();
    run.PathPlacement->Points = MakeList(std::vector<SvgPoint>{{0, 50}, {100, 50}, {100, 150}});
    auto boxes = Boxes(SvgTextLayout::Lay(renderer, 0, 0, std::vector{run}));
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBox(boxes[0], 0, 36, 20, 50);
    // Past the corner the glyph stands on the downward leg, turned by 90
    // degrees; a glyph whose middle is off the path is left out.
    run.PathPlacement->StartOffset = 105;
    run.Text = "A";
    boxes = Boxes(SvgTextLayout::Lay(renderer, 0, 0, std::vector{run}));
    ASSERT_EQ(boxes.size(), 1u);
    ExpectBox(boxes[0], 100, 55, 114, 65);
    run.PathPlacement->StartOffset = 196;
    EXPECT_TRUE(SvgTextLayout::Lay(renderer, 0, 0, std::vector{run}).empty());
    run.PathPlacement->StartOffset = 50;
    run.PathPlacement->StartOffsetIsPercent = true;
    boxes = Boxes(SvgTextLayout::Lay(renderer, 0, 0, std::vector{run}));
    ExpectBox(boxes.at(0), 100, 50, 114, 60);
}

TEST(SvgTextLayoutTest, DecorationsSpanTheRunAtTheFontsOffsets) {
    const auto renderer = test::BlocksRenderer();
    const auto m = renderer.DecorationMetrics("Zamo Blocks", TextFontStyle::Regular, 20);
    SvgSceneTextRunCommand run = TextRun("AB");
    run.Anchor = SvgTextAnchor::Middle;
    run.Decorations.resize(2);
    run.Decorations[0].Lines = SvgTextDecoration::Underline | SvgTextDecoration::LineThrough;
    run.Decorations[1].Lines = SvgTextDecoration::Overline;
    const auto placed = SvgTextLayout::Lay(renderer, 10, 50, std::vector{run});
    ASSERT_EQ(placed.size(), 1u);
    const auto& lines = placed[0].Decorations;
    ASSERT_EQ(lines.size(), 3u);
    const float middles[] = {50 + m.UnderlineMiddle, 50 + m.StrikeoutMiddle, 50 - 16};
    const float thicknesses[] = {m.UnderlineThickness, m.StrikeoutThickness, m.UnderlineThickness};
    for (size_t i = 0; i < 3; ++i) {
        SvgBoundsBuilder b;
        for (const SvgPoint p : lines[i].Quad) b.Include(p);
        // The chunk is centred on the pen, its lines with it.
        ExpectBox(b.Result(), 0.5f, middles[i] - thicknesses[i] / 2, 19.5f, middles[i] + thicknesses[i] / 2);
    }
    EXPECT_EQ(lines[0].Index, 0u);
    EXPECT_EQ(lines[2].Index, 1u);
    EXPECT_GT(m.UnderlineThickness, 0);
    EXPECT_GE(m.UnderlineMiddle, 0);
    // Turned runs carry no lines.
    run.Rotate = 30;
    EXPECT_TRUE(SvgTextLayout::Lay(renderer, 10, 50, std::vector{run})[0].Decorations.empty());
}

TEST(SvgTextLayoutTest, FamiliesAndStylesResolve) {
    const auto renderer = test::BlocksRenderer();
    EXPECT_EQ(SvgTextLayout::ResolveFamily(renderer, "Nope, 'zamo blocks', serif"), "Zamo Blocks");
    EXPECT_EQ(SvgTextLayout::ResolveFamily(renderer, "\"Zamo Blocks\""), "Zamo Blocks");
    EXPECT_EQ(SvgTextLayout::MissingFamily(renderer, "Nope, Other"), "Nope");
    EXPECT_EQ(SvgTextLayout::MissingFamily(renderer, ""), "");
    EXPECT_FALSE(SvgTextLayout::MissingFamily(renderer, "Nope, Zamo Blocks"));
    // A missing family is reported once whatever its letter case, made safe
    // for a log line.
    EXPECT_EQ(SvgTextLayout::ResolveFamily(renderer, "Missing\nFace"), "");
    EXPECT_EQ(SvgTextLayout::ResolveFamily(renderer, "MISSING\nface, Other"), "");
    size_t reports = 0;
    for (const auto& w : SvgTextLayout::FontWarnings())
        if (w ==
            "SVG text requested font 'Missing\xEF\xBF\xBD"
            "Face', which is not available; a fallback face was used.")
            ++reports;
    EXPECT_EQ(reports, 1u);
    struct Style {
        const char *weight, *style;
        TextFontStyle expected;
    };
    for (const auto& s : std::vector<Style>{{"650", "normal", TextFontStyle::Bold},
                                            {"550", "normal", TextFontStyle::Regular},
                                            {" Bolder ", "normal", TextFontStyle::Bold},
                                            {"normal", "Oblique", TextFontStyle::Italic},
                                            {"bold", "ITALIC", TextFontStyle::BoldItalic},
                                            {"600x", "slanted", TextFontStyle::Regular}}) {
        SCOPED_TRACE(std::string(s.weight) + "/" + s.style);
        EXPECT_EQ(SvgTextLayout::ResolveFontStyle(s.weight, s.style), s.expected);
    }
}

class SvgTextSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SvgTextLayout::SharedRenderer().Fonts().LoadFont("Zamo Blocks", test::ReadFontBytes(test::BlocksFontPath()));
    }

    static SvgScenePtr Scene(const std::string& body) {
        return SvgSceneParser::Parse(
                   "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40'>" + body + "</svg>",
                   SvgMarkupOrigin::Foreign)
            .Scene;
    }

    static std::shared_ptr<Layer> Draw(const std::string& body, int32_t* count = nullptr) {
        return DrawScene(Scene(body), count);
    }

    static std::shared_ptr<Layer> DrawScene(const SvgScenePtr& scene, int32_t* count = nullptr) {
        const auto plan = SvgSceneRenderer::BuildPlan(
            scene.get(), SvgSceneRenderer::BuildPlacementTransform(scene.get(), 0, 0, 60, 40, 0));
        auto layer = Layer::NewVector("t", 60, 40);
        const int32_t n = SvgSceneRasterizer::Rasterize(*layer, *plan);
        if (count) *count = n;
        return layer;
    }

    static Rgba At(const Layer& layer, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * layer.Width + static_cast<size_t>(x)) * 4;
        return {layer.Pixels[i], layer.Pixels[i + 1], layer.Pixels[i + 2], layer.Pixels[i + 3]};
    }
};

TEST_F(SvgTextSceneTest, RunsAreFilledAndStrokedLikeShapes) {
    int32_t count = 0;
    // Inherited typography, a family list and a span of its own colour.
    auto layer = Draw(
        "<g font-family='Nope, Zamo Blocks' font-size='20'><text x='5' y='20' fill='red'>A<tspan "
        "fill='blue'>A</tspan></text></g>",
        &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(At(*layer, 10, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(*layer, 20, 12), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(*layer, 10, 4)[3], 0);
    EXPECT_EQ(At(*layer, 26, 12)[3], 0);
    // A bounding-box gradient spans the whole text, not each run.
    layer = Draw(
        "<linearGradient id='g'><stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/>"
        "</linearGradient><text x='5' y='20' font-family='Zamo Blocks' font-size='20' fill='url(#g)'>"
        "A<tspan>A</tspan></text>");
    EXPECT_LT(At(*layer, 6, 12)[0], 30);
    EXPECT_GT(At(*layer, 14, 12)[0], 90);
    EXPECT_LT(At(*layer, 14, 12)[0], 140);
    EXPECT_GT(At(*layer, 24, 12)[0], 220);
    // A stroke without a fill draws the outline only.
    layer = Draw(
        "<text x='5' y='20' font-family='Zamo Blocks' font-size='20' fill='none' stroke='#00ff00' "
        "stroke-width='2'>A</text>");
    EXPECT_EQ(At(*layer, 5, 12), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(*layer, 10, 12)[3], 0);
    // A gradient stroke spans the text's box too.
    layer = Draw(
        "<linearGradient id='g'><stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/>"
        "</linearGradient><text x='5' y='20' font-family='Zamo Blocks' font-size='20' fill='none' "
        "stroke='url(#g)' stroke-width='2'>A</text>");
    EXPECT_LT(At(*layer, 5, 12)[0], 40);
    EXPECT_EQ(At(*layer, 5, 12)[3], 255);
    EXPECT_GT(At(*layer, 14, 12)[0], 200);
    EXPECT_EQ(At(*layer, 10, 12)[3], 0);
    // paint-order puts the stroke under the fill, for the text (from a
    // group around it too) or for a span alone: the inner half of the
    // stroke is then covered.
    const struct {
        const char* text;
        Rgba first, second;  // the inner edge of each glyph
    } orders[] = {
        {"<text %>AA</text>", {0, 255, 0, 255}, {0, 255, 0, 255}},
        {"<text paint-order='stroke' %>AA</text>", {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"<g style='paint-order: stroke markers'><text %>AA</text></g>", {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"<text %>A<tspan paint-order='stroke fill'>A</tspan></text>", {0, 255, 0, 255}, {255, 0, 0, 255}},
        {"<text paint-order='stroke' %>A<tspan paint-order='normal'>A</tspan></text>",
         {255, 0, 0, 255},
         {0, 255, 0, 255}},
        {"<text paint-order='fill stroke fill' %>AA</text>", {0, 255, 0, 255}, {0, 255, 0, 255}},  // invalid
    };
    for (const auto& o : orders) {
        std::string body = o.text;
        body.replace(body.find('%'), 1,
                     "x='5' y='20' font-family='Zamo Blocks' font-size='20' fill='red' stroke='#00ff00' "
                     "stroke-width='4'");
        layer = Draw(body);
        EXPECT_EQ(At(*layer, 6, 12), o.first) << body;
        EXPECT_EQ(At(*layer, 4, 12), (Rgba{0, 255, 0, 255})) << body;  // the outer half shows either way
        EXPECT_EQ(At(*layer, 16, 12), o.second) << body;
    }
    // Invisible text counts nothing.
    Draw("<text x='5' y='20' font-family='Zamo Blocks' fill-opacity='0'>A</text>", &count);
    EXPECT_EQ(count, 0);
}

TEST_F(SvgTextSceneTest, TextDrawnByAUseTakesTheUsesFontSizeAndPaint) {
    // Written in a group of size 10, red and a serif, the text draws
    // through the use at the use's size, in its colour and its font (the
    // block font, whose glyphs fill their boxes), as the use passes them on;
    // what the text sets itself stays its own.
    const std::string defs =
        "<defs><g font-size='10' fill='red' font-family='DejaVu Serif' font-style='italic'>"
        "<text id='t' x='5' y='20'>A</text>"
        "<text id='own' x='5' y='20' font-size='10' fill='lime'>A</text></g></defs>";
    auto layer = Draw(defs + "<use href='#t' font-size='20' fill='blue' font-family='Zamo Blocks'/>");
    EXPECT_EQ(At(*layer, 13, 12), (Rgba{0, 0, 255, 255}));
    layer = Draw(defs + "<use href='#own' font-size='20' fill='blue' font-family='Zamo Blocks'/>");
    EXPECT_EQ(At(*layer, 7, 17), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(*layer, 13, 12)[3], 0);
}

// The text a use draws takes the use's font family, weight and style where
// it sets none itself, not those around its definition; and a saved copy
// draws the same: groups write the font a use within them passes on, a
// text among the definitions writes only the font it sets, and a text in
// place says what it sets against the group around it.
TEST_F(SvgTextSceneTest, TextDrawnByAUseTakesTheUsesFontAlsoOnceSaved) {
    const std::string text = "x='2' y='16' font-size='16'>Mw</text>";
    const struct {
        std::string body, drawn;
    } cases[] = {
        {"<g font-family='DejaVu Sans' font-weight='bold'><defs><text id='t' " + text +
             "</defs></g><use href='#t' font-family='Zamo Blocks'/>",
         "<text font-family='Zamo Blocks' " + text},
        {"<defs><text id='t' " + text + "</defs><g font-family='DejaVu Sans' font-weight='bold'><use href='#t'/></g>",
         "<text font-family='DejaVu Sans' font-weight='bold' " + text},
        {"<defs><text id='t' font-family='DejaVu Sans' " + text +
             "</defs><g font-weight='bold'><use href='#t'/><text font-family='DejaVu Sans' font-weight='normal' "
             "x='2' y='36' font-size='16'>Mw</text></g>",
         "<text font-family='DejaVu Sans' font-weight='bold' " + text +
             "<text font-family='DejaVu Sans' x='2' y='36' font-size='16'>Mw</text>"},
        {"<defs><text id='t' font-family='Zamo Blocks' " + text + "</defs><use href='#t' font-family='DejaVu Sans'/>",
         "<text font-family='Zamo Blocks' " + text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto expected = Draw(c.drawn);
        EXPECT_EQ(Draw(c.body)->Pixels, expected->Pixels);
        const std::string saved = SvgSceneWriter::WriteCore(*Scene(c.body));
        EXPECT_EQ(DrawScene(SvgSceneParser::Parse(saved).Scene)->Pixels, expected->Pixels) << saved;
        EXPECT_EQ(SvgSceneWriter::WriteCore(*SvgSceneParser::Parse(saved).Scene), saved);
    }
}

TEST_F(SvgTextSceneTest, ColourGlyphsDrawInTheirFontsColoursInPlaceOfTheirOutlines) {
    // See data/text/make-zamo-blocks.py for the glyphs.
    for (const char* font : {"ZamoColor.ttf", "ZamoPictures.ttf"})
        SvgTextLayout::SharedRenderer().Fonts().LoadFont(
            std::string(font) == "ZamoColor.ttf" ? "Zamo Color" : "Zamo Pictures",
            test::ReadFontBytes(std::filesystem::path(ZAMO_TEST_DATA_DIR) / "text" / font));
    SvgImageLoader::Install();
    const auto text = [](const char* family, const char* glyph, const char* paint) {
        return std::string("<text x='5' y='20' font-size='20' font-family='") + family + "' " + paint + ">" + glyph +
               "</text>";
    };
    const struct {
        std::string body;
        int x, y;
        Rgba expected;
    } cases[] = {
        // Layers: a red box in the palette's colour under one in the text's.
        {text("Zamo Color", "C", "fill='#00ff00'"), 6, 18, {255, 0, 0, 255}},
        {text("Zamo Color", "C", "fill='#00ff00'"), 10, 12, {0, 255, 0, 255}},
        // A picture, half red and half blue, weighed by the fill opacity and
        // with no trace of the plain outline's fill under it.
        {text("Zamo Pictures", "P", "fill='#00ff00' fill-opacity='0.5'"), 7, 12, {255, 0, 0, 128}},
        {text("Zamo Pictures", "P", "fill='#00ff00' fill-opacity='0.5'"), 13, 12, {0, 0, 255, 128}},
        // SVG documents: a glyph inside the document, and one that is the
        // whole document; where the plain outline lies beyond it, nothing.
        {text("Zamo Pictures", "S", "fill='red' fill-opacity='0.5'"), 10, 12, {0, 255, 0, 128}},
        {text("Zamo Pictures", "T", "fill='red'"), 10, 17, {0, 0, 255, 255}},
        {text("Zamo Pictures", "T", "fill='red'"), 10, 8, {0, 0, 0, 0}},
        // Turned with the text: the picture's red half lies on the right.
        {"<g transform='rotate(180 15 13)'>" + text("Zamo Pictures", "P", "") + "</g>", 22, 14, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto layer = Draw(c.body);
        const Rgba got = At(*layer, c.x, c.y);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], 2) << k;
    }
}

TEST_F(SvgTextSceneTest, AFilterOnTextTakesItsBoxFromTheGlyphsAndTheLine) {
    // "A" at 20 px: its glyph spans x 5..15; its line, ascent 16 and descent
    // 4 about the baseline at 20, spans y 4..24.
    const auto layer = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feFlood flood-color='#00ff00'/></filter>"
        "<text x='5' y='20' font-family='Zamo Blocks' font-size='20' filter='url(#f)'>A</text>");
    for (const auto& [x, y] : {std::pair{6, 5}, std::pair{14, 23}, std::pair{10, 12}})
        EXPECT_EQ(At(*layer, x, y), (Rgba{0, 255, 0, 255})) << x << "," << y;
    for (const auto& [x, y] : {std::pair{3, 12}, std::pair{17, 12}, std::pair{10, 2}, std::pair{10, 26}})
        EXPECT_EQ(At(*layer, x, y)[3], 0) << x << "," << y;
}

TEST_F(SvgTextSceneTest, DecorationsArePaintedByTheElementThatDeclaresThem) {
    // Lines declared around the text take the text's paint; a span's own
    // line takes the span's. The text is stretched to twice its height (y
    // to 2y - 4) so that each line covers whole pixel rows.
    const auto layer = Draw(
        "<g text-decoration='underline' fill='blue' transform='matrix(1 0 0 2 0 -4)'><text x='5' y='20' "
        "font-family='Zamo Blocks' font-size='20' fill='red'>A<tspan fill='lime' "
        "text-decoration='overline'>A</tspan></text></g>");
    const auto m = SvgTextLayout::SharedRenderer().DecorationMetrics("Zamo Blocks", TextFontStyle::Regular, 20);
    ASSERT_GE(m.UnderlineThickness, 1.0f);
    const int under = static_cast<int>(2 * (20 + m.UnderlineMiddle) - 4);
    EXPECT_EQ(At(*layer, 10, under), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(*layer, 20, under), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(*layer, 27, under)[3], 0);
    // The overline lies at the ascender, over the span alone.
    const int over = static_cast<int>(2 * (20 - m.Ascent) - 4);
    EXPECT_EQ(At(*layer, 20, over), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(*layer, 10, over)[3], 0);
}

TEST_F(SvgTextSceneTest, TextClipsAndMasksWithItsGlyphs) {
    const auto layer = Draw(
        "<clipPath id='c'><text x='5' y='20' font-family='Zamo Blocks' font-size='20'>A</text></clipPath>"
        "<mask id='m'><text x='35' y='20' font-family='Zamo Blocks' font-size='20' fill='white'>A</text></mask>"
        "<rect width='30' height='40' fill='red' clip-path='url(#c)'/>"
        "<rect x='30' width='30' height='40' fill='blue' mask='url(#m)'/>");
    EXPECT_EQ(At(*layer, 10, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(*layer, 20, 12)[3], 0);
    EXPECT_EQ(At(*layer, 10, 2)[3], 0);
    EXPECT_EQ(At(*layer, 40, 12), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(*layer, 50, 12)[3], 0);
}

TEST_F(SvgTextSceneTest, ThreadsShareTheRendererAndDrawAlike) {
    const std::string body =
        "<text x='2' y='20' font-family='Zamo Blocks, Nope' font-size='20' fill='red' text-anchor='start'>AB"
        "<tspan rotate='20' fill='blue'>BA</tspan></text>";
    const auto expected = Draw(body)->Pixels;
    std::vector<std::vector<uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 20; ++k) results[i] = Draw(body)->Pixels;
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST_F(SvgTextSceneTest, TextOnAPathIsDrawnAlongIt) {
    const auto layer = Draw(
        "<path id='p' d='M 0 30 L 60 30' fill='none'/><text font-family='Zamo Blocks' font-size='20' "
        "fill='red'><textPath href='#p' startOffset='20'>A</textPath></text>");
    EXPECT_EQ(At(*layer, 25, 25), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(*layer, 15, 25)[3], 0);
}

TEST_F(SvgTextSceneTest, TextBecomesPathsWhereTheRasteriserDrawsIt) {
    const auto scene = Scene(
        "<text id='t' x='20' y='30' transform='translate(1 2)' font-family='Zamo Blocks' font-size='20' "
        "text-anchor='middle' fill='red'>AB</text>");
    std::vector<std::string> notes;
    const auto converted = SvgTextOutliner::ConvertTextToPaths(scene, &notes);
    EXPECT_TRUE(notes.empty());
    ASSERT_NE(converted, scene);
    const auto& text = *(*scene->Root->Children)[0];
    const auto* path = dynamic_cast<const SvgPathSceneNode*>((*converted->Root->Children)[0].get());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->NodeId, text.NodeId);
    EXPECT_EQ(path->SvgId, "t");
    EXPECT_EQ(path->Transform, text.Transform);
    EXPECT_EQ(path->Style, text.Style);
    EXPECT_FALSE(path->ExtraAttributes);
    // "AB" is 19 wide, centred on x 20: boxes 10.5..20.5 and 19.5..27.5.
    ASSERT_EQ(path->Path->SubPaths->size(), 2u);
    std::vector<SvgPoint> first;
    for (const auto& sub : *path->Path->SubPaths) {
        EXPECT_TRUE(sub.Closed);
        EXPECT_FALSE(sub.Style);
        EXPECT_EQ(sub.NodeCount(), 4u);
        for (const auto& n : *sub.Nodes) EXPECT_EQ(n.SegmentKind, SvgSegmentKind::Line);
    }
    SvgBoundsBuilder a;
    for (const auto& n : *(*path->Path->SubPaths)[0].Nodes) a.Include(n.Point);
    ExpectBox(a.Result(), 10.5f, 16, 20.5f, 30);

    // The converted scene draws the pixels the text drew.
    const auto draw = [](const SvgScenePtr& s) {
        const auto plan =
            SvgSceneRenderer::BuildPlan(s.get(), SvgSceneRenderer::BuildPlacementTransform(s.get(), 0, 0, 60, 40, 0));
        auto layer = Layer::NewVector("t", 60, 40);
        SvgSceneRasterizer::Rasterize(*layer, *plan);
        return layer->Pixels;
    };
    EXPECT_EQ(draw(converted), draw(scene));
}

TEST_F(SvgTextSceneTest, TextThatCannotBeOutlinedStaysOrSaysWhy) {
    std::vector<std::string> notes;
    const auto plain = Scene("<rect width='5' height='5'/>");
    EXPECT_EQ(SvgTextOutliner::ConvertTextToPaths(plain, &notes), plain);
    EXPECT_TRUE(notes.empty());

    const auto onPath =
        Scene("<path id='p' d='M0 0 L50 0'/><text font-family='Zamo Blocks'><textPath href='#p'>A</textPath></text>");
    EXPECT_EQ(SvgTextOutliner::ConvertTextToPaths(onPath, &notes), onPath);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "Text contains a textPath run; the node is left as text until the path is laid out."}));

    notes.clear();
    const auto blank = Scene("<text font-family='Zamo Blocks'>   </text>");
    EXPECT_EQ(SvgTextOutliner::ConvertTextToPaths(blank, &notes), blank);

    // A missing family is outlined with the fallback and said so; spans that
    // paint differently become paths of their own in a group.
    const auto mixed = Scene(
        "<g><text font-family='Nope' font-size='20' fill='red'>A<tspan fill='blue' font-family='Zamo Blocks'>B</tspan>"
        "</text></g>");
    const auto converted = SvgTextOutliner::ConvertTextToPaths(mixed, &notes);
    EXPECT_EQ(notes,
              (std::vector<std::string>{"Text was outlined with a substituted font because 'Nope' is not available"}));
    const auto& group = *(*converted->Root->Children)[0];
    ASSERT_EQ(group.Children->size(), 1u);
    const auto& outlined = *(*group.Children)[0];
    EXPECT_EQ(outlined.Kind(), SvgElementKind::Group);
    EXPECT_EQ(outlined.NodeId, (*(*mixed->Root->Children)[0]->Children)[0]->NodeId);
    ASSERT_EQ(outlined.Children->size(), 2u);
    EXPECT_EQ(*(*outlined.Children)[1]->Style.Fill.Color, (Rgba{0, 0, 255, 255}));

    // A run the renderer refuses is said so, and with nothing outlined the
    // node stays text.
    notes.clear();
    const auto tooLong =
        Scene("<text font-family='Zamo Blocks'>" + std::string(text::TextRenderer::MaxTextLength + 1, 'A') + "</text>");
    EXPECT_EQ(SvgTextOutliner::ConvertTextToPaths(tooLong, &notes), tooLong);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("Text run could not be outlined: The text is too long to lay out", 0), 0u);

    // Decoration lines become subpaths too.
    const auto underlined = SvgTextOutliner::ConvertTextToPaths(
        Scene("<text font-family='Zamo Blocks' font-size='20' text-decoration='underline'>A</text>"), nullptr);
    const auto* lined = dynamic_cast<const SvgPathSceneNode*>((*underlined->Root->Children)[0].get());
    ASSERT_NE(lined, nullptr);
    EXPECT_EQ(lined->Path->SubPaths->size(), 2u);

    EXPECT_THROW(SvgTextOutliner::ConvertTextToPaths(nullptr, nullptr), ArgumentNullError);
}

}  // namespace
}  // namespace zamo::svg
