#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Guid.h"
#include "document/Point2.h"
#include "shell/svg/SvgSnapSettings.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

class Document;
class SvgEditSession;

// What the controller reads and tells outside the session: the editor
// state it acts on, filled in by the workspace.
struct SvgEditHost {
    // The open session of the active tab (it may be closed; none without).
    std::function<std::shared_ptr<SvgEditSession>()> Session;
    std::function<std::optional<ToolKind>()> CurrentTool;
    std::function<void(const std::string&)> SetStatus;
    // The edited document, for the shape's placement, its size and guides.
    std::function<const Document*()> EditedDocument;
    // Shows the session on its layer without history; true when it changed.
    std::function<bool(SvgEditSession&)> Preview;
    // The selection changed (the object rows and inspectors follow).
    std::function<void()> SelectionChanged;
    // The session's structure changed (sub-path and node lists follow).
    std::function<void()> SessionEdited;
    // Copies the paint of the object (none: nothing under the pointer) onto
    // the selection; false with the reason.
    std::function<bool(const std::optional<Guid>&, std::string&)> SamplePaint;
    // 1 when the gradient editor edits the outline, else the fill.
    std::function<int32_t()> GradientSlot;
    std::function<SvgSnapSettings()> SnapSettings;
    // The grid's spacing in canvas pixels while the grid is shown, else 0.
    std::function<float()> GridStep;
};

// The canvas the controller serves: screen pixels per canvas pixel, canvas
// to control coordinates, and a repaint request.
struct SvgEditView {
    std::function<double()> EffectiveZoom;
    std::function<std::optional<PointD>(float, float)> ToScreen;
    std::function<void()> Invalidate;
};

}  // namespace zamo
