/*
 * Turns a tool call from the model into a typed action record, without touching the document.
 * Execute looks the call's name up in a table of small parsers; the parser it finds reads the JSON
 * arguments through Args and fills in a default for what is missing or of the wrong JSON type. The
 * values are not judged here: colours, layer names and blend modes pass on as text, and numbers
 * are not clamped to the canvas.
 */
#include "ai/AiExecutor.h"

#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/Errors.h"

namespace zamo::AiExecutor {
namespace {

using namespace AiAction;

// The arguments of one call, with the readers of the tool protocol.
class Args {
public:
    // Borrows the call's document, so an Args must not outlive its ToolCall. With no document, or
    // a root that is not an object, object_ stays null and the readers act as if no key were
    // given.
    explicit Args(const ToolCall& call) : doc_(call.Arguments.get()) {
        if (doc_ && doc_->Root().IsObject()) object_ = &doc_->Root();
    }

    bool IsObject() const { return object_ != nullptr; }

    const JsonValue* Get(std::string_view key) const { return object_ ? object_->FindLast(key) : nullptr; }

    // A value is not converted: the number 3 under a text key yields the fallback, not "3".
    std::string Str(std::string_view key, std::string fallback) const {
        const JsonValue* v = Get(key);
        return v && v->IsString() ? v->GetString() : fallback;
    }
    std::optional<std::string> OptStr(std::string_view key) const {
        const JsonValue* v = Get(key);
        return v && v->IsString() ? std::optional<std::string>(v->GetString()) : std::nullopt;
    }
    // Absent covers a missing key and a non-number alike; a number that does not convert to float
    // raises, also through Num.
    std::optional<float> OptNum(std::string_view key) const {
        const JsonValue* v = Get(key);
        if (!v || !v->IsNumber()) return std::nullopt;
        return ReadFloat(*v);
    }
    float Num(std::string_view key, float fallback) const { return OptNum(key).value_or(fallback); }
    // A number that TryGetInt32 turns down raises instead of taking the fallback, since falling
    // back to 0 would aim a shape edit at shape 0.
    int32_t Int(std::string_view key, int32_t fallback) const {
        const JsonValue* v = Get(key);
        if (!v || !v->IsNumber()) return fallback;
        const auto i = v->TryGetInt32();
        if (!i) throw FormatError("The JSON value could not be converted to System.Int32.");
        return *i;
    }
    bool Bool(std::string_view key, bool fallback) const {
        const JsonValue* v = Get(key);
        return v && v->IsBool() ? v->GetBool() : fallback;
    }

    // The list is never null, only empty. Entries that are not arrays or hold fewer than two items
    // are skipped, and items after the second are ignored: [[0.1,0.2],[0.3],[0.4,0.5,9]] gives
    // (0.1,0.2) and (0.4,0.5).
    PointList Points() const {
        auto list = std::make_shared<std::vector<std::array<float, 2>>>();
        const JsonValue* v = Get("points");
        if (!v || !v->IsArray()) return list;
        for (const JsonValue& item : v->Items()) {
            if (!item.IsArray() || item.Items().size() < 2) continue;
            const JsonValue& x = item.Items()[0];
            const JsonValue& y = item.Items()[1];
            if (!x.IsNumber() || !y.IsNumber())
                throw InvalidOperationError("A point of 'points' must hold two numbers.");
            list->push_back({ReadFloat(x), ReadFloat(y)});
        }
        return list;
    }

    // Gathers template parameters as text; the map may be empty but is never null. Strings are
    // stored unquoted and other values as their raw JSON text, so {"a":"red","b":3} gives red and
    // 3. A repeated key keeps its last value.
    ParamMap Params() const {
        auto map = std::make_shared<std::map<std::string, std::string>>();
        const JsonValue* v = Get("params");
        if (!v || !v->IsObject()) return map;
        for (const JsonMember& m : v->Members())
            (*map)[m.Key] = m.Value.IsString() ? m.Value.GetString() : std::string(doc_->RawText(m.Value));
        return map;
    }

    // The tools that draw need their arguments.
    void RequireObject(std::string_view tool) const {
        if (!object_)
            throw InvalidOperationError("The arguments of '" + std::string(tool) + "' must be a JSON object.");
    }

private:
    static float ReadFloat(const JsonValue& v) {
        const auto f = v.TryGetFloat();
        if (!f) throw FormatError("The JSON value could not be converted to System.Single.");
        return *f;
    }

    const JsonDocument* doc_;
    // Non-null only when doc_ is too, which is why Params can use doc_ without a test.
    const JsonValue* object_ = nullptr;
};

// Filled shapes may have any outline; an unfilled one keeps a visible one.
float StrokeWidthRule(float width, const std::string& fill) { return width < 0.5f && fill == "none" ? 2.0f : width; }

using Parser = std::function<AiActionRecord(const Args&)>;

// Built once, on first use, under the language's guard for static locals, and only read
// afterwards, so concurrent calls can share it. The string_view keys point at literals, which live
// as long as the program. A new tool needs an entry here and one in the AiTools schema.
const std::unordered_map<std::string_view, Parser>& Parsers() {
    static const std::unordered_map<std::string_view, Parser> table = {
        {"create_layer",
         [](const Args& a) {
             return CreateLayer{a.Str("name", "AI Layer"), a.Str("layer_type", "vector")};
         }},
        {"delete_layer", [](const Args& a) { return DeleteLayer{a.Str("name_or_index", "0")}; }},
        {"select_layer", [](const Args& a) { return SelectLayer{a.Str("name_or_index", "0")}; }},
        {"rename_layer",
         [](const Args& a) {
             return RenameLayer{a.Str("name_or_index", "0"), a.Str("new_name", "Layer")};
         }},
        {"set_layer_opacity",
         [](const Args& a) {
             return SetLayerOpacity{a.Str("name_or_index", "0"), a.Num("opacity", 1)};
         }},
        {"set_layer_blend_mode",
         [](const Args& a) {
             return SetLayerBlendMode{a.Str("name_or_index", "0"), a.Str("blend_mode", "Normal")};
         }},
        {"toggle_layer_visibility", [](const Args& a) { return ToggleLayerVisibility{a.Str("name_or_index", "0")}; }},
        {"add_vector_path",
         [](const Args& a) {
             // Checked first because Points would answer a missing object with an empty list,
             // hiding the fault.
             a.RequireObject("add_vector_path");
             AddVectorPath r;
             r.Points = a.Points();
             r.StrokeColor = a.Str("stroke_color", "#000000");
             r.FillColor = a.Str("fill_color", "none");
             // Needs FillColor already set. Width 0 with fill "none" becomes 2, while width 0 with
             // "#ff0000" stays 0; the match on "none" is exact.
             r.StrokeWidth = StrokeWidthRule(a.Num("stroke_width", 2), r.FillColor);
             r.Closed = a.Bool("closed", true);
             return r;
         }},
        {"add_ellipse",
         [](const Args& a) {
             // Without arguments this still yields a shape: centre 0.5, 0.5, radii 0.15, a black
             // outline of width 2 and fill "none".
             AddEllipse r;
             r.StrokeColor = a.Str("stroke_color", "#000000");
             r.FillColor = a.Str("fill_color", "none");
             r.StrokeWidth = StrokeWidthRule(a.Num("stroke_width", 2), r.FillColor);
             r.Cx = a.Num("cx", 0.5f);
             r.Cy = a.Num("cy", 0.5f);
             r.Rx = a.Num("rx", 0.15f);
             r.Ry = a.Num("ry", 0.15f);
             return r;
         }},
        {"add_rect",
         [](const Args& a) {
             AddRect r;
             r.StrokeColor = a.Str("stroke_color", "#000000");
             r.FillColor = a.Str("fill_color", "none");
             r.StrokeWidth = StrokeWidthRule(a.Num("stroke_width", 2), r.FillColor);
             r.X1 = a.Num("x1", 0.2f);
             r.Y1 = a.Num("y1", 0.2f);
             r.X2 = a.Num("x2", 0.8f);
             r.Y2 = a.Num("y2", 0.8f);
             r.Radius = a.Num("radius", 0);
             return r;
         }},
        {"fill_raster_rect",
         [](const Args& a) {
             return FillRasterRect{a.Num("x1", 0), a.Num("y1", 0), a.Num("x2", 1), a.Num("y2", 1),
                                   a.Str("color", "#000000")};
         }},
        {"delete_shape", [](const Args& a) { return DeleteShape{a.Int("shape_index", 0)}; }},
        {"set_shape_color",
         [](const Args& a) {
             const int32_t index = a.Int("shape_index", 0);
             // A missing fill stays absent rather than becoming "none", so the applier can tell
             // the two apart.
             return SetShapeColor{index, a.Str("stroke_color", "#000000"), a.OptStr("fill_color")};
         }},
        {"move_shape",
         [](const Args& a) {
             const int32_t index = a.Int("shape_index", 0);
             return MoveShape{index, a.Num("dx", 0), a.Num("dy", 0)};
         }},
        {"scale_shape",
         [](const Args& a) {
             const int32_t index = a.Int("shape_index", 0);
             return ScaleShape{index, a.Num("scale_x", 1), a.Num("scale_y", 1)};
         }},
        {"paint_stroke",
         [](const Args& a) {
             a.RequireObject("paint_stroke");
             PaintStroke r;
             r.Points = a.Points();
             r.Color = a.Str("color", "#000000");
             r.BrushStyle = a.Str("brush_style", "default");
             r.Size = a.Num("size", 20);
             r.Opacity = a.Num("opacity", 1);
             r.Spacing = a.Num("spacing", 0.1f);
             r.Hardness = a.Num("hardness", 1);
             return r;
         }},
        {"set_brush",
         [](const Args& a) {
             // Each setting stays absent when not given; a default here could not be told from a
             // value the model chose.
             return SetBrush{a.OptStr("style"), a.OptNum("size"), a.OptNum("opacity"), a.OptNum("spacing"),
                             a.OptNum("hardness")};
         }},
        {"set_foreground_color", [](const Args& a) { return SetForegroundColor{a.Str("hex", "#000000")}; }},
        {"select_tool", [](const Args& a) { return SelectTool{a.Str("tool", "brush")}; }},
        {"search_templates_db", [](const Args& a) { return SearchTemplatesDb{a.Str("object_name", "")}; }},
        {"draw_template",
         [](const Args& a) {
             a.RequireObject("draw_template");
             DrawTemplate r;
             r.Params = a.Params();
             r.Template = a.Str("template", "house");
             r.Cx = a.Num("cx", 0.5f);
             r.Cy = a.Num("cy", 0.5f);
             r.Scale = a.Num("scale", 0.4f);
             r.StrokeColor = a.Str("stroke_color", "#000000");
             // Taken as given: StrokeWidthRule is not applied to templates.
             r.StrokeWidth = a.Num("stroke_width", 2);
             return r;
         }},
        {"finish", [](const Args& a) { return Finish{a.Str("summary", "done")}; }},
    };
    return table;
}

}  // namespace

// A name outside the table becomes an Unknown record instead of an error. Args lives just for the
// duration of the parser call, which is enough because its readers hand back values of their own.
AiActionRecord Execute(const ToolCall& call) {
    const auto& table = Parsers();
    const auto it = table.find(call.Name);
    if (it == table.end()) return Unknown{call.Name};
    return it->second(Args(call));
}

}  // namespace zamo::AiExecutor
