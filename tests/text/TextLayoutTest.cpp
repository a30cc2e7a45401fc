#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "text/TextTestFonts.h"

// Layout with the synthetic blocks font at 20 px: A and B advance 10 (A then
// B kerns to 9), a space 5, lines are 24 high.

namespace zamo::text {
namespace {

using test::BlocksText;

std::vector<float> Advances(const TextLayoutLine& line) {
    std::vector<float> out;
    for (const TextLayoutCluster& c : *line.Clusters) out.push_back(c.Advance);
    return out;
}

std::vector<int32_t> LineStarts(const TextLayoutResult& layout) {
    std::vector<int32_t> out;
    for (const TextLayoutLine& line : *layout.Lines) out.push_back(line.SourceStart);
    return out;
}

TEST(TextLayoutTest, ParagraphBreaksAndCaretIndices) {
    const TextRenderer renderer = test::BlocksRenderer();
    struct Case {
        const char* text;
        std::vector<std::pair<int32_t, int32_t>> lines;
        std::vector<int32_t> carets;
    };
    const Case cases[] = {
        {"", {{0, 0}}, {0}},
        {"A\n", {{0, 1}, {2, 2}}, {0, 1, 2}},
        // No stop between CR and LF.
        {"A\r\nA", {{0, 1}, {3, 4}}, {0, 1, 3, 4}},
        {"A\r\rB", {{0, 1}, {2, 2}, {3, 4}}, {0, 1, 2, 3, 4}},
        // A combining accent and a surrogate pair are one cluster each.
        {"Ae\xCC\x81\xF0\x9F\x98\x80", {{0, 5}}, {0, 1, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayoutResult layout = renderer.Layout(BlocksText(c.text));
        std::vector<std::pair<int32_t, int32_t>> lines;
        for (const TextLayoutLine& line : *layout.Lines) lines.emplace_back(line.SourceStart, line.SourceEnd);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(layout.CaretIndices(), c.carets);
    }
    const TextLayoutResult empty = renderer.Layout(BlocksText(""));
    EXPECT_EQ(empty.Width, 1);
    EXPECT_EQ(empty.Height, 24);
    EXPECT_EQ(empty.Lines->front().CaretStops->size(), 1u);
}

TEST(TextLayoutTest, ShapedAdvancesCarryKerningAndTracking) {
    const TextRenderer renderer = test::BlocksRenderer();
    EXPECT_EQ(Advances(renderer.Layout(BlocksText("ABA")).Lines->front()), (std::vector<float>{9, 10, 10}));
    TextData tracked = BlocksText("AA");
    tracked.Tracking = 5;
    // The paragraph's last cluster gets no tracking.
    EXPECT_EQ(Advances(renderer.Layout(tracked).Lines->front()), (std::vector<float>{15, 10}));
    tracked.Tracking = -50;
    EXPECT_EQ(Advances(renderer.Layout(tracked).Lines->front()), (std::vector<float>{0, 10}));
}

TEST(TextLayoutTest, PointTextAlignsLinesInTheWidestLine) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("AAAAAAAAAA\nAAAAAA");
    data.Alignment = TextAlignment::Center;
    TextLayoutResult layout = renderer.Layout(data);
    EXPECT_EQ(layout.Width, 100);
    EXPECT_EQ((*layout.Lines)[1].X, 20);
    EXPECT_EQ((*layout.Lines)[1].Y, 24);
    data.Alignment = TextAlignment::Right;
    EXPECT_EQ((*renderer.Layout(data).Lines)[1].X, 40);
}

TEST(TextLayoutTest, BoxTextWrapsGreedilyAtBreakOpportunities) {
    const TextRenderer renderer = test::BlocksRenderer();
    struct Case {
        const char* text;
        float box;
        std::vector<int32_t> starts;
    };
    const Case cases[] = {
        // Five clusters (45 px) fit, six (55) do not: the space stays on the
        // first line.
        {"AAA AAA", 50, {0, 4}},
        // A word wider than the box is cut between clusters.
        {"AAAAA", 25, {0, 2, 4}},
        // Narrower than one cluster: one cluster a line.
        {"AAA", 3, {0, 1, 2}},
        {"AA AA AA", 1000, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextData data = BlocksText(c.text);
        data.LayoutKind = TextLayoutKind::Paragraph;
        data.BoxWidth = c.box;
        const TextLayoutResult layout = renderer.Layout(data);
        EXPECT_EQ(LineStarts(layout), c.starts);
        EXPECT_EQ(layout.Width, c.box);
    }
    TextData data = BlocksText("AAA AAA");
    data.LayoutKind = TextLayoutKind::Paragraph;
    data.BoxWidth = 50;
    EXPECT_EQ((*renderer.Layout(data).Lines)[0].Width, 35);
    // Indents narrow the box; a negative first-line indent hangs left.
    TextParagraphRun para;
    para.Length = 100;
    para.LeftIndent = 10;
    para.FirstLineIndent = -10;
    para.RightIndent = 15;
    data.ParagraphRuns.push_back(para);
    const TextLayoutResult indented = renderer.Layout(data);
    // 35 px for the first line, 25 for the others.
    EXPECT_EQ(LineStarts(indented), (std::vector<int32_t>{0, 4, 6}));
    EXPECT_EQ((*indented.Lines)[0].X, 0);
    EXPECT_EQ((*indented.Lines)[1].X, 10);
}

TEST(TextLayoutTest, HeightsLeadingSpacingAndOverflow) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("A\nA\nA");
    data.LayoutKind = TextLayoutKind::Paragraph;
    data.BoxHeight = 50;
    TextLayoutResult layout = renderer.Layout(data);
    EXPECT_TRUE(layout.HasOverflow);
    EXPECT_EQ(layout.Height, 50);
    data.BoxHeight = 0;
    layout = renderer.Layout(data);
    EXPECT_FALSE(layout.HasOverflow);
    EXPECT_EQ(layout.Height, 72);

    // Negative leading counts as 0; a paragraph run's leading of 0 defers
    // to the layer's; the last line's leading adds no height.
    data.Leading = -7;
    EXPECT_EQ(renderer.Layout(data).Height, 72);
    data.Leading = 6;
    TextParagraphRun para;
    para.Length = 2;
    para.SpaceBefore = 3;
    para.SpaceAfter = 4;
    data.ParagraphRuns.push_back(para);
    layout = renderer.Layout(data);
    EXPECT_EQ((*layout.Lines)[0].Y, 3);
    EXPECT_EQ((*layout.Lines)[1].Y, 3 + 24 + 6 + 4);
    EXPECT_EQ(layout.Height, 3 + 24 + 6 + 4 + 24 + 6 + 24);

    // The largest size on a line sets its height.
    TextData sized = BlocksText("A\nAA\nA");
    TextStyleRun big;
    big.Start = 2;
    big.Length = 1;
    big.Size = 40;
    sized.StyleRuns.push_back(big);
    layout = renderer.Layout(sized);
    EXPECT_EQ((*layout.Lines)[0].Height, 24);
    EXPECT_EQ((*layout.Lines)[1].Height, 48);
    EXPECT_EQ((*layout.Lines)[2].Y, 72);
}

TEST(TextLayoutTest, VerticalTextSetsColumnsLeftToRight) {
    const TextRenderer renderer = test::BlocksRenderer();
    TextData data = BlocksText("AAA\nAB");
    data.Orientation = TextOrientation::Vertical;
    TextStyleRun run;
    run.Start = 4;
    run.Length = 2;
    run.Size = 30;
    data.StyleRuns.push_back(run);
    const TextLayoutResult layout = renderer.Layout(data);
    ASSERT_EQ(layout.Lines->size(), 2u);
    EXPECT_EQ((*layout.Lines)[0].X, 0);
    EXPECT_EQ((*layout.Lines)[1].X, 24);
    EXPECT_EQ(layout.Width, 60);
    EXPECT_EQ((*layout.Lines)[0].Height, 72);
    EXPECT_EQ(layout.Height, 72);
    EXPECT_EQ((*(*layout.Lines)[0].Clusters)[2].Y, 48);
}

TEST(TextLayoutTest, RightToLeftClustersStandInVisualOrderWithCaretsAtTheirTrailingEdges) {
    const auto dejavu = std::filesystem::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "DejaVu Sans is not installed";
    TextRenderer renderer(TextRenderer::FontSet::None);
    renderer.Fonts().LoadFont("DejaVu Sans", test::ReadFontBytes(dejavu));
    TextData data;
    data.Font = "DejaVu Sans";
    data.Size = 20;
    data.Text = "\xD7\xA9\xD7\x9C 12";  // shin, lamed, space, 1, 2
    const TextLayoutResult layout = renderer.Layout(data);
    const auto& clusters = *layout.Lines->front().Clusters;
    ASSERT_EQ(clusters.size(), 5u);
    // Right-to-left paragraph: the digits stand leftmost, the first letter
    // rightmost.
    EXPECT_EQ(clusters[3].X, 0);
    EXPECT_LT(clusters[4].X, clusters[2].X);
    EXPECT_LT(clusters[1].X, clusters[0].X);
    const auto& stops = *layout.Lines->front().CaretStops;
    EXPECT_FLOAT_EQ(stops[0].X, clusters[0].X + clusters[0].Advance);
    EXPECT_FLOAT_EQ(stops[1].X, clusters[0].X);
}

TEST(TextLayoutTest, OverlongTextIsRefused) {
    const TextRenderer renderer = test::BlocksRenderer();
    // A million characters in many short paragraphs, as a file may bring
    // them: refused by every way in, before any shaping.
    std::string million;
    for (int i = 0; i < 100000; ++i) million += "AAAAAAAAA\n";
    const std::string longLine(TextRenderer::MaxTextLength + 1, 'A');
    const std::function<void()> calls[] = {
        [&] { renderer.Layout(BlocksText(million)); },
        [&] { renderer.RasterizeTextData(BlocksText(longLine), true); },
        [&] { renderer.BuildRunOutline(longLine, "Zamo Blocks", TextFontStyle::Regular, 20, 0); },
        [&] { renderer.MeasureRunOrigin(BlocksText(longLine)); },
    };
    for (const auto& call : calls) EXPECT_THROW(call(), ZamoException);
    try {
        renderer.Layout(BlocksText(longLine));
        FAIL();
    } catch (const ZamoException& e) {
        EXPECT_STREQ(e.what(), "The text is too long to lay out: 200001 characters, at most 200000.");
    }
}

TEST(TextLayoutTest, SeparateLayoutsAreNeverEqualButKeepTheirValues) {
    const TextRenderer renderer = test::BlocksRenderer();
    const TextLayoutResult a = renderer.Layout(BlocksText("AB"));
    const TextLayoutResult b = renderer.Layout(BlocksText("AB"));
    EXPECT_EQ(a, a);
    EXPECT_NE(a, b);
    EXPECT_EQ((*a.Lines)[0].Clusters->at(0), (*b.Lines)[0].Clusters->at(0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ((TextCaretStop{1, nan, 0, 1, 2}), (TextCaretStop{1, nan, -0.0f, 1, 2}));
    EXPECT_NE(a.CaretIndices().data(), a.CaretIndices().data());
    EXPECT_EQ(a.ToString(),
              "TextLayoutResult { Width = 19, Height = 24, HasOverflow = False, Lines = [1 items], "
              "CaretIndices = [0, 1, 2] }");
    EXPECT_EQ((TextCaretStop{1, nan, 0.5f, 1, 2}).ToString(),
              "TextCaretStop { SourceIndex = 1, X = NaN, Y = 0.5, Width = 1, Height = 2 }");
}

// Unicode's own grapheme break test: the caret indices of every case are
// exactly its break positions (in UTF-16 units), so a caret never lands
// inside a cluster. Cases with CR or LF are left out: those break
// paragraphs here.
TEST(TextLayoutTest, CaretsStandAtUnicodeGraphemeBoundaries) {
    std::ifstream in("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
    if (!in) GTEST_SKIP() << "GraphemeBreakTest.txt (unicode-data) is not installed";
    const TextRenderer renderer = test::BlocksRenderer();
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        if (line.empty()) continue;
        std::istringstream tokens(line);
        std::string text;
        std::vector<int32_t> breaks;
        int32_t units = 0;
        bool skip = false;
        for (std::string token; tokens >> token;) {
            if (token == "\xC3\xB7") {
                breaks.push_back(units);
            } else if (token != "\xC3\x97") {
                const auto cp = static_cast<char32_t>(std::stoul(token, nullptr, 16));
                skip = skip || cp == 0x0A || cp == 0x0D || (cp >= 0xD800 && cp < 0xE000);
                AppendUtf8(text, cp);
                units += cp > 0xFFFF ? 2 : 1;
            }
        }
        if (skip) continue;
        EXPECT_EQ(renderer.Layout(BlocksText(text)).CaretIndices(), breaks) << line;
        ++checked;
    }
    EXPECT_GT(checked, 400);
}

}  // namespace
}  // namespace zamo::text
