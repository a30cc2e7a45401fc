/*
 * Builds the model values that the native-format tests write out and read back: a contour, a
 * gradient, a list of style records and a list of shapes. The style list takes its contours and
 * gradients from the two small builders. The shape list fills the shared members through one
 * template and then sets what belongs to a single kind. Nothing is cached, so each call makes new
 * contour and gradient objects, which only a comparison by content finds equal.
 */
#include "io/native/NativeTestModels.h"

#include <limits>
#include <memory>
#include <string>

namespace zamo::test {

ContourPtr HalfRoundContour() {
    // The curve rises to 0.75 in the middle and falls back to 0, so a dropped or exchanged point
    // gives an unequal curve.
    return std::make_shared<const ContourCurve>(ContourCurve{"Half Round", {{0, 0}, {0.5f, 0.75f}, {1, 0}}});
}

GradientPtr TwoStopGradient() {
    GradientDef g;
    // Each midpoint list holds one entry for the gap between its two stops. The entries differ, 35
    // for colour and 50 for transparency, so a file that mixes up the two lists shows.
    g.ColorStops = {{0, {10, 20, 30, 255}}, {4096, {200, 100, 50, 128}}};
    g.ColorStopMidpoints = {35};
    g.TransparencyStops = {{0, 255}, {4096, 0}};
    g.TransparencyStopMidpoints = {50};
    g.Midpoint = 50;
    g.Angle = 90;
    g.Scale = 100;
    g.GradientType = 1;
    return std::make_shared<const GradientDef>(std::move(g));
}

std::vector<LayerStyle> EveryStyleKind() {
    DropShadowStyle drop;
    drop.Enabled = true;
    drop.Opacity = 0.75f;
    drop.Angle = 120;
    drop.Distance = 5;
    drop.Spread = 10;
    drop.Size = 5;
    drop.Color = {0, 0, 0, 191};
    drop.BlendMode = "Multiply";
    drop.Noise = 3;
    drop.AntiAlias = true;
    drop.KnockOut = true;
    drop.Contour = HalfRoundContour();

    InnerShadowStyle inner;
    inner.Opacity = 0.5f;
    inner.Angle = -30;
    inner.Distance = 2;
    inner.Spread = 4;
    inner.Size = 6;
    inner.Color = {1, 2, 3, 4};
    inner.BlendMode = "Linear Burn";
    inner.Noise = 1;
    inner.AntiAlias = true;
    inner.Contour = HalfRoundContour();

    OuterGlowStyle outer;
    outer.Enabled = true;
    outer.Opacity = 0.8f;
    outer.Spread = 12;
    outer.Size = 20;
    outer.Color = {255, 255, 190, 255};
    outer.BlendMode = "Screen";
    outer.Technique = "Precise";
    outer.Range = 30;
    outer.Jitter = 7;
    outer.Noise = 2;
    outer.AntiAlias = true;
    outer.Reverse = true;
    outer.Contour = HalfRoundContour();
    outer.Gradient = TwoStopGradient();

    InnerGlowStyle innerGlow;
    innerGlow.Opacity = 0.6f;
    innerGlow.Spread = 3;
    innerGlow.Size = 9;
    innerGlow.Color = {9, 8, 7, 6};
    innerGlow.Source = "Center";
    innerGlow.Technique = "Precise";
    innerGlow.Range = 75;
    innerGlow.Gradient = TwoStopGradient();

    BevelEmbossStyle bevel;
    bevel.Enabled = true;
    bevel.Depth = 100;
    bevel.Size = 7;
    bevel.Angle = 120;
    bevel.Altitude = 30;
    bevel.HighlightOpacity = 0.75f;
    bevel.ShadowOpacity = 0.5f;
    bevel.Direction = "Down";
    bevel.Style = "Pillow Emboss";
    bevel.Technique = "Chisel Hard";
    bevel.Soften = 2;
    bevel.HighlightColor = {255, 255, 255, 255};
    bevel.ShadowColor = {0, 0, 0, 255};
    // Contour is a name here, while ContourCurve and ShapeContour hold curves. The name says Cone
    // and the curve is Half Round, so neither can be derived from the other.
    bevel.Contour = "Cone";
    bevel.ContourCurve = HalfRoundContour();
    // Not the shared half-round curve, so that exchanging ContourCurve and ShapeContour reads back
    // unequal.
    bevel.ShapeContour = std::make_shared<const ContourCurve>(ContourCurve{"Cove", {{0, 0}, {0.5f, 0.35f}, {1, 1}}});
    bevel.AntiAliasGloss = true;
    bevel.ContourRange = 60;
    bevel.UseShape = true;
    bevel.UseTexture = true;
    bevel.TextureInvert = true;
    bevel.TextureAlign = false;
    bevel.TextureScale = 50;
    bevel.TextureDepth = -100;
    bevel.TexturePatternId = "pat-1";
    bevel.TexturePatternName = "Bubbles";
    bevel.TexturePhase = {0.5f, 2};

    SatinStyle satin;
    satin.Enabled = true;
    satin.Opacity = 0.5f;
    satin.Angle = 19;
    satin.Distance = 11;
    satin.Size = 14;
    satin.Color = {20, 0, 40, 255};
    satin.Invert = true;
    satin.BlendMode = "Multiply";
    satin.AntiAlias = true;
    satin.Contour = HalfRoundContour();

    ColorOverlayStyle color;
    color.Enabled = true;
    color.Opacity = 1;
    color.Color = {255, 0, 0, 255};
    color.BlendMode = "Overlay";

    GradientOverlayStyle gradient;
    gradient.Enabled = true;
    gradient.Opacity = 0.9f;
    gradient.BlendMode = "Soft Light";
    gradient.Angle = 45;
    gradient.Scale = 80;
    gradient.GradientType = 2;
    gradient.OffsetHorizontal = 10;
    gradient.OffsetVertical = -5;
    gradient.Reverse = true;
    gradient.AlignWithLayer = false;
    gradient.Dither = true;
    gradient.Gradient = TwoStopGradient();

    PatternOverlayStyle pattern;
    pattern.Opacity = 0.4f;
    pattern.BlendMode = "Hard Light";
    pattern.Scale = 50;
    pattern.PatternName = "Clouds";
    pattern.PatternId = "uuid-7";
    pattern.Angle = 15;
    pattern.AlignWithLayer = false;
    // Sign and fraction both have to survive the text form; -4.25 is exact in binary.
    pattern.Phase = {3, -4.25f};

    StrokeStyle stroke;
    stroke.Enabled = true;
    stroke.Size = 3;
    stroke.Position = "Outside";
    stroke.Opacity = 1;
    stroke.Color = {0, 128, 255, 255};
    stroke.BlendMode = "Normal";
    stroke.FillType = "Gradient";
    stroke.Gradient = TwoStopGradient();
    stroke.PatternName = "Dots";
    stroke.Scale = 120;
    stroke.Angle = 30;
    stroke.Reverse = true;
    stroke.OffsetHorizontal = 4;
    stroke.OffsetVertical = -2;
    stroke.Unaligned = true;

    // The records are copied into the list, but a copy still points to the same contour and
    // gradient objects as its local record.
    return {drop, inner, outer, innerGlow, bevel, satin, color, gradient, pattern, stroke};
}

Guid FilledId(uint8_t n) {
    Guid id;
    id.Bytes.fill(n);
    return id;
}

namespace {

// Fills the members the shape kinds have in common, for any type with these names. The number n
// goes into the id, the name, X1 and the first colour byte, so two shapes of a list differ even
// where the rest is equal.
template <typename S>
S Styled(uint8_t n) {
    S s;
    s.ShapeId = FilledId(n);
    s.Name = "Shape \u00e9 " + std::to_string(n);
    // Gives 11.5 for shape 1 and 29.5 for shape 19; halves are exact in a float.
    s.X1 = 10.5f + n;
    s.Y1 = -20;
    s.X2 = 110;
    // Small enough to be written with an exponent: the shape test looks for 1E-05 in the text.
    s.Y2 = 1e-5f;
    s.Stroke = 3;
    s.Color = {n, 2, 3, 255};
    s.FillColor = {9, 8, 7, 6};
    s.Fill = false;
    s.Angle = 0.785398f;
    s.Opacity = 0.5f;
    s.Hardness = 0.25f;
    s.Label = {"Label <&> \"q\"", 18, {1, 1, 1, 1}, TextAlignment::Justify, LabelPosition::Bottom};
    return s;
}

}  // namespace

// One shape of every kind, each with every member away from its default.
std::vector<VectorShape> EveryShapeKind() {
    // The numbers passed to Styled are the places in the returned list, counted from one, so
    // FilledId(6) is the polygon.
    auto line = Styled<LineShape>(1);
    line.CapStart = LineCap::Square;
    line.CapEnd = static_cast<LineCap>(9);
    auto rect = Styled<RectShape>(2);
    rect.Radius = 6;
    auto arrow = Styled<ArrowShape>(4);
    arrow.Thick = true;
    auto star = Styled<StarShape>(5);
    star.Points = 7;
    star.InnerRadius = 0.4f;
    auto polygon = Styled<PolygonShape>(6);
    polygon.Sides = 12;
    auto svg = Styled<SvgShape>(16);
    svg.Kind = "path";
    svg.Svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"/>)";
    svg.Scene = "<svg><g/></svg>";
    svg.SceneIdentity = R"({"schema_version":1,"node_ids":[]})";
    auto path = Styled<FreePathShape>(17);
    // JSON has no number for NaN, so it is stored as a string. Comparing a list that holds this
    // path needs an equality that takes two NaNs as equal.
    path.Pts = {{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 2}, {3.5f, -4}};
    path.Closed = true;
    auto node = Styled<FlowchartNodeShape>(18);
    node.Kind = FlowchartNodeKind::OffPageConnector;
    auto connector = Styled<ConnectorShape>(19);
    connector.Routing = ConnectorRoutingKind::Smooth;
    // The ends name the line, shape 1, and the polygon, shape 6, both in this list.
    connector.Source = {FilledId(1), VectorPortKind::Left};
    connector.Target = {FilledId(6), VectorPortKind::Bottom};
    connector.TargetMarker = ConnectorMarkerKind::Diamond;
    connector.SourceMarker = ConnectorMarkerKind::OpenArrow;
    // Callers rely on this order: the codec test takes index 15 as the SVG shape and the last
    // entry as the connector.
    return {line,
            rect,
            Styled<CircleShape>(3),
            arrow,
            star,
            polygon,
            Styled<RhombusShape>(7),
            Styled<CylinderShape>(8),
            Styled<HeartShape>(9),
            Styled<BubbleShape>(10),
            Styled<GearShape>(11),
            Styled<CrossShape>(12),
            Styled<CrescentShape>(13),
            Styled<BoltShape>(14),
            Styled<Arrow4Shape>(15),
            svg,
            path,
            node,
            connector};
}

}  // namespace zamo::test
