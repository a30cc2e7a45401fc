/*
 * Compares two action records by value. Records of different kinds are unequal at once; otherwise
 * the left one is visited, both are turned into tuples of references to their fields, and the
 * tuples are compared element by element. The overloads of Same decide what equal means for each
 * field type.
 */
#include "ai/AiAction.h"

#include <cmath>
#include <tuple>

namespace zamo {
namespace {

using namespace AiAction;

// A field left out of its tie is ignored by the comparison, and a new action type needs its own
// overload here or operator== does not compile. The tuples hold references, so nothing is copied.
auto Fields(const CreateLayer& a) { return std::tie(a.Name, a.LayerType); }
auto Fields(const DeleteLayer& a) { return std::tie(a.NameOrIndex); }
auto Fields(const SelectLayer& a) { return std::tie(a.NameOrIndex); }
auto Fields(const RenameLayer& a) { return std::tie(a.NameOrIndex, a.NewName); }
auto Fields(const SetLayerOpacity& a) { return std::tie(a.NameOrIndex, a.Opacity); }
auto Fields(const SetLayerBlendMode& a) { return std::tie(a.NameOrIndex, a.BlendMode); }
auto Fields(const ToggleLayerVisibility& a) { return std::tie(a.NameOrIndex); }
auto Fields(const AddVectorPath& a) { return std::tie(a.Points, a.Closed, a.FillColor, a.StrokeColor, a.StrokeWidth); }
auto Fields(const AddEllipse& a) { return std::tie(a.Cx, a.Cy, a.Rx, a.Ry, a.FillColor, a.StrokeColor, a.StrokeWidth); }
auto Fields(const AddRect& a) {
    return std::tie(a.X1, a.Y1, a.X2, a.Y2, a.FillColor, a.StrokeColor, a.StrokeWidth, a.Radius);
}
auto Fields(const FillRasterRect& a) { return std::tie(a.X1, a.Y1, a.X2, a.Y2, a.Color); }
auto Fields(const DeleteShape& a) { return std::tie(a.ShapeIndex); }
auto Fields(const SetShapeColor& a) { return std::tie(a.ShapeIndex, a.StrokeColor, a.FillColor); }
auto Fields(const MoveShape& a) { return std::tie(a.ShapeIndex, a.Dx, a.Dy); }
auto Fields(const ScaleShape& a) { return std::tie(a.ShapeIndex, a.ScaleX, a.ScaleY); }
auto Fields(const PaintStroke& a) {
    return std::tie(a.Points, a.Color, a.BrushStyle, a.Size, a.Opacity, a.Spacing, a.Hardness);
}
auto Fields(const SetBrush& a) { return std::tie(a.Style, a.Size, a.Opacity, a.Spacing, a.Hardness); }
auto Fields(const SetForegroundColor& a) { return std::tie(a.Hex); }
auto Fields(const SelectTool& a) { return std::tie(a.Tool); }
auto Fields(const SearchTemplatesDb& a) { return std::tie(a.ObjectName); }
auto Fields(const DrawTemplate& a) {
    return std::tie(a.Template, a.Cx, a.Cy, a.Scale, a.StrokeColor, a.StrokeWidth, a.Params);
}
auto Fields(const Finish& a) { return std::tie(a.Summary); }
auto Fields(const Unknown& a) { return std::tie(a.Name); }

bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// Two absent values are equal, an absent and a present one are not.
bool Same(const std::optional<float>& a, const std::optional<float>& b) {
    return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}
// Lists and maps: identity, as shared pointers compare.
template <typename T>
bool Same(const T& a, const T& b) {
    // Strings, integers and flags also come here; for float and optional float the non-template
    // overloads win.
    return a == b;
}

// The fold stops at the first pair that differs.
template <typename Tuple, size_t... I>
bool SameAll(const Tuple& a, const Tuple& b, std::index_sequence<I...>) {
    return (Same(std::get<I>(a), std::get<I>(b)) && ...);
}

}  // namespace

bool operator==(const AiActionRecord& a, const AiActionRecord& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            const auto fa = Fields(left);
            // The index check above guarantees that b holds a T, so this get cannot throw.
            const auto fb = Fields(std::get<T>(b));
            return SameAll(fa, fb, std::make_index_sequence<std::tuple_size_v<decltype(fa)>>{});
        },
        a);
}

}  // namespace zamo
