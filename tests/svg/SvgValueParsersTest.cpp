/*
 * Checks the SVG value and document parsers and the writer against fixed inputs. The colour and
 * transform tests run tables of rows, giving each row a fresh note list, so a failure names the
 * offending text and doesn't disturb later rows. The document tests parse inline markup into flat
 * subpaths with resolved geometry and style, then feed the writer's output back through the
 * parser. Exact note wording is part of what is tested, so rewording a message means changing the
 * expectations here too.
 */
#include <gtest/gtest.h>

#include "svg/SvgFlatDocument.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg {
namespace {

// Rounding is pinned from both sides: 12.5 must give 12, while half of 255, 127.5, must give 128.
// Truncating everything or rounding every half up would break one of these rows.
TEST(SvgColorParserTest, ReadsColoursAndNotesFailures) {
    const struct {
        const char* value;
        // Empty means no paint. A note doesn't imply that: a bad component such as 'x' counts as 0
        // and the colour survives, whereas a wrong component count loses the whole colour.
        std::optional<Rgba> color;
        // An empty string means the input must produce no note, as with "transparent", which gives
        // no colour yet isn't an error.
        const char* note;
    } cases[] = {
        {"#f00", Rgba{255, 0, 0, 255}, ""},
        {"#FF0000FF", Rgba{255, 0, 0, 255}, ""},
        {"#f008", Rgba{255, 0, 0, 136}, ""},
        {"#ff00", Rgba{255, 255, 0, 0}, ""},
        {"#ff000", std::nullopt, "Malformed hex colour '#ff000'"},
        {"#ggg", std::nullopt, "Malformed hex colour '#ggg'"},
        {"rgb(255,0,0)", Rgba{255, 0, 0, 255}, ""},
        {"rgb(255 0 0 / 1)", Rgba{255, 0, 0, 255}, ""},
        {"RGB(100%, 0%, 0%)", Rgba{255, 0, 0, 255}, ""},
        {"rgba(0,0,255,0.5)", Rgba{0, 0, 255, 128}, ""},
        {"rgba(0,0,255,50%)", Rgba{0, 0, 255, 128}, ""},
        {"rgb(300,-5,12.5)", Rgba{255, 0, 12, 255}, ""},
        {"rgb(x,0,0)", Rgba{0, 0, 0, 255}, "Malformed colour component 'x'"},
        {"rgb(1,2)", std::nullopt, "Colour function 'rgb(1,2)' requires three components"},
        // Numbers and percentages mix only in the space-separated form.
        {"rgba(0, 50%, 0, 0.5)", std::nullopt, "Colour function 'rgba(0, 50%, 0, 0.5)' mixes numbers and percentages"},
        {"rgb(0 50% 0)", Rgba{0, 128, 0, 255}, ""},
        {"rgb 1 2 3", std::nullopt, "Malformed colour function 'rgb 1 2 3'"},
        {" Red ", Rgba{255, 0, 0, 255}, ""},
        {"DodgerBlue", Rgba{30, 144, 255, 255}, ""},
        // The whole CSS table and hsl() are read (a narrower table made
        // shapes vanish).
        {"rebeccapurple", Rgba{102, 51, 153, 255}, ""},
        {"DarkOrange", Rgba{255, 140, 0, 255}, ""},
        {"hsl(0,100%,50%)", Rgba{255, 0, 0, 255}, ""},
        {"hsl(120deg 100% 25% / 0.5)", Rgba{0, 128, 0, 128}, ""},
        {"hsla(240, 100%, 50%, 1)", Rgba{0, 0, 255, 255}, ""},
        {"hsl(-120,100%,50%)", Rgba{0, 0, 255, 255}, ""},
        {"hsl(0,0%)", std::nullopt, "Colour function 'hsl(0,0%)' requires three components"},
        {"ButtonFace", std::nullopt, "Unsupported colour 'ButtonFace'"},
        {"NONE", std::nullopt, ""},
        {"transparent", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"url(#g)", std::nullopt, "Paint 'url(#g)' requires a paint server and was treated as none"},
        {"currentColor", std::nullopt, "currentColor is not resolved by the parser and was treated as none"},
    };
    for (const auto& c : cases) {
        Notes notes;
        const ColorPtr color = SvgColorParser::Parse(c.value, &notes);
        // The null check must come before the dereference, since a null result is how the parser
        // reports no colour.
        EXPECT_EQ(color ? std::optional<Rgba>(*color) : std::nullopt, c.color) << c.value;
        // Only the first note is compared, so a second one from the same row would go unnoticed.
        EXPECT_EQ(notes.empty() ? "" : notes[0], c.note) << c.value;
    }
}

// The rightmost function acts on the point first: with "translate(10,20) scale(2)", (1,1) becomes
// (2,2) and then (12,22). An unknown function is skipped and parsing goes on, but a syntax error
// ends it and keeps what was composed so far, so "translate(5) scale(2" still moves the point by
// 5.
TEST(SvgTransformParserTest, ComposesFunctionsAndStopsAtErrors) {
    const struct {
        const char* text;
        SvgPoint in, out;
        const char* note;
    } cases[] = {
        {"translate(10)", {0, 0}, {10, 0}, ""},
        {"scale(2)", {1, 1}, {2, 2}, ""},
        {"translate(10,20) scale(2)", {1, 1}, {12, 22}, ""},
        {"rotate(90 10 10)", {20, 10}, {10, 20}, ""},
        {"rotate(90 10)", {1, 0}, {0, 1}, ""},
        {"skewX(45)", {0, 1}, {1, 1}, ""},
        {"matrix(1 0 0 1 5)", {1, 1}, {1, 1}, "matrix() requires six values"},
        {"10 translate(5)", {0, 0}, {0, 0}, "Unexpected character in transform at position 0"},
        {"scale 2", {1, 1}, {1, 1}, "Transform 'scale' is missing '(' at position 6"},
        {"translate(5", {0, 0}, {0, 0}, "Transform 'translate' is missing ')'"},
        {"translate(5) scale(2", {0, 0}, {5, 0}, "Transform 'scale' is missing ')'"},
        {"foo(1) translate(5)", {0, 0}, {5, 0}, "Unsupported transform function 'foo'"},
        {"Translate(5)", {0, 0}, {0, 0}, "Unsupported transform function 'Translate'"},
        {"translate(10-5)", {0, 0}, {0, 0}, "translate() requires at least one value"},
    };
    for (const auto& c : cases) {
        Notes notes;
        const SvgPoint p = SvgTransformParser::Parse(c.text, &notes).Apply(c.in);
        // The tolerance absorbs floating-point error from the sine, cosine and tangent rows.
        EXPECT_NEAR(p.X, c.out.X, 1e-4) << c.text;
        EXPECT_NEAR(p.Y, c.out.Y, 1e-4) << c.text;
        EXPECT_EQ(notes.empty() ? "" : notes[0], c.note) << c.text;
    }
}

TEST(SvgDocumentParserTest, FlattensShapesStylesAndTransforms) {
    std::vector<std::string> notes;
    // Six shapes survive, in document order: path, rounded rect, circle, first polygon, line and
    // the styled group's rect. The one-point polygon, the zero-width rect and the contents of defs
    // and text yield no subpath.
    const auto doc = SvgDocumentParser::Parse(
        "<svg width='100px' height='100mm' fill-rule='evenodd'>"
        "<g transform='translate(10,0)' opacity='0.5'><path transform='scale(2)' opacity='0.8' d='M 1 1 L 2 2'/></g>"
        "<rect width='20' height='10' rx='30'/><circle r='10' fill='#ff0000' fill-opacity='0.5'/>"
        "<polygon points='0,0 10,0 10'/><polygon points='0,0'/><rect width='0' height='5'/>"
        "<defs><g><rect width='1' height='1'/></g></defs><text>hi<tspan>x</tspan></text>"
        "<line x2='5' stroke='blue' stroke-width='-1' stroke-linecap='Round' FILL='red' fill=red/>"
        "<g style='fill:#0000ff;opacity:0.5'><rect width='1' height='1'/></g>"
        "</svg>",
        &notes);
    // Must be an assertion that stops the test, because the indexing below relies on six entries.
    ASSERT_EQ(doc->SubPaths->size(), 6u);
    const auto& subs = *doc->SubPaths;
    // The inner scale applies before the group's translate: (1,1) becomes (2,2), then (12,2).
    EXPECT_EQ((*subs[0].Nodes)[0].Point, (SvgPoint{12, 2}));
    // Opacities compose, as they do when drawn.
    EXPECT_FLOAT_EQ(subs[0].Style->Opacity, 0.4f);
    EXPECT_EQ(subs[1].NodeCount(), 8u);  // rounded corners clamped to half the size
    // With rx 30 clamped to 10, half the width of 20, the outline starts at x 10.
    EXPECT_NEAR((*subs[1].Nodes)[0].Point.X, 10, 1e-5);
    const auto& circle = *subs[2].Nodes;
    ASSERT_EQ(circle.size(), 4u);
    EXPECT_EQ(circle[0].Point, (SvgPoint{0, -10}));
    EXPECT_EQ(circle[0].SegmentKind, SvgSegmentKind::Cubic);
    // The first node's incoming handle shapes the curve that closes the circle, so four nodes are
    // enough. Its offset is the radius times 0.5522847, the usual cubic approximation of a quarter
    // circle.
    EXPECT_NEAR(circle[0].InControl->X, -5.522847, 1e-5);
    // fill-opacity goes into the colour's alpha, 0.5 * 255 rounded to 128, and not into the
    // style's Opacity.
    EXPECT_EQ(*subs[2].Style->Fill, (Rgba{255, 0, 0, 128}));
    // The odd trailing 10 in the points list is dropped without a note, leaving two complete
    // pairs.
    EXPECT_EQ(subs[3].NodeCount(), 2u);
    EXPECT_TRUE(subs[3].Closed);
    EXPECT_EQ(subs[4].Style->StrokeWidth, 0);
    EXPECT_EQ(*subs[4].Style->Fill, (Rgba{0, 0, 0, 255}));  // FILL and the unquoted fill are ignored
    // A container's style attribute is read like a shape's.
    EXPECT_EQ(*subs[5].Style->Fill, (Rgba{0, 0, 255, 255}));
    EXPECT_FLOAT_EQ(subs[5].Style->Opacity, 0.5f);
    EXPECT_EQ(doc->Width, 100.0f);
    // A length in mm leaves the height unset, and the list below shows that no note is added for
    // it.
    EXPECT_FALSE(doc->Height.has_value());
    EXPECT_EQ(doc->FillRule, SvgFillRule::EvenOdd);
    // The whole list is compared in order, so it also proves which inputs stay silent: the
    // zero-width rect, the ignored fill attributes and the tspan inside the text.
    const std::vector<std::string> expected{
        "'points' requires at least two coordinate pairs",
        "Element <defs> is not rendered as editable geometry",
        "Element <text> is not supported by the path editor",
        "Negative stroke-width clamped to zero",
        "Unknown stroke-linecap 'Round'",
    };
    EXPECT_EQ(notes, expected);
}

TEST(SvgDocumentParserTest, WriterOutputReadsBack) {
    EXPECT_EQ(SvgDocumentParser::Parse("  "), SvgPathDocument::Empty());
    std::vector<std::string> notes;
    // Input that ends inside a comment still returns a document, with no subpaths and one note.
    EXPECT_EQ(SvgDocumentParser::Parse("<svg><!-- it's", &notes)->SubPaths->size(), 0u);
    EXPECT_EQ(notes, std::vector<std::string>{"Unterminated tag at end of document"});

    const auto doc = SvgDocumentParser::Parse(
        "<svg viewBox='0 0 50 50' fill-rule='evenodd'><path d='M 0 0 L 10 0 L 10 10 Z' stroke='#00ff0080' "
        "stroke-width='2' stroke-dasharray='1 2' stroke-linejoin='round'/><ellipse rx='5' ry='3' opacity='0.5'/>"
        "<path d='M 1 1 Q 2 2 3 1'/></svg>");
    const std::string written = SvgDocumentWriter::Write(*doc);
    EXPECT_EQ(written.substr(0, written.find('\n')),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 50 50\" fill-rule=\"evenodd\">");
    // Defaults the source left out, such as the black fill and butt cap, are written explicitly,
    // and the stroke's alpha stays in the hex colour as 80.
    EXPECT_NE(written.find(" d=\" M 0 0 L 10 0 L 10 10 Z\" fill=\"#000000\" stroke=\"#00FF0080\" stroke-width=\"2\" "
                           "stroke-linecap=\"butt\" stroke-linejoin=\"round\" stroke-dasharray=\"1 2\"/>"),
              std::string::npos)
        << written;
    const auto again = SvgDocumentParser::Parse(written);
    EXPECT_EQ(again->FillRule, SvgFillRule::EvenOdd);
    ASSERT_EQ(again->SubPaths->size(), doc->SubPaths->size());
    for (size_t i = 0; i < doc->SubPaths->size(); ++i) {
        const auto& a = *(*doc->SubPaths)[i].Nodes;
        const auto& b = *(*again->SubPaths)[i].Nodes;
        // A curved closing segment reads back with the first point repeated.
        ASSERT_GE(b.size(), a.size());
        for (size_t j = 0; j < a.size(); ++j) {
            EXPECT_NEAR(a[j].Point.X, b[j].Point.X, 0.0005);
            EXPECT_NEAR(a[j].Point.Y, b[j].Point.Y, 0.0005);
        }
    }
    // Writing the reparsed document must give identical text, so a repeated closing point may not
    // add to the output. This also covers styles, which the loop above doesn't compare.
    EXPECT_EQ(SvgDocumentWriter::Write(*again), written);
}

}  // namespace
}  // namespace zamo::svg
