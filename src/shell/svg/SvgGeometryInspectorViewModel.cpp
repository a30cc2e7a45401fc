/*
 * Fills the position, size, corner radius, point count and star ratio fields from the selected
 * scene objects and turns edits of those fields back into scene edits. Reload writes the fields
 * while reloading_ is set, and the property hooks check that flag so that filling a field does not
 * edit the scene. Position and size edits go to the shared editing interface for the whole
 * selection. Radius and point edits need a single selected node: they build a changed copy of it
 * and commit a scene with the copy in its place. Whether a polygon counts as a star is not stored
 * but measured from its points each time.
 */
#include "shell/svg/SvgGeometryInspectorViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/SvgEditSession.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgInspectorSelection.h"
#include "svg/SvgSceneOps.h"

namespace zamo {
namespace {

// The polygon's centroid distances: the largest of the even points and the
// largest and smallest of the odd ones.
struct StarRadii {
    // The smallest distance starts at the largest float so that the first odd point replaces it.
    // It means nothing until AnyOdd is true.
    float Outer = 0, InnerLargest = 0, InnerSmallest = std::numeric_limits<float>::max();
    bool AnyOdd = false;
};

// The centre is the plain average of the points, and distances are taken in the node's own
// coordinates. An empty list returns the starting values, which also avoids dividing by zero.
StarRadii MeasureStar(const svg::SvgPolySceneNode& poly) {
    StarRadii radii;
    const auto& points = *poly.Points;
    if (points.empty()) return radii;
    float cx = 0, cy = 0;
    for (const svg::SvgPoint& p : points) cx += p.X, cy += p.Y;
    cx /= static_cast<float>(points.size());
    cy /= static_cast<float>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const float d = std::hypot(points[i].X - cx, points[i].Y - cy);
        // Star points alternate between tip and notch, with the tips at the even indexes.
        if (i % 2 == 0) {
            radii.Outer = std::max(radii.Outer, d);
        } else {
            radii.AnyOdd = true;
            radii.InnerLargest = std::max(radii.InnerLargest, d);
            radii.InnerSmallest = std::min(radii.InnerSmallest, d);
        }
    }
    return radii;
}

// A star needs an even number of points, at least six, and every odd point clearly nearer the
// centre than the farthest even one. With an outer distance of 10, notches at 5 make a star, while
// notches at 9.9 do not. A regular hexagon has equal distances and so stays a polygon.
bool IsStarElement(const svg::SvgPolySceneNode& poly) {
    const size_t n = poly.Points->size();
    if (n < 6 || n % 2 != 0) return false;
    const StarRadii radii = MeasureStar(poly);
    return radii.Outer > 0 && radii.InnerLargest < radii.Outer * 0.98f;
}

// Divides the nearest notch by the farthest tip: 4 against 10 gives 0.4. Shapes that cannot be
// measured give 1, and the clamp matches the range the ratio field accepts.
float CurrentStarInnerRatio(const svg::SvgPolySceneNode& poly) {
    if (poly.Points->size() < 2) return 1;
    const StarRadii radii = MeasureStar(poly);
    if (radii.Outer <= 0 || !radii.AnyOdd) return 1;
    return std::clamp(radii.InnerSmallest / radii.Outer, 0.05f, 1.0f);
}

}  // namespace

#define ZAMO_COMMAND_OWNER SvgGeometryInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_GEOMETRY_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgGeometryInspectorViewModel::SvgGeometryInspectorViewModel(EditorContext& context,
                                                             const SvgInspectorSelection& selection)
    : FeatureViewModel(context), selection_(selection) {}

SvgGeometryInspectorViewModel::~SvgGeometryInspectorViewModel() = default;

void SvgGeometryInspectorViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The computed values are worked out from the current selection when asked for, so bindings
    // learn of a change through OnPropertyChanged. Reload announces this one, AnnounceShapeGates
    // the four below.
    registry.AddComputed("SvgHasObjectSelection", [this] {
        const auto session = selection_.Editing().ActiveSvgSession();
        return V(session && session->Scene() && !session->SelectedObjects().empty());
    });
    registry.AddComputed("IsSvgRectSelected", [this] {
        return V(dynamic_cast<const svg::SvgRectSceneNode*>(selection_.SingleNode().get()) != nullptr);
    });
    registry.AddComputed("IsSvgPolygonSelected", [this] {
        return V(dynamic_cast<const svg::SvgPolySceneNode*>(selection_.SingleNode().get()) != nullptr);
    });
    registry.AddComputed("IsSvgStarSelected", [this] {
        const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(selection_.SingleNode().get());
        return V(poly && IsStarElement(*poly));
    });
    registry.AddComputed("SvgHasShapeGeometry", [this] {
        const svg::SvgNodePtr only = selection_.SingleNode();
        return V(dynamic_cast<const svg::SvgRectSceneNode*>(only.get()) ||
                 dynamic_cast<const svg::SvgPolySceneNode*>(only.get()));
    });
}

// Returns the one selected node, or null when nothing, or more than one object, is selected.
svg::SvgNodePtr SvgGeometryInspectorViewModel::Reload() {
    // Must live until the last field is set: the setters run the hooks, which would otherwise
    // move, scale or rebuild the object just being read.
    const SvgFieldReload reload(reloading_);
    svg::SvgNodePtr only;
    const auto session = selection_.Editing().ActiveSvgSession();
    OnPropertyChanged("SvgHasObjectSelection");
    if (session && session->Scene() && !session->SelectedObjects().empty()) {
        const svg::SvgBounds box = SvgEditViewModel::SvgSelectionBounds(*session);
        // A difference that is not a number passes through.
        auto extent = [](float d) { return d > 0 || std::isnan(d) ? d : 0.0f; };
        SetSvgObjectX(box.MinX);
        SetSvgObjectY(box.MinY);
        SetSvgObjectWidth(extent(box.MaxX - box.MinX));
        SetSvgObjectHeight(extent(box.MaxY - box.MinY));
        if (session->SelectedObjects().size() == 1)
            only = session->Scene()->FindNode(session->SelectedObjects().front());
        // A cast of a null node gives null, so a multiple selection falls through to the neutral
        // values: radii 0, point count 0 and ratio 1.
        const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(only.get());
        SetSvgObjectRadiusX(rect ? rect->RadiusX : 0.0f);
        SetSvgObjectRadiusY(rect ? rect->RadiusY : 0.0f);
        const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(only.get());
        SetSvgObjectPointCount(poly ? static_cast<int32_t>(poly->Points->size()) : 0);
        SetSvgObjectStarInnerRatio(poly && IsStarElement(*poly) ? CurrentStarInnerRatio(*poly) : 1.0f);
    } else {
        SetSvgObjectX(0);
        SetSvgObjectY(0);
        SetSvgObjectWidth(0);
        SetSvgObjectHeight(0);
        SetSvgObjectRadiusX(0);
        SetSvgObjectRadiusY(0);
        SetSvgObjectPointCount(0);
        SetSvgObjectStarInnerRatio(1);
    }
    return only;
}

// The names must match those given to AddComputed in Register letter for letter, as they are plain
// strings the compiler cannot check.
void SvgGeometryInspectorViewModel::AnnounceShapeGates() {
    for (std::string_view name :
         {"SvgHasShapeGeometry", "IsSvgRectSelected", "IsSvgPolygonSelected", "IsSvgStarSelected"})
        OnPropertyChanged(name);
}

void SvgGeometryInspectorViewModel::OnSvgObjectX(float value) {
    if (reloading_) return;
    const auto session = selection_.SceneSession();
    if (!session || session->SelectedObjects().empty()) return;
    // The field holds an absolute position but the editing call takes an offset: with the box
    // starting at 10, typing 25 moves the selection by 15.
    selection_.Editing().TranslateSelection(value - SvgEditViewModel::SvgSelectionBounds(*session).MinX, 0);
}

void SvgGeometryInspectorViewModel::OnSvgObjectY(float value) {
    if (reloading_) return;
    const auto session = selection_.SceneSession();
    if (!session || session->SelectedObjects().empty()) return;
    selection_.Editing().TranslateSelection(0, value - SvgEditViewModel::SvgSelectionBounds(*session).MinY);
}

void SvgGeometryInspectorViewModel::OnSvgObjectWidth(float value) {
    // The empty second argument marks the height as not given; the height hook does the reverse.
    if (!reloading_) selection_.Editing().ScaleSelection(value, std::nullopt);
}

void SvgGeometryInspectorViewModel::OnSvgObjectHeight(float value) {
    if (!reloading_) selection_.Editing().ScaleSelection(std::nullopt, value);
}

// The count is the total number of points, so a star gets half as many arms: 11 on a star gives 5
// arms, and 4 is raised to 3 arms. The star's ratio is measured from its present points and handed
// on, so changing the count keeps its look.
void SvgGeometryInspectorViewModel::OnSvgObjectPointCount(int32_t value) {
    const int32_t count = std::clamp(value, 3, 64);
    ApplySelectedPolygonPoints(
        [count](const svg::SvgPolySceneNode& poly, float x, float y, float w, float h) {
            if (IsStarElement(poly))
                return svg::SvgSceneOps::BuildStarPoints(std::max(count / 2, 3), x, y, w, h,
                                                         CurrentStarInnerRatio(poly));
            return svg::SvgSceneOps::BuildRegularPolygon(count, x, y, w, h);
        },
        false, "Set point count");
}

void SvgGeometryInspectorViewModel::OnSvgObjectStarInnerRatio(float value) {
    // A ratio that is not a number passes unchanged, as the generator takes it.
    const float ratio = std::isnan(value) ? value : std::clamp(value, 0.05f, 1.0f);
    ApplySelectedPolygonPoints(
        [ratio](const svg::SvgPolySceneNode& poly, float x, float y, float w, float h) {
            // A star has an even number of points, so halving is exact: 10 points are 5 arms.
            const int32_t arms = std::max(static_cast<int32_t>(poly.Points->size() / 2), 3);
            return svg::SvgSceneOps::BuildStarPoints(arms, x, y, w, h, ratio);
        },
        true, "Set star inner ratio");
}

// Hands the builder the old shape's own bounding box, so the new points are laid out in the same
// place and size. With starsOnly set, an ordinary polygon is left alone.
void SvgGeometryInspectorViewModel::ApplySelectedPolygonPoints(
    const std::function<std::vector<svg::SvgPoint>(const svg::SvgPolySceneNode&, float, float, float, float)>& build,
    bool starsOnly, const std::string& label) {
    if (reloading_) return;
    const auto session = selection_.SceneSession();
    const svg::SvgNodePtr only = selection_.SingleNode();
    const auto* poly = dynamic_cast<const svg::SvgPolySceneNode*>(only.get());
    if (!session || !poly || poly->Points->empty() || (starsOnly && !IsStarElement(*poly))) return;
    // The limits start reversed so that the first point sets all four; the check for an empty list
    // above makes sure there is one.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = std::numeric_limits<float>::lowest(),
          maxY = maxX;
    for (const svg::SvgPoint& p : *poly->Points) {
        minX = std::min(minX, p.X), minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X), maxY = std::max(maxY, p.Y);
    }
    const float w = maxX - minX, h = maxY - minY;
    // Written as a negation so that a width or height that is not a number stops here too, along
    // with flat shapes.
    if (!(w > 0) || !(h > 0)) return;
    // The copy carries over the node's other members, such as its id, and the node in the current
    // scene stays untouched until the commit.
    auto copy = std::make_shared<svg::SvgPolySceneNode>(*poly);
    copy->Points = svg::MakeList(build(*poly, minX, minY, w, h));
    if (*copy->Points == *poly->Points) {
        // The field shows what the shape has, not what was typed.
        selection_.ReloadInspector();
        return;
    }
    selection_.CommitScene(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), poly->NodeId, copy), label);
}

void SvgGeometryInspectorViewModel::OnSvgObjectRadiusX(float value) { ApplySelectedRectRadius(value, std::nullopt); }

void SvgGeometryInspectorViewModel::OnSvgObjectRadiusY(float value) { ApplySelectedRectRadius(std::nullopt, value); }

// An empty argument means that radius was not edited and the node's own value is used.
void SvgGeometryInspectorViewModel::ApplySelectedRectRadius(std::optional<float> radiusX,
                                                            std::optional<float> radiusY) {
    if (reloading_) return;
    const auto session = selection_.SceneSession();
    const svg::SvgNodePtr only = selection_.SingleNode();
    const auto* rect = dynamic_cast<const svg::SvgRectSceneNode*>(only.get());
    if (!session || !rect) return;
    // A radius can be at most half the shorter side, so a 100 by 40 rectangle allows 20. The
    // absolute values keep the limit usable for negative sizes.
    const float maxR = std::max(0.0f, std::min(std::abs(rect->Width), std::abs(rect->Height)) * 0.5f);
    const float rx = std::clamp(radiusX.value_or(rect->RadiusX), 0.0f, maxR);
    // The radius that was not edited is clamped as well, so a stored 30 on that rectangle becomes
    // 20 when the other one is changed.
    const float ry = std::clamp(radiusY.value_or(rect->RadiusY), 0.0f, maxR);
    // Without a real change nothing is committed.
    if (rx == rect->RadiusX && ry == rect->RadiusY) return;
    auto copy = std::make_shared<svg::SvgRectSceneNode>(*rect);
    copy->RadiusX = rx;
    copy->RadiusY = ry;
    selection_.CommitScene(*session, svg::SvgSceneOps::ReplaceNode(session->Scene(), rect->NodeId, copy),
                           "Set corner radius");
}

}  // namespace zamo
