/*
 * Checks the JSON form of shape lists: the exact text of some shapes, a round trip of a list with
 * each kind, and what the reader makes of absent, null, oversized or unreadable values. Read
 * parses a whole list, and ReadOne wraps one object in brackets and takes the expected type out of
 * the variant. Two sorts of failure are kept apart: JsonError for a value of the wrong form, and
 * NotSupportedError for an object that does not begin with its type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Errors.h"
#include "io/native/NativeJsonTestSupport.h"
#include "io/native/NativeTestModels.h"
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

// S appears only in the return type, so the caller has to name it. An empty list or a shape of
// another kind throws from at or std::get, which ends the test there.
template <typename S>
S ReadOne(const std::string& objectText) {
    auto shapes = Read("[" + objectText + "]");
    EXPECT_EQ(shapes.size(), 1u);
    return std::get<S>(shapes.at(0));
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
    // The type comes first, then the members of the kind, here the two caps, then the shared ones.
    // Whole numbers have no fraction, so 110 and not 110.0. A colour is base64 of its four bytes:
    // 0, 0, 0, 255 gives AAAA/w==.
    EXPECT_EQ(ShapeListText({line}),
              R"([{"$type":"Line","cap_start":0,"cap_end":2,"shape_id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",)"
              R"("name":"","x1":10,"y1":20,"x2":110,"y2":20.5,"stroke":3,"color":"AAAA/w==",)"
              R"("fill_color":"/////w==","fill":false,"angle":0,"opacity":1,"hardness":1,)"
              R"("label":{"text":"","font_size":14,"color":"AAAA/w==","alignment":0,"position":0}}])");
}

TEST(VectorShapeJson, EveryKindReadsBackEqual) {
    const std::vector<VectorShape> shapes = test::EveryShapeKind();
    ASSERT_EQ(shapes.size(), 19u);
    const std::string text = ShapeListText(shapes);
    EXPECT_NE(text.find(R"("y2":1E-05)"), std::string::npos);
    EXPECT_NE(text.find(R"("pts":[[0,0],["NaN",2],[3.5,-4]])"), std::string::npos);
    EXPECT_EQ(Read(text), shapes);
}

TEST(VectorShapeJson, AbsentKeysGiveZeroValues) {
    // ShapeId is not the key shape_id, so it is passed over like the unknown foo and the id stays
    // empty.
    auto rect = ReadOne<RectShape>(R"({"$type":"Rect","ShapeId":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","foo":[1]})");
    EXPECT_TRUE(rect.ShapeId.IsEmpty());
    // A new line is written with an opacity of 1, but an absent key reads as 0.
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
    // The label is there but has no font size, so the size is 0 and not the 14 of a new label. The
    // rectangle above had no label at all and got a new one whole.
    EXPECT_EQ(label.Label.FontSize, 0.0f);
    EXPECT_EQ(label.Label.Color, (Rgba{0, 0, 0, 255}));
    // A null colour gives four zero bytes, whereas the rectangle's absent fill colour stayed
    // white.
    EXPECT_EQ(label.Color, (Rgba{0, 0, 0, 0}));

    EXPECT_EQ(static_cast<int>(ReadOne<LineShape>(R"({"$type":"Line","cap_start":9})").CapStart), 9);
    EXPECT_FALSE(ReadOne<SvgShape>(R"({"$type":"SvgShape","scene":null})").Scene.has_value());
}

TEST(VectorShapeJson, ReadingKeepsModelInvariants) {
    // Vertex counts as stored, up to a ceiling no legitimate shape reaches;
    // the drawing code clamps them to what it can draw.
    const struct {
        const char* Json;
        uint32_t Sides;
    } polygons[] = {
        {R"({"$type":"Polygon"})", 0},
        {R"({"$type":"Polygon","sides":2})", 2},
        {R"({"$type":"Polygon","sides":150})", 150},
        {R"({"$type":"Polygon","sides":10000})", 10000},
        {R"({"$type":"Polygon","sides":10001})", 10000},
        {R"({"$type":"Polygon","sides":4294967295})", 10000},
    };
    // The ceiling is inclusive: 10000 stays and 10001 becomes 10000. The largest 32-bit count is
    // cut in the same way and does not wrap.
    for (const auto& c : polygons) EXPECT_EQ(ReadOne<PolygonShape>(c.Json).Sides, c.Sides) << c.Json;
    EXPECT_EQ(ReadOne<StarShape>(R"({"$type":"Star","points":2})").Points, 2u);
    EXPECT_EQ(ReadOne<StarShape>(R"({"$type":"Star","points":250})").Points, 250u);
    EXPECT_EQ(ReadOne<StarShape>(R"({"$type":"Star","points":20000})").Points, 10000u);
    StarShape star;
    star.Points = 150;
    PolygonShape polygon;
    polygon.Sides = 1000;
    EXPECT_EQ(Read(ShapeListText({star, polygon})), (std::vector<VectorShape>{star, polygon}));
    // Points with both coordinates only.
    auto path = ReadOne<FreePathShape>(R"({"$type":"FreePath","pts":[[1],[2,3,4],null,[],["Infinity",5]]})");
    // The entries [1], null and [] lack a second coordinate and are dropped; the third value of
    // [2,3,4] is passed over.
    EXPECT_EQ(path.Pts, (std::vector<PointF>{{2, 3}, {std::numeric_limits<float>::infinity(), 5}}));
    // Colours of other lengths become four bytes.
    EXPECT_EQ(ReadOne<CircleShape>(R"({"$type":"Circle","color":"AQID"})").Color, (Rgba{1, 2, 3, 0}));
    // AQIDBAU= is the five bytes 1 to 5, of which the fifth is cut off.
    EXPECT_EQ(ReadOne<CircleShape>(R"({"$type":"Circle","color":"AQIDBAU="})").Color, (Rgba{1, 2, 3, 4}));
    // Null entries of the list have nothing to draw.
    EXPECT_EQ(Read(R"([null,{"$type":"Heart"}])").size(), 1u);
    Parsed null("null");
    // Null in place of the list is not an error and not an empty list: the reader gives no value.
    EXPECT_FALSE(ReadShapeList(null.Value(), null.Root()).has_value());
}

TEST(VectorShapeJson, UnreadableListsFail) {
    // Type names need their exact case and ids their hyphens. A negative or fractional count is an
    // error, unlike one that is too large, which is cut to the ceiling.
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
    // The type has to be the first key; here it comes second or not at all.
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
        // Lines and bytes count from 0. The value is on the second line, and its opening quote
        // comes after 22 bytes of space, brace, type and key.
        EXPECT_EQ(e.BytePositionInLine(), 22);
    }
}

}  // namespace
}  // namespace zamo
