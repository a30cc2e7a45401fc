#include "io/kra/KraShapeSvg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "core/Files.h"
#include "core/NumberText.h"
#include "io/IoTestSupport.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraExchange.h"
#include "io/kra/KraText.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImporter.h"
#include "text/TextCanvas.h"
#include "text/TextRenderer.h"

namespace zamo::kra {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

template <typename S>
S With(float x1, float y1, float x2, float y2) {
    S shape;
    shape.X1 = x1, shape.Y1 = y1, shape.X2 = x2, shape.Y2 = y2;
    shape.Stroke = 2.5f;
    shape.Color = {255, 0, 16, 255};
    shape.FillColor = {1, 2, 3, 128};
    shape.Fill = false;
    return shape;
}

TEST(KraShapeSvgTest, ShapesAreWrittenAsPlainSvgElements) {
    FreePathShape path = With<FreePathShape>(0, 0, 0, 0);
    path.Pts = {{0, 0}, {10, 0}, {10, 10}};
    path.Closed = true;
    RectShape rect = With<RectShape>(30, 40, 10, 10);
    rect.Fill = true;
    const std::vector<VectorShape> shapes = {path, rect, With<CircleShape>(0, 0, 100, 40),
                                             With<LineShape>(1, 2, 3, 4.5f), With<StarShape>(0, 0, 5, 5)};
    // Sized in points at the resolution, over a view box in pixels.
    EXPECT_EQ(KraShapeSvg::ShapesToSvg(shapes, 400, 300, 144),
              "<svg xmlns='http://www.w3.org/2000/svg' width='200pt' height='150pt' viewBox='0 0 400 300'>\n"
              "  <path d='M 0 0 L 10 0 L 10 10 Z ' fill='none' stroke='#ff0010' stroke-width='2.5' />\n"
              "  <rect x='10' y='10' width='20' height='30' fill='#01020380' stroke='#ff0010' stroke-width='2.5' />\n"
              "  <ellipse cx='50' cy='20' rx='50' ry='20' fill='none' stroke='#ff0010' stroke-width='2.5' />\n"
              "  <line x1='1' y1='2' x2='3' y2='4.5' stroke='#ff0010' stroke-width='2.5' />\n"
              "</svg>");
    TextData text;
    text.Text = "A&B <1>";
    text.Font = "Sans";
    text.Size = 12.5f;
    text.Color = {0, 128, 255, 255};
    text.X = 5;
    text.Y = 6;
    // SVG's x and y start the first baseline where the renderer starts it:
    // a single line's raster is cropped to its ink around the anchor.
    const PointF start = text::TextRenderer().MeasureRunOrigin(text);
    ASSERT_GT(start.Y, 0.7f * 12.5f);
    const std::string svg = KraShapeSvg::TextToSvg(text, 40, 30);
    // Marked as text of Krita's current version, which it draws at its size
    // on every screen; each character at the pen the renderer places its
    // glyph at (an eighth of a pixel, where Krita lays glyphs where they
    // fall), the layout's own start kept beside them for reading back.
    const auto pen = [](float v) { return FormatFloat(static_cast<float>(text::TextCanvas::PlacedPen(v))); };
    EXPECT_EQ(svg.substr(0, svg.find(" x='")),
              "<svg xmlns='http://www.w3.org/2000/svg' xmlns:krita='http://krita.org/namespaces/svg/krita' "
              "xmlns:zamo='http://zamo.invalid/namespaces/svg' width='40pt' height='30pt' viewBox='0 0 40 30'><text "
              "krita:useRichText='true' krita:textVersion='2'");
    const size_t pens = svg.find(" x='") + 4;
    std::vector<float> xs;
    for (const std::string_view word : KraText::Words(std::string_view(svg).substr(pens, svg.find('\'', pens) - pens)))
        xs.push_back(KraText::ParseFloat(word).value_or(NAN));
    ASSERT_EQ(xs.size(), 7u);
    EXPECT_EQ(FormatFloat(xs[0]), pen(5 + start.X));
    for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(xs[i] * 8, std::round(xs[i] * 8)) << i;
        if (i) {
            EXPECT_GT(xs[i], xs[i - 1]) << i;
        }
    }
    EXPECT_NE(svg.find("' y='" + pen(6 + start.Y) + "' zamo:x='" + FormatFloat(5 + start.X) + "' zamo:y='" +
                       FormatFloat(6 + start.Y) +
                       "' font-family='Sans' font-size='12.5' fill='#0080ff'>A&amp;B &lt;1&gt;</text></svg>"),
              std::string::npos)
        << svg;
    // Read back at its own anchor; saved again by Krita (without what is
    // kept for reading back), within the sixteenth of a pixel the pens lie
    // from it.
    const std::optional<TextData> own = KraShapeSvg::ParseText(Of(svg), 40, 30);
    EXPECT_NEAR(own->X, 5, 0.011f);
    EXPECT_NEAR(own->Y, 6, 0.011f);
    std::string resaved = svg;
    for (const char* kept : {" zamo:x='", " zamo:y='"}) {
        const size_t at = resaved.find(kept);
        resaved.erase(at, resaved.find('\'', at + std::string_view(kept).size()) + 1 - at);
    }
    const std::optional<TextData> krita = KraShapeSvg::ParseText(Of(resaved), 40, 30);
    EXPECT_NEAR(krita->X, 5, 1.0f / 16 + 0.011f);
    EXPECT_NEAR(krita->Y, 6, 1.0f / 16 + 0.011f);
    EXPECT_NE(krita->X, own->X);
    // A centred or right-aligned line starts at its pens too, anchored at
    // its middle and end for reading back; bold and italic are the font's
    // weight and slant.
    for (const auto& [alignment, shift, anchor, style, styling] :
         {std::tuple{TextAlignment::Center, 10, "zamo:anchor='middle'", TextFontStyle::Bold, " font-weight='bold' "},
          std::tuple{TextAlignment::Right, 20, "zamo:anchor='end'", TextFontStyle::BoldItalic,
                     " font-weight='bold' font-style='italic' "}}) {
        TextData aligned = text;
        aligned.Alignment = alignment;
        aligned.FontStyle = style;
        aligned.UnrotatedW = 20;
        const std::string written = KraShapeSvg::TextToSvg(aligned, 40, 30);
        const float x = 5 + text::TextRenderer().MeasureRunOrigin(aligned).X + static_cast<float>(shift);
        EXPECT_NE(written.find(" zamo:x='" + FormatFloat(x) + "'"), std::string::npos) << written;
        EXPECT_NE(written.find(anchor), std::string::npos) << written;
        EXPECT_EQ(written.find("text-anchor"), std::string::npos) << written;
        EXPECT_NE(written.find(styling), std::string::npos) << written;
        const std::optional<TextData> back = KraShapeSvg::ParseText(Of(written), 40, 30);
        EXPECT_EQ(back->Alignment, alignment);
        EXPECT_EQ(back->FontStyle, style);
    }
    // The font is written as the family its PostScript name names, which
    // Krita finds (a PostScript name matches no family there).
    for (const auto& [name, family] :
         {std::pair{"ArialMT", "Arial"}, std::pair{"Arial-BoldMT", "Arial"}, std::pair{"Arial-ItalicMT", "Arial"},
          std::pair{"TimesNewRomanPSMT", "TimesNewRoman"}, std::pair{"ProximaNova-Regular", "ProximaNova"},
          std::pair{"Arial-Black", "Arial-Black"}, std::pair{"DejaVu Sans", "DejaVu Sans"}, std::pair{"GMT", "GMT"},
          std::pair{"-Bold", "-Bold"}}) {
        SCOPED_TRACE(name);
        TextData named = text;
        named.Font = name;
        EXPECT_NE(KraShapeSvg::TextToSvg(named, 40, 30).find(std::string(" font-family='") + family + "' "),
                  std::string::npos);
    }
    // Turned about the middle of the anchor's pixel, as the renderer turns
    // its raster, and moved as the renderer's raster is cut to whole pixels.
    text.Angle = 30;
    EXPECT_NE(KraShapeSvg::TextToSvg(text, 40, 30).find(" transform='rotate(30 5.5 6.5)'>"), std::string::npos);
    TextData cut = text;
    cut.OffsetX = 2.25f, cut.OffsetY = -1.5f;
    EXPECT_NE(KraShapeSvg::TextToSvg(cut, 40, 30).find(" transform='translate(-0.25 0.5) rotate(30 5.5 6.5)'>"),
              std::string::npos);
    cut.Angle = 0;
    EXPECT_NE(KraShapeSvg::TextToSvg(cut, 40, 30).find(" transform='translate(-0.25 0.5)'>"), std::string::npos);
    // Lines are spans of their own, each a line's advance below the last.
    TextData lines = text;
    lines.Text = "One\r\nTwo\rThree";
    lines.Leading = 15;
    const std::string spans = KraShapeSvg::TextToSvg(lines, 40, 30);
    EXPECT_NE(spans.find("><tspan x='9'>One</tspan><tspan x='9' dy='15'>Two</tspan><tspan x='9' dy='15'>Three</tspan>"
                         "</text>"),
              std::string::npos)
        << spans;
    EXPECT_EQ(KraShapeSvg::ParseText(Of(spans), 40, 30)->Text, "One\nTwo\nThree");
    // Point type read from a PSD file has its origin on its baseline, and is
    // laid out in the axes of its block's transform when the block has one.
    TextData psd = text;
    psd.TyShRaw = Bytes{1};
    psd.Angle = 0;
    EXPECT_NE(KraShapeSvg::TextToSvg(psd, 40, 30).find(" x='5' y='6' "), std::string::npos);
    psd.TyShRaw = Bytes(2);
    for (const double v : {2.0, 0.0, 0.5, 1.5, 20.0, 24.0})
        for (int shift = 56; shift >= 0; shift -= 8)
            psd.TyShRaw->push_back(static_cast<uint8_t>(std::bit_cast<uint64_t>(v) >> shift));
    // Such type is set at the size the transform draws it: the axes are
    // written without the growth along its height (here 1.5811), and read
    // back the text is as large as it was.
    const std::string placed = KraShapeSvg::TextToSvg(psd, 40, 30);
    EXPECT_NE(placed.find(" x='0' y='0' font-family='Sans' font-size='12.5' fill='#0080ff' "
                          "transform='matrix(1.264911 0 0.31622776 0.94868326 20 24)'>"),
              std::string::npos)
        << placed;
    const std::optional<TextData> unskewed = KraShapeSvg::ParseText(Of(placed), 40, 30);
    ASSERT_TRUE(unskewed);
    EXPECT_NEAR(unskewed->Size, 12.5f, 1e-4);
    EXPECT_EQ(unskewed->Angle, 0);
    // Read back, the text keeps its characters.
    const std::optional<TextData> back = KraShapeSvg::ParseText(Of(KraShapeSvg::TextToSvg(text, 40, 30)), 40, 30);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text, "A&B <1>");
    EXPECT_EQ(back->Font, "Sans");
    EXPECT_EQ(back->Size, 12.5f);
    EXPECT_EQ(back->Color, (Rgba{0, 128, 255, 255}));
    EXPECT_EQ(back->Angle, 30);
    EXPECT_NEAR(back->X, 5, 1e-4);
    EXPECT_NEAR(back->Y, 6, 1e-4);
}

// Paragraph type read from a PSD file starts at its box, not at its
// transform's origin: a centred "A" in a 32-pixel box at (0, 4.98), size 30,
// lowered 0.59 by its baseline shift, has its first baseline a cap height
// below the box's top, at the middle (or the end) of its width.
TEST(KraShapeSvgTest, PsdParagraphTypeStartsAtItsBox) {
    const std::optional<std::filesystem::path> root = test::PsdFixtureDir();
    if (!root) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const PsdImportResult psd = psd::PsdImporter::ImportPsdDocumentFromBytes(
        ReadFileBytes(*root / "transparency" / "fill-opacity.psd", uint64_t{1} << 24));
    ASSERT_EQ(psd.Layers.size(), 1u);
    const TextData& text = std::get<TextData>(psd.Layers[0]->Data);
    ASSERT_TRUE(text.TyShRaw);
    for (const auto& [alignment, x, anchor] :
         {std::tuple{TextAlignment::Center, "16", "middle"}, std::tuple{TextAlignment::Right, "32", "end"}}) {
        TextData aligned = text;
        for (TextParagraphRun& run : aligned.ParagraphRuns) run.Alignment = alignment;
        aligned.Alignment = alignment;
        const std::string svg = KraShapeSvg::TextToSvg(aligned, 32, 32);
        EXPECT_NE(svg.find(std::string(" x='") + x + "' y='" + FormatFloat(0.72f * 30 + 0.59346f) + "' "),
                  std::string::npos)
            << svg;
        EXPECT_NE(svg.find(std::string("text-anchor='") + anchor + "' transform='matrix(1 0 0 1 0 4.978788)'"),
                  std::string::npos)
            << svg;
    }
}

// Type widened and tracked in its engine data (here "clipping" of a PSD
// file: 120 % wide, tracking 20 thousandths of its 25-pixel size) is written
// in axes widened by its matrix, its letters spaced by the tracking, which
// does not widen: Krita spaces letters by the spacing as written, whatever
// the matrix (written a sixth smaller, to be widened, its words ran short
// by a tenth of a pixel a letter).
TEST(KraShapeSvgTest, PsdTypeKeepsItsWidthAndTracking) {
    const std::optional<std::filesystem::path> root = test::PsdFixtureDir();
    if (!root) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const PsdImportResult psd = psd::PsdImporter::ImportPsdDocumentFromBytes(
        ReadFileBytes(*root / "blend-and-clipping.psd", uint64_t{1} << 28));
    const auto clipping = std::find_if(psd.Layers.begin(), psd.Layers.end(), [](const auto& layer) {
        const auto* text = std::get_if<TextData>(&layer->Data);
        return text && text->Text == "clipping";
    });
    ASSERT_NE(clipping, psd.Layers.end());
    const std::string svg = KraShapeSvg::TextToSvg(std::get<TextData>((*clipping)->Data), 512, 512);
    EXPECT_NE(svg.find(" x='0' y='0' "), std::string::npos) << svg;
    EXPECT_NE(svg.find(" transform='matrix(1.2 0 0 1 147.04535 207.03629)'"), std::string::npos) << svg;
    const size_t spacing = svg.find(" letter-spacing='");
    ASSERT_NE(spacing, std::string::npos) << svg;
    EXPECT_NEAR(std::stof(svg.substr(spacing + 17)), 0.02f * 25, 1e-4);
}

// Krita draws no capitals of its own: runs set in small capitals are
// written upper-cased, the letters that were not capitals smaller (here
// "sign in" of a PSD file, then with a capital and a line break), and runs
// set in all capitals upper-cased (its runs changed to all capitals).
TEST(KraShapeSvgTest, PsdCapitalsAreWrittenUpperCased) {
    const std::optional<std::filesystem::path> root = test::PsdFixtureDir();
    if (!root) GTEST_SKIP() << "the shared PSD fixtures are not present";
    const PsdImportResult psd =
        psd::PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(*root / "masks.psd", uint64_t{1} << 28));
    const auto signIn = std::find_if(psd.Layers.begin(), psd.Layers.end(), [](const auto& layer) {
        const auto* text = std::get_if<TextData>(&layer->Data);
        return text && text->Text == "sign in";
    });
    ASSERT_NE(signIn, psd.Layers.end());
    TextData text = std::get<TextData>((*signIn)->Data);
    // Small capitals: the letters that were not capitals at 70 % of the size.
    const std::string small = "<tspan font-size='" + FormatFloat(0.7f * text.Size) + "'>";
    EXPECT_NE(KraShapeSvg::TextToSvg(text, 640, 1394).find(">" + small + "SIGN</tspan> " + small + "IN</tspan></text>"),
              std::string::npos)
        << KraShapeSvg::TextToSvg(text, 640, 1394);
    TextData lines = text;
    lines.Text = "Sign\nin";
    const std::string svg = KraShapeSvg::TextToSvg(lines, 640, 1394);
    EXPECT_NE(svg.find(">S" + small + "IGN</tspan></tspan><tspan "), std::string::npos) << svg;
    EXPECT_NE(svg.find("'>" + small + "IN</tspan></tspan></text>"), std::string::npos) << svg;
    const std::string_view key = "/FontCaps 1";
    int runs = 0;
    for (auto at = text.TyShRaw->begin();
         (at = std::search(at, text.TyShRaw->end(), key.begin(), key.end())) != text.TyShRaw->end(); ++runs)
        at += static_cast<std::ptrdiff_t>(key.size()), *(at - 1) = '2';
    ASSERT_GT(runs, 0);
    EXPECT_NE(KraShapeSvg::TextToSvg(text, 640, 1394).find(">SIGN IN</text>"), std::string::npos);
}

// Text as Krita writes it: its first line's start on its first line span,
// turned and scaled by its own matrix and its group's, in a view box of
// half the canvas. It reads back turned, at its drawn size, and written
// again its first baseline starts where Krita's did.
TEST(KraShapeSvgTest, KritaTextIsReadUnderItsTransforms) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:krita='http://krita.org/namespaces/svg/krita' "
        "width='100pt' height='50pt' viewBox='0 0 100 50'><g transform='translate(10 0)'>"
        "<text krita:textVersion='2' font-family='Serif' font-size='10' fill='#ff0000' text-anchor='middle' "
        "transform='matrix(0 2 -2 0 30 20)'><tspan x='1' y='2'>Hi</tspan><tspan x='1' dy='12'>there</tspan>"
        "</text></g></svg>";
    const std::optional<TextData> text = KraShapeSvg::ParseText(Of(svg), 200, 100);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, "Hi\nthere");
    EXPECT_EQ(text->Font, "Serif");
    EXPECT_EQ(text->Alignment, TextAlignment::Center);
    EXPECT_NEAR(text->Size, 40, 1e-4);
    EXPECT_NEAR(text->Angle, 90, 1e-4);
    // Written again: turned a quarter about the middle of the anchor's
    // pixel, from the x and y it writes.
    const std::string written = KraShapeSvg::TextToSvg(*text, 200, 100);
    const size_t x = written.find(" x='"), y = written.find(" y='");
    ASSERT_NE(y, std::string::npos) << written;
    EXPECT_NE(written.find("rotate(90 " + FormatFloat(text->X + 0.5f) + " " + FormatFloat(text->Y + 0.5f) + ")"),
              std::string::npos)
        << written;
    const float dx = std::stof(written.substr(x + 4)) - text->X - 0.5f;
    const float dy = std::stof(written.substr(y + 4)) - text->Y - 0.5f;
    // (1, 2) under the matrix, the group's shift and the view box's scale.
    EXPECT_NEAR(text->X + 0.5f - dy, 2 * (10 + 30 - 2 * 2), 1e-3);
    EXPECT_NEAR(text->Y + 0.5f + dx, 2 * (20 + 2 * 1), 1e-3);
    EXPECT_GT(dy, 0);
}

TEST(KraShapeSvgTest, ShapesAreReadScaledOntoTheCanvas) {
    const std::string svg =
        "<svg viewBox='0 0 200 100' xmlns='http://www.w3.org/2000/svg'>"
        "<g transform='translate(5,5)'><rect x='10' y='10' width='50' height='20' fill='#ff000080'/></g>"
        "<rect x='1' y='1' width='0' height='5'/>"
        "<circle cx='10' cy='10' r='5' stroke-width='3'/>"
        "<line x1='3' y1='3' x2='3' y2='3'/>"
        "<polygon points='0,0 10,0 10,10'/><polyline points='0 0 10 0 10 10'/>"
        "<ellipse cx='0' cy='0' rx='4' ry='2' fill='none' transform='translate(1,2)'/>"
        // As Krita writes shapes: a matrix on each, path data without spaces.
        "<rect width='10' height='10' transform='matrix(0 1 -1 0 50 0)'/>"
        "<path transform='matrix(0.5 0 0 0.5 10 0)' d='M0 10L30 18L10 0Z M40 0 50 0'/></svg>";
    const std::vector<VectorShape> shapes = KraShapeSvg::ParseShapes(Of(svg), 400, 400);
    ASSERT_EQ(shapes.size(), 8u);
    // The group's translation moves the rectangle too.
    const auto& rect = std::get<RectShape>(shapes[0]);
    EXPECT_EQ(std::tie(rect.X1, rect.Y1, rect.X2, rect.Y2), std::make_tuple(30.0f, 60.0f, 130.0f, 140.0f));
    EXPECT_TRUE(rect.Fill);
    EXPECT_EQ(rect.FillColor, (Rgba{255, 0, 0, 128}));
    const auto& circle = std::get<CircleShape>(shapes[1]);
    EXPECT_EQ(circle.X2 - circle.X1, 20.0f);
    EXPECT_EQ(circle.Stroke, 6.0f);
    EXPECT_FALSE(circle.Fill);
    EXPECT_TRUE(std::holds_alternative<LineShape>(shapes[2]));
    const auto& polygon = std::get<FreePathShape>(shapes[3]);
    EXPECT_EQ(polygon.Pts.size(), 3u);
    EXPECT_TRUE(polygon.Closed);
    const auto& ellipse = std::get<CircleShape>(shapes[4]);
    EXPECT_EQ(std::tie(ellipse.X1, ellipse.Y1), std::make_tuple(-6.0f, 0.0f));
    // A quarter turn keeps the square's corners, as an outline.
    const auto& turned = std::get<FreePathShape>(shapes[5]);
    EXPECT_EQ(turned.Pts, (std::vector<PointF>{{100, 0}, {100, 40}, {80, 40}, {80, 0}}));
    EXPECT_TRUE(turned.Closed);
    // Each subpath is a path of its own.
    const auto& triangle = std::get<FreePathShape>(shapes[6]);
    EXPECT_EQ(triangle.Pts, (std::vector<PointF>{{20, 20}, {50, 36}, {30, 0}}));
    EXPECT_TRUE(triangle.Closed);
    EXPECT_FALSE(std::get<FreePathShape>(shapes[7]).Closed);
    // Without a viewBox the width and height scale; an unreadable colour
    // spoils the layer; malformed markup gives nothing.
    const std::vector<VectorShape> sized = KraShapeSvg::ParseShapes(
        Of("<svg width='300px' height='150px'><rect x='0' y='0' width='30' height='15'/></svg>"), 600, 600);
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(std::get<RectShape>(sized[0]).X2, 60.0f);
    EXPECT_EQ(std::get<RectShape>(sized[0]).Y2, 60.0f);
    EXPECT_TRUE(KraShapeSvg::ParseShapes(Of("<svg><rect width='2' height='2' fill='#zz0000'/></svg>"), 9, 9).empty());
    EXPECT_TRUE(KraShapeSvg::ParseShapes(Of("<svg><rect"), 9, 9).empty());
}

TEST(KraShapeSvgTest, VectorAndTextLayersRoundTripWithTheirPixels) {
    auto vector = Layer::NewVector("Shapes", 20, 10);
    RectShape rect = With<RectShape>(2, 2, 8, 6);
    rect.Fill = true;
    rect.FillColor = {9, 8, 7, 255};
    FreePathShape path = With<FreePathShape>(0, 0, 0, 0);
    path.Pts = {{1, 1}, {5.5f, 2}, {3, 9}};
    std::get<VectorData>(vector->Data).Shapes = {rect, path};
    vector->Pixels = test::NoiseImage(20, 10, 4);
    vector->Id = 1;
    auto text = Layer::NewText("Title", 20, 10);
    std::get<TextData>(text->Data).Text = "Hi & bye";
    std::get<TextData>(text->Data).Font = "Serif";
    std::get<TextData>(text->Data).Size = 9;
    std::get<TextData>(text->Data).Color = {10, 20, 30, 255};
    std::get<TextData>(text->Data).X = 3;
    std::get<TextData>(text->Data).Y = 7;
    text->Pixels = test::NoiseImage(20, 10, 5);
    text->Id = 2;
    MemorySink sink;
    KraExchange().SaveKraToStream({vector, text}, 20, 10, test::NoiseImage(20, 10, 6), "v", sink, std::nullopt);
    const KraImportResult result = KraExchange().ImportKraDocumentFromBytes(sink.Bytes());
    ASSERT_EQ(result.Layers.size(), 2u);
    const Layer& shapes = *result.Layers[0];
    EXPECT_EQ(shapes.Type, LayerType::Vector);
    const std::vector<VectorShape>& back = std::get<VectorData>(shapes.Data).Shapes;
    ASSERT_EQ(back.size(), 2u);
    const auto& r = std::get<RectShape>(back[0]);
    EXPECT_EQ(std::tie(r.X1, r.Y1, r.X2, r.Y2, r.Stroke), std::make_tuple(2.0f, 2.0f, 8.0f, 6.0f, 2.5f));
    EXPECT_EQ(r.FillColor, (Rgba{9, 8, 7, 255}));
    EXPECT_EQ(r.Color, (Rgba{255, 0, 16, 255}));
    EXPECT_EQ(std::get<FreePathShape>(back[1]).Pts, path.Pts);
    EXPECT_EQ(shapes.Pixels, vector->Pixels);
    const Layer& title = *result.Layers[1];
    EXPECT_EQ(title.Type, LayerType::Text);
    const TextData& data = std::get<TextData>(title.Data);
    EXPECT_EQ(data.Text, "Hi & bye");
    EXPECT_EQ(data.Font, "Serif");
    EXPECT_EQ(std::tie(data.Size, data.X, data.Y), std::make_tuple(9.0f, 3.0f, 7.0f));
    EXPECT_EQ(data.Color, (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(title.Pixels, text->Pixels);
}

// The format has no fill opacity: a shape or text layer's is written as
// the opacity of a group holding its shapes, which fades them as a whole
// (Krita draws it so, as the SVG renderer does); they read back with that
// fill opacity, from our own file and from one without our sidecars (as
// Krita saves it again): the vector layer's pixels faded, as the shape
// rasteriser draws them, the text's at full strength, which the compositor
// fades.
TEST(KraShapeSvgTest, AFadedFillFadesTheShapesAsAWhole) {
    auto vector = Layer::NewVector("Shapes", 20, 10);
    RectShape rect = With<RectShape>(2, 2, 8, 6);
    rect.Fill = true;
    rect.FillColor = {9, 8, 7, 255};
    std::get<VectorData>(vector->Data).Shapes = {rect};
    vector->Id = 1;
    vector->FillOpacity = 0.4f;
    auto text = Layer::NewText("Title", 20, 10);
    std::get<TextData>(text->Data).Text = "Hi";
    std::get<TextData>(text->Data).Size = 9;
    std::get<TextData>(text->Data).Color = {200, 0, 0, 255};
    text->Id = 2;
    text->FillOpacity = 0.4f;
    MemorySink sink;
    KraExchange().SaveKraToStream({vector, text}, 20, 10, test::NoiseImage(20, 10, 6), "v", sink, std::nullopt);
    const Bytes file = sink.Take();
    const KraArchiveReader archive(file);
    for (const char* entry : {"v/layers/layer1.shapelayer/content.svg", "v/layers/layer2.shapelayer/content.svg"}) {
        SCOPED_TRACE(entry);
        const Bytes svg = archive.Read(entry, 1 << 20);
        const std::string content(svg.begin(), svg.end());
        EXPECT_NE(content.find("'><g opacity='0.4'>"), std::string::npos) << content;
        EXPECT_TRUE(content.ends_with("</g></svg>")) << content;
    }
    const Bytes shapes = archive.Read("v/layers/layer1.shapelayer/content.svg", 1 << 20);
    EXPECT_EQ(KraShapeSvg::RenderSvg(shapes, 20, 10)[(4 * 20 + 4) * 4 + 3], 102);
    KraArchiveWriter bare;
    for (const std::string& name : archive.Names())
        if (!name.ends_with("/") && name.find("durv") == std::string::npos) bare.Add(name, archive.Read(name, 1 << 20));
    const Bytes krita = bare.Finish();
    for (const Bytes* read : {&file, &krita}) {
        SCOPED_TRACE(read == &file ? "ours" : "without sidecars");
        const KraImportResult result = KraExchange().ImportKraDocumentFromBytes(*read);
        ASSERT_EQ(result.Layers.size(), 2u);
        ASSERT_EQ(std::get<VectorData>(result.Layers[0]->Data).Shapes.size(), 1u);
        EXPECT_EQ(std::get<TextData>(result.Layers[1]->Data).Text, "Hi");
        for (const auto& layer : result.Layers) EXPECT_FLOAT_EQ(layer->FillOpacity, 0.4f) << layer->Name;
        // Our own file brings the layers' pixels along.
        if (read == &file) continue;
        EXPECT_EQ(result.Layers[0]->GetPixel(4, 4)[3], 102);
        uint8_t strongest = 0;
        for (size_t i = 3; i < result.Layers[1]->Pixels.size(); i += 4)
            strongest = std::max(strongest, result.Layers[1]->Pixels[i]);
        EXPECT_GT(strongest, 200);  // faded it would reach 102 at most
    }
}

// A shape layer's fill opacity is read from a group that alone holds the
// shapes (beside definitions), however it is written, and taken out of it;
// a group among other shapes keeps its opacity.
TEST(KraShapeSvgTest, TheFillOpacityIsTheOpacityOfTheGroupHoldingEveryShape) {
    const struct {
        const char* Svg;
        float Fill;
        bool Unfaded;
    } cases[] = {
        {"<svg><g opacity='0.4'><rect width='2' height='2'/></g></svg>", 0.4f, true},
        {R"x(<svg xmlns="http://www.w3.org/2000/svg"><defs/><g id="g1" transform="scale(2)" opacity="0.25">)x"
         R"x(<rect width="2" height="2"/></g></svg>)x",
         0.25f, true},
        {"<svg><g opacity='1.5'><rect width='2' height='2'/></g></svg>", 1, true},
        {"<svg><g opacity='0.4'><rect width='2' height='2'/></g><rect width='1' height='1'/></svg>", 1, false},
        {"<svg><g><rect width='2' height='2'/></g></svg>", 1, false},
        {"<svg><rect opacity='0.5' width='2' height='2'/></svg>", 1, false},
        {"<svg><g opacity='0.4'>", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Svg);
        Bytes svg = Of(c.Svg);
        EXPECT_FLOAT_EQ(KraShapeSvg::TakeFillOpacity(svg), c.Fill);
        const std::string after(svg.begin(), svg.end());
        if (c.Unfaded) {
            EXPECT_EQ(after.find("opacity"), std::string::npos) << after;
            EXPECT_NE(after.find("<rect"), std::string::npos) << after;
        } else {
            EXPECT_EQ(after, c.Svg);
        }
    }
}

}  // namespace
}  // namespace zamo::kra
