/*
 * Pins down the markup the SVG exporter writes: whole strings for small documents, telling
 * fragments for longer ones, and at the end a pixel comparison with an independent renderer.
 * Helpers build layers, free paths and scene shapes, and Export runs the exporter on a fixed 2 by
 * 1 canvas. The number of written objects comes back through a reference that tests reuse from
 * call to call, so a check on it refers to the latest export that was given it. The final test
 * calls the exporter directly because it needs a larger canvas.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Base64.h"
#include "core/Errors.h"
#include "engine/SvgExporter.h"
#include "engine/VectorShapeRasterizer.h"
#include "io/png/PngCodec.h"
#include "svg/SvgSceneSupport.h"

namespace zamo {
namespace {

// The opening tag for a 2 by 1 canvas, shared by both profiles compared against it. Editable
// output goes on with a newline and indentation, Optimized output follows it directly.
constexpr const char* Root =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"2\" "
    "height=\"1\" viewBox=\"0 0 2 1\">";

std::shared_ptr<Layer> VectorLayer(std::string name, std::vector<VectorShape> shapes, bool visible = true) {
    auto layer = Layer::NewVector(std::move(name), 2, 1);
    layer->Visible = visible;
    std::get<VectorData>(layer->Data).Shapes = std::move(shapes);
    return layer;
}

// These values explain the attributes expected below: no fill gives fill="none", opaque red gives
// #FF0000 and the stroke gives a width of 2. Tests override single fields where they need
// something else.
FreePathShape Path(std::vector<PointF> points, bool closed = false) {
    FreePathShape p;
    p.Pts = std::move(points);
    p.Closed = closed;
    p.Fill = false;
    p.Stroke = 2;
    p.Color = {255, 0, 0, 255};
    return p;
}

// The guid text must be valid, since the parse result is dereferenced unchecked. Its first eight
// digits matter to the identifier test, where they become the prefix of the exported ids. The box
// runs to 10 by 10, so a viewBox of that size is placed at scale 1.
SvgShape Scene(const std::string& markup, const std::string& guid) {
    SvgShape s;
    s.ShapeId = *Guid::Parse(guid);
    s.Svg = markup;
    bool isScene = false;
    std::optional<std::string> identity;
    s.Scene = svg::SvgSceneSupport::BuildPayloadAndIdentity(markup, isScene, identity);
    s.SceneIdentity = identity;
    s.X2 = 10;
    s.Y2 = 10;
    return s;
}

// Leaving out the composite passes an empty span, and then no picture is embedded even if there is
// no vector content.
std::string Export(const LayerList& layers, SvgExportProfile profile, int32_t& count,
                   std::span<const uint8_t> composite = {}) {
    return SvgExporter::Build(layers, 2, 1, composite, profile, count);
}

TEST(SvgExporterTest, WithoutVectorContentTheCompositeIsEmbedded) {
    // One opaque red pixel and one blue pixel with alpha 128. The expected data is made with the
    // same PNG encoder, so the test fixes how the picture is embedded, not the bytes of the PNG.
    const std::vector<uint8_t> composite{255, 0, 0, 255, 0, 0, 255, 128};
    const std::string image = "<image x=\"0\" y=\"0\" width=\"2\" height=\"1\" xlink:href=\"data:image/png;base64," +
                              Base64Encode(PngCodec::EncodeWithOptions(composite, 2, 1, nullptr)) + "\"/>";
    const LayerList raster{Layer::NewBlank("Background", 2, 1)};
    // Starts at -1 so that the 0 expected below proves the exporter has set it.
    int32_t count = -1;
    EXPECT_EQ(Export(raster, SvgExportProfile::Editable, count, composite),
              std::string(Root) + "\n  " + image + "\n</svg>\n");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Export(raster, SvgExportProfile::Optimized, count, composite), std::string(Root) + image + "</svg>");
    EXPECT_EQ(Export(raster, SvgExportProfile::Editable, count), std::string(Root) + "\n</svg>\n");
    // A layer of template shapes keeps its empty group; the image follows.
    const LayerList rectangles{VectorLayer("R", {RectShape{}})};
    EXPECT_EQ(Export(rectangles, SvgExportProfile::Editable, count, composite),
              std::string(Root) + "\n  <g id=\"layer-0\" data-name=\"R\">\n  </g>\n  " + image + "\n</svg>\n");
    // Neither the empty group nor the embedded composite counts as a written object.
    EXPECT_EQ(count, 0);
}

TEST(SvgExporterTest, FreePathsAndLayerGroups) {
    const FreePathShape triangle = Path({{0, 0}, {10, 0}, {10, 5}}, true);
    // The NaN in the second point makes the exporter drop that point, so the path is expected as
    // "M 0 0 L 2 2" and still counts.
    FreePathShape faded = Path({{0, 0}, {1, NAN}, {2, 2}});
    faded.Opacity = 0.25f;
    // One point is left without a line to draw. The path is omitted and not counted, but its layer
    // keeps a group.
    FreePathShape single = Path({{0, 0}});
    // Group ids use the position in the whole list, so the hidden layer and the raster layer take
    // up 0 and 1 and the written groups start at layer-2. An empty name yields no data-name
    // attribute, and the last name checks the escaping of & and quotes. The count of 2 comes from
    // the triangle and the faded path of the last layer.
    const LayerList layers{VectorLayer("hidden", {triangle}, false), Layer::NewBlank("bg", 2, 1),
                           VectorLayer("", {single}), VectorLayer("A&B \"x\"", {triangle, faded})};
    int32_t count = 0;
    EXPECT_EQ(Export(layers, SvgExportProfile::Editable, count),
              std::string(Root) +
                  "\n  <g id=\"layer-2\">\n  </g>\n"
                  "  <g id=\"layer-3\" data-name=\"A&amp;B &quot;x&quot;\">\n"
                  "    <path d=\"M 0 0 L 10 0 L 10 5 Z\" fill=\"none\" stroke=\"#FF0000\" stroke-width=\"2\" "
                  "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n"
                  "    <path d=\"M 0 0 L 2 2\" fill=\"none\" stroke=\"#FF0000\" stroke-width=\"2\" "
                  "stroke-linejoin=\"round\" stroke-linecap=\"round\" opacity=\"0.25\"/>\n"
                  "  </g>\n</svg>\n");
    EXPECT_EQ(count, 2);

    // A fill with alpha 0 is written with eight digits, an opaque one with six. An opacity of -1
    // is clamped to 0, and NaN is treated as opaque. An angle of 0.0000005 is too small to earn a
    // transform, while half of pi becomes 90 degrees about the centre of the points' box: (0,0) to
    // (10,20) gives (5,10).
    const struct {
        float Opacity;
        float Angle;
        Rgba Fill;
        const char* Expected;
    } cases[] = {
        {1, 0, {0, 0, 0, 0}, "<path d=\"M 0 0 L 10 20\" fill=\"#00000000\" stroke"},
        {-1, 0, {1, 2, 3, 255}, "fill=\"#010203\" stroke"},
        {-1, 0, {1, 2, 3, 255}, "opacity=\"0\"/>"},
        {NAN, 0.0000005f, {1, 2, 3, 255}, "<path d=\"M 0 0 L 10 20\" fill=\"#010203\" stroke"},
        {1, 3.14159265f / 2, {1, 2, 3, 255}, "<path transform=\"rotate(90 5 10)\" d=\"M 0 0 L 10 20\""},
    };
    for (const auto& c : cases) {
        FreePathShape p = Path({{0, 0}, {10, 20}});
        p.Fill = true;
        p.FillColor = c.Fill;
        p.Opacity = c.Opacity;
        p.Angle = c.Angle;
        const std::string out = Export({VectorLayer("L", {p})}, SvgExportProfile::Optimized, count);
        EXPECT_NE(out.find(c.Expected), std::string::npos) << c.Expected << "\n" << out;
        // The attribute is expected for opacities below 1. NaN needs its own term, because NaN >=
        // 1 is false and the first term alone would expect an attribute for it.
        EXPECT_EQ(out.find("opacity=") != std::string::npos, !(c.Opacity >= 1) && !std::isnan(c.Opacity)) << out;
    }
}

TEST(SvgExporterTest, SceneIdentifiersArePrefixedPerShapeAndTheirReferencesFollow) {
    const std::string markup =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><defs><linearGradient id=\"grad\">"
        "<stop offset=\"0\" stop-color=\"#00FF00\"/></linearGradient></defs>"
        "<rect width=\"10\" height=\"10\" fill=\"url(#grad)\" stroke=\"#00FF00\"/></svg>";
    // Both guids begin with the same eight digits, which forces a collision: the first scene gets
    // the prefix s1a2b3c4d-, the second s1a2b3c4d-2-. Without the extra number the two gradients
    // would share one id in the file.
    const LayerList layers{VectorLayer("L", {Scene(markup, "1a2b3c4d-0000-4000-8000-000000000001"),
                                             Scene(markup, "1a2b3c4d-ffff-4000-8000-000000000002")})};
    int32_t count = 0;
    const std::string out = Export(layers, SvgExportProfile::Editable, count);
    EXPECT_EQ(count, 2);
    for (const char* expected : {"id=\"s1a2b3c4d-grad\"", "url(#s1a2b3c4d-grad)", "id=\"s1a2b3c4d-2-grad\"",
                                 "url(#s1a2b3c4d-2-grad)", "<g transform=\"translate(0 0) scale(1 1)\">"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    // The stroke colour also starts with #, so a careless rename would turn it into a reference.
    EXPECT_EQ(out.find("#s1a2b3c4d-00FF00"), std::string::npos) << out;
    EXPECT_EQ(out.find("url(#grad)"), std::string::npos) << out;

    // Only local references are renamed, and only to identifiers declared;
    // an attribute whose name ends in "id" (marker-mid) is no identifier.
    const struct {
        const char* Markup;
        const char* Renamed;
    } renames[] = {
        {R"m(<a id="x" href="#x" b="a#x" c="#y" d="url( #x )" e="url(#x1)"/>)m",
         R"m(<a id="p-x" href="#p-x" b="a#x" c="#y" d="url( #p-x )" e="url(#x1)"/>)m"},
        {R"m(<rect fill="#00FF00"/>)m", R"m(<rect fill="#00FF00"/>)m"},
        {R"(<g id="A"><rect fill="#AABBCC" stroke="#A"/></g>)",
         R"(<g id="p-A"><rect fill="#AABBCC" stroke="#p-A"/></g>)"},
        {R"m(<marker id="m"/><path marker-mid="url(#m)" grid="g"/>)m",
         R"m(<marker id="p-m"/><path marker-mid="url(#p-m)" grid="g"/>)m"},
    };
    for (const auto& c : renames) EXPECT_EQ(SvgExporter::RenameSceneIdentifiers(c.Markup, "p-"), c.Renamed) << c.Markup;
}

TEST(SvgExporterTest, ScenesAndPathsArePlacedOnTheirBoxTurnedLikeTheCanvasShape) {
    int32_t count = 0;
    // A transform list applies from right to left: the viewBox origin (5,5) moves to zero, 20 by
    // 40 units shrink by 0.5 to the 10 by 20 box, the box is put at its corner, and the result
    // turns about its centre (5,10). Another order would turn or scale about the wrong point.
    SvgShape scene = Scene(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"5 5 20 40\"><rect width=\"1\" height=\"1\"/>"
        "<circle r=\"1\"/></svg>",
        "00000000-0000-4000-8000-000000000003");
    scene.X2 = 10;
    scene.Y2 = 20;
    scene.Angle = 3.14159265f / 2;
    EXPECT_NE(Export({VectorLayer("L", {scene})}, SvgExportProfile::Editable, count)
                  .find("<g transform=\"rotate(90 5 10) translate(0 0) scale(0.5 0.5) translate(-5 -5)\">"),
              std::string::npos);

    // The 20 by 20 viewBox lands on a 10 by 20 box, so the scale is uneven: 0.5 across and 1 down.
    // The non-scaling stroke keeps the shape's width of 1.5 from being distorted, and the dashes 1
    // and 2.5 are written as 0.5 and 1.25. Cap and dashes come from the markup, the width from the
    // shape.
    SvgShape path;
    path.Svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\"><path d=\"M0 0 L10 10\" stroke=\"#000\" "
        "stroke-linecap=\"square\" stroke-dasharray=\"1 2.5\"/></svg>";
    path.X2 = 10;
    path.Y2 = 20;
    path.Stroke = 1.5f;
    path.Color = {0, 0, 0, 255};
    path.Name = "p";
    const std::string out = Export({VectorLayer("L", {path})}, SvgExportProfile::Editable, count);
    EXPECT_EQ(count, 1);
    EXPECT_NE(out.find("<path transform=\"translate(0 0) scale(0.5 1)\" d=\"M 0 0 L 10 10\" fill=\"#FFFFFF\" "
                       "stroke=\"#000000\" stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\" "
                       "stroke-linejoin=\"miter\" stroke-linecap=\"square\" stroke-dasharray=\"0.5 1.25\" "
                       "data-name=\"p\"/>"),
              std::string::npos)
        << out;

    // The payload is well-formed but has no objects. The export must throw and name the shape
    // instead of writing an empty group; another exception type would escape the catch and fail
    // the test as well.
    SvgShape empty;
    empty.Scene = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"></svg>";
    empty.Name = "Logo";
    try {
        Export({VectorLayer("L", {empty})}, SvgExportProfile::Editable, count);
        ADD_FAILURE() << "an empty scene exported";
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(e.what(),
                     "The scene payload of shape 'Logo' could not be exported because it contains no objects.");
    }
}

TEST(SvgExporterTest, FlattenDrawsWhatCannotBeWrittenAsAnImageWithinTheCanvas) {
    // This markup cannot be parsed as SVG. Editable therefore drops the shape and counts 0, while
    // Flatten draws it into an embedded image and counts 1. The image covers both pixels of the
    // canvas although the box runs from 0.5 to 1.
    SvgShape broken;
    broken.Svg = "not svg at all";
    broken.X1 = 0.5f;
    broken.X2 = 1;
    broken.Y2 = 1;
    int32_t count = 0;
    EXPECT_EQ(Export({VectorLayer("L", {broken})}, SvgExportProfile::Editable, count).find("<image"),
              std::string::npos);
    EXPECT_EQ(count, 0);
    std::string out = Export({VectorLayer("L", {broken})}, SvgExportProfile::Flatten, count);
    EXPECT_EQ(count, 1);
    EXPECT_NE(out.find("    <image x=\"0\" y=\"0\" width=\"2\" height=\"1\" xlink:href=\"data:image/png;base64,"),
              std::string::npos)
        << out;
    // A box far larger than the canvas is cut to it before anything is
    // allocated; one wholly outside draws nothing.
    broken.X1 = -1e9f;
    broken.Y1 = -1e9f;
    broken.X2 = 1e9f;
    broken.Y2 = 1e9f;
    out = Export({VectorLayer("L", {broken})}, SvgExportProfile::Flatten, count);
    EXPECT_NE(out.find("<image x=\"0\" y=\"0\" width=\"2\" height=\"1\""), std::string::npos) << out;
    // With both edges at 50 the box lies to the right of the 2 pixel wide canvas, although its
    // height still spans it. Nothing is drawn and nothing is counted.
    broken.X1 = broken.X2 = 50;
    EXPECT_EQ(Export({VectorLayer("L", {broken})}, SvgExportProfile::Flatten, count).find("<image"), std::string::npos);
    EXPECT_EQ(count, 0);
}

TEST(SvgExporterTest, ProfilesParseByNameOrDisplayName) {
    // Parsing trims spaces, ignores case and accepts the full name or the full display name;
    // "Minified" alone is just the start of a display name and fails.
    const struct {
        const char* Text;
        bool Parsed;
        SvgExportProfile Profile;
    } cases[] = {
        {" optimized ", true, SvgExportProfile::Optimized},
        {"minified (smallest file)", true, SvgExportProfile::Optimized},
        {"FLATTEN", true, SvgExportProfile::Flatten},
        {"Editable (indented, re-openable)", true, SvgExportProfile::Editable},
        {"Minified", false, SvgExportProfile::Editable},
        {"  ", false, SvgExportProfile::Editable},
    };
    for (const auto& c : cases) {
        // Starts at a value that no failing row expects, so the check shows that a failed parse
        // sets Editable rather than leaving the variable alone.
        SvgExportProfile profile = SvgExportProfile::Flatten;
        EXPECT_EQ(SvgExportProfiles::TryParse(c.Text, profile), c.Parsed) << c.Text;
        EXPECT_EQ(profile, c.Profile) << c.Text;
    }
    EXPECT_EQ(SvgExportProfiles::DisplayName(SvgExportProfile::Optimized), "Minified (smallest file)");
    // A value outside the enumeration is shown as its number.
    EXPECT_EQ(SvgExportProfiles::DisplayName(static_cast<SvgExportProfile>(7)), "7");
}

// librsvg draws the exported file like the canvas draws the layers: the
// same pixels, but for anti-aliased edges, over white.
TEST(SvgExporterTest, RsvgConvertDrawsTheExportLikeOurComposite) {
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
    constexpr uint32_t W = 64, H = 48;
    auto layer = Layer::NewVector("art", W, H);
    FreePathShape zigzag = Path({{4, 40}, {16, 8}, {28, 40}, {40, 8}});
    zigzag.Stroke = 4;
    zigzag.Color = {0, 0, 200, 255};
    // An SVG path shape as the editor makes one: a plain path the canvas
    // fills and strokes with the shape's colours.
    SvgShape plain;
    plain.Svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\"><path d=\"M0 0 L20 0 L20 10 L10 20 L0 10 "
        "Z\" stroke=\"#000\"/></svg>";
    // The box is 24 by 24 at (36,4), so the 20 unit viewBox is scaled by 1.2 in both directions
    // and the shape keeps clear of the zigzag, whose points end at x = 40 near the top and whose
    // stroke is 4 wide.
    plain.X1 = 36;
    plain.Y1 = 4;
    plain.X2 = 60;
    plain.Y2 = 28;
    plain.FillColor = {230, 120, 0, 255};
    plain.Color = {0, 100, 0, 255};
    plain.Stroke = 2;
    std::get<VectorData>(layer->Data).Shapes = {zigzag, plain};
    // Fills the layer's own pixels, which then serve twice: as the composite handed to the
    // exporter and as the reference for the comparison. It has to run before both.
    VectorShapeRasterizer::Shared()->RasterizeVectorLayer(*layer);
    int32_t count = 0;
    const std::string markup = SvgExporter::Build({layer}, W, H, layer->Pixels, SvgExportProfile::Editable, count);
    // Two written objects show that the shapes went out as vectors; an embedded composite would
    // count 0 and make the comparison meaningless.
    ASSERT_EQ(count, 2);

    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zamo-svg-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the converter opens it.
    std::ofstream(folder / "art.svg") << markup;
    const std::string command =
        "rsvg-convert -f png -o '" + (folder / "art.png").string() + "' '" + (folder / "art.svg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << markup;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder / "art.png").c_str()));
    // The format must be chosen between the two read calls: the buffer size in the next line is
    // computed from it, and the second call converts to it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> theirs(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, theirs.data(), 0, nullptr));
    std::filesystem::remove_all(folder);
    // The loops below index both buffers with W and H, so a different size has to stop the test
    // here.
    ASSERT_EQ(image.width, W);
    ASSERT_EQ(image.height, H);

    // Blends a channel with straight alpha over white: value 0 at alpha 128 gives 127, and a fully
    // transparent pixel gives 255 whatever its colour bytes hold. Without this, invisible colour
    // differences would count.
    const auto over = [](const std::vector<uint8_t>& p, size_t i, int c) {
        return p[i * 4 + c] * p[i * 4 + 3] / 255.0 + 255.0 * (1 - p[i * 4 + 3] / 255.0);
    };
    // Pixels next to a colour edge in either image are excused: the two
    // anti-alias edges differently.
    const auto edge = [&](const std::vector<uint8_t>& p, size_t x, size_t y) {
        for (size_t ny = y ? y - 1 : 0; ny <= std::min<size_t>(y + 1, H - 1); ++ny)
            for (size_t nx = x ? x - 1 : 0; nx <= std::min<size_t>(x + 1, W - 1); ++nx)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(over(p, ny * W + nx, c) - over(p, y * W + x, c)) > 32) return true;
        return false;
    };
    int gross = 0, counted = 0;
    double sum = 0;
    for (size_t y = 0; y < H; ++y)
        for (size_t x = 0; x < W; ++x) {
            if (edge(layer->Pixels, x, y) || edge(theirs, x, y)) continue;
            ++counted;
            const size_t i = y * W + x;
            for (int c = 0; c < 3; ++c) {
                const double d = std::abs(over(layer->Pixels, i, c) - over(theirs, i, c));
                sum += d;
                // Counted per channel, so one wrong pixel can add up to 3.
                if (d > 48) ++gross;
            }
        }
    // Of 3072 pixels more than 1536 must remain, or excusing edges could hide a bad drawing. The
    // next limits allow 15 gross channel differences and a mean difference of 2 out of 255.
    EXPECT_GT(counted, static_cast<int>(W * H / 2));
    EXPECT_LE(gross, static_cast<int>(W * H / 200)) << markup;
    EXPECT_LE(sum / (3.0 * counted), 2.0) << markup;
}

}  // namespace
}  // namespace zamo
