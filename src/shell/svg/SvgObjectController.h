#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Guid.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/svg/SvgOverlayItem.h"
#include "shell/svg/SvgSnap.h"
#include "svg/SvgScene.h"

namespace zamo {

class SvgCanvasMapping;
class SvgEditContext;
class SvgEditSession;
class SvgGradientKnobController;

enum class SvgObjectHandle : int32_t {
    None = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomRight = 3,
    BottomLeft = 4,
    TopCenter = 5,
    RightCenter = 6,
    BottomCenter = 7,
    LeftCenter = 8,
    Body = 9,
    Rotate = 10,
};

// One object gesture: what was pressed, the box and each selected object's
// own transform at the press; every move starts again from them.
struct ObjectDragSession {
    SvgObjectHandle Handle = SvgObjectHandle::None;
    svg::SvgBounds BoxAtStart;
    std::vector<std::pair<Guid, svg::SvgMatrix>> TransformBaseline;
    bool IsSkew = false;
    svg::SvgPoint PressPoint;
};

struct MarqueeSession {
    svg::SvgPoint Start;
    bool Additive = false;
    std::optional<svg::SvgPoint> End;
    // The selection at the press, which an additive marquee adds to.
    std::vector<Guid> SelectionAtStart;
    svg::SvgBounds Bounds() const;
};

// Scene objects in SVG edit mode: selecting them by click and marquee, and
// moving, resizing, rotating and skewing them with the selection box about
// its pivot; the box, its handles, pivot, snap guides and the marquee on the
// overlay. A press on the selected object's gradient knob goes to the knobs.
class SvgObjectController {
public:
    SvgObjectController(SvgEditContext& context, SvgGradientKnobController& gradients)
        : context_(context), gradients_(gradients) {}

    static constexpr double ObjectHandleHalf = 4;
    static constexpr float ObjectHandleTolerancePx = 7;

    // ---- State ----
    bool HasObjectDrag() const { return objectDrag_.has_value(); }
    SvgObjectHandle ObjectDragHandle() const { return objectDrag_ ? objectDrag_->Handle : SvgObjectHandle::None; }
    const std::optional<svg::SvgPoint>& Pivot() const { return pivot_; }
    bool HasMarquee() const { return marquee_.has_value(); }
    void PlacePivotFromOffset(const std::string& offset);
    void Reset();

    // ---- The selection box ----
    static svg::SvgBounds SelectionBounds(const SvgEditSession& session, const svg::SvgSceneDocument& scene);
    static bool BoxContains(const svg::SvgBounds& box, svg::SvgPoint point);
    SvgObjectHandle HitTestHandle(const svg::SvgBounds& box, const SvgCanvasMapping& mapping, float userX,
                                  float userY) const;
    static std::vector<std::pair<SvgObjectHandle, svg::SvgPoint>> EnumerateHandles(const svg::SvgBounds& box);

    // ---- Gestures ----
    bool HandleObjectPress(const svg::SvgScenePtr& scene, SvgEditSession& session, const SvgCanvasMapping& mapping,
                           float canvasX, float canvasY, KeyModifiers modifiers);
    void HandleMarqueeMove(float canvasX, float canvasY);
    bool HandleObjectMove(const svg::SvgScenePtr& scene, SvgEditSession& session, float canvasX, float canvasY,
                          KeyModifiers modifiers);
    // Ends the marquee (selecting what it touched) or the object drag; true
    // when one was under way.
    bool Release(SvgEditSession* session);
    static std::string DescribeObjectGesture(SvgObjectHandle handle, bool isSkew);
    static bool TryBuildScaleGesture(SvgObjectHandle handle, const svg::SvgBounds& start, float userX, float userY,
                                     KeyModifiers modifiers, const std::optional<svg::SvgPoint>& pivot,
                                     svg::SvgMatrix& gesture);
    static bool TryBuildRotateGesture(const svg::SvgBounds& start, const std::optional<svg::SvgPoint>& pivot,
                                      svg::SvgPoint pressPoint, float userX, float userY, KeyModifiers modifiers,
                                      svg::SvgMatrix& gesture);
    static bool TryBuildSkewGesture(SvgObjectHandle handle, const svg::SvgBounds& start, svg::SvgPoint pressPoint,
                                    float userX, float userY, svg::SvgMatrix& gesture);
    // Marquee collection: visible objects touching the area, groups whole.
    static void CollectMarqueeSelection(const svg::SvgSceneNode& node, const svg::SvgSceneDocument& scene,
                                        const svg::SvgBounds& area, std::vector<Guid>& selected,
                                        const svg::SvgMatrix& ancestor);

    // ---- Overlay ----
    void DrawObjectOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                           const svg::SvgSceneDocument& scene, const SvgCanvasMapping& mapping);
    void DrawMarquee(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const;

private:
    svg::SvgBounds CachedSelectionBounds(const SvgEditSession& session, const svg::SvgSceneDocument& scene);
    svg::SvgPoint RotateHandlePoint(const svg::SvgBounds& box, const SvgCanvasMapping& mapping) const;
    ObjectDragSession StartObjectDrag(SvgObjectHandle handle, const svg::SvgBounds& box,
                                      const svg::SvgSceneDocument& scene, const SvgEditSession& session, bool skew,
                                      svg::SvgPoint press) const;
    void SelectObjectsInMarquee(SvgEditSession& session, const MarqueeSession& marquee);

    SvgEditContext& context_;
    SvgGradientKnobController& gradients_;
    std::optional<ObjectDragSession> objectDrag_;
    std::optional<MarqueeSession> marquee_;
    std::optional<svg::SvgPoint> pivot_;
    std::vector<SvgAlignmentGuide> objectGuides_;
    struct BoundsCache {
        int32_t Revision;
        int32_t SelectionHash;
        svg::SvgBounds Box;
    };
    std::optional<BoundsCache> boundsCache_;
};

}  // namespace zamo
