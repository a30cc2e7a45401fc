// Scene shapes drawn by dragging: the box follows the pointer, the overlay
// previews the shape, and the release inserts it into the scene's root and
// selects it.
#include "shell/svg/SvgShapeCreateController.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/SvgEditSession.h"
#include "shell/svg/SvgEditContext.h"
#include "svg/SvgSceneOps.h"

namespace zamo {

using svg::SvgPoint;
namespace Colors = SvgOverlayColors;

namespace {
// Shown both when a press finds no scene and when the scene has gone by the time the shape is
// released.
constexpr std::string_view SceneShapesText =
    "Scene shapes are drawn on a scene object; this shape is edited as a flat path.";

// The texts of a drawn shape, written out whole so that the tables give each
// its words in the user's language: the history step, the status once it is
// added, and the hint after a drag too small to draw it.
struct ShapeTexts {
    // Label is the lookup key and has to equal the label BuildShapeCreateNode sets; the other
    // three are shown to the user or stored as the history step.
    std::string_view Label, Step, Added, DragHint;
};
// The "shape" row must stay last, because TextsOf falls back to the last row for a label it does
// not find.
constexpr ShapeTexts Texts[] = {
    {"line", "Draw line", "Added line", "Drag to draw a line"},
    {"rectangle", "Draw rectangle", "Added rectangle", "Drag to draw a rectangle"},
    {"ellipse", "Draw ellipse", "Added ellipse", "Drag to draw an ellipse"},
    {"polygon", "Draw polygon", "Added polygon", "Drag to draw a polygon"},
    {"star", "Draw star", "Added star", "Drag to draw a star"},
    // A tool without a shape draws nothing, so only its hint is shown.
    {"shape", "", "", "Drag to draw a shape"},
};

// Returns a reference into the constant table, so callers may hold it for as long as they like.
const ShapeTexts& TextsOf(std::string_view label) {
    for (const ShapeTexts& texts : Texts)
        if (texts.Label == label) return texts;
    return Texts[std::size(Texts) - 1];
}
}  // namespace

// An empty optional compares unequal to every tool, so no tool at all gives false.
bool SvgShapeCreateController::IsShapeTool(std::optional<ToolKind> tool) {
    return tool == ToolKind::Line || tool == ToolKind::Rectangle || tool == ToolKind::Ellipse ||
           tool == ToolKind::Polygon || tool == ToolKind::Star;
}

// Reports the press as handled even without a scene: the user gets the explanation, no drag
// starts, and IsDrawing stays false.
bool SvgShapeCreateController::HandleShapeCreatePress(SvgEditSession& session, const SvgCanvasMapping& mapping,
                                                      float canvasX, float canvasY) {
    // Drops a drag left over from an earlier press, so a press without a scene cannot carry it on.
    shapeCreateTool_.reset();
    if (session.Scene()) {
        shapeCreateTool_ = context_.Tool();
        // Both ends start at the pointer, so a release without any movement has zero extent and
        // ends in the drag hint instead of a shape.
        shapeCreateStart_ = shapeCreateCurrent_ = SvgEditContext::ToUserPoint(mapping, canvasX, canvasY);
    } else {
        context_.Status(std::string(SceneShapesText));
    }
    context_.Invalidate();
    return true;
}

// Keeps the point in user space, as the press does; the node itself is built anew for each preview
// and once more at the release.
void SvgShapeCreateController::HandleShapeCreateMove(const SvgCanvasMapping& mapping, float canvasX, float canvasY) {
    shapeCreateCurrent_ = SvgEditContext::ToUserPoint(mapping, canvasX, canvasY);
    context_.Invalidate();
}

// Serves both the preview and the commit, so what is drawn matches what is inserted. The label is
// set before the size checks, which lets the caller pick the right hint even when no node comes
// back.
svg::SvgNodePtr SvgShapeCreateController::BuildShapeCreateNode(ToolKind tool, SvgPoint start, SvgPoint end,
                                                               float minExtent, std::string& label) {
    // Orders the corners so that a drag in any direction gives a positive box: from (30, 10) to
    // (10, 50) it is x 10, y 10, width 20, height 40.
    const float x = std::min(start.X, end.X), y = std::min(start.Y, end.Y);
    const float w = std::max(start.X, end.X) - x, h = std::max(start.Y, end.Y) - y;
    // A side exactly as long as minExtent passes, and a minExtent of 0 refuses nothing.
    const bool boxTooSmall = minExtent > w || minExtent > h;
    switch (tool) {
        case ToolKind::Line: {
            label = "line";
            // A line is measured by its length and not by its box, since a level or upright line
            // has a box with one side of zero. A drag of 3 across and 4 down counts as 5.
            if (minExtent > std::hypot(end.X - start.X, end.Y - start.Y)) return nullptr;
            auto node = std::make_shared<svg::SvgLineSceneNode>();
            node->Name = "Line";
            node->X1 = start.X, node->Y1 = start.Y, node->X2 = end.X, node->Y2 = end.Y;
            // A line encloses no area, so a fill would show nothing; it gets a black stroke of
            // width 1 to be visible.
            node->Style.Fill = svg::SvgPaint::None();
            node->Style.Stroke = svg::SvgPaint::Solid(Rgba{0, 0, 0, 255});
            node->Style.StrokeWidth = 1;
            return node;
        }
        case ToolKind::Rectangle: {
            label = "rectangle";
            if (boxTooSmall) return nullptr;
            auto node = std::make_shared<svg::SvgRectSceneNode>();
            node->Name = "Rectangle";
            node->X = x, node->Y = y, node->Width = w, node->Height = h;
            return node;
        }
        case ToolKind::Ellipse: {
            label = "ellipse";
            if (boxTooSmall) return nullptr;
            auto node = std::make_shared<svg::SvgEllipseSceneNode>();
            node->Name = "Ellipse";
            // The ellipse touches the sides of the dragged box: x 10 and width 20 give centre 20
            // and radius 10.
            node->CenterX = x + w * 0.5f, node->CenterY = y + h * 0.5f;
            node->RadiusX = w * 0.5f, node->RadiusY = h * 0.5f;
            return node;
        }
        case ToolKind::Polygon:
        case ToolKind::Star: {
            const bool star = tool == ToolKind::Star;
            label = star ? "star" : "polygon";
            if (boxTooSmall) return nullptr;
            auto node = std::make_shared<svg::SvgPolySceneNode>();
            node->Name = star ? "Star" : "Polygon";
            node->Closed = true;
            // Both builders fit their points to the dragged box, so the direction of the drag does
            // not turn the shape.
            node->Points = svg::MakeList(
                star ? svg::SvgSceneOps::BuildStarPoints(DefaultStarPoints, x, y, w, h, DefaultStarInnerRatio)
                     : svg::SvgSceneOps::BuildRegularPolygon(DefaultPolygonSides, x, y, w, h));
            return node;
        }
        default: label = "shape"; return nullptr;
    }
}

// Call this only while IsDrawing is true, as the tool is read without a check. It is copied first
// because both branches clear the member.
void SvgShapeCreateController::Release(SvgEditSession* session) {
    const ToolKind tool = *shapeCreateTool_;
    if (session)
        CommitShapeCreate(*session, tool);
    else
        shapeCreateTool_.reset();
}

void SvgShapeCreateController::CommitShapeCreate(SvgEditSession& session, ToolKind tool) {
    // Ends the drag before anything else, so each way out below leaves the controller idle, and
    // callbacks raised by the commit no longer see a drag under way.
    shapeCreateTool_.reset();
    const std::optional<SvgCanvasMapping>& mapping = context_.Mapping();
    // The smallest drag is set in screen pixels and converted to user units, so it feels the same
    // at each zoom; without a mapping the number is used as it stands.
    const float minExtent = mapping ? context_.UserTolerance(*mapping, MinShapeCreatePx) : MinShapeCreatePx;
    std::string label;
    const svg::SvgNodePtr node = BuildShapeCreateNode(tool, shapeCreateStart_, shapeCreateCurrent_, minExtent, label);
    const svg::SvgScenePtr scene = session.Scene();
    const ShapeTexts& texts = TextsOf(label);
    // The size is checked before the scene, so a plain click gives the drag hint whether or not a
    // scene is there.
    if (!node) {
        context_.Status(std::string(texts.DragHint));
    } else if (!scene) {
        context_.Status(std::string(SceneShapesText));
    } else {
        const svg::SvgSceneEditResult inserted = svg::SvgSceneOps::Insert(scene, scene->Root->NodeId, node);
        if (!inserted.Success) {
            context_.Status(inserted.Reason.value_or("The shape could not be added to the scene"));
        } else if (!session.ReplaceScene(inserted.Document, std::string(texts.Step))) {
            // The insertion worked on a document of its own; the session can still refuse to take
            // it, and then selection and preview stay untouched.
            context_.Status("The shape could not be added to the scene");
        } else {
            // Selecting has to wait until the replaced scene holds the node. Listeners are
            // notified last, when scene, selection and preview agree.
            session.SetSelectedObjects({node->NodeId});
            context_.Preview(session);
            context_.PreviewDirty = true;
            context_.NotifySelectionChanged();
            context_.NotifySessionEdited();
            context_.Status(std::string(texts.Added));
        }
    }
    context_.Invalidate();
}

// Needs a drag under way, as the tool is read without a check. It passes a minExtent of 0, so the
// outline shows from the first movement, even while the drag is still too small to be committed.
void SvgShapeCreateController::DrawShapeCreatePreview(std::vector<SvgOverlayItem>& items,
                                                      const SvgCanvasMapping& mapping) const {
    std::string label;
    const svg::SvgNodePtr node =
        BuildShapeCreateNode(*shapeCreateTool_, shapeCreateStart_, shapeCreateCurrent_, 0, label);
    if (!node) return;
    const auto pen = [&](SvgOverlayItem item) {
        item.PenColor = Colors::Accent;
        item.PenWidth = Colors::AccentWidth;
        items.push_back(std::move(item));
    };
    const auto screen = [&](SvgPoint p) { return context_.Screen(mapping, p); };
    if (const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(node.get())) {
        // The two opposite corners are mapped and then ordered again, because the mapping may swap
        // which one is left or top on screen. If either has no screen position, nothing is drawn.
        const auto a = screen({rect->X, rect->Y});
        const auto c = screen({rect->X + rect->Width, rect->Y + rect->Height});
        if (a && c)
            pen({SvgOverlayItem::Shape::Rect,
                 {{std::min(a->X, c->X), std::min(a->Y, c->Y)}, {std::max(a->X, c->X), std::max(a->Y, c->Y)}}});
    } else if (const auto* ellipse = dynamic_cast<const svg::SvgEllipseSceneNode*>(node.get())) {
        const auto c = screen({ellipse->CenterX, ellipse->CenterY});
        // The screen radii are the distances from the mapped centre to the mapped corner of the
        // box: a centre at (50, 40) and a corner at (80, 60) give 30 and 20.
        const auto k = screen({ellipse->CenterX + ellipse->RadiusX, ellipse->CenterY + ellipse->RadiusY});
        if (c && k) pen({SvgOverlayItem::Shape::Ellipse, {*c}, std::fabs(k->X - c->X), std::fabs(k->Y - c->Y)});
    } else if (const auto* line = dynamic_cast<const svg::SvgLineSceneNode*>(node.get())) {
        const auto a = screen({line->X1, line->Y1}), b = screen({line->X2, line->Y2});
        if (a && b) pen({SvgOverlayItem::Shape::Line, {*a, *b}});
    } else if (const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(node.get())) {
        std::vector<PointD> points;
        // A point without a screen position is left out and the outline joins its neighbours,
        // unlike the other shapes, which are dropped whole.
        for (const SvgPoint& p : *poly->Points)
            if (const auto c = screen(p)) points.push_back(*c);
        pen({SvgOverlayItem::Shape::Polygon, std::move(points)});
    }
}

}  // namespace zamo
