/*
 * Checks how a tool call, a name with JSON arguments, becomes a typed AiActionRecord, with no
 * engine involved. Call builds the input and Exec runs it and unwraps the expected type. The tests
 * separate input that quietly takes defaults from input that must raise.
 */
#include <gtest/gtest.h>

#include "ai/AiExecutor.h"
#include "core/Errors.h"

namespace zamo {
namespace {

using namespace AiAction;

// With nullopt, Arguments is left unset, which is a different case from an empty object "{}".
ToolCall Call(std::string name, std::optional<std::string> args) {
    ToolCall call;
    call.Name = std::move(name);
    if (args) call.Arguments = std::make_shared<const JsonDocument>(JsonDocument::Parse(*args));
    return call;
}

template <typename T>
T Exec(std::string name, std::optional<std::string> args) {
    const AiActionRecord record = AiExecutor::Execute(Call(std::move(name), std::move(args)));
    EXPECT_TRUE(std::holds_alternative<T>(record));
    // On a wrong type the check above only records a failure; std::get then throws and ends the
    // test.
    return std::get<T>(record);
}

TEST(AiExecutorTest, NamesAreExactAndUnknownOnesAreKept) {
    EXPECT_EQ(Exec<Unknown>("Create_Layer", "{}").Name, "Create_Layer");
    EXPECT_EQ(Exec<Unknown>("", "{}").Name, "");
    const auto created = Exec<CreateLayer>("create_layer", "{}");
    EXPECT_EQ(created.Name, "AI Layer");
    EXPECT_EQ(created.LayerType, "vector");
    // Accepted though not offered.
    EXPECT_EQ(Exec<SelectTool>("select_tool", R"({"tool":"eraser"})").Tool, "eraser");
}

TEST(AiExecutorTest, WrongKindsTakeTheirDefaults) {
    // A number in quotes is not converted, so the default 1 applies.
    EXPECT_EQ(Exec<SetLayerOpacity>("set_layer_opacity", R"({"opacity":"0.5"})").Opacity, 1.0f);
    // Range is not enforced at this stage: 2.5 passes through unchanged.
    EXPECT_EQ(Exec<SetLayerOpacity>("set_layer_opacity", R"({"opacity":2.5})").Opacity, 2.5f);
    // The number 2 is not turned into "2"; the field falls back to "0".
    EXPECT_EQ(Exec<DeleteLayer>("delete_layer", R"({"name_or_index":2})").NameOrIndex, "0");
    EXPECT_EQ(Exec<DeleteLayer>("delete_layer", "[1,2]").NameOrIndex, "0");
    EXPECT_EQ(Exec<DeleteLayer>("delete_layer", std::nullopt).NameOrIndex, "0");
    EXPECT_TRUE(Exec<AddVectorPath>("add_vector_path", R"({"closed":"false"})").Closed);
    EXPECT_FALSE(Exec<AddVectorPath>("add_vector_path", R"({"closed":false})").Closed);
    EXPECT_EQ(Exec<DeleteShape>("delete_shape", R"({"shape_index":"3"})").ShapeIndex, 0);
    const auto brush = Exec<SetBrush>("set_brush", R"({"size":12,"style":5})");
    EXPECT_EQ(brush.Size, 12.0f);
    EXPECT_FALSE(brush.Style);
    EXPECT_FALSE(brush.Opacity);
    EXPECT_FALSE(Exec<SetShapeColor>("set_shape_color", "{}").FillColor);
    // An empty string is kept, so it stays distinct from a missing field.
    EXPECT_EQ(Exec<SetShapeColor>("set_shape_color", R"({"fill_color":""})").FillColor, "");
    EXPECT_EQ(Exec<Finish>("finish", R"({"summary":""})").Summary, "");
}

TEST(AiExecutorTest, UnfilledShapesKeepAVisibleOutline) {
    struct Case {
        const char* Tool;
        const char* Args;
        float Width;
    };
    // A thin or negative stroke becomes 2 only when the shape has no fill. "None" with a capital
    // does not count as "none", so its width stays 0, and draw_template is left alone.
    const Case cases[] = {
        {"add_rect", R"({"stroke_width":0})", 2},
        {"add_rect", R"({"stroke_width":0,"fill_color":"#ff0000"})", 0},
        {"add_rect", R"({"stroke_width":0,"fill_color":"None"})", 0},
        {"add_ellipse", R"({"stroke_width":0.4,"fill_color":"none"})", 2},
        {"add_vector_path", R"({"stroke_width":-1})", 2},
        {"draw_template", R"({"stroke_width":0})", 0},
    };
    for (const Case& c : cases) {
        const AiActionRecord r = AiExecutor::Execute(Call(c.Tool, c.Args));
        const float width = std::visit(
            [](const auto& a) -> float {
                if constexpr (requires { a.StrokeWidth; })
                    return a.StrokeWidth;
                else
                    return -100;
            },
            r);
        EXPECT_EQ(width, c.Width) << c.Tool << " " << c.Args;
    }
}

TEST(AiExecutorTest, PointsAndParametersAreReadAsWritten) {
    const auto path = Exec<AddVectorPath>("add_vector_path", R"({"points":[[0.1,0.2],[0.3],"x",[0.5,0.6,9]]})");
    // [0.3] is too short and "x" is no list, so both are dropped; the extra 9 is ignored.
    ASSERT_EQ(path.Points->size(), 2u);
    EXPECT_EQ((*path.Points)[0], (std::array<float, 2>{0.1f, 0.2f}));
    EXPECT_EQ((*path.Points)[1], (std::array<float, 2>{0.5f, 0.6f}));

    const auto t = Exec<DrawTemplate>("draw_template",
                                      R"({"params":{"rows":3,"label":"A","on":true,"w":1.50,"l":[1, 2],"rows":4}})");
    // Values keep their written form, so 1.50 retains its zero, and of the two "rows" the last
    // wins.
    EXPECT_EQ(*t.Params, (std::map<std::string, std::string>{
                             {"rows", "4"}, {"label", "A"}, {"on", "true"}, {"w", "1.50"}, {"l", "[1, 2]"}}));
    EXPECT_TRUE(Exec<DrawTemplate>("draw_template", R"({"params":"x"})").Params->empty());
}

TEST(AiExecutorTest, MalformedDrawingCallsRaise) {
    // These tools need an object, where delete_layer above accepts an array or nothing.
    EXPECT_THROW(AiExecutor::Execute(Call("paint_stroke", "[]")), InvalidOperationError);
    EXPECT_THROW(AiExecutor::Execute(Call("add_vector_path", std::nullopt)), InvalidOperationError);
    EXPECT_THROW(AiExecutor::Execute(Call("draw_template", "3")), InvalidOperationError);
    EXPECT_THROW(AiExecutor::Execute(Call("add_vector_path", R"({"points":[["a","b"]]})")), InvalidOperationError);
    EXPECT_THROW(AiExecutor::Execute(Call("delete_shape", R"({"shape_index":1.5})")), FormatError);
    // 2.0 is refused although it is whole, because it is written with a fraction. 3000000000
    // exceeds a 32-bit integer and 1e40 a float.
    EXPECT_THROW(AiExecutor::Execute(Call("delete_shape", R"({"shape_index":2.0})")), FormatError);
    EXPECT_THROW(AiExecutor::Execute(Call("move_shape", R"({"shape_index":3000000000})")), FormatError);
    EXPECT_THROW(AiExecutor::Execute(Call("add_ellipse", R"({"cx":1e40})")), FormatError);
}

}  // namespace
}  // namespace zamo
