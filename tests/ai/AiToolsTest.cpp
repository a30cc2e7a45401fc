/*
 * Pins the text the model is given, which is the tool schema and the system prompt, and the
 * equality rules of the action records its calls become. The schema and prompt checks compare
 * literal text, so a reordered key or a changed rounding fails here even when the meaning is the
 * same. The record checks build actions directly, and for list fields go through the executor,
 * because there equality depends on which list object a record holds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AiAction.h"
#include "ai/AiExecutor.h"
#include "ai/AiTools.h"

namespace zamo {
namespace {

std::string ToolName(const JsonDocument& tool) { return tool.Root().Find("function")->Find("name")->GetString(); }

TEST(AiToolsTest, SchemaOffersTheToolsInOrderWithTheirExactText) {
    const auto tools = AiTools::CanvasTools();
    std::vector<std::string> names;
    for (const auto& t : tools) names.push_back(ToolName(t));
    // The order counts here, and the checks below also pick tools by position: 9 is
    // add_vector_path, 16 is set_brush and 18 is draw_template. Inserting a tool in the middle
    // shifts those indexes.
    EXPECT_EQ(names, (std::vector<std::string>{"create_layer",
                                               "delete_layer",
                                               "select_layer",
                                               "rename_layer",
                                               "set_layer_opacity",
                                               "set_layer_blend_mode",
                                               "toggle_layer_visibility",
                                               "add_ellipse",
                                               "add_rect",
                                               "add_vector_path",
                                               "fill_raster_rect",
                                               "delete_shape",
                                               "set_shape_color",
                                               "move_shape",
                                               "scale_shape",
                                               "paint_stroke",
                                               "set_brush",
                                               "set_foreground_color",
                                               "draw_template",
                                               "finish",
                                               "search_templates_db"}));
    // Key order, "enum" right after "type", the pair-array and map forms,
    // and no "required" for set_brush.
    EXPECT_EQ(tools[0].Source(),
              R"({"type":"function","function":{"name":"create_layer","description":"Create a new layer. ALWAYS call )"
              R"(this first before drawing. Use \u0027vector\u0027 for shapes/illustrations, \u0027raster\u0027 for )"
              R"(pixel painting.","parameters":{"type":"object","properties":{"name":{"type":"string"},"layer_type":)"
              R"({"type":"string","enum":["raster","vector"]}},"required":["name","layer_type"]}}})");
    // RawText gives the slice of the source text that a node was parsed from, so this compares
    // spelling and key order, not just structure.
    EXPECT_EQ(
        tools[9].RawText(*tools[9].Root().Find("function")->Find("parameters")->Find("properties")->Find("points")),
        R"({"type":"array","items":{"type":"array","items":{"type":"number"},"minItems":2,"maxItems":2}})");
    const auto& setBrush = *tools[16].Root().Find("function")->Find("parameters");
    // Find returns a null pointer for an absent key. The key must be left out altogether here; an
    // empty "required" list would fail this check.
    EXPECT_EQ(setBrush.Find("required"), nullptr);
    EXPECT_EQ(setBrush.Find("properties")->Find("style")->Find("enum")->Items().size(), 13u);
    const std::string tmpl(tools[18].RawText(*tools[18].Root().Find("function")->Find("parameters")));
    EXPECT_NE(tmpl.find(R"("params":{"type":"object","additionalProperties":{"type":"string"}})"), std::string::npos);
    EXPECT_NE(tmpl.find(R"("required":["template","cx","cy","scale"])"), std::string::npos);
}

TEST(AiToolsTest, SystemPromptScalesTheBrushGuideToTheShorterSide) {
    struct Case {
        uint32_t W, H;
        const char* Guide;
    };
    // The sizes follow the shorter side whichever way the canvas lies. The wash is about 0.22 of
    // it: 600 gives 132, and 1080 gives 237.6, shown as 238. The small object is about 0.15 of it,
    // so 600 gives 90. On the tiny canvases the other sizes shrink with the side, but the line
    // width stays at 2px.
    const Case cases[] = {
        {800, 600,
         "  fill/sky wash: 132px  large: 60px  medium: 33px\n  fine detail: 13px  lines: 4px\n"
         "  small object: ~90px  medium: ~210px  large: ~330px\n"},
        {1920, 1080,
         "  fill/sky wash: 238px  large: 108px  medium: 59px\n  fine detail: 24px  lines: 8px\n"
         "  small object: ~162px  medium: ~378px  large: ~594px\n"},
        {1, 1,
         "  fill/sky wash: 0px  large: 0px  medium: 0px\n  fine detail: 0px  lines: 2px\n"
         "  small object: ~0px  medium: ~0px  large: ~1px\n"},
        // Ties go to the even neighbour: 4.5 -> 4, 10.5 -> 10.
        {30, 500,
         "  fill/sky wash: 7px  large: 3px  medium: 2px\n  fine detail: 1px  lines: 2px\n"
         "  small object: ~4px  medium: ~10px  large: ~16px\n"},
        {25, 25,
         "  fill/sky wash: 6px  large: 2px  medium: 1px\n  fine detail: 1px  lines: 2px\n"
         "  small object: ~4px  medium: ~9px  large: ~14px\n"},
    };
    // The guide is searched for inside the full prompt, and the prompt is printed on a mismatch,
    // since a failed find says nothing about what was there instead.
    for (const Case& c : cases) {
        const std::string prompt = AiTools::SystemPrompt(c.W, c.H, "");
        EXPECT_NE(prompt.find(c.Guide), std::string::npos) << c.W << "x" << c.H << "\n" << prompt;
        EXPECT_NE(prompt.find("CANVAS: " + std::to_string(c.W) + "x" + std::to_string(c.H) + " px |"),
                  std::string::npos);
    }
    const std::string prompt = AiTools::SystemPrompt(800, 600, "");
    EXPECT_TRUE(prompt.starts_with("You are an autonomous drawing agent inside ZAMO Image Editor."));
    EXPECT_TRUE(prompt.ends_with("use spacing <= 0.10.\n\n"));
    // The extra text goes straight behind the blank line that otherwise ends the prompt, with no
    // separator of its own.
    EXPECT_TRUE(AiTools::SystemPrompt(800, 600, "extra").ends_with("\n\nextra"));
}

TEST(AiActionTest, RecordsCompareFloatsByValueAndListsByIdentity) {
    using namespace AiAction;
    EXPECT_TRUE(AiActionRecord(SetBrush{}) == AiActionRecord(SetBrush{}));
    SetBrush sized;
    sized.Size = 3.0f;
    EXPECT_FALSE(AiActionRecord(SetBrush{}) == AiActionRecord(sized));
    // NAN is unequal to itself under the plain float comparison, so a record holding one would
    // differ from its own twin. The records treat the two as equal.
    EXPECT_TRUE(AiActionRecord(SetLayerOpacity{"0", NAN}) == AiActionRecord(SetLayerOpacity{"0", NAN}));
    // The payloads are the same string, so it is the kind of action alone that makes these two
    // differ.
    EXPECT_FALSE(AiActionRecord(DeleteLayer{"0"}) == AiActionRecord(SelectLayer{"0"}));

    // Each call parses a fresh document and executes it, which yields records with the same points
    // held in separate lists.
    const auto parse = [] {
        ToolCall call{"1", "add_vector_path",
                      std::make_shared<const JsonDocument>(JsonDocument::Parse(R"({"points":[[0.1,0.2]]})"))};
        return AiExecutor::Execute(call);
    };
    const AiActionRecord a = parse();
    // Equal points are not enough: the two lists are different objects. Comparing a record with
    // itself, as below, finds the same list on both sides and succeeds.
    EXPECT_FALSE(a == parse());
    EXPECT_TRUE(a == a);
}

}  // namespace
}  // namespace zamo
