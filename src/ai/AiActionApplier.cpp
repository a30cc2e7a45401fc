/*
 * Carries out one assistant action on the engine and answers with a sentence saying what was done
 * or why it was not. Apply builds a visitor for the call, and std::visit picks the overload for
 * the record's type. Positions arrive as fractions of the canvas and are multiplied by its width
 * and height. Layers are found by number or name through FindLayerId, while shapes are found by
 * index in the active layer, so the result of a shape action depends on which layer an earlier
 * action made active. A layer that is not found gives a message, not an exception.
 */
#include "ai/AiActionApplier.h"

#include <cmath>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "document/VectorShapeExtensions.h"
#include "engine/Engine.h"

namespace zamo::AiActionApplier {
namespace {

using namespace AiAction;

// Canvas size as floats, ready to multiply fractions with; the Applier constructor keeps both
// sides at 1 or more.
struct Canvas {
    float W, H;
};

std::string NotFound(const std::string& n) { return "Layer '" + n + "' not found."; }

// Replaces whatever alpha the parsed colour has. Raster fills and the brush colour skip this and
// use the result of HexToRgba as it is.
Rgba Opaque(Rgba c) {
    c[3] = 255;
    return c;
}

// Empty text and the exact word "none" both mean no fill.
bool HasFill(const std::string& fill) { return !fill.empty() && fill != "none"; }

// Sets the style that the drawn shapes share and leaves the geometry to the caller. The fill text
// is parsed even when it means no fill; Fill is then false.
template <typename S>
S StyledShape(const std::string& stroke, const std::string& fill, float width) {
    S shape;
    shape.Name.clear();
    shape.Color = Opaque(HexToRgba(stroke));
    shape.FillColor = Opaque(HexToRgba(fill));
    shape.Fill = HasFill(fill);
    shape.Stroke = width;
    shape.Opacity = 1;
    shape.Hardness = 0.8f;
    return shape;
}

// Callers pass the fractions or factors of the request, not canvas units, so the answer speaks in
// the assistant's own terms.
std::string Pair(float a, float b) { return "(" + FormatNumber(a) + ", " + FormatNumber(b) + ")"; }

// Visitor with one overload for each alternative of AiActionRecord; std::visit does not compile if
// one is missing. It lives for a single Apply call and only borrows the engine and the templates.
class Applier {
public:
    // A side of 0 or less counts as 1, so scaling by the canvas never multiplies by zero.
    Applier(Engine& engine, const TemplatesDb& templates) : e_(engine), templates_(templates) {
        const auto [w, h] = engine.GetCanvasSize();
        c_ = {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
    }

    // Every type other than "vector", in any letter case, goes to AddLayer. The new layer becomes
    // active, so shape actions that follow look there.
    std::string operator()(const CreateLayer& a) {
        const uint64_t id = EqualsIgnoreCase(a.LayerType, "vector") ? e_.LayerList().AddVectorLayer(a.Name)
                                                                    : e_.LayerList().AddLayer(a.Name);
        e_.LayerList().SetActiveLayer(id);
        return "Created " + a.LayerType + " layer '" + a.Name + "' (ID: " + std::to_string(id) + ").";
    }
    std::string operator()(const DeleteLayer& a) {
        const auto id = FindLayerId(e_, a.NameOrIndex);
        if (!id) return "Layer '" + a.NameOrIndex + "' not found; nothing deleted.";
        e_.LayerList().DeleteLayer(*id);
        return "Deleted layer '" + a.NameOrIndex + "'.";
    }
    std::string operator()(const SelectLayer& a) {
        const auto id = FindLayerId(e_, a.NameOrIndex);
        if (!id) return NotFound(a.NameOrIndex);
        e_.LayerList().SetActiveLayer(*id);
        return "Selected layer '" + a.NameOrIndex + "'.";
    }
    std::string operator()(const RenameLayer& a) {
        const auto id = FindLayerId(e_, a.NameOrIndex);
        if (!id) return "Layer '" + a.NameOrIndex + "' not found; nothing renamed.";
        // Through the engine, so the rename can be undone like any other.
        e_.LayerList().RenameLayer(*id, a.NewName);
        return "Renamed layer '" + a.NameOrIndex + "' to '" + a.NewName + "'.";
    }
    std::string operator()(const SetLayerOpacity& a) {
        const auto id = FindLayerId(e_, a.NameOrIndex);
        if (!id) return NotFound(a.NameOrIndex);
        // Values outside the range move to the nearest end: 1.5 is applied as 1 and -0.2 as 0.
        e_.LayerProperties().SetLayerOpacity(*id, std::clamp(a.Opacity, 0.0f, 1.0f));
        return "Set layer '" + a.NameOrIndex + "' opacity to " + FormatNumber(a.Opacity) + ".";
    }
    std::string operator()(const SetLayerBlendMode& a) {
        const auto id = FindLayerId(e_, a.NameOrIndex);
        if (!id) return NotFound(a.NameOrIndex);
        e_.LayerProperties().SetLayerBlendMode(*id, ParseBlendMode(a.BlendMode));
        return "Set layer '" + a.NameOrIndex + "' blend mode to " + a.BlendMode + ".";
    }
    std::string operator()(const ToggleLayerVisibility& a) {
        const auto id = FindLayerId(e_, a.NameOrIndex);
        if (!id) return NotFound(a.NameOrIndex);
        Document& doc = e_.MutableDocument();
        const auto info = EngineLayerList::LayerInfoFrom(doc.GetLayerById(*id));
        // When no layer info comes back the layer counts as hidden, so the toggle asks for
        // visible.
        const bool visible = !(info && info->Visible);
        if (const int32_t index = doc.LayerIndexById(*id); index >= 0) {
            doc.SetLayerVisible(index, visible);
            // The flag is set on the document itself, not through LayerProperties as opacity and
            // blend mode are, so the property generation is bumped here.
            e_.Rendering().BumpLayerPropertyGeneration(*id);
        }
        return "Layer '" + a.NameOrIndex + (visible ? "' is now visible." : "' is now hidden.");
    }
    // Points must not be null. On an 800 by 600 canvas the point (0.5, 0.25) becomes (400, 150);
    // the stroke width is passed on unscaled.
    std::string operator()(const AddVectorPath& a) {
        auto shape = StyledShape<FreePathShape>(a.StrokeColor, a.FillColor, a.StrokeWidth);
        for (const auto& p : *a.Points) shape.Pts.push_back({p[0] * c_.W, p[1] * c_.H});
        shape.Closed = a.Closed;
        e_.Vectors().AddVectorShape(shape);
        return "Added vector path with " + std::to_string(a.Points->size()) + " points.";
    }
    // Stores the ellipse as its bounding box. Rx scales with the width and Ry with the height, so
    // equal radii give a circle only on a square canvas: with 0.5 and 0.15 on both axes, 1000 by
    // 500 gives X from 350 to 650 and Y from 175 to 325.
    std::string operator()(const AddEllipse& a) {
        auto shape = StyledShape<CircleShape>(a.StrokeColor, a.FillColor, a.StrokeWidth);
        shape.X1 = a.Cx * c_.W - a.Rx * c_.W;
        shape.Y1 = a.Cy * c_.H - a.Ry * c_.H;
        shape.X2 = a.Cx * c_.W + a.Rx * c_.W;
        shape.Y2 = a.Cy * c_.H + a.Ry * c_.H;
        e_.Vectors().AddVectorShape(shape);
        return "Added ellipse centered at " + Pair(a.Cx, a.Cy) + ".";
    }
    std::string operator()(const AddRect& a) {
        auto shape = StyledShape<RectShape>(a.StrokeColor, a.FillColor, a.StrokeWidth);
        shape.X1 = a.X1 * c_.W;
        shape.Y1 = a.Y1 * c_.H;
        shape.X2 = a.X2 * c_.W;
        shape.Y2 = a.Y2 * c_.H;
        // The radius scales with the shorter side, so corners stay evenly round on any canvas: 0.1
        // on 800 by 600 is 60.
        shape.Radius = std::min(c_.W, c_.H) * a.Radius;
        e_.Vectors().AddVectorShape(shape);
        return "Added rectangle from " + Pair(a.X1, a.Y1) + " to " + Pair(a.X2, a.Y2) + ".";
    }
    std::string operator()(const FillRasterRect& a) {
        if (auto refusal = RasterRefusal("filled")) return *refusal;
        // Drops the fraction and lifts negatives to 0: 202.5 becomes 202 and -80 becomes 0. NaN
        // also ends as 0, because std::max keeps its first argument when the comparison is false;
        // swapping the arguments would let NaN through.
        const auto corner = [](float v) { return std::max(0.0f, std::trunc(v)); };
        e_.Painting().DrawRect(corner(a.X1 * c_.W), corner(a.Y1 * c_.H), corner(a.X2 * c_.W), corner(a.Y2 * c_.H),
                               HexToRgba(a.Color), true, 1);
        return "Filled raster rectangle from " + Pair(a.X1, a.Y1) + " to " + Pair(a.X2, a.Y2) + ".";
    }
    std::string operator()(const DeleteShape& a) {
        // Layer id 0 means that no layer is active.
        if (e_.LayerList().ActiveLayerId() == 0) return "No active layer; cannot delete shape.";
        if (!FindShape(a.ShapeIndex)) return ShapeNotFound(a.ShapeIndex);
        e_.Vectors().DeleteVectorShape(e_.LayerList().ActiveLayerId(), a.ShapeIndex);
        return "Deleted shape at index " + std::to_string(a.ShapeIndex) + ".";
    }
    // The stroke colour is written on each call, black if the action names none. The fill colour
    // is touched only when the action carries one.
    std::string operator()(const SetShapeColor& a) {
        const uint64_t layer = e_.LayerList().ActiveLayerId();
        if (layer == 0) return "No active layer; cannot set shape color.";
        if (!e_.Vectors().GetLayerShapesDirect(layer)) return ShapeNotFound(a.ShapeIndex);
        e_.Vectors().SetVectorShapeColor(layer, a.ShapeIndex, HexToRgba(a.StrokeColor));
        if (a.FillColor) e_.Vectors().SetVectorShapeFillColor(layer, a.ShapeIndex, HexToRgba(*a.FillColor));
        return "Set color of shape at index " + std::to_string(a.ShapeIndex) + ".";
    }
    std::string operator()(const MoveShape& a) {
        if (e_.LayerList().ActiveLayerId() == 0) return "No active layer; cannot move shape.";
        const auto shape = FindShape(a.ShapeIndex);
        if (!shape) return ShapeNotFound(a.ShapeIndex);
        // Moving works by setting new bounds, and paths are turned down before that.
        if (std::holds_alternative<FreePathShape>(*shape)) return PathRefusal(a.ShapeIndex, "move");
        const ShapeBox b = VectorShapeExtensions::NormalizedBounds(*shape);
        // The offset is a fraction of the canvas too: Dx 0.1 on a width of 800 moves the shape by
        // 80.
        const float dx = a.Dx * c_.W, dy = a.Dy * c_.H;
        e_.Vectors().SetVectorShapeBounds(e_.LayerList().ActiveLayerId(), a.ShapeIndex, b.X1 + dx, b.Y1 + dy, b.X2 + dx,
                                          b.Y2 + dy);
        return "Moved shape at index " + std::to_string(a.ShapeIndex) + " by " + Pair(a.Dx, a.Dy) + ".";
    }
    // Scales the bounds about their centre, which stays in place: X from 100 to 300 with factor 2
    // has its centre at 200 and becomes 0 to 400. Paths are refused as in a move.
    std::string operator()(const ScaleShape& a) {
        if (e_.LayerList().ActiveLayerId() == 0) return "No active layer; cannot scale shape.";
        const auto shape = FindShape(a.ShapeIndex);
        if (!shape) return ShapeNotFound(a.ShapeIndex);
        if (std::holds_alternative<FreePathShape>(*shape)) return PathRefusal(a.ShapeIndex, "scale");
        const ShapeBox b = VectorShapeExtensions::NormalizedBounds(*shape);
        const float cx = (b.X1 + b.X2) * 0.5f, cy = (b.Y1 + b.Y2) * 0.5f;
        // The lower limit keeps a zero or negative factor from collapsing or mirroring the shape.
        const float sx = std::max(0.01f, a.ScaleX), sy = std::max(0.01f, a.ScaleY);
        e_.Vectors().SetVectorShapeBounds(e_.LayerList().ActiveLayerId(), a.ShapeIndex, (b.X1 - cx) * sx + cx,
                                          (b.Y1 - cy) * sy + cy, (b.X2 - cx) * sx + cx, (b.Y2 - cy) * sy + cy);
        return "Scaled shape at index " + std::to_string(a.ShapeIndex) + " by " + Pair(a.ScaleX, a.ScaleY) + ".";
    }
    // Points must not be null. Colour and tip are set on the engine itself, ahead of the layer
    // check, so an empty list still changes the brush and then draws nothing.
    std::string operator()(const PaintStroke& a) {
        e_.BrushColor = HexToRgba(a.Color);
        BrushTip tip;
        tip.Style = ParseBrushStyle(a.BrushStyle);
        tip.Size = a.Size;
        tip.Opacity = a.Opacity;
        tip.Spacing = a.Spacing;
        tip.Hardness = a.Hardness;
        e_.Painting().SetBrushTip(tip);
        if (!a.Points->empty())
            if (auto refusal = RasterRefusal("painted")) return *refusal;
        std::vector<Point3> samples;
        // The third value is the same for each point, since the action carries only positions.
        for (const auto& p : *a.Points) samples.push_back({p[0] * c_.W, p[1] * c_.H, 1.0f});
        if (!samples.empty()) e_.Painting().DrawStroke(samples);
        return "Painted stroke with " + std::to_string(a.Points->size()) + " points.";
    }
    std::string operator()(const SetBrush& a) {
        // Starts from a fresh tip, not the engine's current one, so a setting the action leaves
        // out takes the default of BrushTip.
        BrushTip tip;
        if (a.Style) tip.Style = ParseBrushStyle(*a.Style);
        if (a.Size) tip.Size = *a.Size;
        if (a.Opacity) tip.Opacity = *a.Opacity;
        if (a.Spacing) tip.Spacing = *a.Spacing;
        if (a.Hardness) tip.Hardness = *a.Hardness;
        e_.Painting().SetBrushTip(tip);
        return "Brush configured.";
    }
    std::string operator()(const SetForegroundColor& a) {
        e_.BrushColor = HexToRgba(a.Hex);
        return "Foreground color set to " + a.Hex + ".";
    }
    std::string operator()(const SelectTool& a) {
        return "Tool selection '" + a.Tool + "' is a UI concern and was not applied to the engine.";
    }
    std::string operator()(const SearchTemplatesDb& a) {
        const auto hits = templates_.SearchTemplates(a.ObjectName);
        if (hits.empty()) return "No templates found for '" + a.ObjectName + "'.";
        std::string list;
        // Names at most 12 hits; with 15, the twelve names are followed by an ellipsis and "(15
        // total)".
        for (size_t i = 0; i < hits.size() && i < 12; ++i) list += (i ? ", " : "") + hits[i]->Name;
        if (hits.size() > 12) list += ", \u2026 (" + std::to_string(hits.size()) + " total)";
        return "Templates matching '" + a.ObjectName + "': " + list + ".";
    }
    std::string operator()(const DrawTemplate& a) {
        const auto def = templates_.GetTemplateDef(a.Template);
        if (!def) return "Template '" + a.Template + "' not found.";
        // Evaluated before the layer is added, so an unknown template or one without components
        // leaves no empty layer behind.
        const auto components = TemplatesDb::EvalTemplate(*def, a.Params.get());
        if (components.empty()) return "Template '" + a.Template + "' produced no drawable components.";
        const uint64_t id = e_.LayerList().AddVectorLayer("Template " + a.Template);
        e_.LayerList().SetActiveLayer(id);
        const float s = std::max(0.01f, a.Scale);
        const float cx = a.Cx * c_.W, cy = a.Cy * c_.H;
        for (const TemplateComponent& comp : components) {
            auto shape = StyledShape<FreePathShape>(a.StrokeColor, comp.FillColor, a.StrokeWidth);
            // The component decides whether it is filled, overriding what StyledShape derived from
            // the fill text.
            shape.Fill = comp.Fill;
            // Template points are centred on 0.5. With scale 0.4, width 1000 and Cx 0.5, an x of
            // 0.75 becomes 0.25 * 0.4 * 1000 + 500 = 600.
            for (const auto& p : comp.Pts)
                shape.Pts.push_back({(p[0] - 0.5f) * s * c_.W + cx, (p[1] - 0.5f) * s * c_.H + cy});
            shape.Closed = comp.Closed;
            e_.Vectors().AddVectorShape(shape);
        }
        return "Drew template '" + a.Template + "' with " + std::to_string(components.size()) + " component(s).";
    }
    // A blank summary is replaced, so the answer is never just white space.
    std::string operator()(const Finish& a) { return IsNullOrWhiteSpace(a.Summary) ? "Finished." : a.Summary; }
    std::string operator()(const Unknown& a) { return "Unsupported command: " + a.Name.value_or(""); }

private:
    // Returns a copy from the active layer, so changes must go through Vectors(). Empty when the
    // layer has no shape list or the index is negative or past the end.
    std::optional<VectorShape> FindShape(int32_t index) const {
        const auto shapes = e_.Vectors().GetLayerShapesDirect(e_.LayerList().ActiveLayerId());
        if (!shapes || index < 0 || static_cast<size_t>(index) >= shapes->size()) return std::nullopt;
        return (*shapes)[static_cast<size_t>(index)];
    }
    static std::string ShapeNotFound(int32_t index) {
        return "Shape at index " + std::to_string(index) + " not found.";
    }
    static std::string PathRefusal(int32_t index, std::string_view verb) {
        return "Shape at index " + std::to_string(index) + " is a path; " + std::string(verb) + " not applied.";
    }
    // Empty means painting may go ahead; otherwise the text is the finished answer, with verb as a
    // past participle such as "filled". Callers ask before they draw.
    std::optional<std::string> RasterRefusal(std::string_view verb) const {
        const Layer* layer = e_.GetDocument().ActiveLayerRef();
        if (Engine::CanEditRasterLayer(layer)) return std::nullopt;
        return "The active layer cannot take raster painting; nothing " + std::string(verb) +
               ". Create or select a raster layer first.";
    }

    Engine& e_;
    const TemplatesDb& templates_;
    // Read once per action, in the constructor.
    Canvas c_;
};

}  // namespace

// Text that parses as an integer is taken only as a position in GetAllLayerIds. When that position
// is out of range the search ends, without trying the text as a name.
std::optional<uint64_t> FindLayerId(const Engine& engine, std::string_view nameOrIndex) {
    if (const auto index = ParseInt32Invariant(nameOrIndex)) {
        const auto ids = engine.LayerList().GetAllLayerIds();
        if (*index < 0 || static_cast<size_t>(*index) >= ids.size()) return std::nullopt;
        return ids[static_cast<size_t>(*index)];
    }
    // Names must match exactly, including case; among duplicates the first in LayerInfos order
    // wins.
    for (const LayerInfo& info : engine.LayerList().LayerInfos())
        if (info.Name == nameOrIndex) return info.Id;
    return std::nullopt;
}

std::string FormatNumber(float value) {
    // The float's own shortest digits first, so 0.005f reads as 0.005 and
    // rounds up as the decimal text says.
    const auto shortest = ParseFloatInvariant(FormatFloat(value));
    // Widened directly, 0.005f is about 0.00499999989 and would round down. The widened value
    // serves only when the text does not parse back.
    return FormatTrimmed(shortest.value_or(static_cast<double>(value)), 2);
}

// Throws for a null engine first, then for a null action. The visitor is built anew for each call,
// so it works with the current canvas size.
std::string Apply(Engine* engine, const AiActionRecord* action, const TemplatesDb& templates) {
    if (!engine) throw ArgumentNullError("engine");
    if (!action) throw ArgumentNullError("action");
    Applier applier(*engine, templates);
    return std::visit(applier, *action);
}

}  // namespace zamo::AiActionApplier
