/*
 * Declares the marker section as a list of observable properties, a command and the private hooks
 * behind them. Setting a property with a hook calls that hook, which either edits the session or,
 * while reloading_ is set, does nothing that writes back. Reload fills the fields and the Apply
 * method carries out the shape edits.
 */
#pragma once

// The SVG inspector's marker section: the markers the document declares,
// the one in the chosen slot of the one selected object with its shape
// (size, reference point, orientation, stroke scaling), and assigning one.

#include <cstdint>
#include <optional>
#include <string>

#include "shell/main/FeatureViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgMarkerPaint.h"
#include "svg/SvgScene.h"

// Each entry gives type, name, initial value and the hook for a change; NoHook marks properties
// whose change triggers no code here.
#define ZAMO_SVG_MARKER_INSPECTOR_PROPERTIES(P)                                     \
    P(int32_t, SvgMarkerSlotIndex, 0, OnSvgMarkerSlotIndex, NoAction)               \
    P(SharedStringList, SvgMarkerOptions, EmptyStringList(), NoHook, NoAction)      \
    P(std::string, SvgSelectedMarkerId, std::string(), NoHook, NoAction)            \
    P(bool, IsSvgMarkerSectionVisible, false, NoHook, NoAction)                     \
    P(bool, HasAssignedMarker, false, OnHasAssignedMarker, NoAction)                \
    P(float, SvgMarkerWidth, 0.0f, OnSvgMarkerWidth, NoAction)                      \
    P(float, SvgMarkerHeight, 0.0f, OnSvgMarkerHeight, NoAction)                    \
    P(float, SvgMarkerRefX, 0.0f, OnSvgMarkerRefX, NoAction)                        \
    P(float, SvgMarkerRefY, 0.0f, OnSvgMarkerRefY, NoAction)                        \
    P(int32_t, SvgMarkerOrientationIndex, 0, OnSvgMarkerOrientationIndex, NoAction) \
    P(float, SvgMarkerAngleDegrees, 0.0f, OnSvgMarkerAngleDegrees, NoAction)        \
    P(bool, SvgMarkerScaleWithStroke, false, OnSvgMarkerScaleWithStroke, NoAction)

#define ZAMO_SVG_MARKER_INSPECTOR_COMMANDS(C) \
    C(RelayCommand<>, AssignSvgSelectedMarkerCommand, AssignSvgSelectedMarker, nullptr)

namespace zamo {

class SvgInspectorSelection;

class SvgMarkerInspectorViewModel final : public FeatureViewModel {
public:
    // The selection is kept by reference, so it must outlive this section.
    SvgMarkerInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection);
    ~SvgMarkerInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_MARKER_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_MARKER_INSPECTOR_COMMANDS, SvgMarkerInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Fills the fields from the one selected object without writing back.
    void Reload(const svg::SvgNodePtr& only);

    // Assigns the marker chosen by SvgSelectedMarkerId to the slot chosen by SvgMarkerSlotIndex.
    void AssignSvgSelectedMarker();

private:
    // Needs reloading_ to be set by the caller, since it sets properties that have edit hooks.
    void ReloadShapeFields(const svg::SvgNodePtr& only, const svg::SvgMarkerMap& markers);
    void ResetShapeFields();
    void RaiseDerivedGates();
    svg::SvgMarkerSlot CurrentSvgMarkerSlot() const;
    void OnSvgMarkerSlotIndex(int32_t);
    void OnHasAssignedMarker(bool);
    void OnSvgMarkerWidth(float value);
    void OnSvgMarkerHeight(float value);
    void OnSvgMarkerRefX(float value);
    void OnSvgMarkerRefY(float value);
    void OnSvgMarkerOrientationIndex(int32_t value);
    void OnSvgMarkerAngleDegrees(float value);
    void OnSvgMarkerScaleWithStroke(bool value);
    // One shape edit, where nullopt marks a field the edit doesn't set. A width change to 4
    // carries Width = 4 and seven empty fields.
    struct MarkerShapeEdit {
        std::optional<float> Width{}, Height{}, RefX{}, RefY{};
        std::optional<svg::SvgMarkerOrient> Orient{};
        std::optional<float> AngleDegrees{};
        std::optional<bool> ScaleWithStroke{};
    };
    // The text in done is shown only if the session accepts the edit.
    void ApplySvgMarkerShapeEdit(const MarkerShapeEdit& edit, const std::string& done);

    const SvgInspectorSelection& selection_;
    // True while Reload fills the fields; the hooks test it to tell a fill from a user's change.
    bool reloading_ = false;
};

}  // namespace zamo
