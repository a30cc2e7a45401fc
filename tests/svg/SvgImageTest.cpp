// Images in SVG documents: where their bytes may come from, and how they
// are fitted into their viewports.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <fstream>

#include "SvgSuiteRender.h"
#include "core/Base64.h"
#include "engine/SvgImageLoader.h"
#include "io/ImageCodecs.h"
#include "svg/SvgCapability.h"
#include "svg/SvgImageSource.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;
using svg::SvgImageSource::HrefKind;

TEST(SvgImageTest, ReferencesAreClassifiedBeforeAnythingIsRead) {
    const struct {
        const char* href;
        HrefKind kind;
    } cases[] = {
        {"data:image/png;base64,AAAA", HrefKind::Data},
        {" DATA:,x", HrefKind::Data},
        {"image.png", HrefKind::Relative},
        {"sub/../image.png", HrefKind::Relative},
        {"./sub/image%20one.png", HrefKind::Relative},
        {"../image.png", HrefKind::AboveFolder},
        {"sub/../../image.png", HrefKind::AboveFolder},
        {"sub%2F..%2F..%2Fimage.png", HrefKind::AboveFolder},
        {"..\\image.png", HrefKind::AboveFolder},
        {"/etc/passwd", HrefKind::Absolute},
        {"file:///etc/passwd", HrefKind::Absolute},
        {"C:\\image.png", HrefKind::Absolute},
        {"https://example.com/a.png", HrefKind::Network},
        {"//example.com/a.png", HrefKind::Network},
        {"ftp://example.com/a.png", HrefKind::Network},
        {"  ", HrefKind::Empty},
    };
    for (const auto& c : cases) EXPECT_EQ(svg::SvgImageSource::Classify(c.href), c.kind) << c.href;
}

TEST(SvgImageTest, DataUrisDecodeWrappedUnpaddedOrEscaped) {
    const auto wrapped = svg::SvgImageSource::DecodeDataUri("data:image/SVG+xml;charset=utf-8;base64,\n  PHN2\nZy8+");
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->MediaType, "image/svg+xml");
    EXPECT_EQ(std::string(wrapped->Bytes.begin(), wrapped->Bytes.end()), "<svg/>");
    const auto unpadded = svg::SvgImageSource::DecodeDataUri("data:;base64,YWI");
    ASSERT_TRUE(unpadded);
    EXPECT_EQ(std::string(unpadded->Bytes.begin(), unpadded->Bytes.end()), "ab");
    const auto escaped = svg::SvgImageSource::DecodeDataUri("data:image/svg+xml,%3Csvg%2F%3E");
    ASSERT_TRUE(escaped);
    EXPECT_EQ(std::string(escaped->Bytes.begin(), escaped->Bytes.end()), "<svg/>");
    EXPECT_FALSE(svg::SvgImageSource::DecodeDataUri("data:image/png;base64"));
    EXPECT_FALSE(svg::SvgImageSource::DecodeDataUri("data:image/png;base64,@@@@"));
}

// A 2 x 1 PNG: red on the left, blue on the right.
std::vector<uint8_t> TwoPixelPng() {
    const std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 0, 255, 255};
    return ImageCodecs::EncodePng(rgba, 2, 1);
}

std::string DataPng() { return "data:image/png;base64," + Base64Encode(TwoPixelPng()); }

using Pixel = std::array<int, 4>;
Pixel At(const RgbaImage& image, uint32_t x, uint32_t y) {
    const size_t i = (static_cast<size_t>(y) * image.Width + x) * 4;
    return {image.Pixels[i], image.Pixels[i + 1], image.Pixels[i + 2], image.Pixels[i + 3]};
}

std::string Document(const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 40'>" + body + "</svg>";
}

class SvgImageRenderTest : public ::testing::Test {
protected:
    void SetUp() override { SvgImageLoader::Install(); }
};

TEST_F(SvgImageRenderTest, EmbeddedImagesFitTheirViewportAsTheirAspectSays) {
    const Pixel clear{0, 0, 0, 0}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const struct {
        std::string aspect;
        Pixel top, middle, bottom;  // at (10, 5), (10, 20) and (30, 35)
    } cases[] = {
        // A 2:1 image in a square: meet leaves bands above and below.
        {"", clear, red, clear},
        {"xMidYMin", red, clear, clear},
        {"xMaxYMax meet", clear, red, blue},
        {"none", red, red, blue},
        // Slice crops the sides: from the left, the red half fills it all.
        {"xMinYMid slice", red, red, red},
        // defer changes nothing for a raster; a value that does not read
        // (an unknown word, keywords in the wrong case, a word too many)
        // is the initial xMidYMid meet.
        {"defer none", red, red, blue},
        {"bogus", clear, red, clear},
        {"xmidymin", clear, red, clear},
        {"xMidYMin slice wide", clear, red, clear},
    };
    for (const auto& c : cases) {
        const std::string aspect = c.aspect.empty() ? "" : " preserveAspectRatio='" + c.aspect + "'";
        const auto image = RenderSvg(Document("<image image-rendering='pixelated' width='40' height='40'" + aspect +
                                              " href='" + DataPng() + "'/>"),
                                     40, 40);
        EXPECT_EQ(At(image, 10, 5), c.top) << c.aspect;
        EXPECT_EQ(At(image, 10, 20), c.middle) << c.aspect;
        EXPECT_EQ(At(image, 30, 35), c.bottom) << c.aspect;
    }
}

TEST_F(SvgImageRenderTest, AMissingSizeIsTheImagesOwnInItsAspect) {
    const auto image = RenderSvg(Document("<image x='4' y='4' width='20' href='" + DataPng() + "'/>"), 40, 40);
    EXPECT_EQ(At(image, 6, 8)[3], 255);  // 20 x 10 from (4, 4)
    EXPECT_EQ(At(image, 6, 16)[3], 0);
    const auto own = RenderSvg(Document("<image href='" + DataPng() + "'/>"), 40, 40);
    EXPECT_EQ(At(own, 1, 0)[3], 255);  // 2 x 1 at the origin
    EXPECT_EQ(At(own, 1, 1)[3], 0);
}

TEST_F(SvgImageRenderTest, PercentSizesAreOfTheViewportTheImageStandsIn) {
    // 100% of the 40 × 40 document fits the 2:1 image as 40 × 20, centred.
    const auto whole = RenderSvg(Document("<image width='100%' height='100%' href='" + DataPng() + "'/>"), 40, 40);
    EXPECT_EQ(At(whole, 35, 15)[3], 255);
    EXPECT_EQ(At(whole, 20, 5)[3], 0);
    // In a symbol, 100% is the 20 × 10 its use gives it.
    const auto symbol = RenderSvg(Document("<symbol id='s'><image width='100%' height='100%' href='" + DataPng() +
                                           "'/></symbol><use href='#s' width='20' height='10'/>"),
                                  40, 40);
    EXPECT_EQ(At(symbol, 15, 5)[3], 255);
    EXPECT_EQ(At(symbol, 25, 5)[3], 0);
}

TEST_F(SvgImageRenderTest, EmbeddedSvgImagesDrawAsVectorsClippedToTheirViewport) {
    const std::string inner =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect x='-10' width='30' height='10' "
        "fill='lime'/></svg>";
    const std::vector<uint8_t> bytes(inner.begin(), inner.end());
    const auto image =
        RenderSvg(Document("<image x='10' y='10' width='20' height='20' href='data:image/svg+xml;base64," +
                           Base64Encode(bytes) + "'/>"),
                  40, 40);
    EXPECT_EQ(At(image, 20, 20), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(image, 5, 20)[3], 0);  // what overflows the viewport is cut
}

TEST_F(SvgImageRenderTest, FeImageDrawsAnElementAtItsSubregionsCornerOrAnImageInIt) {
    // The element is drawn like a use, moved to the subregion's corner:
    // the filter region starts at the filtered rectangle's corner (10, 10).
    const auto element =
        RenderSvg(Document("<defs><filter id='f' x='0' y='0' width='1' height='1'><feImage href='#dot'/></filter>"
                           "<rect id='dot' width='5' height='5' fill='lime'/></defs>"
                           "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>"),
                  40, 40);
    EXPECT_EQ(At(element, 12, 12), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(element, 20, 20)[3], 0);  // the source graphic is replaced
    EXPECT_EQ(At(element, 2, 2)[3], 0);    // the definition itself stays hidden
    const auto image = RenderSvg(
        Document("<filter id='f' x='0' y='0' width='1' height='1'><feImage image-rendering='pixelated' "
                 "preserveAspectRatio='none' href='" +
                 DataPng() + "'/></filter><rect x='10' y='10' width='20' height='20' fill='lime' filter='url(#f)'/>"),
        40, 40);
    EXPECT_EQ(At(image, 12, 20), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 27, 20), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(At(image, 5, 20)[3], 0);
}

TEST_F(SvgImageRenderTest, FeImageOnATurnedElementStandsUprightAtItsSubregionsCorner) {
    // The turned square covers 10..30 either way; a bar 10 wide and 4 high
    // drawn by the image lies along the layer's rows from the corner.
    const std::string turned = " transform='rotate(90 20 20)'";
    const auto element =
        RenderSvg(Document("<defs><filter id='f' x='0' y='0' width='1' height='1'><feImage href='#bar'/></filter>"
                           "<rect id='bar' width='10' height='4' fill='lime'/></defs>"
                           "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'" +
                           turned + "/>"),
                  40, 40);
    EXPECT_EQ(At(element, 18, 12), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(element, 11, 18)[3], 0);
    EXPECT_EQ(At(element, 28, 12)[3], 0);
    // A 10 x 10 subregion at the square's corner turns to the box 20..30 x
    // 10..20; the 2 x 1 picture, red beside blue, fits 10 x 5 upright in
    // its middle.
    const auto image = RenderSvg(
        Document("<filter id='f' x='0' y='0' width='1' height='1'><feImage image-rendering='pixelated' width='10' "
                 "height='10' href='" +
                 DataPng() + "'/></filter><rect x='10' y='10' width='20' height='20' fill='lime' filter='url(#f)'" +
                 turned + "/>"),
        40, 40);
    EXPECT_EQ(At(image, 22, 15), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(image, 27, 15), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(At(image, 22, 11)[3], 0);
    EXPECT_EQ(At(image, 15, 15)[3], 0);
}

TEST_F(SvgImageRenderTest, AnFeImageThatLeadsBackToItsFilterDrawsTheElementUnfiltered) {
    const std::string markup = Document(
        "<defs><filter id='f'><feImage href='#r'/></filter>"
        "<rect id='r' x='10' y='10' width='20' height='20' fill='lime' filter='url(#f)'/></defs>"
        "<rect width='40' height='40' fill='red' filter='url(#f)'/>");
    const auto parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
    const auto plan = svg::SvgSceneRenderer::BuildPlan(
        parsed.Scene.get(), svg::SvgSceneRenderer::BuildPlacementTransform(parsed.Scene.get(), 0, 0, 40, 40, 0));
    EXPECT_EQ(std::vector<std::string>(plan->UnsupportedPaints->begin(), plan->UnsupportedPaints->end()),
              std::vector<std::string>{"f (filter image reference cycle)"});
    auto layer = Layer::NewVector("svg", 40, 40);
    svg::SvgSceneRasterizer::Rasterize(*layer, *plan);
    const RgbaImage image{40, 40, std::move(layer->Pixels)};
    EXPECT_EQ(At(image, 2, 2)[3], 0);  // the red source is replaced by the image
    // The image is the lime rectangle moved by the region's corner (-4, -4).
    EXPECT_EQ(At(image, 20, 20), (Pixel{0, 255, 0, 255}));
    // An element that its own filter's image names, itself or a group
    // around it, takes the filter nowhere: it draws plain where it stands,
    // not moved to the region's corner as the image would draw it.
    for (const char* body :
         {"<filter id='f'><feImage href='#r'/></filter>"
          "<rect id='r' x='10' y='10' width='20' height='20' fill='lime' filter='url(#f)'/>",
          "<filter id='f'><feImage href='#g'/></filter>"
          "<g id='g'><rect x='10' y='10' width='20' height='20' fill='lime' filter='url(#f)'/></g>"}) {
        const auto self = RenderSvg(Document(body), 40, 40);
        EXPECT_EQ(At(self, 11, 11), (Pixel{0, 255, 0, 255})) << body;
        EXPECT_EQ(At(self, 29, 29), (Pixel{0, 255, 0, 255})) << body;
        EXPECT_EQ(At(self, 31, 31)[3], 0) << body;
    }
}

TEST_F(SvgImageRenderTest, AnImageInAMaskLetsThroughByItsLuminanceAndOpacity) {
    // The left half of the image is red (luminance 0.2126), the right blue;
    // the mask covers the left half of the canvas only.
    const auto image =
        RenderSvg(Document("<mask id='m'><image image-rendering='pixelated' preserveAspectRatio='none' "
                           "width='20' height='40' href='" +
                           DataPng() + "'/><image x='20' y='20' width='4' height='4' opacity='0' href='" + DataPng() +
                           "'/></mask><rect width='40' height='40' fill='white' mask='url(#m)'/>"),
                  40, 40);
    EXPECT_NEAR(At(image, 4, 20)[3], 54, 1);   // red: 0.2126 of white
    EXPECT_NEAR(At(image, 17, 20)[3], 18, 1);  // blue: 0.0722
    // Stretched as its aspect says, unsmoothed as its rendering says: the
    // picture reaches the top, and the two halves meet without a blend.
    EXPECT_NEAR(At(image, 4, 2)[3], 54, 1);
    EXPECT_NEAR(At(image, 9, 30)[3], 54, 1);
    EXPECT_NEAR(At(image, 10, 30)[3], 18, 1);
    EXPECT_EQ(At(image, 30, 20)[3], 0);  // beside the image
    EXPECT_EQ(At(image, 21, 21)[3], 0);  // a transparent image adds nothing
}

TEST(SvgImageNotesTest, AnImageThatIsNeverReadIsNotedWhereverItStands) {
    const std::string outside = "../../outside.png";
    const std::string note =
        "Image '" + outside + "' is not drawn: it leads above the document's folder and is not read";
    const struct {
        const char* where;
        std::string body;
        std::string element;
    } cases[] = {
        {"content", "<image width='4' height='4' href='" + outside + "'/>", "image"},
        {"marker",
         "<marker id='m'><image width='4' height='4' href='" + outside +
             "'/></marker><path d='M5 5 L20 20' stroke='black' marker-start='url(#m)'/>",
         "image"},
        {"pattern",
         "<pattern id='p' width='4' height='4'><image width='4' height='4' href='" + outside +
             "'/></pattern><rect width='10' height='10' fill='url(#p)'/>",
         "image"},
        {"mask",
         "<mask id='k'><image width='4' height='4' href='" + outside +
             "'/></mask><rect width='10' height='10' mask='url(#k)'/>",
         "image"},
        {"filter",
         "<filter id='f'><feImage href='" + outside + "'/></filter><rect width='10' height='10' filter='url(#f)'/>",
         "feImage"},
    };
    for (const auto& c : cases) {
        const auto parsed = svg::SvgSceneParser::Parse(Document(c.body), svg::SvgMarkupOrigin::Foreign);
        const auto report = svg::SvgCapability::Describe(parsed.Scene, parsed.Diagnostics);
        std::vector<std::string> notes;
        for (const auto& loss : *report.Losses) notes.push_back(loss.ElementName + ": " + loss.Reason);
        EXPECT_EQ(notes, std::vector<std::string>{c.element + ": " + note}) << c.where;
    }
    // An element feImage names, and a filter no element uses, read nothing.
    for (const char* body : {"<filter id='f'><feImage href='#r'/></filter><rect id='r' width='4' height='4' "
                             "filter='url(#f)'/>",
                             "<filter id='f'><feImage href='../../outside.png'/></filter>"}) {
        const auto parsed = svg::SvgSceneParser::Parse(Document(body), svg::SvgMarkupOrigin::Foreign);
        EXPECT_TRUE(svg::SvgCapability::Describe(parsed.Scene, parsed.Diagnostics).IsFullySupported) << body;
    }
}

// Relative references resolve in the document's folder and never leave it.
class SvgImageFolderTest : public SvgImageRenderTest {
protected:
    void SetUp() override {
        SvgImageRenderTest::SetUp();
        root_ = fs::temp_directory_path() / ("zamo-svg-image-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "doc" / "sub");
        const auto png = TwoPixelPng();
        for (const auto& path : {root_ / "doc" / "sub" / "beside.png", root_ / "outside.png"})
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        fs::create_symlink(root_ / "outside.png", root_ / "doc" / "link.png");
    }
    void TearDown() override { fs::remove_all(root_); }

    struct Drawn {
        RgbaImage Image;
        std::vector<std::string> ParserNotes, PlanNotes;
    };
    Drawn Draw(const std::string& href) const {
        const std::string markup = Document("<image width='40' height='40' href='" + href + "'/>");
        const auto parsed = svg::SvgSceneParser::Parse(markup, svg::SvgMarkupOrigin::Foreign);
        const auto plan = svg::SvgSceneRenderer::BuildPlan(
            parsed.Scene.get(), svg::SvgSceneRenderer::BuildPlacementTransform(parsed.Scene.get(), 0, 0, 40, 40, 0),
            {root_ / "doc", {}});
        auto layer = Layer::NewVector("svg", 40, 40);
        svg::SvgSceneRasterizer::Rasterize(*layer, *plan);
        Drawn drawn{
            {40, 40, std::move(layer->Pixels)}, {}, {plan->UnsupportedPaints->begin(), plan->UnsupportedPaints->end()}};
        for (const auto& loss : parsed.Diagnostics) drawn.ParserNotes.push_back(loss.Reason);
        return drawn;
    }
    fs::path root_;
};

TEST_F(SvgImageFolderTest, AFileInsideTheFolderIsDrawn) {
    const auto drawn = Draw("sub/beside.png");
    EXPECT_EQ(At(drawn.Image, 5, 20), (Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(drawn.ParserNotes.empty());
    EXPECT_TRUE(drawn.PlanNotes.empty());
}

TEST_F(SvgImageFolderTest, ReferencesOutOfTheFolderAreNotReadAndSaySo) {
    const struct {
        std::string href;
        std::string note;
    } refused[] = {
        {"../outside.png", "Image '../outside.png' is not drawn: it leads above the document's folder and is not read"},
        {(root_ / "outside.png").string(), "Image '" + (root_ / "outside.png").string() +
                                               "' is not drawn: it is an absolute path outside the document's "
                                               "folder and is not read"},
        {"http://127.0.0.1:9/a.png",
         "Image 'http://127.0.0.1:9/a.png' is not drawn: it is a network address and "
         "is not fetched"},
    };
    for (const auto& c : refused) {
        const auto drawn = Draw(c.href);
        EXPECT_EQ(drawn.ParserNotes, std::vector<std::string>{c.note});
        EXPECT_TRUE(drawn.PlanNotes.empty()) << c.href;
        EXPECT_EQ(At(drawn.Image, 5, 20)[3], 0) << c.href;
    }
    // A link inside the folder that leads out of it is not followed.
    const auto linked = Draw("link.png");
    EXPECT_EQ(linked.PlanNotes, std::vector<std::string>{"image 'link.png' (the file cannot be read)"});
    EXPECT_EQ(At(linked.Image, 5, 20)[3], 0);
}

TEST_F(SvgImageFolderTest, AnSvgImageThatDrawsItselfIsCut) {
    std::ofstream(root_ / "doc" / "self.svg")
        << Document("<rect width='40' height='40' fill='blue'/><image x='10' width='20' height='20' href='self.svg'/>");
    const auto drawn = Draw("self.svg");
    EXPECT_EQ(At(drawn.Image, 2, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(drawn.PlanNotes,
              std::vector<std::string>{"image 'self.svg' (it leads back to a document that draws it)"});
}

}  // namespace
}  // namespace zamo::test
