#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentGuides.h"
#include "document/Point2.h"
#include "shell/svg/SvgCanvasMapping.h"
#include "shell/svg/SvgEditHost.h"
#include "shell/svg/SvgSnapSettings.h"
#include "svg/SvgPath.h"

namespace zamo {

// What SVG edit mode's gesture controllers share: the host and the view they
// act through, and where the bound session's shape lies on the canvas. The
// router (SvgEditController) binds the session; the gesture controllers read
// it here and keep their own gesture state to themselves.
class SvgEditContext {
public:
    SvgEditContext(SvgEditHost host, SvgEditView view);
    SvgEditContext(const SvgEditContext&) = delete;
    SvgEditContext& operator=(const SvgEditContext&) = delete;

    static constexpr float ScreenHitTolerancePx = 9;
    static constexpr float ScreenSnapTolerancePx = 8;

    const SvgEditHost& Host() const { return host_; }
    std::shared_ptr<SvgEditSession> ActiveSession() const;
    std::optional<ToolKind> Tool() const;
    void Status(const std::string& text) const;
    void Invalidate() const;
    bool Preview(SvgEditSession& session) const;
    void NotifySelectionChanged() const;
    void NotifySessionEdited() const;
    SvgSnapSettings Snapping() const;
    std::pair<float, float> CanvasSize() const;
    const std::vector<DocumentGuide>* Guides() const;

    // The placement of the bound session's shape; none while the session or
    // its shape is missing.
    const std::optional<SvgCanvasMapping>& Mapping() const { return mapping_; }
    // Binds the active session and works out its placement when it has none
    // yet; true when the active session is another than the bound one (the
    // gestures start afresh then).
    bool BindActiveSession();

    float UserTolerance(const SvgCanvasMapping& mapping, float screenPixels) const;
    static bool IsFinite(svg::SvgPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
    static svg::SvgPoint ToUserPoint(const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    // A user point in control coordinates, or none where the canvas cannot
    // place it.
    std::optional<PointD> Screen(const SvgCanvasMapping& mapping, svg::SvgPoint user) const;

    // A gesture of the bound session previewed a change on the layer; a
    // node drag that changes nothing more still previews then.
    bool PreviewDirty = false;

private:
    SvgEditHost host_;
    SvgEditView view_;
    std::optional<SvgCanvasMapping> mapping_;
    std::weak_ptr<SvgEditSession> mappingSession_;
    const SvgEditSession* mappingSessionRaw_ = nullptr;
};

}  // namespace zamo
