#pragma once

#include <string>
#include <string_view>

#include "shell/main/FeatureViewModel.h"

namespace zamo {

class DockViewModel;

// The panel tab being dragged, the drop zone under the pointer and the
// preview of where the panel would land, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_DOCK_DRAG_PROPERTIES(P)                                      \
    P(bool, IsDockDragging, false, NoHook, NoAction)                      \
    P(std::string, DraggingPanelName, std::string(), NoHook, NoAction)    \
    P(std::string, DraggingPanelTitle, std::string(), NoHook, NoAction)   \
    P(std::string, HoveredDropZone, std::string(), NoHook, NoAction)      \
    P(std::string, HoveredDropZoneTitle, std::string(), NoHook, NoAction) \
    P(double, DragPointerX, 0.0, NoHook, NoAction)                        \
    P(double, DragPointerY, 0.0, NoHook, NoAction)                        \
    P(double, DropPreviewX, 0.0, NoHook, NoAction)                        \
    P(double, DropPreviewY, 0.0, NoHook, NoAction)                        \
    P(double, DropPreviewWidth, 0.0, NoHook, NoAction)                    \
    P(double, DropPreviewHeight, 0.0, NoHook, NoAction)                   \
    P(bool, IsDropPreviewVisible, false, NoHook, NoAction)

// The drag of a panel tab onto a dock zone: started on the tab, followed
// over the zones, and ended by dropping the panel there (or floating it) or
// by cancelling, which leaves the panel where it was.
class DockDragViewModel final : public FeatureViewModel {
public:
    DockDragViewModel(EditorContext& context, DockViewModel& dock);

    ZAMO_REGISTERED_PROPERTIES(ZAMO_DOCK_DRAG_PROPERTIES)

public:
    void Register(BindingRegistry& registry) override;

    void StartDockDrag(std::string_view panelName, double startX, double startY);
    void UpdateDockDrag(double cursorX, double cursorY, std::string_view targetZone, std::string_view zoneTitle,
                        double previewX, double previewY, double previewW, double previewH);
    void EndDockDrag(bool commit);

private:
    DockViewModel& dock_;
};

}  // namespace zamo
