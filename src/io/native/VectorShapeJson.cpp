/*
 * Writes lists of VectorShape as JSON arrays and reads them back. A shape is an object whose first
 * member, "$type", names its kind; the kind's own members follow, then those common to all kinds.
 * On writing, the variant's index picks the tag; on reading, the tag's place in KindTags picks the
 * variant alternative, so that table and the variant must keep the same order. Both directions
 * visit the members through one JsonRecord specialisation shared by the shape kinds.
 */
#include "io/native/VectorShapeJson.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "io/native/NativeRecordJson.h"

namespace zamo::NativeJson {

// Star points and polygon sides as a file may hold them: the drawing code
// clamps them to what it can draw, so a count read here survives a round
// trip unchanged. The ceiling only keeps a damaged file from asking for
// billions of vertices.
constexpr uint32_t MaxStoredVertexCount = 10000;

// Labels and connector ends are nested in shapes and are no shapes themselves, so they have tables
// of their own and carry no "$type".
ZAMO_JSON_RECORD(FlowchartLabel, false, visit("text", r.Text); visit("font_size", r.FontSize); visit("color", r.Color);
                 visit("alignment", r.Alignment); visit("position", r.Position);)

ZAMO_JSON_RECORD(ConnectorEndpoint, false, visit("target_shape_id", r.TargetShapeId); visit("port", r.Port);)

namespace {

// Kinds without a branch here, such as a circle, have only the common members in the file. A new
// kind with fields of its own needs a branch, or those fields are dropped without an error. Self
// is const while writing, hence the remove_const_t: without it no branch would match then.
template <typename Self, typename Visit>
void OwnMembers(Self& s, Visit&& visit) {
    using S = std::remove_const_t<Self>;
    if constexpr (std::is_same_v<S, LineShape>) {
        visit("cap_start", s.CapStart);
        visit("cap_end", s.CapEnd);
    } else if constexpr (std::is_same_v<S, RectShape>) {
        visit("radius", s.Radius);
    } else if constexpr (std::is_same_v<S, ArrowShape>) {
        visit("thick", s.Thick);
    } else if constexpr (std::is_same_v<S, StarShape>) {
        visit("points", s.Points);
        visit("inner_radius", s.InnerRadius);
    } else if constexpr (std::is_same_v<S, PolygonShape>) {
        visit("sides", s.Sides);
    } else if constexpr (std::is_same_v<S, SvgShape>) {
        visit("kind", s.Kind);
        visit("svg", s.Svg);
        visit("scene", s.Scene);
        visit("scene_identity", s.SceneIdentity);
        visit("source_folder", s.SourceFolder);
    } else if constexpr (std::is_same_v<S, FreePathShape>) {
        visit("pts", s.Pts);
        visit("closed", s.Closed);
    } else if constexpr (std::is_same_v<S, FlowchartNodeShape>) {
        visit("kind", s.Kind);
    } else if constexpr (std::is_same_v<S, ConnectorShape>) {
        visit("routing", s.Routing);
        visit("source", s.Source);
        visit("target", s.Target);
        visit("target_marker", s.TargetMarker);
        visit("source_marker", s.SourceMarker);
    }
}

// These keys must differ from the ones in OwnMembers: ReadRecord gives a value to the first member
// whose key matches, so a common member of the same name would never be filled.
template <typename Self, typename Visit>
void CommonMembers(Self& s, Visit&& visit) {
    visit("shape_id", s.ShapeId);
    visit("name", s.Name);
    visit("x1", s.X1);
    visit("y1", s.Y1);
    visit("x2", s.X2);
    visit("y2", s.Y2);
    visit("stroke", s.Stroke);
    visit("color", s.Color);
    visit("fill_color", s.FillColor);
    visit("fill", s.Fill);
    visit("angle", s.Angle);
    visit("opacity", s.Opacity);
    visit("hardness", s.Hardness);
    visit("label", s.Label);
}

// "$type" values in the order of VectorShape's alternatives.
constexpr std::array<std::string_view, std::variant_size_v<VectorShape>> KindTags = {
    "Line", "Rect",  "Circle",   "Arrow", "Star",   "Polygon",  "Rhombus",  "Cylinder",      "Heart",    "Bubble",
    "Gear", "Cross", "Crescent", "Bolt",  "Arrow4", "SvgShape", "FreePath", "FlowchartNode", "Connector"};

// Limits only the top: 12000 becomes 10000, while 0 stays 0.
uint32_t ClampVertexCount(uint32_t n) { return std::min(n, MaxStoredVertexCount); }

}  // namespace

// Stands outside the unnamed namespace because a specialisation has to be declared in a namespace
// that encloses its primary template. With KeepsDefaults false, a star without "points" reads as 0
// points, not as a new star's count.
template <VectorShapeKind S>
struct JsonRecord<S> {
    static constexpr bool KeepsDefaults = false;
    template <typename Self, typename Visit>
    static void Members(Self& r, Visit&& visit) {
        OwnMembers(r, visit);
        CommonMembers(r, visit);
    }
};

namespace {

template <size_t I = 0>
VectorShape ReadKind(size_t index, const JsonValue& v, const JsonPath& path) {
    if constexpr (I + 1 < std::variant_size_v<VectorShape>) {
        if (index != I) return ReadKind<I + 1>(index, v, path);
    }
    using S = std::variant_alternative_t<I, VectorShape>;
    S shape = ReadRecord<Forms::Stored, S>(v, path);
    if constexpr (std::is_same_v<S, StarShape>) shape.Points = ClampVertexCount(shape.Points);
    if constexpr (std::is_same_v<S, PolygonShape>) shape.Sides = ClampVertexCount(shape.Sides);
    return shape;
}

VectorShape ReadShape(const JsonValue& v, const JsonPath& path) {
    if (!v.IsObject()) path.Fail(v, "Expected a shape object");
    // The empty test comes first because front() needs a member. "$type" in a later place is
    // refused too, even if its value is a known kind.
    if (v.Members().empty() || v.Members().front().Key != "$type")
        throw NotSupportedError("Deserialization of a shape requires \"$type\" as its first member.");
    const JsonValue& tag = v.Members().front().Value;
    if (!tag.IsString()) path.Member("$type").Fail(tag, "Expected the shape kind as a string");
    // The whole object is passed on, tag included; no table lists "$type", so ReadRecord skips it
    // as an unknown key.
    for (size_t i = 0; i < KindTags.size(); ++i)
        if (tag.GetString() == KindTags[i]) return ReadKind(i, v, path);
    path.Member("$type").Fail(tag, "Unknown shape kind \"" + tag.GetString() + "\"");
}

}  // namespace

void WriteShapeList(JsonWriter& w, const std::vector<VectorShape>& shapes) {
    w.StartArray();
    for (const VectorShape& shape : shapes) {
        std::visit(
            [&](const auto& kind) {
                w.StartObject();
                w.Key("$type").String(KindTags[shape.index()]);
                // WriteMembers is used instead of WriteRecord because the braces are already open
                // around the tag, which ReadShape needs in first place.
                WriteMembers<Forms::Stored>(w, kind);
                w.EndObject();
            },
            shape);
    }
    w.EndArray();
}

std::string ShapeListText(const std::vector<VectorShape>& shapes) {
    JsonWriter w;
    WriteShapeList(w, shapes);
    return w.Take();
}

// Null gives nothing, whereas an empty array gives an empty list. One shape that cannot be read
// fails the whole list.
std::optional<std::vector<VectorShape>> ReadShapeList(const JsonValue& v, const JsonPath& path) {
    const auto* items = ArrayOrNull(v, path);
    if (items == nullptr) return std::nullopt;
    std::vector<VectorShape> shapes;
    shapes.reserve(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
        // Dropped null entries shift the shapes after them, but the path keeps the file's index:
        // in [null, star] the star becomes shape 0 and its errors name item 1.
        if ((*items)[i].IsNull()) continue;
        shapes.push_back(ReadShape((*items)[i], path.Item(i)));
    }
    return shapes;
}

}  // namespace zamo::NativeJson
