#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zamo {

// One operation the assistant may ask for: the executor builds one per tool
// call, the applier carries it out on the document. Records compare by
// value, floats equal when both are NaN; the point lists and the parameter
// map compare by identity, so two parses of the same call stay distinct.
namespace AiAction {

using PointList = std::shared_ptr<const std::vector<std::array<float, 2>>>;
// Ordinal keys; a later key of the same name replaced the earlier value.
using ParamMap = std::shared_ptr<const std::map<std::string, std::string>>;

struct CreateLayer {
    std::string Name = "AI Layer";
    std::string LayerType = "vector";
};
struct DeleteLayer {
    std::string NameOrIndex = "0";
};
struct SelectLayer {
    std::string NameOrIndex = "0";
};
struct RenameLayer {
    std::string NameOrIndex = "0";
    std::string NewName = "Layer";
};
struct SetLayerOpacity {
    std::string NameOrIndex = "0";
    float Opacity = 1;
};
struct SetLayerBlendMode {
    std::string NameOrIndex = "0";
    std::string BlendMode = "Normal";
};
struct ToggleLayerVisibility {
    std::string NameOrIndex = "0";
};
struct AddVectorPath {
    PointList Points;
    bool Closed = true;
    std::string FillColor = "none";
    std::string StrokeColor = "#000000";
    float StrokeWidth = 2;
};
struct AddEllipse {
    float Cx = 0.5f, Cy = 0.5f, Rx = 0.15f, Ry = 0.15f;
    std::string FillColor = "none";
    std::string StrokeColor = "#000000";
    float StrokeWidth = 2;
};
struct AddRect {
    float X1 = 0.2f, Y1 = 0.2f, X2 = 0.8f, Y2 = 0.8f;
    std::string FillColor = "none";
    std::string StrokeColor = "#000000";
    float StrokeWidth = 2;
    float Radius = 0;
};
struct FillRasterRect {
    float X1 = 0, Y1 = 0, X2 = 1, Y2 = 1;
    std::string Color = "#000000";
};
struct DeleteShape {
    int32_t ShapeIndex = 0;
};
struct SetShapeColor {
    int32_t ShapeIndex = 0;
    std::string StrokeColor = "#000000";
    std::optional<std::string> FillColor;
};
struct MoveShape {
    int32_t ShapeIndex = 0;
    float Dx = 0, Dy = 0;
};
struct ScaleShape {
    int32_t ShapeIndex = 0;
    float ScaleX = 1, ScaleY = 1;
};
struct PaintStroke {
    PointList Points;
    std::string Color = "#000000";
    std::string BrushStyle = "default";
    float Size = 20, Opacity = 1, Spacing = 0.1f, Hardness = 1;
};
struct SetBrush {
    std::optional<std::string> Style;
    std::optional<float> Size, Opacity, Spacing, Hardness;
};
struct SetForegroundColor {
    std::string Hex = "#000000";
};
struct SelectTool {
    std::string Tool = "brush";
};
struct SearchTemplatesDb {
    std::string ObjectName;
};
struct DrawTemplate {
    std::string Template = "house";
    float Cx = 0.5f, Cy = 0.5f, Scale = 0.4f;
    std::string StrokeColor = "#000000";
    float StrokeWidth = 2;
    ParamMap Params{};
};
struct Finish {
    std::string Summary = "done";
};
// A tool name the executor does not know; absent when the call had none.
struct Unknown {
    std::optional<std::string> Name;
};

}  // namespace AiAction

using AiActionRecord =
    std::variant<AiAction::CreateLayer, AiAction::DeleteLayer, AiAction::SelectLayer, AiAction::RenameLayer,
                 AiAction::SetLayerOpacity, AiAction::SetLayerBlendMode, AiAction::ToggleLayerVisibility,
                 AiAction::AddVectorPath, AiAction::AddEllipse, AiAction::AddRect, AiAction::FillRasterRect,
                 AiAction::DeleteShape, AiAction::SetShapeColor, AiAction::MoveShape, AiAction::ScaleShape,
                 AiAction::PaintStroke, AiAction::SetBrush, AiAction::SetForegroundColor, AiAction::SelectTool,
                 AiAction::SearchTemplatesDb, AiAction::DrawTemplate, AiAction::Finish, AiAction::Unknown>;

bool operator==(const AiActionRecord& a, const AiActionRecord& b);

}  // namespace zamo
