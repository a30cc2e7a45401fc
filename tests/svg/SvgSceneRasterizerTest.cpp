#include <gtest/gtest.h>

#include "core/Errors.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgSceneRenderer.h"

namespace zamo::svg {
namespace {

struct Render {
    std::shared_ptr<Layer> layer;
    int32_t count = 0;
    Rgba At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * layer->Width + static_cast<size_t>(x)) * 4;
        return {layer->Pixels[i], layer->Pixels[i + 1], layer->Pixels[i + 2], layer->Pixels[i + 3]};
    }
    uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }
};

// The scene's 100 x 100 view box drawn onto a size x size layer.
Render Draw(const std::string& body, uint32_t size = 100) {
    const auto scene =
        SvgSceneParser::Parse("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">" + body + "</svg>",
                              SvgMarkupOrigin::Foreign)
            .Scene;
    const auto f = static_cast<float>(size);
    const auto plan =
        SvgSceneRenderer::BuildPlan(scene.get(), SvgSceneRenderer::BuildPlacementTransform(scene.get(), 0, 0, f, f, 0));
    Render r{Layer::NewVector("t", size, size)};
    r.count = SvgSceneRasterizer::Rasterize(*r.layer, *plan);
    return r;
}

const Rgba Clear{0, 0, 0, 0}, Red{255, 0, 0, 255}, Green{0, 128, 0, 255};

TEST(SvgSceneRasterizerTest, EmptyPlansAndInvisibleGroupsDrawNothing) {
    EXPECT_EQ(Draw("").count, 0);
    const auto hidden = Draw("<g opacity='0'><rect width='50' height='50' fill='red'/></g>");
    EXPECT_EQ(hidden.count, 1);
    EXPECT_EQ(hidden.At(10, 10), Clear);
    auto tooSmall = Layer::NewVector("t", 10, 10);
    tooSmall->Pixels.resize(10);
    EXPECT_THROW(SvgSceneRasterizer::Rasterize(*tooSmall, SvgSceneRenderPlan{}), ArgumentError);
}

TEST(SvgSceneRasterizerTest, DeepGroupNestingStopsOpeningBuffers) {
    EXPECT_EQ(SvgSceneRasterizer::GroupDepthLimit(200, 200), SvgSceneRasterizer::MaxGroupDepth);
    EXPECT_EQ(SvgSceneRasterizer::GroupDepthLimit(4096, 4096), 8);
    EXPECT_EQ(SvgSceneRasterizer::GroupDepthLimit(30000, 20000), 2);
    // Past the limit the content still draws, into the enclosing buffer.
    std::string nested;
    for (int i = 0; i < 40; ++i) nested += "<g opacity='0.99'>";
    nested += "<rect width='50' height='50' fill='red'/>";
    for (int i = 0; i < 40; ++i) nested += "</g>";
    const auto r = Draw(nested);
    EXPECT_EQ(r.count, 1);
    EXPECT_GT(r.Alpha(10, 10), 0);
}

TEST(SvgSceneRasterizerTest, GroupBuffersCoverWhatTheirContentReaches) {
    const auto scene = [](const std::string& body) {
        return SvgSceneParser::Parse(
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">" + body + "</svg>",
                   SvgMarkupOrigin::Foreign)
            .Scene;
    };
    const auto reach = [&](const std::string& body) {
        const auto s = scene(body);
        const auto plan = SvgSceneRenderer::BuildPlan(s.get(), SvgMatrix::Identity());
        return SvgSceneRasterizer::Detail::ReachOf(*(*plan->Nodes)[0]);
    };
    using Box = SvgSceneRasterizer::Detail::PixelBox;
    const auto box = [](const std::optional<Box>& b) {
        return b ? std::make_tuple(b->X0, b->Y0, b->X1, b->Y1) : std::make_tuple(-1, -1, -1, -1);
    };
    EXPECT_EQ(box(reach("<g opacity='0.5'><rect x='900' y='900' width='50' height='50'/></g>")),
              std::make_tuple(899, 899, 952, 952));
    // A stroke reaches out by half its width times the miter limit.
    EXPECT_EQ(box(reach("<g opacity='0.5'><rect x='900' y='900' width='50' height='50' stroke='red' "
                        "stroke-width='4'/></g>")),
              std::make_tuple(891, 891, 960, 960));
    EXPECT_EQ(box(reach("<marker id='m'><rect width='1' height='1'/></marker><g opacity='0.5'>"
                        "<line x2='10' stroke='red' marker-end='url(#m)'/></g>")),
              std::make_tuple(-1, -1, -1, -1));
    EXPECT_EQ(box(reach("<clipPath id='c'><rect width='10' height='10'/></clipPath><g clip-path='url(#c)'>"
                        "<rect width='500' height='500'/></g>")),
              std::make_tuple(-1, -1, 12, 12));

    const auto far = Draw("<g opacity='0.5'><rect x='90' y='90' width='5' height='5' fill='red'/></g>", 1000);
    EXPECT_EQ(far.At(920, 920), (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(far.At(890, 920), Clear);
}

TEST(SvgSceneRasterizerTest, FillRulesDecideHoles) {
    const std::string square = "M10 10 H90 V90 H10 Z M30 30 V70 H70 V30 Z";
    const auto evenOdd = Draw("<path fill='red' fill-rule='evenodd' d='" + square + "'/>");
    const auto nonZero = Draw("<path fill='red' d='" + square + "'/>");
    const auto sameWay = Draw("<path fill='red' d='M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z'/>");
    EXPECT_EQ(evenOdd.At(50, 50), Clear);
    EXPECT_EQ(evenOdd.At(20, 50), Red);
    EXPECT_EQ(nonZero.At(50, 50), Clear);
    EXPECT_EQ(sameWay.At(50, 50), Red);
}

TEST(SvgSceneRasterizerTest, StrokesSitOnTheirFillAndCloseTheirFirstCorner) {
    const auto r = Draw("<rect x='20' y='20' width='60' height='60' fill='none' stroke='red' stroke-width='10'/>");
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{16, 16}, {83, 16}, {83, 83}, {16, 83}, {50, 22}})
        EXPECT_EQ(r.At(x, y), Red) << x << "," << y;
    EXPECT_EQ(r.At(50, 50), Clear);
    EXPECT_EQ(r.At(50, 14), Clear);
}

TEST(SvgSceneRasterizerTest, UserSpaceGradientsStayInUserSpaceUnderThePlacement) {
    const std::string body =
        "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' x2='100'>"
        "<stop offset='0' stop-color='#000000'/><stop offset='1' stop-color='#FFFFFF'/></linearGradient>"
        "<rect width='100' height='100' fill='url(#g)'/>";
    const auto r = Draw(body, 200);
    EXPECT_NEAR(r.At(100, 100)[0], 128, 2);
    EXPECT_NEAR(r.At(199, 100)[0], 255, 2);
    EXPECT_NEAR(r.At(0, 100)[0], 0, 2);

    // A horizontal line has no bounding box area for a bounding-box gradient.
    const auto line = Draw(
        "<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
        "<linearGradient id='h'><stop offset='0' stop-color='red'/>"
        "<stop offset='1' stop-color='blue'/></linearGradient>"
        "<line x1='10' y1='50' x2='90' y2='50' stroke='url(#h)' stroke-width='4'/>");
    EXPECT_EQ(line.At(50, 50), Clear);
}

TEST(SvgSceneRasterizerTest, ClipsAndMasksWeighTheGroupsAlpha) {
    const auto clip = Draw(
        "<clipPath id='c'><rect width='100' height='20'/><rect y='60' width='100' height='20'/>"
        "</clipPath><clipPath id='none'/>"
        "<rect width='100' height='100' fill='red' clip-path='url(#c)'/>"
        "<rect width='100' height='100' fill='green' clip-path='url(#none)'/>");
    EXPECT_EQ(clip.At(50, 10), Red);
    EXPECT_EQ(clip.At(50, 40), Clear);
    EXPECT_EQ(clip.At(50, 70), Red);
    EXPECT_EQ(clip.At(50, 90), Clear);

    const auto masks = Draw(
        "<mask id='white'><rect width='100' height='100' fill='white'/></mask>"
        "<mask id='black'><rect width='100' height='100' fill='black'/></mask>"
        "<mask id='alpha' mask-type='alpha'><rect width='100' height='100' fill='black'/></mask>"
        "<mask id='empty'/>"
        "<rect width='25' height='100' fill='red' mask='url(#white)'/>"
        "<rect x='25' width='25' height='100' fill='red' mask='url(#black)'/>"
        "<rect x='50' width='25' height='100' fill='red' mask='url(#alpha)'/>"
        "<rect x='75' width='25' height='100' fill='red' mask='url(#empty)'/>");
    EXPECT_EQ(masks.At(10, 50), Red);
    EXPECT_EQ(masks.At(35, 50), Clear);
    EXPECT_EQ(masks.At(60, 50), Red);
    EXPECT_EQ(masks.At(85, 50), Clear);

    // A mask drawn with a gradient fades its element out across it.
    const auto fade = Draw(
        "<linearGradient id='g'><stop offset='0' stop-color='white'/>"
        "<stop offset='1' stop-color='black'/></linearGradient>"
        "<mask id='m'><rect width='100' height='100' fill='url(#g)'/></mask>"
        "<rect width='100' height='100' fill='red' mask='url(#m)'/>");
    EXPECT_GT(fade.Alpha(5, 50), 240);
    EXPECT_NEAR(fade.Alpha(50, 50), 128, 4);
    EXPECT_LT(fade.Alpha(95, 50), 15);
}

TEST(SvgSceneRasterizerTest, FilterChainsRunInsideTheirRegion) {
    const auto offset = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feOffset dx='3'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(offset.At(11, 20), Clear);
    EXPECT_EQ(offset.At(14, 20), Red);
    EXPECT_EQ(offset.At(29, 20), Red);
    EXPECT_EQ(offset.At(31, 20), Clear);

    const auto arithmetic = Draw(
        "<filter id='f'><feComposite in2='SourceGraphic' operator='arithmetic' k2='0'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(arithmetic.At(20, 20), Red);

    const auto flood = Draw(
        "<filter id='f' x='0' y='0' width='2' height='1'><feFlood flood-color='#008000'/>"
        "</filter><rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(flood.At(20, 20), Green);
    EXPECT_EQ(flood.At(45, 20), Green);
    EXPECT_EQ(flood.At(55, 20), Clear);

    const auto empty = Draw("<filter id='f'/><rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(empty.At(20, 20), Clear);

    // SourceAlpha is the graphic's alpha in black.
    const auto alpha = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feOffset in='SourceAlpha'/></filter>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(alpha.At(20, 20), (Rgba{0, 0, 0, 255}));

    // A region too large for the chain's buffers leaves the item unfiltered.
    const auto huge = Draw(
        "<filter id='f' x='0' y='0' width='1' height='1'><feFlood flood-color='#008000'/></filter>"
        "<rect width='100' height='100' fill='red' filter='url(#f)'/>",
        3000);
    EXPECT_EQ(huge.At(1500, 1500), Red);

    // A blur grows with the placement's scale: 2 user units at twice the size.
    const std::string blur =
        "<filter id='f'><feGaussianBlur stdDeviation='2'/></filter>"
        "<rect x='40' y='40' width='20' height='20' fill='red' filter='url(#f)'/>";
    EXPECT_EQ(Draw(blur, 100).Alpha(37, 50), Draw(blur, 200).Alpha(74, 100));
}

TEST(SvgSceneRasterizerTest, PatternTilesFollowTheUserSpaceOfTheShape) {
    const auto r = Draw(
        "<pattern id='p' width='20' height='20' patternUnits='userSpaceOnUse' viewBox='0 0 10 10'>"
        "<rect width='5' height='5' fill='red'/></pattern>"
        "<g transform='translate(10 5)'><rect width='80' height='80' fill='url(#p)'/></g>");
    EXPECT_EQ(r.At(15, 10), Red);
    EXPECT_EQ(r.At(35, 10), Red);
    EXPECT_EQ(r.At(25, 10), Clear);
    EXPECT_EQ(r.At(15, 20), Clear);
    EXPECT_EQ(r.At(5, 10), Clear);
}

TEST(SvgSceneRasterizerTest, BoundingBoxTilesHoldUserSpaceContentAndFollowThePatternTransform) {
    // Tiles of a fifth of the 50-unit box (10 units), their content 5 user
    // units wide, not 5 box widths.
    const auto box = Draw(
        "<pattern id='p' width='0.2' height='0.2'><rect width='5' height='5' fill='red'/>"
        "</pattern><rect x='20' y='20' width='50' height='50' fill='url(#p)'/>");
    EXPECT_EQ(box.At(22, 22), Red);
    EXPECT_EQ(box.At(27, 22), Clear);
    EXPECT_EQ(box.At(32, 22), Red);
    const auto moved = Draw(
        "<pattern id='p' width='20' height='20' patternUnits='userSpaceOnUse' "
        "patternTransform='translate(10 0)'><rect width='10' height='10' fill='red'/></pattern>"
        "<rect width='100' height='100' fill='url(#p)'/>");
    EXPECT_EQ(moved.At(5, 5), Clear);
    EXPECT_EQ(moved.At(15, 5), Red);
}

TEST(SvgSceneRasterizerTest, MarkersAreStampedAlongThePath) {
    const std::string marker =
        "<marker id='m' refX='0' refY='1' markerWidth='10' markerHeight='2' markerUnits='userSpaceOnUse' orient='";
    const std::string content = "'><rect width='10' height='2' fill='red'/></marker>";
    const auto autoOriented =
        Draw(marker + "auto" + content +
             "<polyline points='20,20 60,20 60,60' fill='none' stroke='none' marker-start='url(#m)' "
             "marker-mid='url(#m)' marker-end='url(#m)'/>");
    EXPECT_EQ(autoOriented.At(25, 20), Red);  // along +x at the start
    EXPECT_EQ(autoOriented.At(60, 64), Red);  // along +y at the end
    EXPECT_EQ(autoOriented.At(20, 25), Clear);
    const auto down = Draw(marker + "90" + content +
                           "<polyline points='20,20 60,20' fill='none' stroke='black' marker-start='url(#m)'/>");
    EXPECT_EQ(down.At(20, 25), Red);
    EXPECT_EQ(down.At(25, 25), Clear);
    // Content beyond the marker's viewport is cut away.
    const auto cut = Draw(
        "<marker id='m' markerWidth='4' markerHeight='4' refX='2' refY='2' "
        "markerUnits='userSpaceOnUse'><rect x='-20' y='-20' width='40' height='40' fill='red'/>"
        "</marker><line x1='50' y1='50' x2='80' y2='50' stroke='none' marker-start='url(#m)'/>");
    EXPECT_EQ(cut.At(50, 50), Red);
    EXPECT_EQ(cut.At(55, 50), Clear);
    EXPECT_EQ(cut.At(50, 45), Clear);
}

}  // namespace
}  // namespace zamo::svg
