// Small documents drawn whole, checked at single pixels: each case shows a
// rendering rule of foreign SVG files as browsers apply it.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "SvgSuiteRender.h"
#include "svg/SvgFilters.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgSceneWriter.h"
#include "svg/SvgTurbulence.h"

namespace zamo::test {
namespace {

using Pixel = std::array<int, 4>;

Pixel At(const RgbaImage& image, uint32_t x, uint32_t y) {
    const size_t i = (static_cast<size_t>(y) * image.Width + x) * 4;
    return {image.Pixels[i], image.Pixels[i + 1], image.Pixels[i + 2], image.Pixels[i + 3]};
}

// A 20 × 20 document of the given content, drawn at 20 × 20 pixels.
RgbaImage Draw(const std::string& body, const std::string& rootAttributes = "") {
    return RenderSvg("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20' width='20' height='20'" +
                         rootAttributes + ">" + body + "</svg>",
                     20, 20);
}

bool Near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    for (size_t c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

// A green pixel as an image reference.
const std::string Green1x1 =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVQI12NgaGD4DwAChAGAAQA5ZwAAAABJRU5ErkJggg==";

std::string Show(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

constexpr Pixel Clear{0, 0, 0, 0}, Black{0, 0, 0, 255}, Green{0, 128, 0, 255}, Blue{0, 0, 255, 255};

TEST(SvgRenderFidelityTest, FillValuesInheritFallBackOrAreIgnored) {
    const struct {
        const char* fill;
        Pixel expected;
    } cases[] = {
        {"inherit", Green},
        {"qwe13212", Green},  // invalid: the parent's fill stays
        {"#12345", Green},
        {"red icc-color(acmecmyk, 0.1, 0.5, 0.8, 0)", Green},
        {"url(#missing) blue", Blue},
        {"url(#missing)", Clear},
        // A currentColor fallback is the colour the group passes down.
        {"url(#missing) currentColor", Blue},
        {"url(#g) blue", {255, 0, 0, 255}},  // the reference paints; its fallback is not used
        // A fallback that is no colour makes the whole value invalid,
        // whether the reference paints or not.
        {"url(#missing) blue icc-color(acmecmyk, 0.1, 0.5, 0.8, 0)", Green},
        {"url(#g) blue icc-color(acmecmyk, 0.1)", Green},
        {"url(#missing) qwe", Green},
        {"url(#missing) none", Clear},
        {"transparent", Clear},
        {"context-fill", Clear},
        {"none", Clear},
    };
    for (const auto& c : cases) {
        const auto image = Draw(
            "<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
            "<g fill='green' color='blue'><rect width='20' height='20' fill='" +
            std::string(c.fill) + "'/></g>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.expected)) << c.fill << " gave " << Show(At(image, 10, 10));
    }
    // Without a parent an inherited or invalid fill is the initial black,
    // and so is a currentColor fallback where no colour is set.
    for (const char* fill : {"inherit", "qwe13212", "url(#missing) currentColor"})
        EXPECT_EQ(At(Draw("<rect width='20' height='20' fill='" + std::string(fill) + "'/>"), 10, 10), Black) << fill;
}

// A paint in bounding-box units has nothing to span on a straight line
// across or down: the colour after the reference strokes it, or nothing
// does; a slanted line has a box, and the gradient paints.
TEST(SvgRenderFidelityTest, ABoxPaintOnALineWithoutABoxFallsBack) {
    const struct {
        const char* line;
        const char* stroke;
        Pixel expected;
    } cases[] = {
        {"x1='0' y1='10' x2='20' y2='10'", "url(#g) blue", Blue},
        {"x1='10' y1='0' x2='10' y2='20'", "url(#p) blue", Blue},
        {"x1='0' y1='10' x2='20' y2='10'", "url(#g)", Clear},
        {"x1='0' y1='10' x2='20' y2='10' transform='rotate(30 10 10)'", "url(#g) blue", Blue},
        {"x1='0' y1='0' x2='20' y2='20'", "url(#g) blue", {255, 0, 0, 255}},
        {"x1='0' y1='10' x2='20' y2='10'", "url(#u) blue", {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        const auto image = Draw(
            "<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
            "<linearGradient id='u' gradientUnits='userSpaceOnUse'><stop offset='0' stop-color='red'/>"
            "</linearGradient><pattern id='p' width='1' height='1'><rect width='9' height='9' fill='red'/></pattern>"
            "<line " +
            std::string(c.line) + " stroke-width='6' stroke='" + c.stroke + "'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.expected))
            << c.line << " " << c.stroke << " gave " << Show(At(image, 10, 10));
    }
}

// A use in a marker draws what it names where the use places it, without
// the markers that shape carries (drawn on itself, they would never end).
TEST(SvgRenderFidelityTest, AMarkerDrawsTheShapesItsUsesName) {
    const auto image = Draw(
        "<defs><path id='p' d='M0 0h6v6h-6z' fill='green' marker-start='url(#m)'/>"
        "<marker id='m' markerWidth='12' markerHeight='12' markerUnits='userSpaceOnUse'><use href='#p' x='2' y='2'/>"
        "<use href='#nothing'/></marker></defs>"
        "<path d='M4 4 L 18 4' stroke='none' marker-start='url(#m)'/>");
    EXPECT_TRUE(Near(At(image, 9, 9), Green)) << Show(At(image, 9, 9));      // 4 + 2 + 3
    EXPECT_TRUE(Near(At(image, 4, 4), Clear)) << Show(At(image, 4, 4));      // before the use's offset
    EXPECT_TRUE(Near(At(image, 13, 13), Clear)) << Show(At(image, 13, 13));  // past the square
}

// What a use draws has the visibility it sets itself, else the one it
// takes from the use, not from where it stands; a group passes its own on
// to content that may show again. Saved and read back, each draws the same.
TEST(SvgRenderFidelityTest, AUsesContentIsHiddenByItsOwnVisibilityOrTheUses) {
    const struct {
        const char* body;
        Pixel left, right;  // at (5, 10) and (15, 10)
    } cases[] = {
        {"<defs><rect id='r' width='10' height='20' fill='green' visibility='hidden'/></defs><use href='#r'/>", Clear,
         Clear},
        {"<defs><g visibility='hidden'><rect id='r' width='10' height='20' fill='green'/></g></defs><use href='#r'/>",
         Green, Clear},
        {"<defs><g id='g' visibility='hidden'><rect width='10' height='20' fill='green'/>"
         "<rect x='10' width='10' height='20' fill='green' visibility='visible'/></g></defs><use href='#g'/>",
         Clear, Green},
        {"<defs><g id='g'><rect width='10' height='20' fill='green'/><g visibility='hidden'>"
         "<rect x='10' width='10' height='20' fill='green'/></g></g></defs><use href='#g'/>",
         Green, Clear},
        // In place, a shape that may be drawn by a use keeps its own too.
        {"<g visibility='hidden'><rect id='r' width='10' height='20' fill='green' visibility='hidden'/></g>"
         "<use href='#r' x='10'/>",
         Clear, Clear},
        {"<g visibility='hidden'><rect id='r' width='10' height='20' fill='green'/></g><use href='#r' x='10'/>", Clear,
         Green},
        {"<g visibility='hidden'><use href='#r'/></g><defs><rect id='r' width='10' height='20' fill='green'/></defs>",
         Clear, Clear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string source = std::string(
                                       "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20' "
                                       "width='20' height='20'>") +
                                   c.body + "</svg>";
        const std::string saved =
            svg::SvgSceneWriter::WriteCore(*svg::SvgSceneParser::Parse(source, svg::SvgMarkupOrigin::Foreign).Scene);
        for (const std::string& markup : {source, saved}) {
            const auto image = RenderSvg(markup, 20, 20);
            EXPECT_EQ(At(image, 5, 10), c.left) << markup;
            EXPECT_EQ(At(image, 15, 10), c.right) << markup;
        }
    }
}

// A text that a use draws takes the use's font size where it sets none
// itself, whatever its definition's parent sets, also once saved: the size
// of the use, of a group around it or of the root, not the size around the
// definition.
TEST(SvgRenderFidelityTest, ATextAUseDrawsTakesTheUsesFontSizeAlsoOnceSaved) {
    const auto svg = [](const std::string& root, const std::string& body) {
        return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 60 30' width='60' height='30' " + root + ">" +
               body + "</svg>";
    };
    const std::string text = "x='2' y='24' fill='green'>Mw</text>";
    const auto at24 = RenderSvg(svg("", "<text font-size='24' " + text), 60, 30);
    const auto at6 = RenderSvg(svg("", "<text font-size='6' " + text), 60, 30);
    ASSERT_NE(at24.Pixels, at6.Pixels);
    const struct {
        std::string root, body;
        const RgbaImage& drawn;
    } cases[] = {
        {"", "<g font-size='6'><defs><text id='t' " + text + "</defs></g><use href='#t' font-size='24'/>", at24},
        {"", "<g font-size='6'><defs><text id='t' " + text + "</defs></g><g font-size='24'><use href='#t'/></g>", at24},
        {"font-size='24'", "<defs><text id='t' " + text + "</defs><use href='#t'/>", at24},
        {"", "<defs><g id='g' font-size='24'><text " + text + "</g></defs><use href='#g' font-size='6'/>", at24},
        {"", "<defs><text id='t' font-size='6' " + text + "</defs><use href='#t' font-size='24'/>", at6},
    };
    for (const auto& c : cases) {
        const std::string source = svg(c.root, c.body);
        SCOPED_TRACE(source);
        const std::string saved =
            svg::SvgSceneWriter::WriteCore(*svg::SvgSceneParser::Parse(source, svg::SvgMarkupOrigin::Foreign).Scene);
        EXPECT_EQ(RenderSvg(source, 60, 30).Pixels, c.drawn.Pixels);
        EXPECT_EQ(RenderSvg(saved, 60, 30).Pixels, c.drawn.Pixels) << saved;
        EXPECT_EQ(svg::SvgSceneWriter::WriteCore(*svg::SvgSceneParser::Parse(saved).Scene), saved);
    }
}

// A pattern's content draws as the document's does: an image a use names
// (as design tools write an image fill), a gradient, a pattern within it, a
// group's opacity; and as where it is written, not as the use that draws the
// shape it paints.
TEST(SvgRenderFidelityTest, PatternContentDrawsAsTheDocumentsContentDoes) {
    SvgImageLoader::Install();
    const std::string tile = "<pattern id='p' width='20' height='20' patternUnits='userSpaceOnUse'>";
    const struct {
        std::string body;
        Pixel middle;
    } cases[] = {
        {"<pattern id='p' width='1' height='1' patternContentUnits='objectBoundingBox'>"
         "<use href='#i' transform='scale(0.05)'/></pattern><defs><image id='i' width='20' height='20' href='" +
             Green1x1 + "'/></defs><rect width='20' height='20' fill='url(#p)'/>",
         Green},
        {"<linearGradient id='g'><stop stop-color='green'/></linearGradient>" + tile +
             "<rect width='20' height='20' fill='url(#g)'/></pattern><rect width='20' height='20' fill='url(#p)'/>",
         Green},
        {"<pattern id='q' width='5' height='5' patternUnits='userSpaceOnUse'><rect width='5' height='5' "
         "fill='green'/></pattern>" +
             tile +
             "<rect width='20' height='20' fill='url(#q)'/></pattern><rect width='20' height='20' fill='url(#p)'/>",
         Green},
        {tile + "<g opacity='0'><rect width='20' height='20' fill='green'/></g></pattern>"
                "<rect width='20' height='20' fill='url(#p)'/>",
         Clear},
        {tile + "<rect width='20' height='20'/></pattern><defs><rect id='r' width='20' height='20' "
                "fill='url(#p)'/></defs><use href='#r' fill='green'/>",
         Black},
        // A pattern painting its own content draws nothing there.
        {tile + "<rect width='20' height='20' fill='url(#p)'/><rect width='5' height='5' fill='green'/></pattern>"
                "<rect width='20' height='20' fill='url(#p)'/>",
         Clear},
    };
    for (const auto& c : cases) EXPECT_EQ(At(Draw(c.body), 10, 10), c.middle) << c.body;
}

// A marker's content draws as the document's does: gradients, images and
// markers of its own (but not itself again); a context paint is the shape's,
// laid out in the shape's space; and the stroke's opacity does not fade it.
TEST(SvgRenderFidelityTest, MarkerContentDrawsAsTheDocumentsContentDoes) {
    SvgImageLoader::Install();
    const std::string marker = "<marker id='m' markerWidth='20' markerHeight='20' markerUnits='userSpaceOnUse'>";
    const std::string line = "<path d='M0 0 L20 0' marker-start='url(#m)'/>";
    const struct {
        std::string body;
        Pixel at;  // at (5, 10)
    } cases[] = {
        {"<linearGradient id='g'><stop stop-color='green'/></linearGradient>" + marker +
             "<rect width='20' height='20' fill='url(#g)'/></marker>" + line,
         Green},
        {marker + "<image width='20' height='20' href='" + Green1x1 + "'/></marker>" + line, Green},
        {"<marker id='inner' markerWidth='20' markerHeight='20' markerUnits='userSpaceOnUse'><rect width='20' "
         "height='20' fill='green'/></marker>" +
             marker + "<path d='M0 0 L1 0' marker-start='url(#inner)'/></marker>" + line,
         Green},
        {marker +
             "<path d='M0 0 L1 0' stroke='red' marker-start='url(#m)'/><rect width='20' height='20' "
             "fill='green'/></marker>" +
             line,
         Green},
        {marker + "<rect width='20' height='20' fill='green'/></marker>"
                  "<path d='M0 0 L20 0' stroke='black' stroke-opacity='0' marker-start='url(#m)'/>",
         Green},
        // The gradient runs in the shape's space, where the marker's square
        // lies right of its middle.
        {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' x2='20'><stop offset='0.5' "
         "stop-color='red'/><stop offset='0.5' stop-color='green'/></linearGradient>" +
             marker +
             "<rect width='20' height='20' fill='context-fill'/></marker><g transform='translate(-10 0)'>"
             "<path d='M10 0 L30 0' fill='url(#g)' marker-start='url(#m)'/></g>",
         Green},
    };
    for (const auto& c : cases) EXPECT_EQ(At(Draw(c.body), 5, 10), c.at) << c.body;
}

TEST(SvgRenderFidelityTest, ShapeLengthsMayBePercentagesOfTheViewport) {
    // The 20 x 20 view box: x and widths are of 20, y and heights of 20, a
    // radius of the normalised diagonal (20 here too); (2, 2) and (10, 10)
    // are tested.
    const struct {
        const char* shape;
        Pixel corner, middle;
    } cases[] = {
        {"<rect x='25%' y='25%' width='50%' height='50%'/>", Clear, Black},
        {"<rect width='100%' height='50%'/>", Black, Clear},
        {"<circle cx='50%' cy='50%' r='10%'/>", Clear, Black},
        // A missing or negative radius takes the other one.
        {"<ellipse cx='50%' cy='50%' rx='20%'/>", Clear, Black},
        {"<ellipse cx='10' cy='10' rx='5' ry='-1'/>", Clear, Black},
        {"<line x1='0%' y1='0%' x2='100%' y2='100%' stroke='black' stroke-width='4'/>", Black, Black},
    };
    for (const auto& c : cases) {
        const auto image = Draw(c.shape);
        EXPECT_EQ(At(image, 2, 2), c.corner) << c.shape;
        EXPECT_EQ(At(image, 10, 10), c.middle) << c.shape;
    }
}

TEST(SvgRenderFidelityTest, StructureReadsAsBrowsersReadIt) {
    const struct {
        const char* body;
        Pixel middle;  // at (10, 10)
    } cases[] = {
        // Elements are known in the SVG namespace, under any prefix.
        {"<s:rect xmlns:s='http://www.w3.org/2000/svg' width='20' height='20' fill='green'/>", Green},
        {"<g xmlns='http://example.org/other'><rect width='20' height='20' fill='green'/></g>", Clear},
        {"<x:rect xmlns:x='http://example.org/other' width='20' height='20' fill='green'/>", Clear},
        // An element SVG does not know draws nothing, but a use may draw
        // what it holds.
        {"<unknown><rect width='20' height='20' fill='green'/></unknown>", Clear},
        {"<unknown><rect id='r' width='20' height='20' fill='green'/></unknown><use href='#r'/>", Green},
        // So may a clip path, which draws nothing itself.
        {"<clipPath id='c'><g><rect id='r' width='20' height='20' fill='green'/></g></clipPath><use href='#r'/>",
         Green},
        {"<clipPath id='c'><rect id='r' width='5' height='5'/></clipPath><use href='#r' x='8' y='8' fill='green'/>",
         Green},
        {"<clipPath id='c'><rect id='r' width='20' height='20' fill='green'/></clipPath><use href='#other'/>", Clear},
        // Comments in a style attribute.
        {"<rect width='20' height='20' style='/* a */fill:/* b */green/* c */'/>", Green},
        // Percentages inside a nested viewport are of that viewport.
        {"<svg x='25%' y='25%' width='50%' height='50%'><rect width='100%' height='100%' fill='green'/></svg>", Green},
        {"<svg width='50%' height='50%'><rect width='100%' height='100%' fill='green'/></svg>", Clear},
        // A use inside a clip path clips with its shape, where the use puts it.
        {"<defs><rect id='r' width='5' height='5'/><clipPath id='c'><use href='#r' x='8' y='8'/></clipPath></defs>"
         "<rect width='20' height='20' fill='green' clip-path='url(#c)'/>",
         Green},
        {"<defs><rect id='r' width='5' height='5'/><clipPath id='c'><use href='#r'/></clipPath></defs>"
         "<rect width='20' height='20' fill='green' clip-path='url(#c)'/>",
         Clear},
        // visibility is inherited, and a child may show again.
        {"<g visibility='hidden'><g><rect width='20' height='20' fill='green'/></g></g>", Clear},
        {"<g visibility='hidden'><g><rect width='20' height='20' fill='green' visibility='visible'/></g></g>", Green},
        {"<g visibility='hidden'><g visibility='visible'><rect width='20' height='20' fill='green'/></g></g>", Green},
        // An invisible shape still sizes its group's box: from -20 to 20,
        // the clip's quarter at 0.5 runs from 0 to 10.
        {"<clipPath id='c' clipPathUnits='objectBoundingBox'><rect x='0.5' width='0.25' height='1'/></clipPath>"
         "<g clip-path='url(#c)'><rect x='-20' width='20' height='20' visibility='hidden'/>"
         "<rect width='20' height='20' fill='green'/></g>",
         Clear},
        // A filter that is not there, or whose region has no area, leaves
        // nothing of its element to show.
        {"<rect width='20' height='20' fill='green' filter='url(#missing)'/>", Clear},
        {"<filter id='f' width='-1'><feOffset/></filter><rect width='20' height='20' fill='green' "
         "filter='url(#f)'/>",
         Clear},
        {"<filter id='f' filterUnits='userSpaceOnUse' height='0'><feOffset/></filter><g filter='url(#f)'>"
         "<rect width='20' height='20' fill='green'/></g>",
         Clear},
        // A blend mode is set by a style alone: multiplying blue over green
        // would give black.
        {"<rect width='20' height='20' fill='green'/><rect width='20' height='20' fill='blue' "
         "mix-blend-mode='multiply'/>",
         Blue},
        // A symbol's own transform does not place it.
        {"<symbol id='s' transform='translate(0 8)'><rect width='20' height='5' fill='green'/></symbol>"
         "<use href='#s'/>",
         Clear},
        // A use inside what it draws would draw without end: it draws nothing.
        {"<g id='g'><use href='#g' x='8'/><rect width='8' height='20' fill='green'/></g>", Clear},
        {"<g id='g'><use href='#h' x='8'/><rect width='8' height='20' fill='green'/></g><g id='h'><use href='#g'/></g>",
         Clear},
        // A use's width and height size the nested svg it draws.
        {"<defs><svg id='v' width='5' height='5'><rect width='20' height='20' fill='green'/></svg></defs>"
         "<use href='#v' width='20' height='20'/>",
         Green},
        {"<defs><svg id='v' width='5' height='20'><rect width='20' height='20' fill='green'/></svg></defs>"
         "<use href='#v' width='20'/>",
         Green},
        {"<defs><svg id='v' viewBox='0 0 10 10' width='5' height='5'><rect x='5' y='5' width='5' height='5' "
         "fill='green'/></svg></defs><use href='#v' width='20' height='20'/>",
         Green},
        // Geometry comes from attributes: a style that declares it is not
        // applied, and a rect without a height draws nothing.
        {"<rect width='20' height='5' style='height:20px' fill='green'/>", Clear},
        {"<style>#r { height: 20px }</style><rect id='r' width='20' fill='green'/>", Clear},
    };
    for (const auto& c : cases) EXPECT_EQ(At(Draw(c.body), 10, 10), c.middle) << c.body;
    // Percentages in a symbol are of its view box, else of the size its
    // uses agree on: half of 10 from (5, 5) is 5..10.
    for (const char* symbol : {"<symbol id='s'>", "<symbol id='s' viewBox='0 0 10 10'>"}) {
        const auto half = Draw(std::string(symbol) +
                               "<rect width='50%' height='50%' fill='green'/></symbol>"
                               "<use href='#s' x='5' y='5' width='10' height='10'/>");
        EXPECT_EQ(At(half, 7, 7), Green) << symbol;
        EXPECT_EQ(At(half, 12, 12), Clear) << symbol;
    }
    // The root's background colour lies under the content over the whole
    // view box.
    const auto background = Draw("<rect width='5' height='5' fill='green'/>", " style='background-color: blue'");
    EXPECT_EQ(At(background, 2, 2), Green);
    EXPECT_EQ(At(background, 10, 10), Blue);
    EXPECT_EQ(At(background, 19, 19), Blue);
    // What the root element itself does applies to the whole document.
    const std::string square =
        "<clipPath id='c'><rect width='5' height='5'/></clipPath>"
        "<rect width='20' height='20' fill='green'/>";
    const auto clipped = Draw(square, " clip-path='url(#c)'");
    EXPECT_EQ(At(clipped, 2, 2), Green);
    EXPECT_EQ(At(clipped, 10, 10), Clear);
    EXPECT_EQ(At(Draw(square, " opacity='0.5'"), 10, 10)[3], 128);
    EXPECT_EQ(At(Draw(square, " display='none'"), 10, 10), Clear);
    // A root in a mistaken namespace is still read as SVG.
    EXPECT_EQ(At(RenderSvg("<svg xmlns='http://www.w3.org/2000/svg/' viewBox='0 0 20 20'><rect width='20' "
                           "height='20' fill='green'/></svg>",
                           20, 20),
                 10, 10),
              Green);
    for (const char* size : {"width='0' height='20'", "width='20' height='-1'"})
        EXPECT_EQ(At(RenderSvg("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20' " + std::string(size) +
                                   "><rect width='20' height='20'/></svg>",
                               20, 20),
                     10, 10),
                  Clear)
            << size;
}

TEST(SvgRenderFidelityTest, ClipPathsUniteTheirShapesEachByItsOwnRuleAndClip) {
    // Two squares overlapping in the middle, and a ring cut out of one
    // square by even-odd; checked at (10, 10), (4, 10) and (16, 10).
    const std::string overlap = "<rect x='2' y='5' width='12' height='10'/><rect x='6' y='5' width='12' height='10'/>";
    const struct {
        const char* defs;
        Pixel middle, left, right;
    } cases[] = {
        // Even-odd applies within each shape: overlapping shapes unite.
        {"<clipPath id='c' clip-rule='evenodd'>OVERLAP</clipPath>", Green, Green, Green},
        // clip-rule comes down from where the clip path stands.
        {"<g clip-rule='evenodd'><clipPath id='c'><path d='M2 2h16v16h-16z M8 8h4v4h-4z'/></clipPath></g>", Clear,
         Green, Green},
        // A shape's own clip path cuts that shape alone.
        {"<clipPath id='half'><rect width='8' height='20'/></clipPath>"
         "<clipPath id='c'><rect x='2' y='5' width='12' height='10' clip-path='url(#half)'/>"
         "<rect x='15' y='5' width='4' height='10'/></clipPath>",
         Clear, Green, Green},
        // One that hides all leaves nothing of its shape.
        {"<clipPath id='none'/><clipPath id='c'><rect width='20' height='20' clip-path='url(#none)'/></clipPath>",
         Clear, Clear, Clear},
        // A shape clip that leads back to the clip path is left off.
        {"<clipPath id='c'><rect x='2' y='5' width='16' height='10' clip-path='url(#d)'/></clipPath>"
         "<clipPath id='d'><rect width='12' height='20' clip-path='url(#c)'/></clipPath>",
         Green, Green, Clear},
    };
    for (const auto& c : cases) {
        std::string defs = c.defs;
        if (const size_t at = defs.find("OVERLAP"); at != std::string::npos) defs.replace(at, 7, overlap);
        const auto image = Draw(defs + "<rect width='20' height='20' fill='green' clip-path='url(#c)'/>");
        EXPECT_EQ(At(image, 10, 10), c.middle) << c.defs;
        EXPECT_EQ(At(image, 4, 10), c.left) << c.defs;
        EXPECT_EQ(At(image, 16, 10), c.right) << c.defs;
    }
}

TEST(SvgRenderFidelityTest, PatternTilesTakePercentagesAndFitTheirViewBoxAsTheirAspectSays) {
    const struct {
        const char* pattern;
        Pixel at3x3, at7x3, at13x13;
    } cases[] = {
        // A tile of half the viewport (user space) or half the box, its
        // content a 5-pixel square in the corner.
        {"<pattern id='p' patternUnits='userSpaceOnUse' width='50%' height='50%'><rect width='5' height='5' "
         "fill='green'/></pattern>",
         Green, Clear, Green},
        {"<pattern id='p' width='50%' height='50%'><rect width='5' height='5' fill='green'/></pattern>", Green, Clear,
         Green},
        // A 10 x 10 view box stretched over a 20 x 10 tile: the half-wide
        // bar fills the tile's left half, where meet would centre it.
        {"<pattern id='p' patternUnits='userSpaceOnUse' width='20' height='10' viewBox='0 0 10 10' "
         "preserveAspectRatio='none'><rect width='5' height='10' fill='green'/></pattern>",
         Green, Green, Clear},
        {"<pattern id='p' patternUnits='userSpaceOnUse' width='20' height='10' viewBox='0 0 10 10'>"
         "<rect width='5' height='10' fill='green'/></pattern>",
         Clear, Green, Clear},
    };
    for (const auto& c : cases) {
        const auto image = Draw(std::string(c.pattern) + "<rect width='20' height='20' fill='url(#p)'/>");
        EXPECT_EQ(At(image, 3, 3), c.at3x3) << c.pattern;
        EXPECT_EQ(At(image, 7, 3), c.at7x3) << c.pattern;
        EXPECT_EQ(At(image, 13, 13), c.at13x13) << c.pattern;
    }
}

TEST(SvgRenderFidelityTest, SymbolsCutWhatOverflowsTheViewportTheirUseGives) {
    const std::string symbol =
        "<symbol id='s'SYMBOL><rect x='-5' y='-5' width='30' height='30' fill='green'/></symbol>";
    const struct {
        const char *symbolAttributes, *use;
        Pixel at2x2, at12x12;
    } cases[] = {
        // The viewport is the use's size at its place, else the whole view.
        {"", "<use href='#s' width='10' height='10'/>", Green, Clear},
        {"", "<use href='#s' x='5' y='5'/>", Clear, Green},
        {"", "<use href='#s' transform='translate(5 5)' width='5' height='5'/>", Clear, Clear},
        {" overflow='visible'", "<use href='#s' width='10' height='10'/>", Green, Green},
        // A view box is fitted as preserveAspectRatio says: stretched, the
        // 30-unit-wide content fills the 20-pixel-wide viewport.
        {" viewBox='0 0 10 10' preserveAspectRatio='none'", "<use href='#s' width='20' height='10'/>", Green, Clear},
    };
    for (const auto& c : cases) {
        std::string defs = symbol;
        defs.replace(defs.find("SYMBOL"), 6, c.symbolAttributes);
        const auto image = Draw(defs + c.use);
        EXPECT_EQ(At(image, 2, 2), c.at2x2) << c.symbolAttributes << c.use;
        EXPECT_EQ(At(image, 12, 12), c.at12x12) << c.symbolAttributes << c.use;
    }
}

TEST(SvgRenderFidelityTest, StopColoursTakeTheColourWhereTheStopStandsOrTheirGradients) {
    const char* cases[] = {
        "<g color='lime'><linearGradient id='g'><stop stop-color='currentColor'/></linearGradient></g>",
        "<linearGradient id='g' color='lime'><stop stop-color='currentColor'/></linearGradient>",
        "<linearGradient id='g' stop-color='lime'><stop stop-color='inherit'/></linearGradient>",
    };
    for (const char* defs : cases)
        EXPECT_EQ(At(Draw(std::string(defs) + "<rect width='20' height='20' fill='url(#g)'/>"), 10, 10),
                  (Pixel{0, 255, 0, 255}))
            << defs;
}

TEST(SvgRenderFidelityTest, FeMergeLaysItsInputsOverOneAnother) {
    // The flood covers the left half only; the source graphic lies below it.
    const auto image = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1' color-interpolation-filters='sRGB'>"
        "<feFlood flood-color='lime' width='10' result='flood'/>"
        "<feMerge><feMergeNode in='SourceGraphic'/><feMergeNode in='flood'/></feMerge></filter>"
        "<rect width='20' height='20' fill='blue' filter='url(#f)'/>");
    EXPECT_EQ(At(image, 5, 10), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(image, 15, 10), Blue);
    svg::SvgLosses losses;
    const auto parsed = svg::SvgSceneParser::Parse(
        "<svg xmlns='http://www.w3.org/2000/svg'><filter id='f'><feMerge><feMergeNode in='x'/><feMergeNode/>"
        "</feMerge></filter></svg>");
    const auto definition = svg::SvgFilterParser::Parse(*parsed.Scene->Resources->Find("f"), losses);
    EXPECT_EQ(svg::SvgFilterWriter::WritePrimitives(definition),
              std::vector<std::string>{"<feMerge><feMergeNode in=\"x\"/><feMergeNode/></feMerge>"});
    EXPECT_TRUE(losses.empty());
    // An input naming no earlier result reads the previous one.
    const auto unknown = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1' color-interpolation-filters='sRGB'>"
        "<feFlood flood-color='lime'/><feMerge><feMergeNode in='missing'/></feMerge></filter>"
        "<rect width='20' height='20' fill='blue' filter='url(#f)'/>");
    EXPECT_EQ(At(unknown, 5, 10), (Pixel{0, 255, 0, 255}));
}

TEST(SvgRenderFidelityTest, ShapeLengthsInEmAndExCountFromTheFontSize) {
    // The font size comes down from the groups, changed by the shape's own;
    // an ex is half an em. Corner (2, 2) and middle (10, 10) are tested.
    const struct {
        const char* shape;
        Pixel corner, middle;
    } cases[] = {
        {"<g font-size='4'><rect x='1em' y='1em' width='3em' height='3em'/></g>", Clear, Black},
        {"<g font-size='8'><rect x='1ex' y='1ex' width='3ex' height='3ex'/></g>", Clear, Black},
        {"<g font-size='40'><g font-size='10%'><rect width='5em' height='1em'/></g></g>", Black, Clear},
        {"<g font-size='2'><rect font-size='20' width='1em' height='1em'/></g>", Black, Black},
        // Without a font size anywhere an em is 16.
        {"<circle cx='10' cy='10' r='0.25em'/>", Clear, Black},
    };
    for (const auto& c : cases) {
        const auto image = Draw(c.shape);
        EXPECT_EQ(At(image, 2, 2), c.corner) << c.shape;
        EXPECT_EQ(At(image, 10, 10), c.middle) << c.shape;
    }
    // The root's own font size, as an attribute or in its style, counts too.
    for (const char* root : {" font-size='4'", " style='font-size: 4px'"}) {
        const auto image = Draw("<rect x='1em' y='1em' width='3em' height='3em'/>", root);
        EXPECT_EQ(At(image, 2, 2), Clear) << root;
        EXPECT_EQ(At(image, 10, 10), Black) << root;
    }
}

TEST(SvgRenderFidelityTest, OpacitiesMayBePercentages) {
    for (const char* attribute : {"opacity", "fill-opacity"}) {
        const auto image = Draw("<rect width='20' height='20' fill='blue' " + std::string(attribute) + "='50%'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), {0, 0, 255, 128})) << attribute << " gave " << Show(At(image, 10, 10));
    }
}

TEST(SvgRenderFidelityTest, TransformsTurnAboutTheirOrigin) {
    // A rect over the whole view box halved about its origin: the origin
    // stays put and the rect shrinks towards it.
    const struct {
        const char* origin;
        uint32_t inside[2], outside[2];
    } cases[] = {
        {"", {2, 2}, {12, 12}},
        {"center", {10, 10}, {2, 2}},
        {"50% 50%", {10, 10}, {2, 2}},
        {"10px 10px", {10, 10}, {17, 17}},
        {"right bottom", {17, 17}, {8, 8}},
        {"bottom right", {17, 17}, {8, 8}},
        {"left", {2, 10}, {2, 2}},     // y is the centre
        {"bottom", {10, 17}, {2, 2}},  // x is the centre
        {"25% top", {11, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        const std::string origin = *c.origin ? " transform-origin='" + std::string(c.origin) + "'" : "";
        for (const std::string& element :
             {"<rect width='20' height='20' fill='blue' transform='scale(0.5)'" + origin + "/>",
              "<g transform='scale(0.5)'" + origin + "><rect width='20' height='20' fill='blue'/></g>"}) {
            const auto image = Draw(element);
            EXPECT_EQ(At(image, c.inside[0], c.inside[1]), Blue) << element;
            EXPECT_EQ(At(image, c.outside[0], c.outside[1]), Clear) << element;
        }
    }
    // The transform property of the style attribute or a style rule wins
    // over the attribute.
    for (const std::string& element :
         {std::string("<rect width='20' height='20' fill='blue' transform='scale(2)' style='transform:scale(0.5)'/>"),
          std::string(
              "<style>#r { transform: scale(0.5) }</style><rect id='r' width='20' height='20' fill='blue'/>")}) {
        const auto image = Draw(element);
        EXPECT_EQ(At(image, 2, 2), Blue) << element;
        EXPECT_EQ(At(image, 12, 12), Clear) << element;
    }
    // Without a transform the origin changes nothing.
    EXPECT_EQ(At(Draw("<rect width='20' height='20' fill='blue' transform-origin='center'/>"), 2, 2), Blue);
    // The transforms of paint servers turn about their origin too: a
    // pattern's in user space, a gradient's in the box it spans.
    const struct {
        const char* paint;
        Pixel at5x10, at15x10;
    } paints[] = {
        {"<pattern id='p' patternUnits='userSpaceOnUse' width='20' height='20' patternTransform='scale(2)'"
         " transform-origin='center'><rect width='10' height='20' fill='blue'/></pattern>",
         Blue, Clear},
        {"<pattern id='p' patternUnits='userSpaceOnUse' width='20' height='20' patternTransform='scale(2)'>"
         "<rect width='10' height='20' fill='blue'/></pattern>",
         Blue, Blue},
        {"<radialGradient id='p' gradientTransform='scale(2)' transform-origin='0.5 0.5'>"
         "<stop offset='0.3' stop-color='blue'/><stop offset='0.3' stop-color='blue' stop-opacity='0'/>"
         "</radialGradient>",
         Blue, Blue},
        {"<radialGradient id='p' gradientTransform='scale(2)'><stop offset='0.3' stop-color='blue'/>"
         "<stop offset='0.3' stop-color='blue' stop-opacity='0'/></radialGradient>",
         Clear, Clear},
    };
    for (const auto& c : paints) {
        const auto image = Draw(std::string(c.paint) + "<rect width='20' height='20' fill='url(#p)'/>");
        EXPECT_TRUE(Near(At(image, 5, 10), c.at5x10)) << c.paint << Show(At(image, 5, 10));
        EXPECT_TRUE(Near(At(image, 15, 10), c.at15x10)) << c.paint << Show(At(image, 15, 10));
    }
}

TEST(SvgRenderFidelityTest, FillsCoverPixelsByTheirAreaInside) {
    // Edges on pixel boundaries give whole pixels and nothing beyond; an
    // edge through the middle of a pixel, across or down, gives it half.
    const auto whole = Draw("<rect x='2' y='2' width='5' height='5' fill='blue'/>");
    for (uint32_t x : {2u, 6u}) EXPECT_EQ(At(whole, x, 4), Blue) << x;
    for (uint32_t x : {1u, 7u}) EXPECT_EQ(At(whole, x, 4), Clear) << x;
    for (uint32_t y : {1u, 7u}) EXPECT_EQ(At(whole, 4, y), Clear) << y;
    const auto half = Draw("<rect x='2.5' y='2.5' width='5' height='5' fill='blue'/>");
    for (const auto& [x, y] : {std::pair{2u, 4u}, {7u, 4u}, {4u, 2u}, {4u, 7u}})
        EXPECT_TRUE(Near(At(half, x, y), {0, 0, 255, 128})) << x << ", " << y << " gave " << Show(At(half, x, y));
    EXPECT_TRUE(Near(At(half, 2, 2), {0, 0, 255, 64})) << Show(At(half, 2, 2));
    EXPECT_EQ(At(half, 4, 4), Blue);
    // A triangle's slanted edge shades the pixels it cuts by their share.
    const auto slant = Draw("<path d='M0 0 H20 V20 Z' fill='blue'/>");
    EXPECT_TRUE(Near(At(slant, 10, 10), {0, 0, 255, 128}, 8)) << Show(At(slant, 10, 10));
    EXPECT_EQ(At(slant, 15, 5), Blue);
    EXPECT_EQ(At(slant, 5, 15), Clear);
}

TEST(SvgRenderFidelityTest, ShapesPaintInTheirPaintOrder) {
    // A square with a wide stroke and a marker on each corner: (10, 3) lies
    // on the stroke's inner half over the fill, (2, 2) on the stroke's
    // outer corner under the marker.
    const struct {
        const char* order;
        Pixel inner, corner;
    } cases[] = {
        {"normal", Blue, {255, 165, 0, 255}},
        {"stroke", Green, {255, 165, 0, 255}},
        {"stroke fill", Green, {255, 165, 0, 255}},
        {"markers", Blue, Blue},
        {"markers stroke", Green, Blue},
        {"fill fill", Blue, {255, 165, 0, 255}},  // a repeated name is invalid
        {"fill sideways", Blue, {255, 165, 0, 255}},
    };
    for (const auto& c : cases) {
        const auto image = Draw(
            "<marker id='m' refX='2' refY='2' markerWidth='4' markerHeight='4' markerUnits='userSpaceOnUse'>"
            "<rect width='4' height='4' fill='orange'/></marker>"
            "<path d='M4 4 H16 V16 H4 Z' fill='green' stroke='blue' stroke-width='4' marker-start='url(#m)' "
            "marker-mid='url(#m)' paint-order='" +
            std::string(c.order) + "'/>");
        EXPECT_EQ(At(image, 10, 5), c.inner) << c.order << " gave " << Show(At(image, 10, 5));
        EXPECT_EQ(At(image, 2, 3), c.corner) << c.order << " gave " << Show(At(image, 2, 3));
    }
}

TEST(SvgRenderFidelityTest, StoredScenesOfForeignFilesKeepTheInitialStrokeWidth) {
    // A file's stroke without a width is one unit wide; the stored form,
    // read back with its own default of none, must say so.
    bool isScene = false;
    std::optional<std::string> identity;
    const auto stored = svg::SvgSceneSupport::BuildPayloadAndIdentity(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'><rect x='2' y='2' width='16' height='16' "
        "rx='2' fill='none' stroke='black'/><g stroke='blue'><rect width='4' height='4' rx='1'/></g></svg>",
        isScene, identity);
    ASSERT_TRUE(stored && isScene);
    const auto scene = svg::SvgSceneSupport::ParseShapeScene(*stored, identity).Scene;
    std::vector<float> widths;
    scene->Visit([&](const svg::SvgSceneNode& n) {
        if (n.Kind() == svg::SvgElementKind::Rect) widths.push_back(n.Style.StrokeWidth);
    });
    EXPECT_EQ(widths, (std::vector<float>{1, 1})) << *stored;
}

TEST(SvgRenderFidelityTest, NestedViewportsCutWhatOverflowsThem) {
    // A viewport of 10 × 10 at (5, 5) whose content, a rect larger than
    // it, is cut to it unless its overflow is visible.
    const struct {
        const char* attributes;
        Pixel inside, outside;
    } cases[] = {
        {"", Blue, Clear},
        {" overflow='visible'", Blue, Blue},
        {" overflow='auto'", Blue, Blue},
        {" viewBox='0 0 5 5'", Blue, Clear},
        {" viewBox='0 0 20 10'", Blue, Clear},  // meet: the content is halved, and still cut at 15
    };
    for (const auto& c : cases) {
        const auto image = Draw("<svg x='5' y='5' width='10' height='10'" + std::string(c.attributes) +
                                "><rect x='-5' y='-5' width='40' height='40' fill='blue'/></svg>");
        EXPECT_EQ(At(image, 12, 8), c.inside) << c.attributes;
        EXPECT_EQ(At(image, 17, 8), c.outside) << c.attributes;
    }
}

TEST(SvgRenderFidelityTest, TheRootViewBoxKeepsItsAspectWithinItsSize) {
    // A square view box drawn 20 wide and 10 high, its left half blue:
    // halved and aligned (meet), or at full size with its lower half cut
    // (slice), or squeezed (none).
    const struct {
        const char* aspect;
        uint32_t blue[2], clear[2];
    } cases[] = {
        {"", {7, 5}, {4, 5}},
        {"xMidYMid meet", {7, 5}, {11, 5}},
        {"xMinYMin", {1, 5}, {6, 5}},
        {"xMaxYMax meet", {12, 5}, {16, 5}},
        {"xMidYMin slice", {9, 8}, {11, 8}},
        {"none", {9, 5}, {11, 5}},
    };
    for (const auto& c : cases) {
        const std::string aspect = *c.aspect ? " preserveAspectRatio='" + std::string(c.aspect) + "'" : "";
        const auto image = RenderSvg(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20' width='20' "
            "height='10'" +
                aspect + "><rect width='10' height='20' fill='blue'/></svg>",
            20, 10);
        EXPECT_EQ(At(image, c.blue[0], c.blue[1]), Blue) << c.aspect;
        EXPECT_EQ(At(image, c.clear[0], c.clear[1]), Clear) << c.aspect;
    }
}

TEST(SvgRenderFidelityTest, GradientsMixColourAndOpacityApart) {
    // A mask fading from a clear white to black: its luminance is highest
    // midway, where the grey is half opaque.
    const auto image = Draw(
        "<linearGradient id='g'><stop offset='0' stop-color='white' stop-opacity='0'/>"
        "<stop offset='1' stop-color='black'/></linearGradient>"
        "<mask id='m'><rect width='20' height='20' fill='url(#g)'/></mask>"
        "<rect width='20' height='20' fill='blue' mask='url(#m)'/>");
    EXPECT_TRUE(Near(At(image, 10, 10), {0, 0, 255, 64}, 6)) << Show(At(image, 10, 10));
    EXPECT_LT(At(image, 0, 10)[3], 10);
    EXPECT_LT(At(image, 19, 10)[3], 10);
}

TEST(SvgRenderFidelityTest, AMaskMaskedByAnotherWeighsWithBoth) {
    // The outer mask shows the left half, the inner one the top half; the
    // blue rect shows where both do. Samples: top left, top right, bottom left.
    const struct {
        const char* masks;
        Pixel topLeft, topRight, bottomLeft;
    } cases[] = {
        {"<mask id='left'><rect width='10' height='20' fill='white'/></mask>"
         "<mask id='m' mask='url(#left)' maskUnits='userSpaceOnUse'><rect width='20' height='10' fill='white'/></mask>",
         Blue, Clear, Clear},
        // Alpha masks weigh by their alpha alike.
        {"<mask id='left' mask-type='alpha'><rect width='10' height='20' fill='black'/></mask>"
         "<mask id='m' mask='url(#left)'><rect width='20' height='10' fill='white'/></mask>",
         Blue, Clear, Clear},
        // A chain that comes back on itself is left out: the mask draws alone.
        {"<mask id='left' mask='url(#m)'><rect width='10' height='20' fill='white'/></mask>"
         "<mask id='m' mask='url(#left)'><rect width='20' height='10' fill='white'/></mask>",
         Blue, Blue, Clear},
        {"<mask id='m' mask='url(#m)'><rect width='20' height='10' fill='white'/></mask>", Blue, Blue, Clear},
        // A mask naming one that is not there draws alone.
        {"<mask id='m' mask='url(#nothing)'><rect width='20' height='10' fill='white'/></mask>", Blue, Blue, Clear},
        // A shape of a mask masked in turn adds only what its mask lets through.
        {"<mask id='left'><rect width='10' height='20' fill='white'/></mask>"
         "<mask id='m'><rect width='20' height='10' fill='white' mask='url(#left)'/></mask>",
         Blue, Clear, Clear},
        // Through the content too, a mask met again is left out there.
        {"<mask id='left'><rect width='10' height='20' fill='white' mask='url(#m)'/></mask>"
         "<mask id='m'><rect width='20' height='10' fill='white' mask='url(#left)'/></mask>",
         Blue, Clear, Clear},
    };
    for (const auto& c : cases) {
        const auto image = Draw(std::string(c.masks) + "<rect width='20' height='20' fill='blue' mask='url(#m)'/>");
        EXPECT_EQ(At(image, 5, 5), c.topLeft) << c.masks;
        EXPECT_EQ(At(image, 15, 5), c.topRight) << c.masks;
        EXPECT_EQ(At(image, 5, 15), c.bottomLeft) << c.masks;
    }
    // A mask shape's opacity weighs what it lets through, whatever its
    // paint; a clip shape's opacity does nothing.
    for (const char* fill : {"white", "url(#g)"}) {
        const auto image = Draw(
            "<linearGradient id='g'><stop stop-color='white'/></linearGradient><mask id='m'>"
            "<rect width='20' height='20' opacity='0.5' fill='" +
            std::string(fill) + "'/></mask><rect width='20' height='20' fill='blue' mask='url(#m)'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), {0, 0, 255, 128})) << fill << " gave " << Show(At(image, 10, 10));
    }
    const auto clipped = Draw(
        "<clipPath id='c'><rect width='20' height='20' opacity='0.5'/></clipPath>"
        "<rect width='20' height='20' fill='blue' clip-path='url(#c)'/>");
    EXPECT_EQ(At(clipped, 10, 10), Blue);
}

TEST(SvgRenderFidelityTest, MaskContentDrawsAsTheDocumentsContentDoes) {
    // The blue square is masked; samples at (5, 5), (15, 15) and (5, 15).
    const struct {
        const char* content;
        Pixel a, b, c;
    } cases[] = {
        // Groups and uses draw in a mask, inheriting what they pass on.
        {"<g fill='white'><rect width='10' height='10'/></g>", Blue, Clear, Clear},
        {"<g opacity='0.5'><rect width='10' height='10' fill='white'/></g>", {0, 0, 255, 128}, Clear, Clear},
        {"<use href='#r'/>", Clear, Blue, Clear},
        {"<use href='#r' x='-10'/>", Clear, Clear, Blue},
        // A stroke lets through as much as it covers, outside its centre
        // line too (all three samples lie there); a pattern fill where its
        // tiles are.
        {"<rect x='7' y='7' width='6' height='6' fill='none' stroke='white' stroke-width='8'/>", Blue, Blue, Blue},
        {"<pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'><rect width='10' height='10' "
         "fill='white'/></pattern><rect width='10' height='20' fill='url(#p)'/>",
         Blue, Clear, Blue},
        // Content masked again by its own mask draws unmasked there.
        {"<g mask='url(#m)'><rect width='10' height='10' fill='white'/></g>", Blue, Clear, Clear},
    };
    for (const auto& c : cases) {
        const auto image = Draw(
            "<defs><rect id='r' x='10' y='10' width='10' height='10' fill='white'/></defs><mask id='m' "
            "maskUnits='userSpaceOnUse'>" +
            std::string(c.content) + "</mask><rect width='20' height='20' fill='blue' mask='url(#m)'/>");
        EXPECT_TRUE(Near(At(image, 5, 5), c.a)) << c.content << " gave " << Show(At(image, 5, 5));
        EXPECT_TRUE(Near(At(image, 15, 15), c.b)) << c.content << " gave " << Show(At(image, 15, 15));
        EXPECT_TRUE(Near(At(image, 5, 15), c.c)) << c.content << " gave " << Show(At(image, 5, 15));
    }
}

TEST(SvgRenderFidelityTest, SaturationsBeyondGreyOrTheColourStayAtThatEnd) {
    const struct {
        const char* values;
        Pixel expected;
    } cases[] = {
        {"1", {255, 0, 0, 255}},
        {"99999", {255, 0, 0, 255}},
        {"0", {54, 54, 54, 255}},
        {"-0.5", {54, 54, 54, 255}},
    };
    for (const auto& c : cases) {
        const auto image =
            Draw("<filter id='f' color-interpolation-filters='sRGB'><feColorMatrix type='saturate' values='" +
                 std::string(c.values) + "'/></filter><rect width='20' height='20' fill='red' filter='url(#f)'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.expected)) << c.values << " gave " << Show(At(image, 10, 10));
    }
}

TEST(SvgRenderFidelityTest, BlursOfMoreThanTwoDeviationsLeaveTheirInputAsItIs) {
    // The square's edge at x = 5: a blur softens it, one whose deviations
    // do not read leaves it sharp.
    const auto blurred = [](const char* deviation) {
        return Draw("<filter id='f'><feGaussianBlur stdDeviation='" + std::string(deviation) +
                    "'/></filter><rect x='5' y='5' width='10' height='10' fill='blue' filter='url(#f)'/>");
    };
    EXPECT_NE(At(blurred("1 1"), 5, 10), Blue);
    EXPECT_EQ(At(blurred("1 1 1"), 5, 10), Blue);
    EXPECT_EQ(At(blurred("1 1 1"), 4, 10), Clear);
}

TEST(SvgRenderFidelityTest, ComponentTransfersMapEachChannelInTheirColourSpace) {
    // Blue and half-strength green through one function each: in linear
    // light unless the filter or the primitive asks for sRGB.
    const struct {
        const char* filterSpace;
        const char* primitiveSpace;
        const char* functions;
        Pixel expected;
    } cases[] = {
        {"", "", "<feFuncB type='linear' slope='0.5'/>", {0, 128, 188, 255}},
        {" color-interpolation-filters='sRGB'", "", "<feFuncB type='linear' slope='0.5'/>", {0, 128, 128, 255}},
        {" color-interpolation-filters='sRGB'",
         " color-interpolation-filters='linearRGB'",
         "<feFuncB type='linear' slope='0.5'/>",
         {0, 128, 188, 255}},
        {" color-interpolation-filters='sRGB'",
         "",
         "<feFuncG type='discrete' tableValues='0.2 0.8'/>",
         {0, 204, 255, 255}},
        {" color-interpolation-filters='sRGB'", "", "<feFuncG type='table' tableValues='1 0'/>", {0, 127, 255, 255}},
        {" color-interpolation-filters='sRGB'",
         "",
         "<feFuncB type='gamma' amplitude='0.5' exponent='1' offset='0.25'/>",
         {0, 128, 191, 255}},
        {"", "", "<feFuncA type='table' tableValues='0 0.5'/>", {0, 128, 255, 128}},
        {"", "", "<feFuncR type='identity'/><feFuncB type='nonsense'/>", {0, 128, 255, 255}},
    };
    for (const auto& c : cases) {
        const auto image = Draw("<filter id='f'" + std::string(c.filterSpace) + "><feComponentTransfer" +
                                c.primitiveSpace + ">" + c.functions +
                                "</feComponentTransfer></filter><rect x='2' y='2' width='16' height='16' "
                                "fill='#0080ff' filter='url(#f)'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.expected))
            << c.functions << c.filterSpace << " gave " << Show(At(image, 10, 10));
    }
}

TEST(SvgRenderFidelityTest, MorphologyErodesAndDilatesByItsRadius) {
    // A 12 × 12 square at (4, 4): eroding by 2 leaves 6..14, dilating by 2
    // reaches 2..18; a radius of 0 leaves its direction as it is, and
    // a negative one the whole input.
    const struct {
        const char* attributes;
        uint32_t blue, clear;
    } cases[] = {
        {"radius='2 0'", 7, 5},
        {"radius='-2'", 4, 3},
        {"radius='2 -1'", 4, 3},
        {"radius='2'", 7, 5},
        {"operator='erode' radius='2 2'", 7, 5},
        {"operator='dilate' radius='2'", 3, 1},
        {"operator='dilate' radius='0 2'", 5, 3},
        {"operator='dilate' radius='100'", 1, 99},  // the whole filter region
    };
    for (const auto& c : cases) {
        const auto image = Draw("<filter id='f' x='-50%' y='-50%' width='200%' height='200%'><feMorphology " +
                                std::string(c.attributes) +
                                "/></filter><rect x='4' y='4' width='12' height='12' fill='blue' filter='url(#f)'/>");
        EXPECT_EQ(At(image, c.blue, 10), Blue) << c.attributes;
        if (c.clear < 20) {
            EXPECT_EQ(At(image, c.clear, 10), Clear) << c.attributes;
        }
    }
    // Eroding by more than the square's half width leaves nothing.
    const auto gone = Draw(
        "<filter id='f'><feMorphology radius='7'/></filter>"
        "<rect x='4' y='4' width='12' height='12' fill='blue' filter='url(#f)'/>");
    for (uint32_t x = 0; x < 20; ++x) EXPECT_EQ(At(gone, x, 10), Clear) << x;
}

TEST(SvgRenderFidelityTest, TurbulenceIsSeededNoiseThatStitchesItsTile) {
    using svg::SvgTurbulence::Noise;
    svg::SvgTurbulence::Settings s;
    s.BaseFrequencyX = s.BaseFrequencyY = 0.05f;
    s.NumOctaves = 2;
    // Lattice points carry no noise; between them it varies, by channel
    // and by seed, and the same seed gives the same noise.
    EXPECT_EQ(Noise(s, 0, 0, 0), 0);
    EXPECT_NE(Noise(s, 0, 7, 3), Noise(s, 1, 7, 3));
    auto other = s;
    other.Seed = 20;
    EXPECT_NE(Noise(s, 0, 7, 3), Noise(other, 0, 7, 3));
    EXPECT_EQ(Noise(other, 2, 7, 3), Noise(other, 2, 7, 3));
    // Stitched over a tile, the noise at its right edge is the noise at its
    // left edge (the frequency moved to fit whole periods); unstitched it
    // is not.
    auto tiled = s;
    tiled.BaseFrequencyX = tiled.BaseFrequencyY = 0.047f;
    tiled.StitchTiles = true;
    tiled.TileWidth = tiled.TileHeight = 40;
    auto loose = tiled;
    loose.StitchTiles = false;
    loose.BaseFrequencyX = loose.BaseFrequencyY = 0.05f;
    for (const double y : {5.0, 11.5, 27.25}) {
        EXPECT_NEAR(Noise(tiled, 0, 40, y), Noise(tiled, 0, 0, y), 1e-9) << y;
        EXPECT_GT(std::abs(Noise(loose, 0, 40, y) - Noise(loose, 0, 0, y)), 1e-6) << y;
    }
    // Drawn: turbulence is the absolute noise, so some pixel is coloured;
    // a negative frequency draws nothing, an unknown type is turbulence.
    const auto drawn = [](const std::string& attributes) {
        return Draw(
            "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
            "<feTurbulence " +
            attributes + "/></filter><rect width='20' height='20' filter='url(#f)'/>");
    };
    const auto painted = [](const RgbaImage& image) {
        int count = 0;
        for (size_t i = 3; i < image.Pixels.size(); i += 4) count += image.Pixels[i] > 0;
        return count;
    };
    EXPECT_GT(painted(drawn("baseFrequency='0.1'")), 100);
    EXPECT_EQ(painted(drawn("baseFrequency='-0.1'")), 0);
    EXPECT_EQ(drawn("baseFrequency='0.1' type='plasma'").Pixels, drawn("baseFrequency='0.1' type='turbulence'").Pixels);
    // The seed is truncated towards zero: 1.9 draws as 1, not as 2.
    EXPECT_EQ(drawn("baseFrequency='0.1' seed='1.9'").Pixels, drawn("baseFrequency='0.1' seed='1'").Pixels);
    EXPECT_NE(drawn("baseFrequency='0.1' seed='1.9'").Pixels, drawn("baseFrequency='0.1' seed='2'").Pixels);
    // Fractal noise sits about the middle grey at half alpha.
    const auto fractal = drawn("baseFrequency='0.1' type='fractalNoise' color-interpolation-filters='sRGB'");
    double alpha = 0;
    for (size_t i = 3; i < fractal.Pixels.size(); i += 4) alpha += fractal.Pixels[i];
    EXPECT_NEAR(alpha / (20 * 20), 128, 24);
}

TEST(SvgRenderFidelityTest, LightingShadesTheAlphaSurface) {
    // A flat opaque surface: its normal points at the viewer, so a light
    // straight above gives the full colour and one at 30 degrees half of it
    // (in linear light, unless the primitive mixes in sRGB).
    const struct {
        const char* primitive;
        Pixel expected;
    } cases[] = {
        {"<feDiffuseLighting lighting-color='#808080'><feDistantLight elevation='90'/></feDiffuseLighting>",
         {128, 128, 128, 255}},
        {"<feDiffuseLighting color-interpolation-filters='sRGB'><feDistantLight elevation='30'/></feDiffuseLighting>",
         {128, 128, 128, 255}},
        {"<feDiffuseLighting><feDistantLight elevation='30'/></feDiffuseLighting>", {188, 188, 188, 255}},
        {"<feDiffuseLighting diffuseConstant='2' color-interpolation-filters='sRGB' lighting-color='blue'>"
         "<feDistantLight elevation='30'/></feDiffuseLighting>",
         {0, 0, 255, 255}},
        {"<feDiffuseLighting><feDistantLight elevation='-90'/></feDiffuseLighting>", {0, 0, 0, 255}},
        {"<feDiffuseLighting lighting-color='red'/>", Clear},  // no light
        {"<feSpecularLighting><feDistantLight elevation='90'/></feSpecularLighting>", {255, 255, 255, 255}},
        {"<feSpecularLighting specularConstant='0.5' color-interpolation-filters='sRGB'>"
         "<feDistantLight elevation='90'/></feSpecularLighting>",
         {255, 255, 255, 128}},
        // An exponent outside 1..128 is an error that lights nothing.
        {"<feSpecularLighting specularExponent='0'><feDistantLight elevation='90'/></feSpecularLighting>", Clear},
        {"<feSpecularLighting specularExponent='129'><feDistantLight elevation='90'/></feSpecularLighting>", Clear},
        // A spot light above the middle aimed away from the surface lights
        // nothing; aimed at it, the middle gets the full colour.
        {"<feDiffuseLighting><feSpotLight x='10' y='10' z='50' pointsAtX='10' pointsAtY='10' pointsAtZ='100'/>"
         "</feDiffuseLighting>",
         {0, 0, 0, 255}},
        {"<feDiffuseLighting><feSpotLight x='10' y='10' z='50' pointsAtX='10' pointsAtY='10' pointsAtZ='0' "
         "limitingConeAngle='10'/></feDiffuseLighting>",
         {255, 255, 255, 255}},
        {"<feDiffuseLighting><fePointLight x='10' y='10' z='1000'/></feDiffuseLighting>", {255, 255, 255, 255}},
        // currentColor is the colour where the primitive stands: its own,
        // else the filter's, else what the filter inherits (here black).
        {"<feDiffuseLighting lighting-color='currentColor' color='blue'><feDistantLight elevation='90'/>"
         "</feDiffuseLighting>",
         {0, 0, 255, 255}},
        {"<feDiffuseLighting lighting-color='currentColor'><feDistantLight elevation='90'/></feDiffuseLighting>",
         {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        const auto image =
            Draw("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>" +
                 std::string(c.primitive) + "</filter><rect width='20' height='20' fill='blue' filter='url(#f)'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.expected, 3)) << c.primitive << " gave " << Show(At(image, 10, 10));
    }
    const auto filterColour = Draw(
        "<filter id='f' color='lime' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
        "<feDiffuseLighting lighting-color='currentColor'><feDistantLight elevation='90'/></feDiffuseLighting>"
        "</filter><rect width='20' height='20' fill='blue' filter='url(#f)'/>");
    EXPECT_TRUE(Near(At(filterColour, 10, 10), {0, 255, 0, 255}, 3)) << Show(At(filterColour, 10, 10));
    // A raised square on a flat ground: lit from the left (azimuth 180),
    // its left edge faces the light and its right edge turns away.
    const auto ridge = Draw(
        "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
        "<feDiffuseLighting surfaceScale='5' color-interpolation-filters='sRGB'><feDistantLight azimuth='180' "
        "elevation='45'/></feDiffuseLighting></filter><g filter='url(#f)'><rect width='20' height='20' "
        "fill-opacity='0.01'/><rect x='6' y='6' width='8' height='8'/></g>");
    EXPECT_GT(At(ridge, 6, 10)[0], At(ridge, 10, 10)[0] + 30);
    EXPECT_LT(At(ridge, 13, 10)[0] + 30, At(ridge, 10, 10)[0]);
}

TEST(SvgRenderFidelityTest, SpotLightsFocusByTheirExponentAndStandAsHighAsTheMatrixDiagonalScales) {
    // A spot 10 above (10, 10) aimed at (0, 10) on the ground (of height 1,
    // the opaque alpha): at (10, 2) the ray meets the axis at cos 0.54,
    // whose power is the light's share.
    const auto spot = [](const std::string& exponent, const std::string& transform = "") {
        return Draw(
            "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20' "
            "color-interpolation-filters='sRGB'><feDiffuseLighting><feSpotLight x='10' y='10' z='10' "
            "pointsAtX='0' pointsAtY='10' pointsAtZ='0' " +
            exponent + "/></feDiffuseLighting></filter><rect width='20' height='20' filter='url(#f)'" + transform +
            "/>");
    };
    const struct {
        const char* exponent;
        int expected;  // at (10, 2)
    } cases[] = {
        {"", 100},                        // the default focus of 1
        {"specularExponent='0.5'", 140},  // below 1 the spot spreads wider
        {"specularExponent='0'", 196},    // 0 lights its whole cone evenly
        {"specularExponent='-10'", 100},  // a negative focus is the default
        {"specularExponent='20'", 0},
    };
    for (const auto& c : cases) {
        const auto image = spot(c.exponent);
        EXPECT_NEAR(At(image, 10, 2)[0], c.expected, 2) << c.exponent << " gave " << Show(At(image, 10, 2));
    }
    // The skew keeps the light and its aim where they were in the layer;
    // the heights scale by the diagonal's mean scale, sqrt(1 + 1) / sqrt(2)
    // = 1, not by the first row's length (which would raise the light to
    // 14.1 and light the point at 153).
    const auto skewed = spot("", " transform='matrix(1 0 -1 1 10 0)'");
    EXPECT_NEAR(At(skewed, 10, 2)[0], 100, 2) << Show(At(skewed, 10, 2));
}

TEST(SvgRenderFidelityTest, ConvolutionsWeighNeighboursOrFailWhole) {
    // A blue square's left edge (x = 8) under one-row kernels in sRGB: a
    // kernel taking the left neighbour moves the edge right, one taking
    // the right neighbour moves it left (the kernel is turned, as SVG says).
    const auto draw = [](const std::string& attributes) {
        return Draw(
            "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20' "
            "color-interpolation-filters='sRGB'><feConvolveMatrix " +
            attributes + "/></filter><rect x='8' y='4' width='8' height='12' fill='blue' filter='url(#f)'/>");
    };
    const auto left = draw("order='3 1' kernelMatrix='0 0 1'");
    EXPECT_EQ(At(left, 8, 10), Clear);
    EXPECT_EQ(At(left, 9, 10), Blue);
    const auto right = draw("order='3 1' kernelMatrix='1 0 0'");
    EXPECT_EQ(At(right, 7, 10), Blue);
    const auto average = draw("order='3 1' kernelMatrix='1 1 1'");
    EXPECT_TRUE(Near(At(average, 7, 10), {0, 0, 255, 85})) << Show(At(average, 7, 10));
    // Bias lifts alpha, and the premultiplied colours by the bias times that
    // alpha (before it is cut to 1): the square's black channels rise to
    // 0.5 x 1.5, and the transparent pixels beside it turn half-clear grey;
    // preserveAlpha keeps the alpha and works on straight colour.
    const auto biased = draw("kernelMatrix='0 0 0 0 1 0 0 0 0' bias='0.5'");
    EXPECT_TRUE(Near(At(biased, 10, 10), {191, 191, 255, 255})) << Show(At(biased, 10, 10));
    EXPECT_TRUE(Near(At(biased, 2, 10), {128, 128, 128, 128})) << Show(At(biased, 2, 10));
    // Weights that cancel out divide by one: the even inside goes clear
    // and only the edges show.
    const auto cancelled = draw("kernelMatrix='0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 -0.8'");
    EXPECT_EQ(At(cancelled, 12, 10), Clear);
    EXPECT_NE(At(cancelled, 8, 4), Clear);
    const auto kept = draw("kernelMatrix='0 0 0 0 0.5 0 0 0 0' divisor='1' preserveAlpha='true'");
    EXPECT_TRUE(Near(At(kept, 10, 10), {0, 0, 128, 255})) << Show(At(kept, 10, 10));
    // Wrapped edges bring the far side in; without edges nothing comes in.
    EXPECT_TRUE(Near(At(draw("order='3 1' kernelMatrix='1 0 0' edgeMode='wrap'"), 19, 10), Clear));
    // Kernels that do not fit their order or target, and a divisor of
    // zero, are errors: nothing is drawn.
    for (const char* bad :
         {"order='0' kernelMatrix='1'", "kernelMatrix='1 1'", "order='3 -1' kernelMatrix='1 1 1'",
          "order='3 1' kernelMatrix='1 1 1' targetX='3'", "kernelMatrix=''",
          "order='3 1' kernelMatrix='1 1 1' edgeMode='mirror'", "order='3 1' kernelMatrix='1 1 1' divisor='0'"})
        EXPECT_EQ(At(draw(bad), 12, 10), Clear) << bad;
}

TEST(SvgRenderFidelityTest, PrimitivesDrawOnlyInsideTheirSubregion) {
    // A flood over the whole filter region (the 20 × 20 document) cut to
    // its subregion: the sides it gives in user units or percentages of the
    // view box, the others the region's.
    const struct {
        const char* subregion;
        uint32_t inside, outside;
    } cases[] = {
        {"x='5' width='10'", 12, 16}, {"x='5' width='50%'", 14, 16}, {"width='25%'", 4, 6},
        {"x='15'", 17, 13},           {"x='5' width='0'", 99, 10},  // nothing at all
    };
    for (const auto& c : cases) {
        const auto image = Draw(
            "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
            "<feFlood flood-color='blue' " +
            std::string(c.subregion) + "/></filter><rect width='20' height='20' fill='red' filter='url(#f)'/>");
        if (c.inside < 20) {
            EXPECT_EQ(At(image, c.inside, 10), Blue) << c.subregion;
        }
        EXPECT_EQ(At(image, c.outside, 10), Clear) << c.subregion;
    }
    // feTile repeats its input's subregion: a 10-pixel tile whose left
    // half is blue gives a blue stripe every 10 pixels.
    const auto tiled = Draw(
        "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
        "<feFlood flood-color='blue' x='0' width='5' result='stripe'/><feOffset in='stripe' dx='0' x='0' "
        "width='10' result='tile'/><feTile in='tile'/></filter>"
        "<rect width='20' height='20' fill='red' filter='url(#f)'/>");
    for (const uint32_t x : {2u, 12u}) EXPECT_EQ(At(tiled, x, 10), Blue) << x;
    for (const uint32_t x : {7u, 17u}) EXPECT_EQ(At(tiled, x, 10), Clear) << x;
    // An offset without a subregion passes its input's on: the tile is the
    // flood's 10 pixels, of which the shifted flood fills the right half.
    const auto inherited = Draw(
        "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
        "<feFlood flood-color='blue' x='0' width='10'/><feOffset dx='5'/><feTile/></filter>"
        "<rect width='20' height='20' fill='red' filter='url(#f)'/>");
    for (const uint32_t x : {7u, 17u}) EXPECT_EQ(At(inherited, x, 10), Blue) << x;
    for (const uint32_t x : {2u, 12u}) EXPECT_EQ(At(inherited, x, 10), Clear) << x;
    // The cut applies to the primitive's result, which later ones read.
    const auto chained = Draw(
        "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
        "<feFlood flood-color='blue' x='0' width='10' result='half'/><feOffset in='half' dx='5'/></filter>"
        "<rect width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(At(chained, 3, 10), Clear);
    EXPECT_EQ(At(chained, 12, 10), Blue);
    EXPECT_EQ(At(chained, 16, 10), Clear);
}

TEST(SvgRenderFidelityTest, LengthsDashesAndRadiiFollowTheirValueRules) {
    // Absolute units are pixels at 96 to the inch: 2.6458 mm is 10 pixels.
    const auto mm = Draw("<rect width='2.6458mm' height='20' fill='blue'/>");
    EXPECT_EQ(At(mm, 9, 5), Blue);
    EXPECT_EQ(At(mm, 10, 5), Clear);
    // A number property takes no unit: the miter limit stays at 4 and a
    // right-angle corner is mitred, not bevelled (0.3 mm would be 1.13).
    const auto miter =
        Draw("<path d='M4 16 V4 H16' fill='none' stroke='blue' stroke-width='4' stroke-miterlimit='0.3mm'/>");
    EXPECT_EQ(At(miter, 2, 2), Blue);
    // An ellipse with one radius takes it for both; a zero radius draws
    // nothing.
    EXPECT_EQ(At(Draw("<ellipse cx='10' cy='10' ry='8' fill='blue'/>"), 10, 4), Blue);
    EXPECT_EQ(At(Draw("<ellipse cx='10' cy='10' rx='8' fill='blue'/>"), 4, 10), Blue);
    EXPECT_EQ(At(Draw("<ellipse cx='10' cy='10' rx='8' ry='0' fill='blue'/>"), 10, 10), Clear);
    // Dashes with a negative length or nothing to add up to draw solid.
    for (const char* dashes : {"4 4 -4", "0 0", "4 4"}) {
        const auto line =
            Draw("<path d='M0 10 H20' stroke='blue' stroke-width='4' stroke-dasharray='" + std::string(dashes) + "'/>");
        const bool solid = std::string(dashes) != "4 4";
        EXPECT_EQ(At(line, 6, 10), solid ? Blue : Clear) << dashes;
        EXPECT_EQ(At(line, 2, 10), Blue) << dashes;
    }
}

TEST(SvgRenderFidelityTest, UsedContentInheritsFromTheUseAndTakesItsContextPaints) {
    // The referenced rect sits in a red group; drawn by a use it inherits
    // from the use, and what it sets itself stays its own.
    const struct {
        const char* rect;
        const char* use;
        Pixel expected;
    } cases[] = {
        {"", "fill='green'", Green},
        {"fill='inherit'", "fill='green'", Green},
        {"fill-opacity='1'", "fill='blue' fill-opacity='0'", Blue},
        {"fill='blue'", "fill='green'", Blue},
        {"fill='context-stroke'", "fill='green' stroke='blue'", Blue},
        {"fill='context-fill'", "fill='green'", Green},
        {"fill='context-fill'", "", Black},
        // currentColor is the colour where the content is drawn: the use's
        // (from its attribute, its style or a group around it), unless the
        // content sets its own.
        {"fill='currentColor'", "color='green'", Green},
        {"fill='currentColor'", "style='color: blue'", Blue},
        {"fill='currentColor' color='blue'", "color='green'", Blue},
        {"fill='url(#missing) currentColor'", "color='green'", Green},
        {"stroke='currentColor' stroke-width='40'", "fill='none' color='blue'", Blue},
        {"fill='currentColor'", "", Black},
    };
    for (const auto& c : cases) {
        const auto image = Draw("<defs><g fill='red' color='red'><rect id='r' width='20' height='20' " +
                                std::string(c.rect) + "/></g></defs><use href='#r' " + c.use + "/>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.expected))
            << c.rect << " / " << c.use << " gave " << Show(At(image, 10, 10));
    }
    // A group drawn in place keeps its own inheritance; its instance
    // through a nested use takes the outer use's fill.
    const auto image = Draw(
        "<g id='g' fill='red'><g id='inner'><rect width='10' height='20'/></g></g>"
        "<g fill='green'><use href='#inner' x='10'/></g>");
    EXPECT_TRUE(Near(At(image, 5, 10), {255, 0, 0, 255})) << Show(At(image, 5, 10));
    EXPECT_TRUE(Near(At(image, 15, 10), Green)) << Show(At(image, 15, 10));
    const auto twice = Draw(
        "<defs><rect id='r' width='20' height='20'/><use id='u' href='#r'/></defs>"
        "<use href='#u' fill='green'/>");
    EXPECT_TRUE(Near(At(twice, 10, 10), Green)) << Show(At(twice, 10, 10));
    // A fill of currentColor inherited from a group inside the instance
    // takes the colour its own element has there: the group's, or the
    // nested use's around it.
    const auto inherited = Draw(
        "<defs><g id='g' fill='currentColor'><rect width='10' height='20'/><rect x='10' width='10' height='20' "
        "color='blue'/></g><use id='u' href='#g'/></defs><g color='green'><use href='#u'/></g>");
    EXPECT_TRUE(Near(At(inherited, 5, 10), Green)) << Show(At(inherited, 5, 10));
    EXPECT_TRUE(Near(At(inherited, 15, 10), Blue)) << Show(At(inherited, 15, 10));
    // A paint server taken as a context paint spans the use's box, not the
    // shape's: a hard blue-to-green step at the middle of the two bars the
    // use draws, in fill and stroke alike.
    const std::string gradient =
        "<linearGradient id='lg'><stop offset='0.5' stop-color='blue'/><stop offset='0.5' "
        "stop-color='#008000'/></linearGradient>";
    for (const char* paint : {"fill='context-fill' stroke='none'", "fill='none' stroke='context-stroke'"}) {
        const auto bars = Draw(gradient + "<defs><g id='g'><rect x='1' y='1' width='6' height='18' " + paint +
                               " stroke-width='2'/><rect x='13' y='1' width='6' height='18' " + paint +
                               " stroke-width='2'/></g></defs><use href='#g' fill='url(#lg)' stroke='url(#lg)'/>");
        EXPECT_TRUE(Near(At(bars, 1, 10), Blue)) << paint << Show(At(bars, 1, 10));
        EXPECT_TRUE(Near(At(bars, 6, 10), Blue)) << paint << Show(At(bars, 6, 10));
        EXPECT_TRUE(Near(At(bars, 13, 10), Green)) << paint << Show(At(bars, 13, 10));
        EXPECT_TRUE(Near(At(bars, 18, 10), Green)) << paint << Show(At(bars, 18, 10));
    }
}

TEST(SvgRenderFidelityTest, MarkerContentTakesThePaintsOfItsShape) {
    for (const auto& [paint, expected] : {std::pair{"context-stroke", Blue}, std::pair{"context-fill", Green}}) {
        const auto image = Draw(
            "<marker id='m' markerUnits='userSpaceOnUse' markerWidth='6' markerHeight='6' refX='3' refY='3'>"
            "<rect width='6' height='6' fill='" +
            std::string(paint) +
            "'/></marker>"
            "<path d='M 5 10 H 15' fill='green' stroke='blue' marker-end='url(#m)'/>");
        EXPECT_TRUE(Near(At(image, 17, 12), expected)) << paint << " gave " << Show(At(image, 17, 12));
    }
    // Content beyond a marker's 2 × 2 viewport is cut unless its overflow
    // is visible or auto, or inherits the document's visible.
    for (const auto& [overflow, expected] :
         {std::pair{"", Clear}, std::pair{"hidden", Clear}, std::pair{"visible", Green}, std::pair{"auto", Green},
          std::pair{"inherit", Green}}) {
        const auto image =
            Draw("<marker id='m' markerUnits='userSpaceOnUse' markerWidth='2' markerHeight='2' overflow='" +
                 std::string(overflow) +
                 "'><rect width='10' height='10' fill='green'/></marker>"
                 "<path d='M 5 5 H 15' stroke='blue' stroke-width='0.5' marker-start='url(#m)'/>");
        EXPECT_EQ(At(image, 6, 6), Green) << overflow;
        EXPECT_EQ(At(image, 10, 10), expected) << overflow;
    }
}

TEST(SvgRenderFidelityTest, PrimitiveLengthsMayBeFractionsOfTheBox) {
    // A 10 × 20 rect at x = 4 in a region over the whole view box: the
    // offset is half its width, the flood covers the box's right half.
    const std::string filter =
        "<filter id='f' primitiveUnits='objectBoundingBox' filterUnits='userSpaceOnUse' x='0' y='0' width='20' "
        "height='20'>";
    const std::string rect = "<rect x='4' width='10' height='20' fill='green' filter='url(#f)'/>";
    const auto offset = Draw(filter + "<feOffset dx='0.5'/></filter>" + rect);
    EXPECT_TRUE(Near(At(offset, 6, 10), Clear)) << Show(At(offset, 6, 10));
    EXPECT_TRUE(Near(At(offset, 16, 10), Green)) << Show(At(offset, 16, 10));
    for (const char* x : {"0.5", "50%"}) {
        const auto flood = Draw(filter + "<feFlood flood-color='blue' x='" + x + "' width='0.5'/></filter>" + rect);
        EXPECT_TRUE(Near(At(flood, 7, 10), Clear)) << x << " gave " << Show(At(flood, 7, 10));
        EXPECT_TRUE(Near(At(flood, 11, 10), Blue)) << x << " gave " << Show(At(flood, 11, 10));
        EXPECT_TRUE(Near(At(flood, 15, 10), Clear)) << x << " gave " << Show(At(flood, 15, 10));
    }
    // A side the subregion leaves out is the box's, not the region's: the
    // flood starts at the rect's left edge.
    const auto sided = Draw(filter + "<feFlood flood-color='blue' width='0.5'/></filter>" + rect);
    EXPECT_TRUE(Near(At(sided, 2, 10), Clear)) << Show(At(sided, 2, 10));
    EXPECT_TRUE(Near(At(sided, 6, 10), Blue)) << Show(At(sided, 6, 10));
    EXPECT_TRUE(Near(At(sided, 11, 10), Clear)) << Show(At(sided, 11, 10));
    // A point light keeps its position in user units: at (1, 1, 1) it
    // grazes the far corner of the flat rect, where a light placed by the
    // box's fractions would stand high above it.
    const auto lit = Draw(
        "<filter id='f' primitiveUnits='objectBoundingBox' x='0' y='0' width='1' height='1' "
        "color-interpolation-filters='sRGB'><feDiffuseLighting surfaceScale='0'><fePointLight x='1' y='1' "
        "z='1'/></feDiffuseLighting></filter><rect width='20' height='20' filter='url(#f)'/>");
    EXPECT_LT(At(lit, 18, 18)[0], 20) << Show(At(lit, 18, 18));
    EXPECT_GT(At(lit, 1, 1)[0], 100) << Show(At(lit, 1, 1));
}

TEST(SvgRenderFidelityTest, FiltersOnTurnedElementsWorkAlongTheLayersAxes) {
    // rotate(90) carries the 4 × 12 rect at (2, -14) onto x 2..14, y 2..6.
    const std::string wide = "<filter id='f' filterUnits='userSpaceOnUse' x='-20' y='-20' width='40' height='40'>";
    const std::string turned =
        "<rect x='2' y='-14' width='4' height='12' fill='green' transform='rotate(90)' "
        "filter='url(#f)'/>";
    // An offset moves along the layer's axes, scaled as the matrix scales
    // them: dx moves right, where the turned user axis points down.
    const auto shifted = Draw(wide + "<feOffset dx='4'/></filter>" + turned);
    EXPECT_TRUE(Near(At(shifted, 16, 4), Green)) << Show(At(shifted, 16, 4));
    EXPECT_TRUE(Near(At(shifted, 4, 4), Clear)) << Show(At(shifted, 4, 4));
    EXPECT_TRUE(Near(At(shifted, 8, 8), Clear)) << Show(At(shifted, 8, 8));
    // Bounding-box units are fractions of the box in user units: the
    // region's upper half of the turned rect is its right half on screen.
    const auto half = Draw(
        "<filter id='f' x='0' y='0' width='1' height='0.5'><feOffset/></filter>"
        "<rect x='2' y='-14' width='4' height='12' fill='green' transform='rotate(90)' filter='url(#f)'/>");
    for (const uint32_t y : {3u, 5u}) {
        EXPECT_TRUE(Near(At(half, 4, y), Clear)) << y << " gave " << Show(At(half, 4, y));
        EXPECT_TRUE(Near(At(half, 11, y), Green)) << y << " gave " << Show(At(half, 11, y));
    }
    // What lies beyond the canvas is drawn for the filter: an offset brings
    // a rect from left of the view box into it.
    const auto brought =
        Draw(wide + "<feOffset dx='12'/></filter><rect x='-10' width='8' height='20' fill='green' filter='url(#f)'/>");
    EXPECT_TRUE(Near(At(brought, 5, 10), Green)) << Show(At(brought, 5, 10));
    EXPECT_TRUE(Near(At(brought, 12, 10), Clear)) << Show(At(brought, 12, 10));
    // From right of and below it, and through a turned element, whose
    // offset runs along the layer's axes.
    const std::string wider = "<filter id='f' filterUnits='userSpaceOnUse' x='-40' y='-40' width='80' height='80'>";
    const auto fromRight = Draw(wider +
                                "<feOffset dx='-12' dy='-10'/></filter><rect x='22' y='24' width='8' height='4' "
                                "fill='green' filter='url(#f)'/>");
    EXPECT_TRUE(Near(At(fromRight, 14, 15), Green)) << Show(At(fromRight, 14, 15));
    EXPECT_TRUE(Near(At(fromRight, 8, 15), Clear)) << Show(At(fromRight, 8, 15));
    const auto turnedIn = Draw(wider +
                               "<feOffset dx='-12'/></filter><rect x='2' y='-30' width='4' height='6' fill='green' "
                               "transform='rotate(90)' filter='url(#f)'/>");
    EXPECT_TRUE(Near(At(turnedIn, 14, 4), Green)) << Show(At(turnedIn, 14, 4));
    EXPECT_TRUE(Near(At(turnedIn, 4, 4), Clear)) << Show(At(turnedIn, 4, 4));
    // Noise lies along the layer's axes too: turning the element leaves it
    // where it was.
    const std::string noise =
        "<filter id='f' filterUnits='userSpaceOnUse' x='-40' y='-40' width='80' height='80'>"
        "<feTurbulence baseFrequency='0.2'/></filter>";
    const auto plain = Draw(noise + "<rect width='20' height='20' filter='url(#f)'/>");
    const auto quarter = Draw(noise + "<rect y='-20' width='20' height='20' transform='rotate(90)' filter='url(#f)'/>");
    for (const auto& [x, y] : {std::pair{3u, 5u}, {10u, 10u}, {16u, 4u}, {6u, 17u}})
        EXPECT_TRUE(Near(At(quarter, x, y), At(plain, x, y)))
            << x << ", " << y << ": " << Show(At(quarter, x, y)) << " against " << Show(At(plain, x, y));
}

TEST(SvgRenderFidelityTest, FiltersOnEmptyGroupsDrawWhenTheirRegionNeedsNoBox) {
    const struct {
        const char* units;
        Pixel inside;
    } cases[] = {
        {"filterUnits='userSpaceOnUse'", Blue},
        {"", Clear},  // a region of the empty box has nothing to cover
        {"filterUnits='userSpaceOnUse' primitiveUnits='objectBoundingBox'", Clear},
    };
    for (const auto& c : cases) {
        const auto image = Draw("<filter id='f' " + std::string(c.units) +
                                " x='5' y='5' width='10' height='10'><feFlood flood-color='blue'/></filter>"
                                "<g filter='url(#f)'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.inside)) << c.units << " gave " << Show(At(image, 10, 10));
        EXPECT_TRUE(Near(At(image, 2, 10), Clear)) << c.units << " gave " << Show(At(image, 2, 10));
    }
}

TEST(SvgRenderFidelityTest, FiltersTakeWhatTheyLackFromTheFilterTheyLinkTo) {
    // The base floods its region blue; the region sits in user units on
    // the left half.
    const std::string base =
        "<filter id='base' filterUnits='userSpaceOnUse' x='0' y='0' width='10' height='20'>"
        "<feFlood flood-color='blue'/></filter>";
    const struct {
        const char* filters;
        Pixel left, right;
    } cases[] = {
        // Region and primitives through a chain of two links.
        {"<filter id='mid' xlink:href='#base'/><filter id='f' xlink:href='#mid'/>", Blue, Clear},
        // Its own width wins; its own primitives replace the linked ones.
        {"<filter id='f' width='20' xlink:href='#base'/>", Blue, Blue},
        {"<filter id='f' xlink:href='#base'><feFlood flood-color='#008000'/></filter>", Green, Clear},
        // href is read before xlink:href.
        {"<filter id='g'/><filter id='f' href='#base' xlink:href='#g'/>", Blue, Clear},
        // A cycle ends the chain: what was gathered before it stands.
        {"<filter id='f' xlink:href='#loop' width='20'><feFlood flood-color='#008000'/></filter>"
         "<filter id='loop' xlink:href='#f' filterUnits='userSpaceOnUse' x='0' y='0' height='20'/>",
         Green, Green},
    };
    for (const auto& c : cases) {
        const auto image = Draw(base + c.filters + "<rect width='20' height='20' fill='red' filter='url(#f)'/>",
                                " xmlns:xlink='http://www.w3.org/1999/xlink'");
        EXPECT_EQ(At(image, 5, 10), c.left) << c.filters;
        EXPECT_EQ(At(image, 15, 10), c.right) << c.filters;
    }
}

TEST(SvgRenderFidelityTest, StrokesTakeTheShapeOfUnevenTransforms) {
    // A 4-wide vertical bar at x = 3, stretched twice along x, covers 2 to
    // 10; under a skew a horizontal bar keeps its height, 2 to 6.
    const auto stretched =
        Draw("<line x1='3' y1='0' x2='3' y2='20' stroke='green' stroke-width='4' transform='scale(2 1)'/>");
    EXPECT_EQ(At(stretched, 9, 10), Green);
    EXPECT_EQ(At(stretched, 11, 10), Clear);
    const auto skewed =
        Draw("<line x1='0' y1='4' x2='10' y2='4' stroke='green' stroke-width='4' transform='skewX(45)'/>");
    EXPECT_EQ(At(skewed, 8, 5), Green);
    EXPECT_EQ(At(skewed, 8, 7), Clear);
}

TEST(SvgRenderFidelityTest, FiltersRunBeforeOpacityAndNeedABoxWithArea) {
    // The transfer makes every pixel opaque; the half opacity comes after.
    const auto faded = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feComponentTransfer><feFuncA type='table' "
        "tableValues='1 1'/></feComponentTransfer></filter>"
        "<rect width='20' height='20' fill='blue' opacity='0.5' filter='url(#f)'/>");
    EXPECT_TRUE(Near(At(faded, 10, 10), {0, 0, 255, 128})) << Show(At(faded, 10, 10));
    // A vertical line has a box without width: its region in bounding-box
    // units has no area, and nothing of the line shows.
    const auto line = Draw(
        "<filter id='f'><feFlood flood-color='blue'/></filter>"
        "<line x1='10' y1='0' x2='10' y2='20' stroke='green' stroke-width='4' filter='url(#f)'/>");
    EXPECT_EQ(At(line, 10, 10), Clear);
}

TEST(SvgRenderFidelityTest, FilterListsRunEachFilterOnTheResultOfTheOneBefore) {
    // The flood fills the rect's box; the offset then moves it right, cut to
    // the offset's own region (the box and a tenth around it).
    const std::string defs =
        "<filter id='flood' x='0' y='0' width='1' height='1'><feFlood flood-color='blue'/></filter>"
        "<filter id='shift'><feOffset dx='5'/></filter>";
    const auto rect = [&](const std::string& filter) {
        return Draw(defs + "<rect width='10' height='10' fill='green' filter='" + filter + "'/>");
    };
    const struct {
        std::string filter;
        Pixel left, middle, right;
    } cases[] = {
        {"url(#flood) url(#shift)", Clear, Blue, Clear},
        {"url(#shift) url(#flood)", Blue, Blue, Clear},
        // A url that names nothing is passed over.
        {"url(#missing) url(#flood)", Blue, Blue, Clear},
        // A function that does not read drops the whole value.
        {"url(#flood) blur(-1)", Green, Green, Clear},
        {"url(#flood) opacity(0)", Clear, Clear, Clear},
    };
    for (const auto& c : cases) {
        const auto image = rect(c.filter);
        EXPECT_TRUE(Near(At(image, 2, 5), c.left)) << c.filter << " " << Show(At(image, 2, 5));
        EXPECT_TRUE(Near(At(image, 7, 5), c.middle)) << c.filter << " " << Show(At(image, 7, 5));
        EXPECT_TRUE(Near(At(image, 12, 5), c.right)) << c.filter << " " << Show(At(image, 12, 5));
    }
}

TEST(SvgRenderFidelityTest, DisplacementMapsMoveEachPixelByTheChannelOfTheMap) {
    // Green left half, blue right half; a map of red 64 moves everything
    // left by scale × (red − ½): 4.5 pixels with the map in linear light,
    // 2.5 in sRGB. Uncovered pixels at the right come from outside the
    // region and stay clear; the shift along y moves no column.
    const struct {
        const char* space;
        uint32_t lastGreen, firstBlue, lastClear;
    } cases[] = {{"linearRGB", 13, 16, 3}, {"sRGB", 11, 14, 1}};
    for (const auto& c : cases) {
        const auto image = Draw(
            "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20' "
            "color-interpolation-filters='" +
            std::string(c.space) +
            "'><feFlood flood-color='rgb(64,128,0)' result='map'/>"
            "<feDisplacementMap in='SourceGraphic' in2='map' scale='10' xChannelSelector='R' "
            "yChannelSelector='G'/></filter>"
            "<g filter='url(#f)'><rect width='10' height='20' fill='green'/>"
            "<rect x='10' width='10' height='20' fill='blue'/></g>");
        EXPECT_TRUE(Near(At(image, c.lastClear, 10), Clear)) << c.space << " gave " << Show(At(image, c.lastClear, 10));
        EXPECT_TRUE(Near(At(image, c.lastClear + 3, 10), Green)) << c.space;
        EXPECT_TRUE(Near(At(image, c.lastGreen, 10), Green)) << c.space << " gave " << Show(At(image, c.lastGreen, 10));
        EXPECT_TRUE(Near(At(image, c.firstBlue, 10), Blue)) << c.space << " gave " << Show(At(image, c.firstBlue, 10));
        EXPECT_TRUE(Near(At(image, 10, 8), At(image, 10, 12))) << c.space;
    }
    // Without a scale nothing moves.
    const auto still = Draw(
        "<filter id='f'><feDisplacementMap in='SourceGraphic' in2='SourceGraphic'/></filter>"
        "<rect width='10' height='20' fill='green' filter='url(#f)'/>");
    EXPECT_TRUE(Near(At(still, 9, 10), Green)) << Show(At(still, 9, 10));
    EXPECT_TRUE(Near(At(still, 11, 10), Clear)) << Show(At(still, 11, 10));
}

}  // namespace
}  // namespace zamo::test
