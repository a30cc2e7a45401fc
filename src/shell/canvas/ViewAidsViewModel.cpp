/*
 * Reports changes of the canvas view aids in the status line and passes the SVG snapping settings
 * on through SvgSnap. The change hooks for rulers, guides, view flips and general snapping only
 * post a message. The snap distance hook and PublishSvgSnapModes also write the distance and the
 * snap sources.
 */
#include "shell/canvas/ViewAidsViewModel.h"

#include <cmath>

#include "core/NumberText.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER ViewAidsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_VIEW_AIDS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ViewAidsViewModel::~ViewAidsViewModel() = default;

void ViewAidsViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The menus reach it by name; it lives outside the command table.
    registry.AddCommand("SetSnapDistanceCommand", [this]() -> ICommand& { return SetSnapDistanceCommand(); });
}

void ViewAidsViewModel::SetSnapDistance(const std::string& value) {
    const std::optional<double> parsed = ParseFloatInvariant(value);
    // Zero is accepted and stands for the automatic distance. Text that is no number, or a
    // negative one such as "-1", leaves the distance as it was and is quoted back in the message.
    if (parsed && *parsed >= 0) {
        SetSnapDistanceUnits(*parsed);
        return;
    }
    SetStatusMessage(I18n::T("Code.Status.SnapDistanceExpectsZeroOrAPositiveNumberOfUserUn", "\"" + value + "\""));
}

void ViewAidsViewModel::OnRulersEnabledChanged(bool value) {
    // A hex escape takes in every hex digit that follows it, so the space after the last one is
    // needed to end it.
    SetStatusMessage(value ? "Rulers on (session only) \xE2\x80\x94 rulers shown along the canvas top and left."
                           : "Rulers off (session only).");
}

void ViewAidsViewModel::OnGuidesEnabledChanged(bool value) {
    SetStatusMessage(value ? "Guides on (session only)." : "Guides off (session only).");
}

void ViewAidsViewModel::OnViewFlipHorizontalChanged(bool value) {
    SetStatusMessage(value ? "Flip Horizontal on (view only) \xE2\x80\x94 the document is mirrored left/right; pixels "
                             "and export are unchanged."
                           : "Flip Horizontal off (view only).");
}

void ViewAidsViewModel::OnViewFlipVerticalChanged(bool value) {
    SetStatusMessage(value ? "Flip Vertical on (view only) \xE2\x80\x94 the document is mirrored top/bottom; pixels "
                             "and export are unchanged."
                           : "Flip Vertical off (view only).");
}

void ViewAidsViewModel::OnSnapDistanceUnitsChanged(double value) {
    // Catches values set without going through the text command. NaN, infinity and negatives
    // become 0, written straight to the field rather than through the setter, before SvgSnap gets
    // the value.
    if (!std::isfinite(value) || value < 0) {
        value = 0;
        SnapDistanceUnits_ = 0;
    }
    SvgSnap.Distance = value;
    SetStatusMessage(value > 0 ? I18n::T("Code.Status.SVGSnapDistance0UserUnits", FormatTrimmed(value, 2))
                               : std::string("SVG snap distance: auto (the screen-converted radius)."));
}

void ViewAidsViewModel::OnSnapEnabledChanged(bool value) {
    SetStatusMessage(value
                         ? "Snap on (session only) \xE2\x80\x94 guides snap to document edges, centre and the visible "
                           "grid; no snapping consumer outside guides honours this setting yet. SVG editing is "
                           "governed by View \xE2\x96\xB8 Snap Options."
                         : "Snap off (session only) \xE2\x80\x94 no snapping consumer outside guides honours this "
                           "setting; guide and grid snapping is off. SVG editing is governed by View \xE2\x96\xB8 "
                           "Snap Options.");
}

// Builds the set from nothing each time, so a source that was switched off drops out. With only
// grid and guides on, the result is Grid | Guides.
void ViewAidsViewModel::PublishSvgSnapModes() {
    SvgSnapMode flags = SvgSnapMode::None;
    if (SnapToGrid()) flags = flags | SvgSnapMode::Grid;
    if (SnapToAnchors()) flags = flags | SvgSnapMode::PathAnchors;
    if (SnapToCanvas()) flags = flags | SvgSnapMode::Canvas;
    if (SnapToObjects()) flags = flags | SvgSnapMode::ObjectEdges;
    if (SnapToGuides()) flags = flags | SvgSnapMode::Guides;
    SvgSnap.Modes = flags;
    SetStatusMessage(flags == SvgSnapMode::None
                         ? std::string("SVG snap sources: none \xE2\x80\x94 SVG dragging will not snap.")
                         : I18n::T("Code.Status.SVGSnapSources0SessionOnly", SvgSnapModeText(flags)));
}

// Built at first use and kept, so the returned reference stays valid as long as the view model
// does.
RelayCommand<std::string>& ViewAidsViewModel::SetSnapDistanceCommand() {
    if (!setSnapDistanceCommand_)
        setSnapDistanceCommand_ =
            std::make_unique<RelayCommand<std::string>>([this](const std::string& v) { SetSnapDistance(v); });
    return *setSnapDistanceCommand_;
}

}  // namespace zamo
