/*
 * Tracks one drag of a dock panel from start to drop and publishes its state as properties. Start
 * records the panel, updates follow the pointer and the zone under it, and the end clears
 * everything before handing a committed drop to the dock. Updates and ends outside a running drag
 * are ignored.
 */
#include "shell/dock/DockDragViewModel.h"

#include "shell/dock/DockViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

DockDragViewModel::DockDragViewModel(EditorContext& context, DockViewModel& dock)
    : FeatureViewModel(context), dock_(dock) {}

void DockDragViewModel::Register(BindingRegistry& registry) { RegisterProperties(registry); }

void DockDragViewModel::StartDockDrag(std::string_view panelName, double startX, double startY) {
    if (panelName.empty()) return;
    SetIsDockDragging(true);
    SetDraggingPanelName(std::string(panelName));
    SetDraggingPanelTitle(dock_.GetPanelTitle(panelName));
    SetDragPointerX(startX);
    SetDragPointerY(startY);
    // Clears what an earlier drag may have left, so ending before the first update finds no zone
    // and moves nothing.
    SetHoveredDropZone(std::string());
    SetHoveredDropZoneTitle(std::string());
    SetIsDropPreviewVisible(false);
}

void DockDragViewModel::UpdateDockDrag(double cursorX, double cursorY, std::string_view targetZone,
                                       std::string_view zoneTitle, double previewX, double previewY, double previewW,
                                       double previewH) {
    if (!IsDockDragging()) return;
    SetDragPointerX(cursorX);
    SetDragPointerY(cursorY);
    SetHoveredDropZone(std::string(targetZone));
    SetHoveredDropZoneTitle(std::string(zoneTitle));
    // Only the preview depends on the size. A zone with an empty rectangle is still recorded above
    // and still receives the drop.
    if (!targetZone.empty() && previewW > 0 && previewH > 0) {
        SetDropPreviewX(previewX);
        SetDropPreviewY(previewY);
        SetDropPreviewWidth(previewW);
        SetDropPreviewHeight(previewH);
        SetIsDropPreviewVisible(true);
    } else {
        SetIsDropPreviewVisible(false);
    }
}

void DockDragViewModel::EndDockDrag(bool commit) {
    if (!IsDockDragging()) return;
    // Copied before the reset below empties both properties; the drop needs them afterwards.
    const std::string panel = DraggingPanelName();
    const std::string zone = HoveredDropZone();
    // The drag is over before the dock is touched, so a second call returns at the top and the
    // panel is dropped once.
    SetIsDockDragging(false);
    SetDraggingPanelName(std::string());
    SetDraggingPanelTitle(std::string());
    SetHoveredDropZone(std::string());
    SetHoveredDropZoneTitle(std::string());
    SetDragPointerX(0);
    SetDragPointerY(0);
    SetDropPreviewX(0);
    SetDropPreviewY(0);
    SetDropPreviewWidth(0);
    SetDropPreviewHeight(0);
    SetIsDropPreviewVisible(false);
    // A cancelled drag and a drop outside all zones both end here, with the panel where it was.
    if (!commit || panel.empty() || zone.empty()) return;
    // Floating is not a zone to dock into: the panel goes to the dock's floating part, and no
    // docking message is set here.
    if (zone == "Floating") {
        dock_.Floating().FloatPanel(panel);
        return;
    }
    dock_.SetPanelZone(panel, zone);
    SetStatusMessage(I18n::T("Code.Status.0DockedTo1", dock_.GetPanelTitle(panel), dock_.FormatZoneName(zone)));
}

}  // namespace zamo
