#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The actions a parsed script is made of: the only data that passes from the
// parser to the executor. Coordinates are fractions of the canvas (0 the
// left or top edge, 1 the right or bottom one), sizes canvas pixels, colours
// the texts the script wrote.

namespace zamo {

struct ScriptPoint {
    float X = 0;
    float Y = 0;
    bool operator==(const ScriptPoint&) const = default;
};

struct CreateLayerAction {
    std::string Name;
    // "raster" or "vector".
    std::string LayerType;
    bool operator==(const CreateLayerAction&) const = default;
};

// A layer name, a text of decimal digits read as an index into the layer
// stack (bottom first), or empty for the active layer.
struct SelectLayerAction {
    std::string NameOrIndex;
    bool operator==(const SelectLayerAction&) const = default;
};

struct SetLayerOpacityAction {
    std::string NameOrIndex;
    float Opacity = 1;
    bool operator==(const SetLayerOpacityAction&) const = default;
};

struct SetLayerBlendModeAction {
    std::string NameOrIndex;
    std::string BlendMode;
    bool operator==(const SetLayerBlendModeAction&) const = default;
};

struct PaintStrokeAction {
    // The spacing of a scatter's stroke: so wide that no dab falls between
    // two points, so the points are marks apart, never a path.
    static constexpr float ScatterSpacing = 999;
    bool Scattered() const { return Spacing >= ScatterSpacing; }

    std::vector<ScriptPoint> Points;
    std::string Color;
    std::string BrushStyle;
    float Size = 0;
    float Opacity = 0;
    float Spacing = 0;
    float Hardness = 0;
    bool operator==(const PaintStrokeAction&) const = default;
};

// One change of the brush: exactly one member is present.
struct SetBrushAction {
    std::optional<std::string> Style;
    std::optional<float> Size;
    std::optional<float> Opacity;
    std::optional<float> Spacing;
    std::optional<float> Hardness;
    bool operator==(const SetBrushAction&) const = default;
};

struct SetForegroundColorAction {
    std::string Hex;
    bool operator==(const SetForegroundColorAction&) const = default;
};

struct FillRasterRectAction {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    std::string Color;
    bool operator==(const FillRasterRectAction&) const = default;
};

struct AddVectorPathAction {
    std::vector<ScriptPoint> Points;
    bool Closed = false;
    std::string FillColor;
    std::string StrokeColor;
    float StrokeWidth = 1;
    bool operator==(const AddVectorPathAction&) const = default;
};

// The last action of every successful parse.
struct FinishAction {
    std::string Summary;
    bool operator==(const FinishAction&) const = default;
};

using ScriptAction = std::variant<CreateLayerAction, SelectLayerAction, SetLayerOpacityAction, SetLayerBlendModeAction,
                                  PaintStrokeAction, SetBrushAction, SetForegroundColorAction, FillRasterRectAction,
                                  AddVectorPathAction, FinishAction>;

}  // namespace zamo
