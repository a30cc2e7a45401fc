/*
 * Builds what the chat model is told before it draws: the function schemas and the system prompt.
 * Schema holds the tools as plain tables, ToolText writes each one out as JSON, and CanvasTools
 * parses that text back into documents. The same documents serve twice, since AssistantTurn sends
 * them to the provider and checks the model's calls against them; a change to a type, enum or
 * required list here therefore changes which calls are refused. SystemPrompt stands apart and
 * depends only on its arguments.
 */
#include "ai/AiTools.h"

#include <cmath>
#include <initializer_list>

#include "core/JsonWriter.h"

namespace zamo::AiTools {
namespace {

// Integer and Number differ when a call is checked: the validator holds an integer to 32 bits.
// PairArray is a list of two-number arrays, StringMap an object with free keys and string values.
enum class Kind { String, Number, Integer, Boolean, PairArray, StringMap };

// The views point at string literals, so copies of a Property need no owner for their text.
struct Property {
    std::string_view Name;
    Kind Type;
    // Empty means any value of the type is allowed; no "enum" key is written then.
    std::vector<std::string_view> Enum = {};
};

// Shared by paint_stroke and set_brush so both offer the same styles.
const std::vector<std::string_view> kBrushStyles = {"default", "pencil",   "airbrush",    "marker", "watercolor",
                                                    "oil",     "charcoal", "calligraphy", "ink",    "sketch",
                                                    "crayon",  "glow",     "bristle"};

// Writes one named member into the object the caller has open, and leaves that object open for the
// next.
void WriteProperty(JsonWriter& w, const Property& p) {
    w.Key(p.Name).StartObject();
    switch (p.Type) {
        case Kind::String: w.Key("type").String("string"); break;
        case Kind::Number: w.Key("type").String("number"); break;
        case Kind::Integer: w.Key("type").String("integer"); break;
        case Kind::Boolean: w.Key("type").String("boolean"); break;
        // Yields [[x,y],...]: the outer array may have any length, the bounds of 2 apply to the
        // inner one. AiExecutor reads just such pairs in Points.
        case Kind::PairArray:
            w.Key("type").String("array");
            w.Key("items").StartObject();
            w.Key("type").String("array");
            w.Key("items").StartObject().Key("type").String("number").EndObject();
            w.Key("minItems").Int(2).Key("maxItems").Int(2);
            w.EndObject();
            break;
        // The keys are not fixed in advance, so a rule for unnamed members stands in for a
        // property list.
        case Kind::StringMap:
            w.Key("type").String("object");
            w.Key("additionalProperties").StartObject().Key("type").String("string").EndObject();
            break;
    }
    if (!p.Enum.empty()) {
        w.Key("enum").StartArray();
        for (auto e : p.Enum) w.String(e);
        w.EndArray();
    }
    w.EndObject();
}

struct Tool {
    std::string_view Name;
    std::string_view Description;
    std::vector<Property> Properties;
    // Absent: no "required" key at all.
    std::optional<std::vector<std::string_view>> Required;
};

std::string ToolText(const Tool& t) {
    JsonWriter w;
    w.StartObject().Key("type").String("function").Key("function").StartObject();
    w.Key("name").String(t.Name).Key("description").String(t.Description);
    w.Key("parameters").StartObject().Key("type").String("object").Key("properties").StartObject();
    for (const auto& p : t.Properties) WriteProperty(w, p);
    w.EndObject();
    if (t.Required) {
        w.Key("required").StartArray();
        for (auto r : *t.Required) w.String(r);
        w.EndArray();
    }
    // Closes parameters, function and the root, in that order. "properties" was closed before
    // "required" was written, so that the list sits beside it, not inside.
    w.EndObject().EndObject().EndObject();
    return w.Take();
}

// Each name must match a key of the parser table in AiExecutor, or the call ends as an Unknown
// record. Properties left out of the required list, such as radius of add_rect or fill_color of
// set_shape_color, are the ones whose executor defaults come into play; a missing required one is
// refused before that.
std::vector<Tool> Schema() {
    // A string even for an index, so layer 2 is asked for as "2"; a bare number fails the type
    // check.
    const Property nameOrIndex{"name_or_index", Kind::String};
    const auto num = [](std::string_view n) { return Property{n, Kind::Number}; };
    const auto str = [](std::string_view n) { return Property{n, Kind::String}; };
    using R = std::vector<std::string_view>;
    return {
        {"create_layer",
         "Create a new layer. ALWAYS call this first before drawing. Use 'vector' for shapes/illustrations, 'raster' "
         "for pixel painting.",
         {str("name"), {"layer_type", Kind::String, {"raster", "vector"}}},
         R{"name", "layer_type"}},
        {"delete_layer", "Delete a layer by its name or index.", {nameOrIndex}, R{"name_or_index"}},
        {"select_layer", "Activate a layer by name or index.", {nameOrIndex}, R{"name_or_index"}},
        {"rename_layer",
         "Rename a layer by name or index.",
         {nameOrIndex, str("new_name")},
         R{"name_or_index", "new_name"}},
        {"set_layer_opacity", "Set layer opacity.", {nameOrIndex, num("opacity")}, R{"name_or_index", "opacity"}},
        {"set_layer_blend_mode",
         "Set layer blend mode.",
         {nameOrIndex,
          {"blend_mode",
           Kind::String,
           {"Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "ColorBurn", "HardLight",
            "SoftLight", "Difference", "Exclusion"}}},
         R{"name_or_index", "blend_mode"}},
        {"toggle_layer_visibility", "Toggle a layer's visibility.", {nameOrIndex}, R{"name_or_index"}},
        {"add_ellipse",
         "Add a circle or ellipse to the active vector layer.",
         {num("cx"), num("cy"), num("rx"), num("ry"), str("fill_color"), str("stroke_color"), num("stroke_width")},
         R{"cx", "cy", "rx", "ry", "fill_color", "stroke_color", "stroke_width"}},
        {"add_rect",
         "Add a rectangle to the active vector layer.",
         {num("x1"), num("y1"), num("x2"), num("y2"), num("radius"), str("fill_color"), str("stroke_color"),
          num("stroke_width")},
         R{"x1", "y1", "x2", "y2", "fill_color", "stroke_color", "stroke_width"}},
        {"add_vector_path",
         "Add a freeform polygon/path to the active vector layer.",
         {{"points", Kind::PairArray},
          {"closed", Kind::Boolean},
          str("fill_color"),
          str("stroke_color"),
          num("stroke_width")},
         R{"points", "closed", "fill_color", "stroke_color", "stroke_width"}},
        {"fill_raster_rect",
         "Fill a rectangular area on the active raster layer.",
         {num("x1"), num("y1"), num("x2"), num("y2"), str("color")},
         R{"x1", "y1", "x2", "y2", "color"}},
        {"delete_shape", "Delete a vector shape by index.", {{"shape_index", Kind::Integer}}, R{"shape_index"}},
        {"set_shape_color",
         "Change stroke/fill color of a vector shape.",
         {{"shape_index", Kind::Integer}, str("stroke_color"), str("fill_color")},
         R{"shape_index", "stroke_color"}},
        {"move_shape",
         "Move a vector shape by a relative offset.",
         {{"shape_index", Kind::Integer}, num("dx"), num("dy")},
         R{"shape_index", "dx", "dy"}},
        {"scale_shape",
         "Scale a vector shape.",
         {{"shape_index", Kind::Integer}, num("scale_x"), num("scale_y")},
         R{"shape_index", "scale_x", "scale_y"}},
        {"paint_stroke",
         "Paint a freehand brush stroke on the active RASTER layer.",
         {{"points", Kind::PairArray},
          str("color"),
          {"brush_style", Kind::String, kBrushStyles},
          num("size"),
          num("opacity"),
          num("spacing"),
          num("hardness")},
         R{"points", "color", "brush_style", "size", "opacity", "spacing", "hardness"}},
        {"set_brush",
         "Set the brush style, size, opacity, spacing, and hardness.",
         {{"style", Kind::String, kBrushStyles}, num("size"), num("opacity"), num("spacing"), num("hardness")},
         std::nullopt},
        {"set_foreground_color", "Change the active foreground color.", {str("hex")}, R{"hex"}},
        {"draw_template",
         "Draw a pre-built parametric shape template.",
         {str("template"),
          num("cx"),
          num("cy"),
          num("scale"),
          str("stroke_color"),
          num("stroke_width"),
          {"params", Kind::StringMap}},
         R{"template", "cx", "cy", "scale"}},
        {"finish", "Call this when all drawing steps are done.", {str("summary")}, R{"summary"}},
        {"search_templates_db",
         "Search the templates database for a named object.",
         {str("object_name")},
         R{"object_name"}},
    };
}

// The side is a float, the factor a double: 30 x 0.15 is the tie 4.5 and
// goes to 4.
std::string Size(float shortSide, double factor, int minimum = 0) {
    // nearbyint follows the current rounding mode, by default ties to even, which is why 4.5 goes
    // down. The minimum applies after rounding: a side of 200 with factor 0.007 is 1.4, rounds to
    // 1 and is lifted to 2 when the minimum is 2.
    const double v = std::nearbyint(static_cast<double>(shortSide) * factor);
    return std::to_string(std::max(minimum, static_cast<int>(v)));
}

}  // namespace

// Written and parsed afresh on each call; the caller owns the result.
std::vector<JsonDocument> CanvasTools() {
    std::vector<JsonDocument> tools;
    for (const auto& t : Schema()) tools.push_back(JsonDocument::Parse(ToolText(t)));
    return tools;
}

// Assembles the text in a fixed order and appends trailing unchanged at the end, so it follows the
// built-in rules.
std::string SystemPrompt(uint32_t width, uint32_t height, std::string_view trailing) {
    // The shorter side sets the scale, so a 1000x800 and an 800x3000 canvas get the same brush
    // guide.
    const float m = static_cast<float>(std::min(width, height));
    std::string s;
    s += "You are an autonomous drawing agent inside ZAMO Image Editor. Always respond in English.\n";
    s += "CANVAS: " + std::to_string(width) + "x" + std::to_string(height) +
         " px | Coords: 0.0-1.0 (0=top-left, 1=bottom-right).\n";
    s += "\n";
    s += "WORKFLOW:\n";
    s += "1. CREATE LAYER: create_layer before drawing. VECTOR layer for shapes, RASTER for painting.\n";
    s += "2. DRAW: build from primitives (add_ellipse, add_rect, add_vector_path, paint_stroke).\n";
    s += "3. PAINT: paint to FILL areas, not to trace outlines. Use 6-12 overlapping strokes per element.\n";
    s += "4. LOOP: keep drawing until done, then call finish().\n";
    s += "\n";
    s += "BRUSH CONFIGURATION: call set_brush BEFORE every paint_stroke.\n";
    s += "\n";
    s += "BRUSH SIZE GUIDE for this canvas:\n";
    // With a shorter side of 800 these come to 176, 80 and 44; the next lines give 18 and 6, then
    // 120, 280 and 440.
    s += "  fill/sky wash: " + Size(m, 0.22) + "px  large: " + Size(m, 0.1) + "px  medium: " + Size(m, 0.055) + "px\n";
    s += "  fine detail: " + Size(m, 0.022) + "px  lines: " + Size(m, 0.007, 2) + "px\n";
    s +=
        "  small object: ~" + Size(m, 0.15) + "px  medium: ~" + Size(m, 0.35) + "px  large: ~" + Size(m, 0.55) + "px\n";
    s += "\n";
    s += "SPACING RULE: spacing > 0.15 creates a dotted look. For filled areas use spacing <= 0.10.\n";
    s += "\n";
    s += trailing;
    return s;
}

}  // namespace zamo::AiTools
