/*
 * Shows the marker in one slot of the selected object and turns field changes into session edits.
 * Reload resolves the scene's markers and fills the fields through the generated setters while
 * reloading_ is held, so the change hooks return early instead of editing. Outside a reload, a
 * shape hook passes just its own field to ApplySvgMarkerShapeEdit, which asks the session, then
 * previews and notifies. Assigning a marker goes a similar way but also reloads the inspector.
 */
#include "shell/svg/SvgMarkerInspectorViewModel.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/NumberText.h"
#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgInspectorSelection.h"
#include "svg/SvgPatternPaint.h"

namespace zamo {
namespace {

// The order is the slot index: CurrentSvgMarkerSlot maps 1 to Mid and 2 to End, and SlotAssigned
// is read with the same index.
constexpr std::string_view SlotOptions[] = {"Start", "Mid", "End"};
constexpr const char* SlotAssigned[] = {"Code.Status.AssignedMarker0ToTheStartSlot",
                                        "Code.Status.AssignedMarker0ToTheMidSlot",
                                        "Code.Status.AssignedMarker0ToTheEndSlot"};
// Index 2 is the fixed angle, which the angle field's visibility and both orientation hooks test
// by number. The index is also cast to and from SvgMarkerOrient, so this order must match that
// enum.
constexpr std::string_view OrientationOptions[] = {"Auto", "Auto start-reverse", "Fixed angle"};

}  // namespace

#define ZAMO_COMMAND_OWNER SvgMarkerInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_MARKER_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgMarkerInspectorViewModel::SvgMarkerInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection)
    : FeatureViewModel(context), selection_(selection) {}

SvgMarkerInspectorViewModel::~SvgMarkerInspectorViewModel() = default;

void SvgMarkerInspectorViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The lists are static, so the computed getters below can use them after Register has
    // returned, without a capture.
    static const std::vector<std::string> slots(std::begin(SlotOptions), std::end(SlotOptions));
    static const std::vector<std::string> orientations(std::begin(OrientationOptions), std::end(OrientationOptions));
    registry.AddComputed("SvgMarkerSlotOptions", [] { return V(slots); });
    registry.AddComputed("SvgMarkerOrientationOptions", [] { return V(orientations); });
    // These two gates are computed and have no setter to announce them, so RaiseDerivedGates must
    // run whenever the assigned marker or the orientation changes.
    registry.AddComputed("CanEditSvgMarkerShape", [this] { return V(HasAssignedMarker()); });
    registry.AddComputed("IsSvgMarkerAngleVisible",
                         [this] { return V(HasAssignedMarker() && SvgMarkerOrientationIndex() == 2); });
}

svg::SvgMarkerSlot SvgMarkerInspectorViewModel::CurrentSvgMarkerSlot() const {
    // An index outside the list, such as -1 or 3, falls back to the start slot.
    switch (SvgMarkerSlotIndex()) {
        case 1: return svg::SvgMarkerSlot::Mid;
        case 2: return svg::SvgMarkerSlot::End;
        default: return svg::SvgMarkerSlot::Start;
    }
}

void SvgMarkerInspectorViewModel::Reload(const svg::SvgNodePtr& only) {
    const SvgFieldReload reload(reloading_);
    const auto session = selection_.SceneSession();
    // The section needs both a node and a session to show. With a session but no node, the marker
    // list below is still filled while the shape fields are reset.
    SetIsSvgMarkerSectionVisible(only && session);
    if (!session) {
        SetSvgMarkerOptions(EmptyStringList());
        SetSvgSelectedMarkerId("");
        SetHasAssignedMarker(false);
        ResetShapeFields();
        RaiseDerivedGates();
        return;
    }
    const svg::SvgMarkerMap markers = svg::SvgPatternResolver::ResolveAllMarkers(session->Scene().get());
    SetSvgMarkerOptions(SvgResourceIds(markers));
    // Options are set first because the kept choice is checked against the new list.
    SetSvgSelectedMarkerId(SvgKeepChoice(SvgSelectedMarkerId(), *SvgMarkerOptions()));
    ReloadShapeFields(only, markers);
}

void SvgMarkerInspectorViewModel::ReloadShapeFields(const svg::SvgNodePtr& only, const svg::SvgMarkerMap& markers) {
    std::optional<std::string> id;
    if (only) switch (CurrentSvgMarkerSlot()) {
            case svg::SvgMarkerSlot::Mid: id = only->MarkerMidId; break;
            case svg::SvgMarkerSlot::End: id = only->MarkerEndId; break;
            default: id = only->MarkerStartId; break;
        }
    // An unset or empty id, or one the scene's markers don't contain, counts as no assigned
    // marker: the fields go to zero and shape edits are refused.
    const auto found = id && !id->empty() ? markers.find(*id) : markers.end();
    SetHasAssignedMarker(found != markers.end());
    if (found == markers.end()) {
        ResetShapeFields();
    } else {
        const svg::SvgMarkerPaint& marker = found->second;
        SetSvgMarkerWidth(marker.MarkerWidth);
        SetSvgMarkerHeight(marker.MarkerHeight);
        SetSvgMarkerRefX(marker.RefX);
        SetSvgMarkerRefY(marker.RefY);
        SetSvgMarkerOrientationIndex(static_cast<int32_t>(marker.Orient));
        SetSvgMarkerAngleDegrees(marker.AngleDegrees);
        SetSvgMarkerScaleWithStroke(marker.ScalesWithStroke);
    }
    RaiseDerivedGates();
}

void SvgMarkerInspectorViewModel::ResetShapeFields() {
    // The setters run the same hooks as typing does, so this is called only within Reload, where
    // reloading_ keeps the zeros from being written to the session.
    SetSvgMarkerWidth(0);
    SetSvgMarkerHeight(0);
    SetSvgMarkerRefX(0);
    SetSvgMarkerRefY(0);
    SetSvgMarkerOrientationIndex(0);
    SetSvgMarkerAngleDegrees(0);
    SetSvgMarkerScaleWithStroke(false);
}

void SvgMarkerInspectorViewModel::RaiseDerivedGates() {
    OnPropertyChanged("IsSvgMarkerAngleVisible");
    OnPropertyChanged("CanEditSvgMarkerShape");
}

void SvgMarkerInspectorViewModel::OnSvgMarkerSlotIndex(int32_t) {
    // Another slot means another marker's shape, so the inspector is reloaded. During a reload
    // this is skipped, or the reload would start itself again.
    if (!reloading_) selection_.ReloadInspector();
}

void SvgMarkerInspectorViewModel::OnHasAssignedMarker(bool) { RaiseDerivedGates(); }

void SvgMarkerInspectorViewModel::AssignSvgSelectedMarker() {
    const auto session = selection_.SceneSession();
    if (!session) {
        SetStatusMessage("Open an object in SVG edit mode to assign a marker");
        return;
    }
    // The id is copied and the marker looked up again in the current scene, so a choice that the
    // scene no longer holds ends in the status message, not in an edit.
    const std::string id = SvgSelectedMarkerId();
    const svg::SvgMarkerMap markers = svg::SvgPatternResolver::ResolveAllMarkers(session->Scene().get());
    const auto found = id.empty() ? markers.end() : markers.find(id);
    if (found == markers.end()) {
        SetStatusMessage("Select a marker to assign");
        return;
    }
    std::string reason;
    // Read before the reload below, so the message names the slot that was used for the edit.
    const int32_t slotIndex = SvgMarkerSlotIndex();
    if (!session->TryApplyMarker(CurrentSvgMarkerSlot(), found->second, reason)) {
        SetStatusMessage(reason);
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    selection_.ReloadInspector();
    // An index outside the list addresses the start slot, and says so.
    SetStatusMessage(I18n::T(SlotAssigned[slotIndex >= 0 && slotIndex < 3 ? slotIndex : 0], id));
}

void SvgMarkerInspectorViewModel::OnSvgMarkerWidth(float value) {
    // Just the changed field is set in the edit; the others stay nullopt. The same holds for the
    // height, reference point and stroke scaling hooks.
    ApplySvgMarkerShapeEdit({.Width = value}, I18n::T("Code.Status.SetMarkerWidthTo0", FormatTrimmed(value, 2)));
}

void SvgMarkerInspectorViewModel::OnSvgMarkerHeight(float value) {
    ApplySvgMarkerShapeEdit({.Height = value}, I18n::T("Code.Status.SetMarkerHeightTo0", FormatTrimmed(value, 2)));
}

void SvgMarkerInspectorViewModel::OnSvgMarkerRefX(float value) {
    ApplySvgMarkerShapeEdit({.RefX = value}, I18n::T("Code.Status.SetMarkerRefXTo0", FormatTrimmed(value, 2)));
}

void SvgMarkerInspectorViewModel::OnSvgMarkerRefY(float value) {
    ApplySvgMarkerShapeEdit({.RefY = value}, I18n::T("Code.Status.SetMarkerRefYTo0", FormatTrimmed(value, 2)));
}

void SvgMarkerInspectorViewModel::OnSvgMarkerScaleWithStroke(bool value) {
    ApplySvgMarkerShapeEdit({.ScaleWithStroke = value}, I18n::T(value ? "Code.Status.SetMarkerStrokeScalingOn"
                                                                      : "Code.Status.SetMarkerStrokeScalingOff"));
}

void SvgMarkerInspectorViewModel::OnSvgMarkerOrientationIndex(int32_t value) {
    if (reloading_) return;
    // Clamped because the value indexes OrientationOptions and is cast to the enum: 7 becomes 2,
    // -1 becomes 0.
    const int32_t o = std::clamp(value, 0, 2);
    RaiseDerivedGates();
    MarkerShapeEdit edit{.Orient = static_cast<svg::SvgMarkerOrient>(o)};
    // Switching to a fixed angle sends the angle now in the field along with the orientation, in
    // one edit.
    if (o == 2) edit.AngleDegrees = SvgMarkerAngleDegrees();
    ApplySvgMarkerShapeEdit(edit, I18n::T("Code.Status.SetMarkerOrientationTo0", OrientationOptions[o]));
}

void SvgMarkerInspectorViewModel::OnSvgMarkerAngleDegrees(float value) {
    // The angle counts only while the orientation is the fixed angle; otherwise a change stays in
    // the field and makes no edit.
    if (reloading_ || SvgMarkerOrientationIndex() != 2) return;
    ApplySvgMarkerShapeEdit({.AngleDegrees = value}, I18n::T("Code.Status.SetMarkerAngleTo0", FormatTrimmed(value, 1)));
}

void SvgMarkerInspectorViewModel::ApplySvgMarkerShapeEdit(const MarkerShapeEdit& edit, const std::string& done) {
    // The common gate of the shape hooks: nothing is written during a reload or when the slot has
    // no marker, and then no status is shown.
    if (reloading_ || !HasAssignedMarker()) return;
    const auto session = selection_.SceneSession();
    if (!session) return;
    std::string reason;
    // Fields left nullopt are passed on as such, next to the one that changed. On refusal the
    // session's reason is shown and neither preview nor notice follows.
    if (!session->TrySetMarkerShape(CurrentSvgMarkerSlot(), edit.Width, edit.Height, edit.RefX, edit.RefY, edit.Orient,
                                    edit.AngleDegrees, edit.ScaleWithStroke, reason)) {
        SetStatusMessage(reason);
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    SetStatusMessage(done);
}

}  // namespace zamo
