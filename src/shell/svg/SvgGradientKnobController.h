#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Guid.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/svg/SvgOverlayItem.h"
#include "svg/SvgGradientOps.h"
#include "svg/SvgGradientPaint.h"
#include "svg/SvgScene.h"

namespace zamo {

class SvgCanvasMapping;
class SvgEditContext;
class SvgEditSession;

// The knobs of the selected object's fill or outline gradient in SVG edit
// mode: where they sit, which one a press takes, and the drag that rewrites
// the gradient.
class SvgGradientKnobController {
public:
    explicit SvgGradientKnobController(SvgEditContext& context) : context_(context) {}

    enum class GradientHandle : int32_t {
        None = 0,
        LinearStart = 1,
        LinearEnd = 2,
        RadialCenter = 3,
        RadialRadius = 4,
        RadialFocal = 5
    };

    struct SelectedGradient {
        Guid NodeId;
        svg::SvgPaintRole Role = svg::SvgPaintRole::Fill;
        svg::SvgGradientPaint Gradient;
        // Gradient units to user space: the node's ancestors, its own
        // transform, its box (bounding-box units) and the gradient's own
        // transform.
        svg::SvgMatrix ToUser;
    };
    std::optional<SelectedGradient> SelectedGradientForHandles(const SvgEditSession& session,
                                                               const svg::SvgSceneDocument& scene) const;
    static std::vector<GradientHandle> EnumerateGradientHandles(const svg::SvgGradientPaint& gradient);
    static svg::SvgPoint GradientHandlePoint(const svg::SvgGradientPaint& gradient, GradientHandle handle);
    static svg::SvgGradientPaint MoveRadialCenter(const svg::SvgGradientPaint& gradient, float cx, float cy,
                                                  bool keepFocal);

    // Takes the knob under the user point, if any (Control on the radial
    // centre leaves the focal point where it is); true when one is taken.
    bool TryGrab(const SvgEditSession& session, const svg::SvgSceneDocument& scene, const SvgCanvasMapping& mapping,
                 svg::SvgPoint user, KeyModifiers modifiers);
    GradientHandle ActiveGradientHandle() const { return gradientHandle_; }
    void MoveGradientHandle(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    // Lets the knob go; true when one was held.
    bool Release();
    void DrawKnobs(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                   const svg::SvgSceneDocument& scene, const SvgCanvasMapping& mapping) const;

private:
    bool TryHitGradientHandle(const SvgEditSession& session, const svg::SvgSceneDocument& scene,
                              const SvgCanvasMapping& mapping, float userX, float userY, GradientHandle& handle) const;

    SvgEditContext& context_;
    GradientHandle gradientHandle_ = GradientHandle::None;
    bool gradientCenterOnly_ = false;
};

}  // namespace zamo
