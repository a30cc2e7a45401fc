#pragma once

// The SVG inspector: the fields that show the one selected scene object of
// the open SVG edit session (its position and size, text runs, pattern,
// marker, filter and gradient) and the edits that typing into them makes.
// Every reload fills the fields without writing anything back; every edit
// goes into the session, is previewed and reloads the whole inspector.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/Rgba.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/Task.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgFilters.h"
#include "svg/SvgGradientPaint.h"
#include "svg/SvgMarkerPaint.h"

#define ZAMO_SVG_INSPECTOR_PROPERTIES(P)                                                                  \
    P(float, SvgObjectX, 0.0f, OnSvgObjectX, NoAction)                                                    \
    P(float, SvgObjectY, 0.0f, OnSvgObjectY, NoAction)                                                    \
    P(float, SvgObjectWidth, 0.0f, OnSvgObjectWidth, NoAction)                                            \
    P(float, SvgObjectHeight, 0.0f, OnSvgObjectHeight, NoAction)                                          \
    P(float, SvgObjectRadiusX, 0.0f, OnSvgObjectRadiusX, NoAction)                                        \
    P(float, SvgObjectRadiusY, 0.0f, OnSvgObjectRadiusY, NoAction)                                        \
    P(int32_t, SvgObjectPointCount, 0, OnSvgObjectPointCount, NoAction)                                   \
    P(float, SvgObjectStarInnerRatio, 1.0f, OnSvgObjectStarInnerRatio, NoAction)                          \
    P(bool, IsSvgTextSelected, false, NoHook, NoAction)                                                   \
    P(std::string, SvgSelectedTextAnchor, std::string("start"), OnSvgSelectedTextAnchor, NoAction)        \
    P(int32_t, SvgSelectedTextRunIndex, 0, OnSvgSelectedTextRunIndex, NoAction)                           \
    P(SharedStringList, SvgSelectedTextRunOptions, EmptyStringList(), NoHook, NoAction)                   \
    P(std::string, SvgSelectedTextRunFont, std::string(), OnSvgSelectedTextRunFont, NoAction)             \
    P(float, SvgSelectedTextRunSize, 16.0f, OnSvgSelectedTextRunSize, NoAction)                           \
    P(std::string, SvgSelectedTextRunWeight, std::string("normal"), OnSvgSelectedTextRunWeight, NoAction) \
    P(int32_t, SvgPatternAssignRoleIndex, 0, OnSvgPatternAssignRoleIndex, NoAction)                       \
    P(SharedStringList, SvgPatternOptions, EmptyStringList(), NoHook, NoAction)                           \
    P(std::string, SvgSelectedPatternId, std::string(), NoHook, NoAction)                                 \
    P(bool, IsSvgPatternSectionVisible, false, NoHook, NoAction)                                          \
    P(bool, HasAssignedPatternTile, false, NoHook, NoAction)                                              \
    P(float, SvgPatternTileWidth, 0.0f, OnSvgPatternTileWidth, NoAction)                                  \
    P(float, SvgPatternTileHeight, 0.0f, OnSvgPatternTileHeight, NoAction)                                \
    P(float, SvgPatternTileOriginX, 0.0f, OnSvgPatternTileOriginX, NoAction)                              \
    P(float, SvgPatternTileOriginY, 0.0f, OnSvgPatternTileOriginY, NoAction)                              \
    P(int32_t, SvgMarkerSlotIndex, 0, OnSvgMarkerSlotIndex, NoAction)                                     \
    P(SharedStringList, SvgMarkerOptions, EmptyStringList(), NoHook, NoAction)                            \
    P(std::string, SvgSelectedMarkerId, std::string(), NoHook, NoAction)                                  \
    P(bool, IsSvgMarkerSectionVisible, false, NoHook, NoAction)                                           \
    P(bool, HasAssignedMarker, false, OnHasAssignedMarker, NoAction)                                      \
    P(float, SvgMarkerWidth, 0.0f, OnSvgMarkerWidth, NoAction)                                            \
    P(float, SvgMarkerHeight, 0.0f, OnSvgMarkerHeight, NoAction)                                          \
    P(float, SvgMarkerRefX, 0.0f, OnSvgMarkerRefX, NoAction)                                              \
    P(float, SvgMarkerRefY, 0.0f, OnSvgMarkerRefY, NoAction)                                              \
    P(int32_t, SvgMarkerOrientationIndex, 0, OnSvgMarkerOrientationIndex, NoAction)                       \
    P(float, SvgMarkerAngleDegrees, 0.0f, OnSvgMarkerAngleDegrees, NoAction)                              \
    P(bool, SvgMarkerScaleWithStroke, false, OnSvgMarkerScaleWithStroke, NoAction)                        \
    P(int32_t, SvgFilterKindIndex, 0, NoHook, NoAction)                                                   \
    P(int32_t, SvgColorMatrixPresetIndex, 0, OnSvgColorMatrixPresetIndex, NoAction)                       \
    P(bool, IsSvgFilterSectionVisible, false, OnSvgFilterGate, NoAction)                                  \
    P(bool, HasAssignedSvgFilter, false, OnSvgFilterGate, NoAction)                                       \
    P(bool, SvgFilterParametersEditable, false, OnSvgFilterGate, NoAction)                                \
    P(int32_t, SvgAssignedFilterKindIndex, -1, OnSvgFilterGate, NoAction)                                 \
    P(std::string, SvgFilterSummary, std::string("No filter"), NoHook, NoAction)                          \
    P(float, SvgFilterBlurRadius, 3.0f, OnSvgFilterBlurRadius, NoAction)                                  \
    P(float, SvgFilterShadowDx, 4.0f, OnSvgFilterShadowDx, NoAction)                                      \
    P(float, SvgFilterShadowDy, 4.0f, OnSvgFilterShadowDy, NoAction)                                      \
    P(float, SvgFilterShadowBlur, 2.0f, OnSvgFilterShadowBlur, NoAction)                                  \
    P(std::string, SvgFilterShadowColor, std::string("#000000"), OnSvgFilterShadowColor, NoAction)        \
    P(float, SvgFilterShadowOpacity, 0.5f, OnSvgFilterShadowOpacity, NoAction)                            \
    P(int32_t, SvgGradientSlotIndex, 0, OnSvgGradientSlotIndex, NoAction)                                 \
    P(int32_t, SvgGradientTypeIndex, 0, OnSvgGradientTypeIndex, NoAction)                                 \
    P(bool, SvgGradientAvailable, false, NoHook, NoAction)                                                \
    P(bool, SvgGradientCanCreate, false, NoHook, NoAction)

#define ZAMO_SVG_INSPECTOR_COMMANDS(C)                                                          \
    C(RelayCommand<>, RefreshSvgInspectorCommand, RefreshSvgInspector, nullptr)                 \
    C(RelayCommand<>, ConvertSvgTextToPathCommand, ConvertSvgTextToPath, nullptr)               \
    C(RelayCommand<>, MakeSvgPatternFromSelectionCommand, MakeSvgPatternFromSelection, nullptr) \
    C(RelayCommand<>, AssignSvgSelectedPatternCommand, AssignSvgSelectedPattern, nullptr)       \
    C(RelayCommand<>, AssignSvgSelectedMarkerCommand, AssignSvgSelectedMarker, nullptr)         \
    C(RelayCommand<>, AssignSvgFilterCommand, AssignSvgFilter, nullptr)                         \
    C(RelayCommand<>, RemoveSvgFilterCommand, RemoveSvgFilter, nullptr)                         \
    C(RelayCommand<>, CreateSvgGradientCommand, CreateSvgGradient, nullptr)                     \
    C(RelayCommand<>, AddSvgGradientStopCommand, AddSvgGradientStop, nullptr)                   \
    C(AsyncRelayCommand<>, OpenSvgTransformDialogCommand, OpenSvgTransformDialog, nullptr)      \
    C(AsyncRelayCommand<>, OpenSvgFilterSurfaceCommand, OpenSvgFilterSurface, nullptr)

namespace zamo {

class SvgEditSession;

// What the transform dialog confirms: the selection's new box, a turn and a
// skew about the pivot, and an optional matrix or transform list.
struct SvgTransformDialogApply {
    float X = 0, Y = 0, W = 0, H = 0;
    float AngleDeg = 0, PivotX = 0, PivotY = 0, SkewXDeg = 0, SkewYDeg = 0;
    std::string MatrixText;
};

// One stop of the gradient the inspector shows, in the gradient's order.
struct SvgGradientStopRow {
    Rgba Color = SvgOpaqueBlack;
    double OffsetPercent = 0;
    double OpacityPercent = 100;
    friend bool operator==(const SvgGradientStopRow&, const SvgGradientStopRow&) = default;
};

class SvgInspectorViewModel final : public FeatureViewModel {
public:
    // It edits the SVG edit mode's session (ISvgEditing) and reloads after
    // every reload of its object paint.
    explicit SvgInspectorViewModel(EditorContext& context);
    ~SvgInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_INSPECTOR_COMMANDS, SvgInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Reads the selection into every section without writing back.
    void ReloadSvgInspector();
    // The Reload button: the object paint and every inspector section (the
    // edit mode's refresh reloads both).
    void RefreshSvgInspector();
    // The one call every session edit makes afterwards.
    void NotifySvgSessionEdited();

    // ---- Text ----
    bool CanConvertSvgTextToPath() const;
    void ConvertSvgTextToPath();

    // ---- Pattern and marker ----
    void MakeSvgPatternFromSelection();
    void AssignSvgSelectedPattern();
    void AssignSvgSelectedMarker();

    // ---- Filter ----
    // Shows the SVG Filters window over the filter section.
    Task<> OpenSvgFilterSurface();
    void AssignSvgFilter();
    void RemoveSvgFilter();
    // "#abc" and " #AABBCC " give "#aabbcc"; anything else gives none.
    static std::optional<std::string> NormalizeHexColor(std::string_view text);
    // The kind index (0 blur, 1 shadow, 2 matrix, -1 other), the summary
    // line and the colour-matrix preset (-1 none) of a filter.
    struct FilterDescription {
        int32_t Kind = -1;
        std::string Summary;
        int32_t Preset = -1;
    };
    static FilterDescription DescribeAssignedFilter(const svg::SvgFilterDefinition& definition);
    static int32_t ColorMatrixPresetIndex(const svg::SvgFilterPrimitive& primitive);
    static svg::SvgFilterPrimitive BuildColorMatrixPrimitive(int32_t preset);
    svg::SvgFilterDefinition BuildFilterForAssignment() const;

    // ---- Compositing of the one selected object ----
    // Blank text clears the reference; ids are not checked against the scene.
    void SetSingleSelectedNodeReference(const std::string& value, bool assignClip);
    // One of the 16 blend tokens, any letter case.
    void SetSingleSelectedBlendMode(const std::string& value);

    // ---- Numeric transform ----
    // Shows the transform dialog over the selection's box; its Apply runs
    // ApplySvgTransform on the session active then.
    Task<> OpenSvgTransformDialog();
    // Applies the record to every selected object as one session edit.
    void ApplySvgTransform(const SvgTransformDialogApply& apply);
    // Six bare numbers, or a transform list that is not the identity.
    static bool TryParseTransformText(std::string_view text, svg::SvgMatrix& matrix);

    // ---- Gradient ----
    const std::vector<SvgGradientStopRow>& SvgGradientStops() const { return gradientStops_; }
    bool SvgGradientSectionActive() const { return SvgGradientAvailable() || SvgGradientCanCreate(); }
    void CreateSvgGradient();
    void AddSvgGradientStop();
    // Row edits; each applies the gradient from the rows.
    void SetSvgGradientStopColor(size_t row, Rgba color);
    void SetSvgGradientStopOffset(size_t row, double percent);
    void SetSvgGradientStopOpacity(size_t row, double percent);
    void RemoveSvgGradientStop(size_t row);
    // delta -1 (up) or +1 (down): the two rows exchange their offsets.
    void MoveSvgGradientStop(size_t row, int32_t delta);

private:
    // The open scene session and its one selected node, when there is one.
    std::shared_ptr<SvgEditSession> OpenSceneSession() const;
    svg::SvgNodePtr SingleSelectedNode() const;
    void Preview(SvgEditSession& session);
    // Commits a whole new scene under a label: preview, then the hub.
    void ApplySceneElementEdit(SvgEditSession& session, const svg::SvgScenePtr& next, const std::string& label);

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

    void ReloadSvgTextInspector(const svg::SvgNodePtr& only);
    void OnSvgSelectedTextAnchor(const std::string& token);
    void OnSvgSelectedTextRunIndex(int32_t);
    void OnSvgSelectedTextRunFont(const std::string& font);
    void OnSvgSelectedTextRunSize(float size);
    void OnSvgSelectedTextRunWeight(const std::string& weight);
    void ApplySvgTextRunEdit(const std::string& label, const std::function<svg::SvgTextRun(svg::SvgTextRun)>& change);

    void ReloadSvgPatternInspector(const svg::SvgNodePtr& only);
    void ReloadSvgMarkerInspector(const svg::SvgNodePtr& only);
    void ReloadSvgMarkerShapeFields(const svg::SvgNodePtr& only, const svg::SvgMarkerMap& markers);
    void ResetSvgMarkerShapeFields();
    void RaiseSvgMarkerDerivedGates();
    svg::SvgPaintRole CurrentSvgPatternRole() const;
    svg::SvgMarkerSlot CurrentSvgMarkerSlot() const;
    void OnSvgPatternAssignRoleIndex(int32_t);
    void OnSvgPatternTileWidth(float value);
    void OnSvgPatternTileHeight(float value);
    void OnSvgPatternTileOriginX(float value);
    void OnSvgPatternTileOriginY(float value);
    void ApplySvgPatternTileEdit(std::optional<float> width, std::optional<float> height, std::optional<float> x,
                                 std::optional<float> y, const std::string& what);
    void OnSvgMarkerSlotIndex(int32_t);
    void OnHasAssignedMarker(bool);
    void OnSvgMarkerWidth(float value);
    void OnSvgMarkerHeight(float value);
    void OnSvgMarkerRefX(float value);
    void OnSvgMarkerRefY(float value);
    void OnSvgMarkerOrientationIndex(int32_t value);
    void OnSvgMarkerAngleDegrees(float value);
    void OnSvgMarkerScaleWithStroke(bool value);
    struct MarkerShapeEdit {
        std::optional<float> Width, Height, RefX, RefY;
        std::optional<svg::SvgMarkerOrient> Orient;
        std::optional<float> AngleDegrees;
        std::optional<bool> ScaleWithStroke;
    };
    void ApplySvgMarkerShapeEdit(const MarkerShapeEdit& edit, const std::string& what);

    void ReloadSvgFilterInspector(const svg::SvgNodePtr& only);
    void RaiseSvgFilterDerivedGates();
    bool FilterParametersVisible(int32_t kind) const;
    template <typename T>
    void OnSvgFilterGate(const T&) {
        RaiseSvgFilterDerivedGates();
    }
    void OnSvgColorMatrixPresetIndex(int32_t value);
    void OnSvgFilterBlurRadius(float value);
    void OnSvgFilterShadowDx(float value);
    void OnSvgFilterShadowDy(float value);
    void OnSvgFilterShadowBlur(float value);
    void OnSvgFilterShadowColor(const std::string& value);
    void OnSvgFilterShadowOpacity(float value);
    void ApplySvgFilterParameterEdit(const std::string& what,
                                     const std::function<svg::SvgFilterPrimitive(svg::SvgFilterPrimitive)>& change);

    bool TryReadSelectedGradient(std::shared_ptr<SvgEditSession>& session, svg::SvgPaintRole& role,
                                 svg::SvgGradientPaint& gradient) const;
    void ReloadSvgGradient();
    void ApplySvgGradientFromRows();
    // Sets the gradient on the slot, shows it and reloads the section; a
    // refusal becomes the status. True when the session took it.
    bool ApplySvgGradientToSelection(SvgEditSession& session, svg::SvgPaintRole role,
                                     const svg::SvgGradientPaint& gradient);
    void OnSvgGradientSlotIndex(int32_t);
    void OnSvgGradientTypeIndex(int32_t);

    ISvgEditing& Svg() const;
    // Set while a reload fills the fields: their hooks write nothing back.
    bool suppressSync_ = false;
    bool suppressGradientSync_ = false;
    std::optional<svg::SvgFilterDefinition> filterDraft_;
    std::vector<SvgGradientStopRow> gradientStops_;
};

}  // namespace zamo
