#pragma once

#include <optional>
#include <vector>

#include "shell/canvas/CanvasInput.h"
#include "shell/svg/SvgEditContext.h"
#include "shell/svg/SvgEditHost.h"
#include "shell/svg/SvgFreeformController.h"
#include "shell/svg/SvgGradientKnobController.h"
#include "shell/svg/SvgNodeController.h"
#include "shell/svg/SvgObjectController.h"
#include "shell/svg/SvgOverlayItem.h"
#include "shell/svg/SvgShapeCreateController.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

// The canvas side of SVG edit mode: routes presses, moves, releases and keys
// on the canvas to the gesture controller of the tool and the session's kind
// (nodes, objects, gradient knobs, freeform strokes, scene shapes), and
// gathers what the canvas draws over it. It owns no document state: every
// call reads the active session; the gesture controllers keep only the
// gesture under way, bound to one session, and start afresh when the active
// session changes.
class SvgEditController {
public:
    SvgEditController(SvgEditHost host, SvgEditView view);

    // ---- Entry points (canvas coordinates); true when handled ----
    bool HandlePress(float canvasX, float canvasY, KeyModifiers modifiers);
    bool HandleMove(float canvasX, float canvasY, KeyModifiers modifiers);
    bool HandleRelease();
    // Delete and Backspace, Tab, the arrows on the selected node.
    bool HandleKey(CanvasKey key, KeyModifiers modifiers);
    // Whether HandleKey would take the key now (the canvas claims it before
    // the window's shortcuts then).
    bool WouldHandleKey(CanvasKey key, KeyModifiers modifiers);
    std::vector<SvgOverlayItem> BuildOverlay();
    // Binds the active session (the gestures start afresh when it is
    // another) and works out its placement.
    void RefreshMappingIfNeeded();

    const SvgEditContext& Context() const { return context_; }
    SvgNodeController& Nodes() { return nodes_; }
    SvgObjectController& Objects() { return objects_; }
    SvgGradientKnobController& GradientKnobs() { return gradients_; }

    static bool IsSceneAnchorTool(std::optional<ToolKind> tool);
    static bool IsSceneToolSupported(std::optional<ToolKind> tool);

private:
    void ResetSessionState();
    void RefuseSceneUnsupportedTool(std::optional<ToolKind> tool) const;
    bool HandleEyedropperPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);

    SvgEditContext context_;
    SvgNodeController nodes_{context_};
    SvgGradientKnobController gradients_{context_};
    SvgObjectController objects_{context_, gradients_};
    SvgFreeformController freeform_{context_, nodes_};
    SvgShapeCreateController shapes_{context_};
};

}  // namespace zamo
