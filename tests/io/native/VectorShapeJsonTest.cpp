#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Errors.h"
#include "io/native/NativeJsonTestSupport.h"
#include "io/native/VectorShapeJson.h"

namespace zamo {
namespace {

using NativeJson::ReadShapeList;
using NativeJson::ShapeListText;
using test::Parsed;

std::vector<VectorShape> Read(const std::string& text) {
    Parsed json(text);
    auto shapes = ReadShapeList(json.Value(), json.Root());
    EXPECT_TRUE(shapes.has_value());
    return shapes.value_or(std::vector<VectorShape>{});
}

template <typename S>
S ReadOne(const std::string& objectText) {
    auto shapes = Read("[" + objectText + "]");
    EXPECT_EQ(shapes.size(), 1u);
    return std::get<S>(shapes.at(0));
}

Guid Id(uint8_t n) {
    Guid id;
    id.Bytes.fill(n);
    return id;
}

template <typename S>
S Styled(uint8_t n) {
    S s;
    s.ShapeId = Id(n);
    s.Name = "Shape \u00e9 " + std::to_string(n);
    s.X1 = 10.5f + n;
    s.Y1 = -20;
    s.X2 = 110;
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

// One shape of every kind, each with every member away from its default.
std::vector<VectorShape> EveryKind() {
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
    path.Pts = {{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 2}, {3.5f, -4}};
    path.Closed = true;
    auto node = Styled<FlowchartNodeShape>(18);
    node.Kind = FlowchartNodeKind::OffPageConnector;
    auto connector = Styled<ConnectorShape>(19);
    connector.Routing = ConnectorRoutingKind::Smooth;
    connector.Source = {Id(1), VectorPortKind::Left};
    connector.Target = {Id(6), VectorPortKind::Bottom};
    connector.TargetMarker = ConnectorMarkerKind::Diamond;
    connector.SourceMarker = ConnectorMarkerKind::OpenArrow;
    return {line,  rect, Styled<CircleShape>(3), arrow, star, polygon, Styled<RhombusShape>(7),
            Styled<CylinderShape>(8), Styled<HeartShape>(9), Styled<BubbleShape>(10), Styled<GearShape>(11),
            Styled<CrossShape>(12), Styled<CrescentShape>(13), Styled<BoltShape>(14), Styled<Arrow4Shape>(15),
            svg, path, node, connector};
}

TEST(VectorShapeJson, NewPolygonIsWrittenExactlyAsStored) {
    EXPECT_EQ(ShapeListText({PolygonShape{}}), test::FixtureText("native/new-polygon-shape.json"));
    EXPECT_EQ(ShapeListText({}), "[]");
}

TEST(VectorShapeJson, KeyOrderOfALine) {
    LineShape line;
    line.ShapeId = *Guid::Parse("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    line.X1 = 10;
    line.Y1 = 20;
    line.X2 = 110;
    line.Y2 = 20.5f;
    line.Stroke = 3;
    line.CapEnd = LineCap::Arrow;
    line.Color = {0, 0, 0, 255};
    line.Fill = false;
    EXPECT_EQ(ShapeListText({line}),
              R"([{"$type":"Line","cap_start":0,"cap_end":2,"shape_id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",)"
              R"("name":"","x1":10,"y1":20,"x2":110,"y2":20.5,"stroke":3,"color":"AAAA/w==",)"
              R"("fill_color":"/////w==","fill":false,"angle":0,"opacity":1,"hardness":1,)"
              R"("label":{"text":"","font_size":14,"color":"AAAA/w==","alignment":0,"position":0}}])");
}

TEST(VectorShapeJson, EveryKindReadsBackEqual) {
    const std::vector<VectorShape> shapes = EveryKind();
    ASSERT_EQ(shapes.size(), 19u);
    const std::string text = ShapeListText(shapes);
    EXPECT_NE(text.find(R"("y2":1E-05)"), std::string::npos);
    EXPECT_NE(text.find(R"("pts":[[0,0],["NaN",2],[3.5,-4]])"), std::string::npos);
    EXPECT_EQ(Read(text), shapes);
}

TEST(VectorShapeJson, AbsentKeysGiveZeroValues) {
    auto rect = ReadOne<RectShape>(R"({"$type":"Rect","ShapeId":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","foo":[1]})");
    EXPECT_TRUE(rect.ShapeId.IsEmpty());
    EXPECT_EQ(rect.Opacity, 0.0f);
    EXPECT_EQ(rect.Hardness, 0.0f);
    EXPECT_FALSE(rect.Fill);
    // Members the model always holds keep a new shape's values.
    EXPECT_EQ(rect.Name, "");
    EXPECT_EQ(rect.FillColor, (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(rect.Label, FlowchartLabel{});

    auto connector = ReadOne<ConnectorShape>(R"({"$type":"Connector","target":{"port":7}})");
    EXPECT_EQ(connector.TargetMarker, ConnectorMarkerKind::None);
    EXPECT_EQ(connector.Source, ConnectorEndpoint{});
    EXPECT_EQ(static_cast<int>(connector.Target.Port), 7);

    auto label = ReadOne<CircleShape>(R"({"$type":"Circle","label":{"text":"x"},"name":null,"color":null})");
    EXPECT_EQ(label.Label.FontSize, 0.0f);
    EXPECT_EQ(label.Label.Color, (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(label.Color, (Rgba{0, 0, 0, 0}));

    EXPECT_EQ(static_cast<int>(ReadOne<LineShape>(R"({"$type":"Line","cap_start":9})").CapStart), 9);
    EXPECT_FALSE(ReadOne<SvgShape>(R"({"$type":"SvgShape","scene":null})").Scene.has_value());
}

TEST(VectorShapeJson, ReadingKeepsModelInvariants) {
    // Vertex counts the drawing code can take.
    EXPECT_EQ(ReadOne<PolygonShape>(R"({"$type":"Polygon"})").Sides, 3u);
    EXPECT_EQ(ReadOne<PolygonShape>(R"({"$type":"Polygon","sides":4294967295})").Sides, 100u);
    EXPECT_EQ(ReadOne<StarShape>(R"({"$type":"Star","points":2})").Points, 3u);
    EXPECT_EQ(ReadOne<StarShape>(R"({"$type":"Star","points":5})").Points, 5u);
    // Points with both coordinates only.
    auto path = ReadOne<FreePathShape>(R"({"$type":"FreePath","pts":[[1],[2,3,4],null,[],["Infinity",5]]})");
    EXPECT_EQ(path.Pts, (std::vector<PointF>{{2, 3}, {std::numeric_limits<float>::infinity(), 5}}));
    // Colours of other lengths become four bytes.
    EXPECT_EQ(ReadOne<CircleShape>(R"({"$type":"Circle","color":"AQID"})").Color, (Rgba{1, 2, 3, 0}));
    EXPECT_EQ(ReadOne<CircleShape>(R"({"$type":"Circle","color":"AQIDBAU="})").Color, (Rgba{1, 2, 3, 4}));
    // Null entries of the list have nothing to draw.
    EXPECT_EQ(Read(R"([null,{"$type":"Heart"}])").size(), 1u);
    Parsed null("null");
    EXPECT_FALSE(ReadShapeList(null.Value(), null.Root()).has_value());
}

TEST(VectorShapeJson, UnreadableListsFail) {
    const char* jsonErrors[] = {
        R"({"$type":"Line"})",
        R"([{"$type":"line"}])",
        R"([{"$type":"Svg"}])",
        R"([{"$type":5}])",
        R"([7])",
        R"([{"$type":"Polygon","sides":6.5}])",
        R"([{"$type":"Polygon","sides":-1}])",
        R"([{"$type":"Star","points":"5"}])",
        R"([{"$type":"Line","cap_end":"Flat"}])",
        R"([{"$type":"Rect","x1":"12"}])",
        R"([{"$type":"Rect","color":"***"}])",
        R"([{"$type":"Rect","shape_id":"0f1e2d3c4b5a69788796a5b4c3d2e1f0"}])",
        R"([{"$type":"Rect","label":[]}])",
        R"([{"$type":"Connector","routing":"Smooth"}])",
        R"([{"$type":"FreePath","pts":[{"x":1}]}])",
        R"([{"$type":"Arrow","thick":1}])",
    };
    for (const char* json : jsonErrors) {
        Parsed parsed(json);
        EXPECT_THROW(ReadShapeList(parsed.Value(), parsed.Root()), JsonError) << json;
    }
    for (const char* json : {R"([{"shape_id":"00000000-0000-0000-0000-000000000000","$type":"Rect"}])", R"([{}])"}) {
        Parsed parsed(json);
        EXPECT_THROW(ReadShapeList(parsed.Value(), parsed.Root()), NotSupportedError) << json;
    }
}

TEST(VectorShapeJson, ErrorsNameTheOffendingValue) {
    Parsed parsed("[{\"$type\":\"Rect\"},\n {\"$type\":\"Rect\",\"x1\":\"12\"}]");
    try {
        ReadShapeList(parsed.Value(), parsed.Root());
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.Path(), "$[1].x1");
        EXPECT_EQ(e.LineNumber(), 1);
        EXPECT_EQ(e.BytePositionInLine(), 22);
    }
}

}  // namespace
}  // namespace zamo
