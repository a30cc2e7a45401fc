/*
 * Draws vector shapes onto small layers and checks the pixels, mostly by alpha. The early tests
 * pin single rules by hand-computed pixels: opacity, stroke and fill coverage, clipping, markers
 * and dashes. Kinds then supplies a list of shape makers that is run through a comparison with
 * cairo's coverage of the same outline, through degenerate boxes and through corrupt members. SVG
 * shapes depend on a flattener and dashes on a stroke outliner, both set globally, so each test
 * that needs one installs it before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "svg/SvgVectorFlattener.h"
#include "vector/CairoOracle.h"
#include "vector/ShapeOutlines.h"
#include "vector/ShapePoints.h"
#include "vector/ShapeRasterizer.h"
#include "vector/SvgPathBridge.h"
#include "vector/VectorTestSupport.h"

namespace zamo::vector {
namespace {

using test::AlphaAt;
using test::Alphas;
using test::Boxed;
using test::Painted;

using VectorOps::OutlinePoints;
using VectorOps::RasterizeShape;
using VectorOps::WithAlpha;

constexpr Rgba Black{0, 0, 0, 255};
// Used as a stroke colour to leave only the fill on the layer, so fill pixels can be judged alone.
constexpr Rgba Invisible{0, 0, 0, 0};
constexpr Rgba White{255, 255, 255, 255};

// 255 x 0.5 = 127.5 is a tie and goes to the even 128; 63.75 simply rounds to 64. Products above
// 255 are held there, and a NaN opacity gives alpha 0.
TEST(ShapeRasterizerTest, WithAlphaRoundsHalfToEven) {
    EXPECT_EQ(WithAlpha({1, 2, 3, 255}, 0.5f), (Rgba{1, 2, 3, 128}));
    EXPECT_EQ(WithAlpha({1, 2, 3, 255}, 0.25f), (Rgba{1, 2, 3, 64}));
    EXPECT_EQ(WithAlpha({1, 2, 3, 200}, 2.0f), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(WithAlpha({1, 2, 3, 200}, NAN), (Rgba{1, 2, 3, 0}));
}

// The fill gets both opacities, 255 x 0.5 x 0.5 = 63.75, so 64; the stroke gets only the shape's
// own, 127.5, so 128. The stroke samples at 4 and 36 lie outside the 5 to 35 fill, so no fill
// shows through and raises their alpha.
TEST(ShapeRasterizerTest, FillOpacityScalesFillsButNotStrokes) {
    auto layer = Layer::NewTransparent("v", 40, 40);
    layer->FillOpacity = 0.5f;
    auto rect = Boxed<RectShape>(5, 5, 35, 35);
    rect.Opacity = 0.5f;
    rect.Stroke = 4;
    rect.Color = Black;
    rect.FillColor = White;
    RasterizeShape(*layer, rect, {});
    EXPECT_EQ(AlphaAt(*layer, 20, 20), 64);
    EXPECT_EQ(AlphaAt(*layer, 20, 4), 128);
    // Where two sides of the outline meet the stroke is composited once.
    EXPECT_EQ(AlphaAt(*layer, 4, 4), 128);
    EXPECT_EQ(AlphaAt(*layer, 36, 36), 128);
}

TEST(ShapeRasterizerTest, KindsDrawTheirDefinedForms) {
    auto star = Boxed<StarShape>(0, 0, 40, 40);
    star.Points = 0;
    auto polygon = Boxed<PolygonShape>(0, 0, 40, 40);
    polygon.Sides = 1;
    auto triangle = polygon;
    triangle.Sides = 3;
    // Both ends coincide. Even with a stroke 5 wide this leaves no round dot behind.
    auto dot = Boxed<LineShape>(10, 10, 10, 10);
    dot.Stroke = 5;
    auto nan = Boxed<RectShape>(NAN, 0, 10, 10);
    nan.Stroke = 2;
    auto inf = Boxed<CircleShape>(-INFINITY, 0, INFINITY, 10);
    inf.Stroke = 2;
    // Takes the shape by value, so colouring it leaves the caller's shape alone, and paints each
    // one on a fresh layer.
    const auto paint = [](VectorShape shape) {
        auto layer = Layer::NewTransparent("v", 40, 40);
        ShapeBase(shape).Color = Black;
        RasterizeShape(*layer, shape, {});
        return layer;
    };
    EXPECT_EQ(Painted(*paint(star)), 0);
    EXPECT_EQ(paint(polygon)->Pixels, paint(triangle)->Pixels);
    // Keeps the comparison above from passing on two blank layers.
    EXPECT_GT(Painted(*paint(triangle)), 300);
    EXPECT_EQ(Painted(*paint(dot)), 0);
    EXPECT_EQ(Painted(*paint(nan)), 0);
    EXPECT_EQ(Painted(*paint(inf)), 0);
}

TEST(ShapeRasterizerTest, ZeroStrokeStillOutlinesWholePixelCorners) {
    auto layer = Layer::NewTransparent("v", 20, 20);
    auto rect = Boxed<RectShape>(2, 3, 12, 9);
    rect.Fill = false;
    rect.Color = Black;
    RasterizeShape(*layer, rect, {});
    for (int x = 2; x <= 12; ++x) {
        EXPECT_EQ(AlphaAt(*layer, x, 3), 255) << x;
        EXPECT_EQ(AlphaAt(*layer, x, 9), 255) << x;
    }
    EXPECT_EQ(AlphaAt(*layer, 7, 6), 0);
    // Two rows of 11 pixels, x 2 to 12, and two columns of the 5 rows between them make 32. The
    // far edges at 12 and 9 are painted, and nothing spills outside or into the middle.
    EXPECT_EQ(Painted(*layer), 2 * 11 + 2 * 5);
}

// With cos 30 the head is about 13 deep, so its base lies near x 37: column 40 is inside and
// column 36 just outside. The transparent stroke colour hides the shaft, which is why x 25 stays
// empty.
TEST(ShapeRasterizerTest, ThickArrowHeadIsFifteenPixelsLong) {
    auto layer = Layer::NewTransparent("v", 60, 30);
    auto arrow = Boxed<ArrowShape>(5, 15, 50, 15);
    arrow.Thick = true;
    arrow.Stroke = 2;
    arrow.Color = Invisible;
    arrow.FillColor = Black;
    RasterizeShape(*layer, arrow, {});
    // Only the head is filled: from its base at 50 - 15 cos 30 to the tip.
    EXPECT_EQ(AlphaAt(*layer, 25, 15), 0);
    EXPECT_EQ(AlphaAt(*layer, 40, 15), 255);
    EXPECT_EQ(AlphaAt(*layer, 49, 15), 255);
    EXPECT_EQ(AlphaAt(*layer, 36, 15), 0);
}

// The fill joins the last point to the first, while the stroke stops at the last point even with
// Closed set. A path of one point paints nothing, not even a dot as wide as its stroke.
TEST(ShapeRasterizerTest, FreePathsFillClosedButStrokeOpen) {
    auto layer = Layer::NewTransparent("v", 40, 40);
    FreePathShape path;
    path.Pts = {{5, 5}, {35, 5}, {35, 35}};
    path.Stroke = 2;
    path.Color = Black;
    path.FillColor = Rgba{0, 255, 0, 255};
    path.Closed = true;
    RasterizeShape(*layer, path, {});
    // Returns the four channels of one pixel; the row length of 40 is this layer's width.
    auto px = [&](int x, int y) {
        return std::vector<uint8_t>(&layer->Pixels[(y * 40 + x) * 4], &layer->Pixels[(y * 40 + x) * 4 + 4]);
    };
    EXPECT_EQ(px(30, 10), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(px(20, 5), (std::vector<uint8_t>{0, 0, 0, 255}));
    // The diagonal from the last point back to the first is not stroked.
    EXPECT_EQ(px(20, 20)[1], 255);
    FreePathShape one;
    one.Pts = {{5, 5}};
    one.Stroke = 4;
    one.Color = Black;
    auto empty = Layer::NewTransparent("v", 10, 10);
    RasterizeShape(*empty, one, {});
    EXPECT_EQ(Painted(*empty), 0);
}

TEST(ShapeRasterizerTest, ConnectorsRouteOnVectorLayersOnly) {
    auto connector = Boxed<ConnectorShape>(5, 20, 55, 20);
    connector.Stroke = 2;
    connector.Color = Black;
    // This layer holds no vector data, and the same connector that is drawn further down leaves it
    // blank.
    auto raster = Layer::NewTransparent("r", 60, 40);
    RasterizeShape(*raster, connector, {});
    EXPECT_EQ(Painted(*raster), 0);

    auto layer = Layer::NewVector("v", 60, 40);
    connector.SourceMarker = ConnectorMarkerKind::OpenArrow;
    // The connector is both stored among the layer's shapes and passed for drawing.
    std::get<VectorData>(layer->Data).Shapes.push_back(connector);
    RasterizeShape(*layer, connector, {});
    EXPECT_EQ(AlphaAt(*layer, 30, 20), 255);
    // The target arrow's body spreads 6 pixels either side just behind the
    // tip; the source arrow's body lies on the route, pointing out of it.
    EXPECT_EQ(AlphaAt(*layer, 48, 24), 255);
    // Row 24 is 4 below the route, beyond a stroke 2 wide, so only an arrow body can paint it.
    // Column 4 lies outside the source end at x 5 and has to stay empty.
    EXPECT_EQ(AlphaAt(*layer, 13, 24), 255);
    EXPECT_EQ(AlphaAt(*layer, 4, 24), 0);
}

// The mask has one byte per pixel, and 0 blocks the stroke there; row 15 is blocked here. Column 4
// is covered by the stroke but not by the fill, so it is empty in row 15 and solid in row 14.
TEST(ShapeRasterizerTest, ClipMaskStopsStrokesOnly) {
    auto layer = Layer::NewTransparent("v", 30, 30);
    std::vector<uint8_t> mask(900, 255);
    for (int x = 0; x < 30; ++x) mask[15 * 30 + x] = 0;
    auto rect = Boxed<RectShape>(5, 5, 25, 25);
    rect.Stroke = 3;
    rect.Color = Black;
    RasterizeShape(*layer, rect, mask);
    EXPECT_EQ(AlphaAt(*layer, 4, 15), 0);
    EXPECT_EQ(AlphaAt(*layer, 4, 14), 255);
    EXPECT_EQ(AlphaAt(*layer, 15, 15), 255);  // the fill covers the masked row
}

TEST(ShapeRasterizerTest, CylinderBodyIsFilled) {
    auto layer = Layer::NewTransparent("v", 60, 100);
    auto cylinder = Boxed<CylinderShape>(10, 10, 50, 90);
    // With the outline transparent, the fill alone has to reach from the middle at x 30 to just
    // inside the left side at x 12.
    cylinder.Color = Invisible;
    RasterizeShape(*layer, cylinder, {});
    EXPECT_EQ(AlphaAt(*layer, 30, 50), 255);
    EXPECT_EQ(AlphaAt(*layer, 12, 50), 255);
    EXPECT_EQ(AlphaAt(*layer, 30, 9), 0);  // above the top ellipse's rim
}

TEST(ShapeRasterizerTest, HugeShapesStayBounded) {
    // The work is bounded by the outline's vertex count, whatever the size or
    // point count asked for; both still rasterise.
    auto layer = Layer::NewTransparent("v", 64, 64);
    auto circle = Boxed<CircleShape>(-1e9f, -1e9f, 1e9f, 1e9f);
    circle.Stroke = 1e6f;
    circle.Color = Black;
    EXPECT_LE(VectorOps::GetEllipsePts(0, 0, 1e9f, 1e9f).size(), size_t{VectorOps::MaxOutlineVertices});
    RasterizeShape(*layer, circle, {});
    auto star = Boxed<StarShape>(0, 0, 64, 64);
    // At two vertices per point this would come to eight billion, more than 32 bits can count, so
    // the limit has to hold before any such product is used.
    star.Points = 4000000000u;
    star.Stroke = 1;
    size_t vertices = 0;
    for (const PointList& contour : OutlinePoints(star)) vertices += contour.size();
    // A limit that worked by returning an empty outline would pass the upper bound, so some
    // vertices are required too.
    EXPECT_GT(vertices, 0u);
    EXPECT_LE(vertices, size_t{VectorOps::MaxOutlineVertices});
    RasterizeShape(*layer, star, {});
}

// One view-box unit is 10 pixels, so the inner square is x and y 10 to 30. Both squares run the
// same way round, and a non-zero rule would fill the inner one; only even-odd leaves (20, 20)
// empty.
TEST(ShapeRasterizerTest, SvgShapesFillTheirFlatPath) {
    svg::InstallVectorPathFlattener();
    auto layer = Layer::NewTransparent("v", 40, 40);
    auto shape = Boxed<SvgShape>(0, 0, 40, 40);
    shape.Svg = R"(<svg viewBox="0 0 4 4" fill-rule="evenodd"><path d="M0 0H4V4H0Z M1 1H3V3H1Z"/></svg>)";
    shape.FillColor = Black;
    shape.Opacity = 0.5f;
    RasterizeShape(*layer, shape, {});
    EXPECT_EQ(AlphaAt(*layer, 5, 5), 128);
    EXPECT_EQ(AlphaAt(*layer, 20, 20), 0);
}

// Records what the dashed stroke asks of the outliner and answers with one
// square of the stroke's width about each contour's first point.
struct OutlinerCall {
    size_t Points;
    bool Closed;
    int32_t Cap;
    // Copied out of the span, because the caller's dash array need not outlive the call.
    std::vector<float> Dashes;
    float Width, MiterLimit, Offset;
};
// Global because the outliner is installed as a plain function pointer; the test clears it before
// the drawing it wants to examine.
std::vector<OutlinerCall> outlinerCalls;

// Needs at least one point, since it reads the first without checking. The extra polygon of two
// points has no area and is there to be rejected by the caller.
std::vector<PointList> SquareOutliner(std::span<const PointF> points, bool closed, int32_t cap, int32_t,
                                      std::span<const float> dashes, float width, float miterLimit, float offset) {
    outlinerCalls.push_back({points.size(), closed, cap, {dashes.begin(), dashes.end()}, width, miterLimit, offset});
    const PointF p = points.front();
    const float h = width / 2;
    return {{{p.X - h, p.Y - h}, {p.X + h, p.Y - h}, {p.X + h, p.Y + h}, {p.X - h, p.Y + h}}, {{0, 0}, {1, 1}}};
}

// The view box is scaled by 10, so dashes 2 and 1 arrive as 20 and 10, while the width is the
// shape's own stroke of 4, unscaled. The markup gives no miter limit and SVG's default is 4.
TEST(ShapeRasterizerTest, DashedSvgStrokesFillTheOutlinersPolygons) {
    svg::InstallVectorPathFlattener();
    auto shape = Boxed<SvgShape>(0, 0, 100, 100);
    // One closed and one open sub-path, dashed in view-box units.
    shape.Svg = R"(<svg viewBox="0 0 10 10"><path stroke="#000" stroke-dasharray="2 1" stroke-linecap="round" )"
                R"(d="M2 2 L8 2 L8 8 Z M1 9 L5 9 L9 8"/></svg>)";
    shape.Fill = false;
    shape.Stroke = 4;
    shape.Color = {0, 0, 255, 255};
    shape.Opacity = 0.5f;
    // The clip mask stops solid strokes but not dashed ones.
    const std::vector<uint8_t> clip(100 * 100, 0);

    // Without an outliner the dashed path is stroked solid.
    SvgPathBridge::SetStrokeOutliner(nullptr);
    auto solid = Layer::NewTransparent("v", 100, 100);
    RasterizeShape(*solid, shape, {});
    // (50, 20) lies on the first sub-path's top edge, halfway from (20, 20) to (80, 20). The
    // dashed drawing below has to leave this same pixel empty, which tells the two ways of
    // stroking apart.
    EXPECT_GT(AlphaAt(*solid, 50, 20), 0);

    SvgPathBridge::SetStrokeOutliner(&SquareOutliner);
    outlinerCalls.clear();
    auto dashed = Layer::NewTransparent("v", 100, 100);
    RasterizeShape(*dashed, shape, clip);
    // Cleared before the assertions: a failing ASSERT leaves the test at once and would otherwise
    // keep the recording outliner installed for the tests that follow.
    SvgPathBridge::SetStrokeOutliner(nullptr);

    // One call per sub-path, in path order: the first ends in Z and is closed, the second is open.
    ASSERT_EQ(outlinerCalls.size(), 2u);
    EXPECT_TRUE(outlinerCalls[0].Closed);
    EXPECT_FALSE(outlinerCalls[1].Closed);
    for (const OutlinerCall& call : outlinerCalls) {
        EXPECT_EQ(call.Dashes, (std::vector<float>{20, 10}));
        EXPECT_EQ(call.Cap, 1);
        EXPECT_EQ(call.Width, 4);
        EXPECT_EQ(call.MiterLimit, 4);
        EXPECT_EQ(call.Offset, 0);
    }
    // Only the squares are painted, in the stroke colour at the shape's
    // opacity; the two-point polygon is dropped.
    EXPECT_EQ(AlphaAt(*dashed, 20, 20), 128);
    // The second sub-path starts at (1, 9) in the view box, which is (10, 90) on the layer.
    EXPECT_EQ(AlphaAt(*dashed, 10, 90), 128);
    EXPECT_EQ(AlphaAt(*dashed, 50, 20), 0);
    // The rejected two-point polygon runs from (0, 0) to (1, 1), so paint here would mean it had
    // been drawn.
    EXPECT_EQ(AlphaAt(*dashed, 0, 0), 0);
}

// Every kind at three scales, upright and turned, against cairo's coverage
// of the same outline. Fills sample pixel (x, y) at (x, y) where cairo
// samples (x + 0.5, y + 0.5): the polygon fills sample rows at their top, so
// cairo fills the outline moved half a pixel down; contour fills (SVG
// shapes) sample row centres like cairo.
struct KindCase {
    const char* name;
    std::function<VectorShape(float scale)> make;
};

// Builds one maker per kind, plus variants at the side and point limits and a run of flowchart
// nodes. Three tests share the list, so a kind added here is also checked against cairo, with
// degenerate boxes and with corrupt members.
std::vector<KindCase> Kinds() {
    // Returns the concrete type rather than the variant, so a maker can still set members of its
    // own kind before wrapping the shape. Box and stroke grow together with the scale.
    const auto box = [](auto shape, float s) {
        shape.X1 = 10 * s, shape.Y1 = 8 * s, shape.X2 = 90 * s, shape.Y2 = 62 * s;
        shape.Stroke = 2 * s;
        return shape;
    };
    std::vector<KindCase> kinds{
        {"rect", [=](float s) { return VectorShape(box(RectShape{}, s)); }},
        {"rounded rect",
         [=](float s) {
             auto r = box(RectShape{}, s);
             r.Radius = 12 * s;
             return VectorShape(r);
         }},
        {"circle", [=](float s) { return VectorShape(box(CircleShape{}, s)); }},
        {"arrow",
         [=](float s) {
             auto a = box(ArrowShape{}, s);
             // A wider stroke than the other kinds get, because the head's size follows it: 3 x
             // 1.8 x 6 gives sides of 32.4 pixels at scale 1.
             a.Stroke = 6 * s;
             return VectorShape(a);
         }},
        {"star",
         [=](float s) {
             auto a = box(StarShape{}, s);
             a.InnerRadius = 0.4f;
             return VectorShape(a);
         }},
        {"polygon",
         [=](float s) {
             auto a = box(PolygonShape{}, s);
             a.Sides = 7;
             return VectorShape(a);
         }},
        {"rhombus", [=](float s) { return VectorShape(box(RhombusShape{}, s)); }},
        {"cylinder", [=](float s) { return VectorShape(box(CylinderShape{}, s)); }},
        {"heart", [=](float s) { return VectorShape(box(HeartShape{}, s)); }},
        {"bubble",
         [=](float s) {
             auto b = box(BubbleShape{}, s);
             // A flatter box leaves room for the tail. At scale 1 the centre is at 26.5 and the
             // half height 18.5, so the tail ends at 26.5 + 1.4 x 18.5 = 52.4.
             b.Y2 = 45 * s;
             return VectorShape(b);
         }},
        {"gear", [=](float s) { return VectorShape(box(GearShape{}, s)); }},
        {"cross", [=](float s) { return VectorShape(box(CrossShape{}, s)); }},
        {"crescent", [=](float s) { return VectorShape(box(CrescentShape{}, s)); }},
        {"bolt", [=](float s) { return VectorShape(box(BoltShape{}, s)); }},
        {"four-way arrow", [=](float s) { return VectorShape(box(Arrow4Shape{}, s)); }},
        {"free path",
         [=](float s) {
             FreePathShape p;
             // The edge from (40, 60) to (60, 12) crosses the first edge, so a self-crossing
             // outline is covered as well.
             p.Pts = {{12 * s, 10 * s}, {85 * s, 20 * s}, {40 * s, 60 * s}, {60 * s, 12 * s}};
             p.Stroke = 2 * s;
             return VectorShape(p);
         }},
        {"svg",
         [=](float s) {
             auto v = box(SvgShape{}, s);
             v.Svg = R"(<svg viewBox="0 0 10 10"><path d="M5 0 C10 0 10 10 5 10 L0 5 Z"/></svg>)";
             return VectorShape(v);
         }},
    };
    for (const uint32_t sides : {3u, 100u}) {
        // The makers run long after this loop has ended, so they must capture the count by value;
        // a reference would dangle.
        kinds.push_back({"polygon at a side limit", [=](float s) {
                             auto a = box(PolygonShape{}, s);
                             a.Sides = sides;
                             return VectorShape(a);
                         }});
        kinds.push_back({"star at a point limit", [=](float s) {
                             auto a = box(StarShape{}, s);
                             a.Points = sides;
                             // Thinner spikes than a pixel are all span ends,
                             // which ramp outward where cairo sees nothing.
                             a.InnerRadius = 0.9f;
                             return VectorShape(a);
                         }});
    }
    for (int k = 0; k < 12; ++k)
        kinds.push_back({"flowchart node", [=](float s) {
                             auto n = box(FlowchartNodeShape{}, s);
                             // Kinds are made by casting 0 to 11, so the node kinds have to keep
                             // values in that range for the list to mean what it says.
                             n.Kind = static_cast<FlowchartNodeKind>(k);
                             return VectorShape(n);
                         }});
    return kinds;
}

// The outline handed to cairo is the one the rasterizer's shape reports, so this checks how
// outlines are filled, not whether they are the right ones. Strokes are transparent, since
// coverage from them would not match a filled outline.
TEST(ShapeRasterizerTest, EveryKindFillsAsCairoFillsItsOutline) {
    svg::InstallVectorPathFlattener();
    for (const KindCase& kind : Kinds()) {
        for (const float scale : {1.0f, 0.5f, 3.7f}) {
            for (const float angle : {0.0f, 0.6f}) {
                VectorShape shape = kind.make(scale);
                // A free path is not turned by its angle, so it is left at 0 and simply drawn
                // again in the second round.
                if (!std::holds_alternative<FreePathShape>(shape)) ShapeBase(shape).Angle = angle;
                ShapeBase(shape).Color = Invisible;
                ShapeBase(shape).FillColor = Black;
                // The layer scales with the shape: 110 x 90 at scale 1 and 55 x 45 at 0.5. Parts
                // of a turned shape that pass its edge are cut off for both renderers.
                const int w = static_cast<int>(std::ceil(110 * scale));
                const int h = static_cast<int>(std::ceil(90 * scale));
                auto layer = Layer::NewTransparent("v", static_cast<uint32_t>(w), static_cast<uint32_t>(h));
                RasterizeShape(*layer, shape, {});

                Outline outline = OutlinePoints(shape);
                test::CairoPaint paint{false, 0, true, 0, 0.5f};
                if (const auto* svg = std::get_if<SvgShape>(&shape)) {
                    // The bridge maps the markup onto the upright box and is not given an angle,
                    // so the turn has to be applied to its points separately.
                    outline = SvgPathBridge::ToPoints(svg->Svg, 1, svg->X1, svg->Y1, svg->X2, svg->Y2);
                    VectorOps::RotateSvgPoints(outline, svg->X1, svg->Y1, svg->X2, svg->Y2, svg->Angle);
                    paint.Dy = 0;
                } else if (std::holds_alternative<ArrowShape>(shape)) {
                    // The head is the last contour, after the shaft if there is one; when it is
                    // the only contour, nothing is erased.
                    outline.erase(outline.begin(), outline.end() - 1);  // only the head is filled
                } else if (std::holds_alternative<GearShape>(shape)) {
                    outline.resize(1);  // the hub is painted over the teeth
                }
                std::vector<uint8_t> cairo(static_cast<size_t>(w) * h, 0);
                // Separate lists are separate fills: their union.
                for (const PointList& list : outline) {
                    const std::vector<uint8_t> one = test::CairoCoverage(w, h, std::span(&list, 1), paint);
                    // The larger coverage wins instead of the sum, so places where two lists
                    // overlap, as a cylinder's ellipses and body may, are not counted twice.
                    for (size_t i = 0; i < cairo.size(); ++i) cairo[i] = std::max(cairo[i], one[i]);
                }
                // Rules out a match between two blank images.
                EXPECT_GT(Painted(*layer), 0) << kind.name;
                EXPECT_EQ(test::CountInteriorMismatches(w, h, Alphas(*layer), cairo), 0)
                    << kind.name << " at " << scale << " turned " << angle;
            }
        }
    }
}

// A box without size or with a corner that is not finite has to leave the layer blank for all
// kinds, and must not throw on the way there.
TEST(ShapeRasterizerTest, DegenerateBoxesDrawNothingWhateverTheKind) {
    svg::InstallVectorPathFlattener();
    const float nan = NAN, inf = INFINITY;
    const struct {
        const char* name;
        float x1, y1, x2, y2;
    } boxes[] = {
        {"zero size", 20, 20, 20, 20},          {"NaN corner", nan, 5, 30, 30},
        {"infinite corner", 5, 5, inf, 30},     {"both infinite", -inf, -inf, inf, inf},
        {"NaN everywhere", nan, nan, nan, nan},
    };
    for (const KindCase& kind : Kinds()) {
        for (const auto& b : boxes) {
            VectorShape shape = kind.make(1);
            VectorShapeBase& base = ShapeBase(shape);
            // Replaces the box only after the maker has run, so the kind's other members keep
            // their ordinary values and the box alone is at fault.
            base.X1 = b.x1, base.Y1 = b.y1, base.X2 = b.x2, base.Y2 = b.y2;
            base.Color = Black;
            // A free path is drawn from its points and not from its box, so the bad corners are
            // handed to it as points.
            if (auto* path = std::get_if<FreePathShape>(&shape)) path->Pts = {{b.x1, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}};
            auto layer = Layer::NewTransparent("v", 40, 40);
            EXPECT_NO_THROW(RasterizeShape(*layer, shape, {})) << kind.name << ", " << b.name;
            // The SVG library maps markup onto at least a one-pixel box.
            if (std::holds_alternative<SvgShape>(shape) && std::string_view(b.name) == "zero size") continue;
            EXPECT_EQ(Painted(*layer), 0) << kind.name << ", " << b.name;
        }
    }
}

TEST(ShapeRasterizerTest, CorruptMembersNeverThrowOrHang) {
    // What a damaged file can hold in the members besides the box, on every
    // kind: each must draw in bounded time without failing.
    svg::InstallVectorPathFlattener();
    const float nan = NAN, inf = INFINITY;
    const struct {
        const char* name;
        // Each entry changes a single member of an otherwise ordinary shape, so a failure names
        // both the kind and the member behind it.
        std::function<void(VectorShapeBase&)> spoil;
    } spoils[] = {
        {"NaN stroke", [=](VectorShapeBase& b) { b.Stroke = nan; }},
        {"infinite stroke", [=](VectorShapeBase& b) { b.Stroke = inf; }},
        {"huge stroke", [](VectorShapeBase& b) { b.Stroke = 1e9f; }},
        {"negative stroke", [](VectorShapeBase& b) { b.Stroke = -7; }},
        {"NaN angle", [=](VectorShapeBase& b) { b.Angle = nan; }},
        {"infinite angle", [=](VectorShapeBase& b) { b.Angle = -inf; }},
        {"huge angle", [](VectorShapeBase& b) { b.Angle = 1e30f; }},
        {"NaN hardness", [=](VectorShapeBase& b) { b.Hardness = nan; }},
        {"NaN opacity", [=](VectorShapeBase& b) { b.Opacity = nan; }},
        {"infinite opacity", [=](VectorShapeBase& b) { b.Opacity = inf; }},
    };
    for (const KindCase& kind : Kinds()) {
        for (const auto& spoil : spoils) {
            VectorShape shape = kind.make(1);
            ShapeBase(shape).Color = Black;
            spoil.spoil(ShapeBase(shape));
            // Smaller than the shapes, whose box reaches to (90, 62), so drawing past the layer's
            // right and bottom edges is exercised as well.
            auto layer = Layer::NewTransparent("v", 64, 48);
            // Only throwing is ruled out, as what gets painted is not specified here. Unbounded
            // work shows up as a test that does not finish.
            EXPECT_NO_THROW(RasterizeShape(*layer, shape, {})) << kind.name << ", " << spoil.name;
        }
    }
    // The same bad values go to a corner radius in pixels and to a star's inner radius, which is a
    // fraction of the outer one.
    for (const float radius : {nan, inf, -inf, 1e30f}) {
        auto rect = Boxed<RectShape>(5, 5, 60, 40);
        rect.Radius = radius;
        auto star = Boxed<StarShape>(5, 5, 60, 40);
        star.InnerRadius = radius;
        auto layer = Layer::NewTransparent("v", 64, 48);
        EXPECT_NO_THROW(RasterizeShape(*layer, rect, {}));
        EXPECT_NO_THROW(RasterizeShape(*layer, star, {}));
    }
}

// Compares solid strokes with cairo for two closed outlines and one open line, each upright and
// turned. Both sides start from the same outline points, so only the stroking is under test.
TEST(ShapeRasterizerTest, StrokesFollowCairoRoundStrokes) {
    // Discs sample pixel (x, y) at (x, y); cairo at the pixel centre.
    const test::CairoPaint closed{false, 0, true, 0.5f, 0.5f};
    for (const float scale : {1.0f, 0.5f, 3.7f}) {
        for (const float angle : {0.0f, 0.6f}) {
            const int w = static_cast<int>(std::ceil(110 * scale));
            const int h = static_cast<int>(std::ceil(90 * scale));
            auto rect = Boxed<RectShape>(15 * scale, 12 * scale, 90 * scale, 70 * scale);
            auto line = Boxed<LineShape>(10 * scale, 80 * scale, 95 * scale, 20 * scale);
            auto star = Boxed<StarShape>(20 * scale, 10 * scale, 90 * scale, 80 * scale);
            for (VectorShape shape : {VectorShape(rect), VectorShape(line), VectorShape(star)}) {
                VectorShapeBase& base = ShapeBase(shape);
                base.Angle = angle;
                // The stroke scales with the shape: 6 pixels wide at scale 1, 3 at 0.5 and 22.2 at
                // 3.7, which covers thin and broad strokes.
                base.Stroke = 6 * scale;
                // Without this the layer's alphas would include the fill, which cairo is not asked
                // to paint here.
                base.Fill = false;
                base.Color = Black;
                auto layer = Layer::NewTransparent("v", static_cast<uint32_t>(w), static_cast<uint32_t>(h));
                RasterizeShape(*layer, shape, {});
                test::CairoPaint paint = closed;
                paint.LineWidth = base.Stroke;
                // A line has two free ends; closing it would make cairo stroke back along the same
                // points and add a join at each end.
                paint.Closed = !std::holds_alternative<LineShape>(shape);
                const Outline outline = OutlinePoints(shape);
                const std::vector<uint8_t> cairo = test::CairoCoverage(w, h, outline, paint);
                EXPECT_EQ(test::CountInteriorMismatches(w, h, Alphas(*layer), cairo), 0)
                    << shape.index() << " at " << scale << " turned " << angle;
            }
        }
    }
}

}  // namespace
}  // namespace zamo::vector
