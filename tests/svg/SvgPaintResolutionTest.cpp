/*
 * Follows paint servers from markup to colour: small SVG scenes are parsed, resolvers turn their
 * gradients, patterns and markers into maps keyed by id, and gradients are sampled at points. The
 * sampling tests skip the parser and build gradients by hand, so a failure there lies in the paint
 * arithmetic and not in reading or inheritance. The last test looks at the parsed scene itself,
 * where a shape's paint must already carry the kind of the resource it names. Expected colours are
 * red, green, blue and alpha from 0 to 255.
 */
#include <map>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "svg/SvgGradientPaint.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgSceneParser.h"

namespace zamo::svg {
namespace {

// Sets nothing but stops and spread. The tests lean on the defaults for the rest: a linear
// gradient along x from 0 to 1, in fractions of the bounding box.
SvgGradientPaint TwoStops(Rgba a, Rgba b, SvgGradientSpread spread = SvgGradientSpread::Pad) {
    SvgGradientPaint g;
    g.Stops = MakeList(
        std::vector<SvgGradientStop>{{0, std::make_shared<const Rgba>(a)}, {1, std::make_shared<const Rgba>(b)}});
    g.Spread = spread;
    return g;
}

// The 200 x 100 viewBox is what percentages and user-space defaults are measured against further
// down, so changing it changes those expected numbers. Callers keep the returned pointer in a
// local while they use raw pointers taken from it.
SvgScenePtr Scene(const std::string& body) {
    return SvgSceneParser::Parse("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">" + body + "</svg>",
                                 SvgMarkupOrigin::Foreign)
        .Scene;
}

// With this box, fractions of the box and user coordinates are the same numbers, so x can be read
// directly as the position along a default gradient.
const SvgBounds Unit{0, 0, 1, 1};

TEST(SvgGradientPaintTest, SamplesInterpolateColourAndOpacityApartAndSpreadByMethod) {
    // A transparent stop's colour still counts: halfway from red to a
    // clear blue is a half-transparent purple, not a fading red.
    const Rgba red{255, 0, 0, 255}, clearBlue{0, 0, 255, 0}, black{0, 0, 0, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(TwoStops(red, clearBlue).Sample(0.5f, 0, Unit), (Rgba{128, 0, 128, 128}));
    // A quarter of the way, red is 255 * 0.75 = 191.25 and blue 63.75, rounded to 191 and 64.
    // Alpha falls to 191 on its own and does not scale the colour channels.
    EXPECT_EQ(TwoStops(red, clearBlue).Sample(0.25f, 0, Unit), (Rgba{191, 0, 64, 191}));
    // Repeat keeps the fractional part, so exactly 1 wraps to 0 and -0.25 becomes 0.75. Reflect
    // runs backwards on the second lap, taking 1.25 to 0.75. Pad clamps, and sends NaN to the
    // start.
    const struct {
        SvgGradientSpread spread;
        float t, expected;
    } spreads[] = {{SvgGradientSpread::Repeat, 1.0f, 0.0f},
                   {SvgGradientSpread::Repeat, -0.25f, 0.75f},
                   {SvgGradientSpread::Reflect, 1.25f, 0.75f},
                   {SvgGradientSpread::Pad, 3.0f, 1.0f},
                   {SvgGradientSpread::Pad, NAN, 0.0f}};
    for (const auto& c : spreads) EXPECT_FLOAT_EQ(TwoStops(black, white, c.spread).ApplySpread(c.t), c.expected);
    // Degenerate geometry takes the last stop.
    auto line = TwoStops(black, white);
    // Start and end now coincide, leaving no length to divide by.
    line.X2 = 0;
    EXPECT_EQ(line.Sample(0.3f, 0.3f, Unit), white);
    auto disc = TwoStops(black, white);
    disc.IsRadial = true;
    disc.R = 0;
    EXPECT_EQ(disc.Sample(0.5f, 0.5f, Unit), white);

    // A bounding-box gradient's transform is in fractions of the box; a
    // user-space one in user units.
    auto shifted = TwoStops(black, white);
    shifted.Transform = SvgMatrix{1, 0, 0, 1, 0.5f, 0};
    const SvgBounds box{100, 100, 200, 200};
    // x = 175 is 0.75 of the way across the box; undoing the shift of 0.5 leaves 0.25, and 255 *
    // 0.25 rounds to 64.
    EXPECT_EQ(shifted.Sample(175, 150, box), (Rgba{64, 64, 64, 255}));
    shifted.Units = SvgGradientUnits::UserSpaceOnUse;
    shifted.X2 = 100;
    shifted.Transform = SvgMatrix{1, 0, 0, 1, 50, 0};
    // The same quarter reached in user units: 75 - 50 = 25 out of 100. The box plays no part here.
    EXPECT_EQ(shifted.Sample(75, 0, box), (Rgba{64, 64, 64, 255}));
}

TEST(SvgGradientPaintTest, RadialParameterRunsFromTheFocalPointToTheCircle) {
    auto g = TwoStops({0, 0, 0, 255}, {255, 255, 255, 255});
    g.IsRadial = true;
    g.Units = SvgGradientUnits::UserSpaceOnUse;
    g.Cx = g.Cy = 50;
    g.R = 40;
    // The focus sits left of the centre, inside a circle spanning x = 10 to 90. Both edge points
    // must reach the last stop, though one is 20 from the focus and the other 60.
    g.Fx = 30;
    g.Fy = 50;
    EXPECT_EQ(g.Sample(30, 50, Unit), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(g.Sample(90, 50, Unit), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(g.Sample(10, 50, Unit), (Rgba{255, 255, 255, 255}));
}

TEST(SvgGradientPaintTest, RadialGradientsRunFromTheFocalCircleAndMakeAConeWhereItLiesOutside) {
    auto g = TwoStops({0, 0, 0, 255}, {255, 255, 255, 255});
    g.IsRadial = true;
    g.Units = SvgGradientUnits::UserSpaceOnUse;
    g.Cx = g.Cy = g.Fx = g.Fy = 0;
    g.R = 100;
    g.Fr = 20;
    EXPECT_EQ(g.Sample(10, 0, Unit), (Rgba{0, 0, 0, 255}));  // inside the focal circle
    // The gradient covers the ring between radius 20 and radius 100, so distance 60 gives (60 -
    // 20) / 80 = 0.5.
    EXPECT_EQ(g.Sample(0, 60, Unit), (Rgba{128, 128, 128, 255}));
    // Two equal circles about one centre: the first stop inside, the last
    // outside.
    g.Fr = 100;
    EXPECT_EQ(g.Sample(0, 99, Unit), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(g.Sample(0, 101, Unit), (Rgba{255, 255, 255, 255}));
    const Rgba clear{0, 0, 0, 0};
    // A focal point beyond the circle stays where it is: the circles from
    // it make a cone (at (150, 0) the one of t = 0.75 passes), and what
    // lies outside the cone is not painted.
    g.Fr = 0;
    g.Fx = 300;
    // The circle at t has centre 300(1 - t) and radius 100t. Both t = 0.375 and t = 0.75 pass
    // through (150, 0), and the larger one must win: 255 * 0.75 gives 191.
    EXPECT_EQ(g.Sample(150, 0, Unit)[0], 191);
    // The larger solution here is about 1.32, which Pad turns into the last stop. The smaller,
    // about 0.93, would give a slightly darker grey.
    EXPECT_EQ(g.Sample(0, 90, Unit), (Rgba{255, 255, 255, 255}));
    // No circle of the family reaches (0, 200). At (400, 0) the equation does have solutions,
    // -0.25 and -0.5, but both mean a negative radius and must be thrown out.
    EXPECT_EQ(g.Sample(0, 200, Unit), clear);
    EXPECT_EQ(g.Sample(400, 0, Unit), clear);
    // On the circle, the half plane on the circle's side of it is painted.
    g.Fx = 100;
    EXPECT_EQ(g.Sample(50, 0, Unit)[0], 64);
    EXPECT_EQ(g.Sample(-50, 150, Unit)[3], 255);
    EXPECT_EQ(g.Sample(101, 0, Unit), clear);
}

TEST(SvgGradientPaintTest, BoundingBoxRadialGradientsStretchTheirCirclesToTheBox) {
    auto g = TwoStops({0, 0, 0, 255}, {255, 255, 255, 255});
    g.IsRadial = true;
    // In box fractions this centres the circle at (100, 50) and stretches it to reach 100 across
    // and 50 down, so (150, 50) and (100, 75) are both half way out.
    g.Cx = g.Cy = g.Fx = g.Fy = g.R = 0.5f;
    // On a box twice as wide as high the circle is an ellipse: half way
    // out along either axis is half way along the gradient.
    const SvgBounds wide{0, 0, 200, 100};
    EXPECT_EQ(g.Sample(150, 50, wide)[0], 128);
    EXPECT_EQ(g.Sample(100, 75, wide)[0], 128);
    EXPECT_EQ(g.Sample(100, 50, wide)[0], 0);
}

TEST(SvgGradientResolverTest, InheritanceStopsAndLoops) {
    const auto scene = Scene(
        "<defs>"
        "<linearGradient id='base' x1='0.2' spreadMethod='reflect'>"
        "<stop offset='150%' stop-color='#FF0000' style='stop-color:#00FF00'/>"
        "<stop offset='-0.2' stop-color='#0000FF' stop-opacity='50%'/>"
        "<stop offset='5px' style='stop-color:#FFFFFF;stop-opacity:0.5'/></linearGradient>"
        "<radialGradient id='child' href='#base' cx='0.3' cy='0.3'/>"
        "<linearGradient id='self' href='#self'><stop offset='0' stop-color='red'/></linearGradient>"
        "<linearGradient id='a' href='#b'/><linearGradient id='b' href='#a'/>"
        "<linearGradient id='empty'/>"
        "<radialGradient id='focal' fx='0.6' fy='0.65'><stop offset='0'/></radialGradient>"
        "<radialGradient id='focalChild' href='#focal' cx='0.2'/>"
        "<linearGradient id='vertical' x2='0%' y2='100%'><stop offset='0'/></linearGradient>"
        "</defs>");
    const auto all = SvgGradientResolver::ResolveAll(scene.get());
    ASSERT_TRUE(all.count("base"));
    const auto& base = all.at("base");
    ASSERT_EQ(base.Stops->size(), 3u);
    // In document order, each stop at least where the one before it is:
    // 150% is clamped to 1, and the two after it (-0.2 and unreadable) stand
    // at 1 too.
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ((*base.Stops)[i].Offset, 1);
    EXPECT_EQ(*(*base.Stops)[0].Color, (Rgba{255, 0, 0, 255}));
    // An opacity of 50% is 127.5 on the byte scale and rounds up to 128.
    EXPECT_EQ(*(*base.Stops)[1].Color, (Rgba{0, 0, 255, 128}));
    EXPECT_EQ(*(*base.Stops)[2].Color, (Rgba{255, 255, 255, 128}));
    EXPECT_EQ(base.Spread, SvgGradientSpread::Reflect);

    const auto& child = all.at("child");
    EXPECT_TRUE(child.IsRadial);
    EXPECT_EQ(child.Stops, base.Stops);
    // The spread method comes down the chain, from either kind.
    EXPECT_EQ(child.Spread, SvgGradientSpread::Reflect);
    // With no fx in its chain, the focus follows the gradient's own cx. The x1 of its linear
    // parent is carried along too, although a radial gradient has no use for it.
    EXPECT_FLOAT_EQ(child.Fx, 0.3f);
    EXPECT_FLOAT_EQ(child.X1, 0.2f);
    // A focal point placed up the chain stays where it was put.
    EXPECT_FLOAT_EQ(all.at("focalChild").Cx, 0.2f);
    EXPECT_FLOAT_EQ(all.at("focalChild").Fx, 0.6f);
    EXPECT_FLOAT_EQ(all.at("focalChild").Fy, 0.65f);

    // A reference to itself does no harm to a gradient with its own stops. One that finds no stops
    // anywhere along its chain is left out of the map, which is how a and b drop out without an
    // endless walk.
    EXPECT_TRUE(all.count("self"));
    EXPECT_FALSE(all.count("a"));
    EXPECT_FALSE(all.count("b"));
    EXPECT_FALSE(all.count("empty"));
    const auto& vertical = all.at("vertical");
    // Percentages become fractions under bounding-box units: 100% is stored as 1.
    EXPECT_FLOAT_EQ(vertical.X2, 0);
    EXPECT_FLOAT_EQ(vertical.Y2, 1);
    EXPECT_THROW(SvgGradientResolver::ResolveAll(nullptr), ArgumentNullError);
}

TEST(SvgGradientResolverTest, ChainsPassOnThroughGradientsWithoutStopsAndAroundLoops) {
    const auto scene = Scene(
        "<defs>"
        // Units, transform and coordinates from gradients that have no
        // stops of their own; the nearest writer wins.
        "<linearGradient id='top' gradientUnits='userSpaceOnUse' gradientTransform='scale(2)' y2='7'/>"
        "<linearGradient id='mid' href='#top' x1='3' y2='5' spreadMethod='repeat'/>"
        "<linearGradient id='end' href='#mid' x2='9'><stop offset='0'/><stop offset='1'/></linearGradient>"
        // A loop entered at any link runs round to the link before it.
        "<linearGradient id='l1' href='#l2'/>"
        "<linearGradient id='l2' href='#l3'><stop offset='0'/></linearGradient>"
        "<linearGradient id='l3' href='#l1'/>"
        // href names the gradient taken from, before xlink:href wherever
        // either stands.
        "<linearGradient id='red'><stop offset='0' stop-color='red'/></linearGradient>"
        "<linearGradient id='lime'><stop offset='0' stop-color='lime'/></linearGradient>"
        "<linearGradient id='hrefFirst' href='#lime' xlink:href='#red'/>"
        "<linearGradient id='hrefLast' xlink:href='#red' href='#lime'/>"
        "</defs>");
    const auto all = SvgGradientResolver::ResolveAll(scene.get());
    for (const char* id : {"hrefFirst", "hrefLast"}) {
        ASSERT_TRUE(all.count(id)) << id;
        EXPECT_EQ(*(*all.at(id).Stops)[0].Color, (Rgba{0, 255, 0, 255})) << id;
    }
    // These two are missing from the result for want of stops, yet they still hand their
    // attributes down to the gradient that refers to them.
    EXPECT_FALSE(all.count("top"));
    EXPECT_FALSE(all.count("mid"));
    ASSERT_TRUE(all.count("end"));
    const auto& end = all.at("end");
    // Each attribute is looked up separately: x2 is its own, x1 and the spread come from mid,
    // units and transform from top. For y2 the nearer 5 beats the 7 further up.
    EXPECT_EQ(end.Units, SvgGradientUnits::UserSpaceOnUse);
    EXPECT_EQ(end.Spread, SvgGradientSpread::Repeat);
    EXPECT_FLOAT_EQ(end.Transform.A, 2);
    EXPECT_FLOAT_EQ(end.X1, 3);
    EXPECT_FLOAT_EQ(end.X2, 9);
    EXPECT_FLOAT_EQ(end.Y2, 5);
    // Only l2 has stops. l1 finds them one link away, l3 two links away by going through l1.
    for (const char* id : {"l1", "l2", "l3"}) EXPECT_TRUE(all.count(id)) << id;
}

TEST(SvgGradientResolverTest, UserSpaceCoordinatesDefaultToTheViewport) {
    const auto scene = Scene(
        "<linearGradient id='g' gradientUnits='userSpaceOnUse'><stop offset='0'/></linearGradient>"
        "<radialGradient id='r' gradientUnits='userSpaceOnUse' cx='50%'><stop offset='0'/></radialGradient>");
    const auto all = SvgGradientResolver::ResolveAll(scene.get());
    // The unset x2 stands for the full viewport width and y2 for zero, while an unset cy is half
    // the height. fx again follows cx, here 50% of 200.
    EXPECT_FLOAT_EQ(all.at("g").X2, 200);
    EXPECT_FLOAT_EQ(all.at("g").Y2, 0);
    EXPECT_FLOAT_EQ(all.at("r").Cx, 100);
    EXPECT_FLOAT_EQ(all.at("r").Cy, 50);
    EXPECT_FLOAT_EQ(all.at("r").Fx, 100);
}

TEST(SvgPatternResolverTest, PatternsNeedSizeAndContentAndFitTheirViewBox) {
    const auto scene = Scene(
        "<pattern id='p' width='20' height='10' viewBox='0 0 10 10' patternUnits='userSpaceOnUse'>"
        "<rect width='5' height='5'/></pattern>"
        "<pattern id='noHeight' width='10'><rect width='5' height='5'/></pattern>"
        "<pattern id='oddUnits' width='1' height='1' patternUnits='userspaceonuse' viewBox='0 0 10'>"
        "<rect width='5' height='5'/></pattern>");
    const auto all = SvgPatternResolver::ResolveAll(scene.get());
    ASSERT_TRUE(all.count("p"));
    // A 10 x 10 viewBox in a 20 x 10 tile scales by the smaller ratio, 1, and the 10 units left
    // over across are split evenly, hence the shift of 5.
    EXPECT_EQ(all.at("p").ViewBoxTransform, (SvgMatrix{1, 0, 0, 1, 5, 0}));
    EXPECT_EQ(all.at("p").Units, SvgGradientUnits::UserSpaceOnUse);
    EXPECT_FALSE(all.count("noHeight"));
    // The patternUnits keyword is case-sensitive, and an unknown spelling falls back to the
    // bounding box. A viewBox with three numbers is ignored, leaving no transform.
    EXPECT_EQ(all.at("oddUnits").Units, SvgGradientUnits::ObjectBoundingBox);
    EXPECT_TRUE(all.at("oddUnits").ViewBoxTransform.IsIdentity());
}

TEST(SvgPatternResolverTest, PatternsTakeWhatTheyLeaveOutFromTheirReferencesAndFitAsTheirAspectSays) {
    const auto scene = Scene(
        "<pattern id='base' width='20' height='10' viewBox='0 0 10 10' preserveAspectRatio='none' "
        "patternUnits='userSpaceOnUse'><rect width='5' height='5'/></pattern>"
        "<pattern id='child' href='#base' xlink:href='#other' height='5'/>"
        "<pattern id='other' width='1' height='1'/>"
        "<pattern id='loop' href='#loop2' width='1'/><pattern id='loop2' href='#loop' height='1'/>");
    const auto all = SvgPatternResolver::ResolveAll(scene.get());
    ASSERT_TRUE(all.count("child"));
    const auto& child = all.at("child");
    // A width of 20 also proves that href was followed, since the element named by xlink:href
    // would have given 1.
    EXPECT_EQ(child.Width, 20);
    EXPECT_EQ(child.Height, 5);
    EXPECT_EQ(child.Units, SvgGradientUnits::UserSpaceOnUse);
    EXPECT_EQ(child.Content->size(), 1u);
    // The viewBox and aspect are inherited, but the fit is worked out for the child's own tile: 20
    // / 10 = 2 across and 5 / 10 = 0.5 down. Copying the parent's finished matrix would give 1 for
    // the height.
    EXPECT_EQ(child.ViewBoxTransform, (SvgMatrix{2, 0, 0, 0.5f, 0, 0}));
    EXPECT_EQ(all.at("base").ViewBoxTransform, (SvgMatrix{2, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(all.count("loop"));  // a size but no content anywhere in the chain
}

TEST(SvgPatternResolverTest, MarkerOrientationSizeAndUnits) {
    const auto scene = Scene(
        "<marker id='none'><rect width='1' height='1'/></marker>"
        "<marker id='auto' orient='AUTO' markerWidth='0' markerUnits='USERSPACEONUSE'><rect width='1' height='1'/>"
        "</marker>"
        "<marker id='deg' orient='45deg'><rect width='1' height='1'/></marker>"
        "<marker id='rad' orient='-1.5rad'><rect width='1' height='1'/></marker>"
        "<marker id='grad' orient='50grad'><rect width='1' height='1'/></marker>"
        "<marker id='turn' orient='0.25turn'><rect width='1' height='1'/></marker>"
        "<marker id='bad' orient='1.5rads'><rect width='1' height='1'/></marker>"
        "<marker id='percent' refX='5%' refY='10%' markerWidth='10%' markerHeight='20%'><rect width='1' height='1'/>"
        "</marker>"
        "<marker id='reverse' orient='auto-start-reverse' viewBox='0 0 10 10' markerWidth='5' markerHeight='5'>"
        "<rect width='1' height='1'/></marker>"
        "<marker id='empty'/>");
    const auto all = SvgPatternResolver::ResolveAllMarkers(scene.get());
    EXPECT_EQ(all.at("none").Orient, SvgMarkerOrient::Angle);
    EXPECT_FLOAT_EQ(all.at("none").AngleDegrees, 0);
    // Unlike patternUnits, the orient and markerUnits keywords are matched in any letter case. A
    // markerWidth of 0 is replaced by the default of 3.
    EXPECT_EQ(all.at("auto").Orient, SvgMarkerOrient::Auto);
    EXPECT_FLOAT_EQ(all.at("auto").MarkerWidth, 3);
    EXPECT_FALSE(all.at("auto").ScalesWithStroke);
    // Angles take their CSS units; one that does not read is no turn.
    EXPECT_EQ(all.at("deg").Orient, SvgMarkerOrient::Angle);
    EXPECT_FLOAT_EQ(all.at("deg").AngleDegrees, 45);
    // -1.5 * 180 / pi; the tolerance allows for rounding in that conversion. A gradian is 0.9
    // degrees, so 50 of them make 45.
    EXPECT_NEAR(all.at("rad").AngleDegrees, -85.943669f, 1e-4);
    EXPECT_FLOAT_EQ(all.at("grad").AngleDegrees, 45);
    EXPECT_FLOAT_EQ(all.at("turn").AngleDegrees, 90);
    EXPECT_FLOAT_EQ(all.at("bad").AngleDegrees, 0);
    // Percentages of the size and reference point are of the 200 x 100
    // viewport.
    const auto& percent = all.at("percent");
    // Horizontal values use the width and vertical ones the height: 5% of 200 and 10% of 100 are
    // both 10.
    EXPECT_FLOAT_EQ(percent.RefX, 10);
    EXPECT_FLOAT_EQ(percent.RefY, 10);
    EXPECT_FLOAT_EQ(percent.MarkerWidth, 20);
    EXPECT_FLOAT_EQ(percent.MarkerHeight, 20);
    EXPECT_EQ(all.at("reverse").Orient, SvgMarkerOrient::AutoStartReverse);
    EXPECT_EQ(all.at("reverse").ViewBoxTransform, (SvgMatrix{0.5f, 0, 0, 0.5f, 0, 0}));
    EXPECT_FALSE(all.count("empty"));
}

// A url() paint takes the kind of the element it names, in a shape's style,
// a group's and a text run's alike; a missing resource keeps the reading.
TEST(SvgPaintResolutionTest, AReferencedPaintTakesTheKindOfItsResource) {
    const SvgScenePtr scene = Scene(
        "<defs><pattern id='weave' width='4' height='4' patternUnits='userSpaceOnUse'><rect width='2' height='2'/>"
        "</pattern><radialGradient id='glow'><stop offset='0' stop-color='red'/></radialGradient>"
        "<linearGradient id='ramp'><stop offset='0' stop-color='blue'/></linearGradient></defs>"
        "<rect id='a' width='10' height='10' fill='url(#glow)' stroke='url(#weave)'/>"
        "<g id='g' fill='url(#ramp)'><rect id='b' width='5' height='5' stroke='url(#nowhere) red'/></g>"
        "<text id='t' x='0' y='20'>x<tspan stroke='url(#weave)'>y</tspan></text>");
    ASSERT_TRUE(scene);
    // The map holds plain pointers into the scene, so they are good only while the local scene
    // pointer keeps it alive.
    std::map<std::string, const SvgSceneNode*> byId;
    scene->Visit([&](const SvgSceneNode& node) {
        if (node.SvgId) byId[*node.SvgId] = &node;
    });
    // Stops the test before the lookups below, where operator[] would answer a missing id with a
    // null pointer. The four are a, g, b and t: resources inside defs are not visited as nodes
    // with ids.
    ASSERT_EQ(byId.size(), 4u);
    EXPECT_EQ(byId["a"]->Style.Fill.Kind, SvgPaintKind::RadialGradient);
    EXPECT_EQ(byId["a"]->Style.Stroke.Kind, SvgPaintKind::Pattern);
    EXPECT_EQ(byId["a"]->Style.Stroke.ResourceId, "weave");
    EXPECT_EQ(byId["g"]->Style.Fill.Kind, SvgPaintKind::LinearGradient);
    // The fill is inherited from the group, and the kind found for it has to come along with the
    // id.
    EXPECT_EQ(byId["b"]->Style.Fill.Kind, SvgPaintKind::LinearGradient);
    EXPECT_EQ(byId["b"]->Style.Stroke.Kind, SvgPaintKind::LinearGradient) << "nothing to follow";
    const auto& text = dynamic_cast<const SvgTextSceneNode&>(*byId["t"]);
    // Without this flag the loop would pass silently if no run carried the pattern at all. A run
    // may have no style of its own, hence the null check.
    bool patterned = false;
    for (const SvgTextRun& run : *text.Runs)
        if (run.Style && run.Style->Stroke.ResourceId == "weave") {
            EXPECT_EQ(run.Style->Stroke.Kind, SvgPaintKind::Pattern);
            patterned = true;
        }
    EXPECT_TRUE(patterned);
}

}  // namespace
}  // namespace zamo::svg
