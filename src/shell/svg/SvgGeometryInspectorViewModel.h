#pragma once

// The SVG inspector's transform and shape sections: the position and size
// of the selected scene objects, the corner radii of one rectangle, the
// point count of one polygon and the inner ratio of one star, and the
// numeric transform dialog over the selection.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/Task.h"
#include "svg/SvgScene.h"

#define ZAMO_SVG_GEOMETRY_INSPECTOR_PROPERTIES(P)                       \
    P(float, SvgObjectX, 0.0f, OnSvgObjectX, NoAction)                  \
    P(float, SvgObjectY, 0.0f, OnSvgObjectY, NoAction)                  \
    P(float, SvgObjectWidth, 0.0f, OnSvgObjectWidth, NoAction)          \
    P(float, SvgObjectHeight, 0.0f, OnSvgObjectHeight, NoAction)        \
    P(float, SvgObjectRadiusX, 0.0f, OnSvgObjectRadiusX, NoAction)      \
    P(float, SvgObjectRadiusY, 0.0f, OnSvgObjectRadiusY, NoAction)      \
    P(int32_t, SvgObjectPointCount, 0, OnSvgObjectPointCount, NoAction) \
    P(float, SvgObjectStarInnerRatio, 1.0f, OnSvgObjectStarInnerRatio, NoAction)

#define ZAMO_SVG_GEOMETRY_INSPECTOR_COMMANDS(C) \
    C(AsyncRelayCommand<>, OpenSvgTransformDialogCommand, OpenSvgTransformDialog, nullptr)

namespace zamo {

class SvgInspectorSelection;

// What the transform dialog confirms: the selection's new box, a turn and a
// skew about the pivot, and an optional matrix or transform list.
struct SvgTransformDialogApply {
    float X = 0, Y = 0, W = 0, H = 0;
    float AngleDeg = 0, PivotX = 0, PivotY = 0, SkewXDeg = 0, SkewYDeg = 0;
    std::string MatrixText{};
};

class SvgGeometryInspectorViewModel final : public FeatureViewModel {
public:
    SvgGeometryInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection);
    ~SvgGeometryInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_GEOMETRY_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_GEOMETRY_INSPECTOR_COMMANDS, SvgGeometryInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Reads the selection's box and the one selected object's shape without
    // writing back; returns that one object (none for zero or several),
    // which the other sections show.
    svg::SvgNodePtr Reload();
    // The gates of the shape rows, announced after every section reloaded.
    void AnnounceShapeGates();

    // Shows the transform dialog over the selection's box; its Apply runs
    // ApplySvgTransform on the session active then.
    Task<> OpenSvgTransformDialog();
    // Applies the record to every selected object as one session edit.
    void ApplySvgTransform(const SvgTransformDialogApply& apply);
    // Six bare numbers, or a transform list that is not the identity.
    static bool TryParseTransformText(std::string_view text, svg::SvgMatrix& matrix);

private:
    void OnSvgObjectX(float value);
    void OnSvgObjectY(float value);
    void OnSvgObjectWidth(float value);
    void OnSvgObjectHeight(float value);
    void OnSvgObjectRadiusX(float value);
    void OnSvgObjectRadiusY(float value);
    void ApplySelectedRectRadius(std::optional<float> radiusX, std::optional<float> radiusY);
    // A regular figure of that many points (3..64) in the polygon's box; a
    // star keeps its ratio and takes an even count.
    void OnSvgObjectPointCount(int32_t value);
    void OnSvgObjectStarInnerRatio(float value);
    void ApplySelectedPolygonPoints(const std::function<std::vector<svg::SvgPoint>(const svg::SvgPolySceneNode&, float,
                                                                                   float, float, float)>& build,
                                    bool starsOnly, const std::string& label);

    const SvgInspectorSelection& selection_;
    bool reloading_ = false;
};

}  // namespace zamo
