#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Guid.h"
#include "document/DocumentGuides.h"
#include "document/Point2.h"
#include "document/Rgba.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/svg/SvgCanvasMapping.h"
#include "shell/svg/SvgEditHost.h"
#include "shell/svg/SvgSnap.h"
#include "shell/tools/ToolKind.h"
#include "svg/SvgGradientOps.h"
#include "svg/SvgGradientPaint.h"
#include "svg/SvgPath.h"
#include "svg/SvgScene.h"

namespace zamo {

enum class SvgDragKind : int32_t { None = 0, Anchor = 1, ControlPoint = 2 };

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

// One drawn item of the overlay, in control coordinates. Rect: the two
// corners; Ellipse: the centre with RadiusX and RadiusY; Line: two points;
// Polygon: a closed figure.
struct SvgOverlayItem {
    enum class Shape { Line, Rect, Ellipse, Polygon };
    Shape Kind = Shape::Line;
    std::vector<PointD> Points;
    double RadiusX = 0, RadiusY = 0;
    std::optional<Rgba> PenColor;
    float PenWidth = 1;
    std::optional<Rgba> Brush;
};

namespace SvgOverlayColors {
inline constexpr Rgba Accent{0x00, 0x78, 0xD4, 255};
inline constexpr Rgba Snap{0xFF, 0x9F, 0x0A, 255};
inline constexpr Rgba White{255, 255, 255, 255};
inline constexpr Rgba MarqueeFill{64, 128, 255, 32};
inline constexpr Rgba MarqueePen{64, 128, 255, 192};
inline constexpr float AccentWidth = 1.5f;
inline constexpr float HandleWidth = 1.0f;
}  // namespace SvgOverlayColors

// The canvas side of SVG edit mode: turns presses, moves, releases and keys
// on the canvas into edits of the open session, and lists what the canvas
// draws over it. It owns no document state: every call reads the active
// session; it keeps only the gesture under way, bound to one session.
class SvgEditController {
public:
    SvgEditController(SvgEditHost host, SvgEditView view);

    static constexpr float ScreenHitTolerancePx = 9;
    static constexpr float ScreenSnapTolerancePx = 8;
    static constexpr double ObjectHandleHalf = 4;
    static constexpr float ObjectHandleTolerancePx = 7;
    static constexpr float MinShapeCreatePx = 2;
    static constexpr int DefaultPolygonSides = 6;
    static constexpr int DefaultStarPoints = 5;
    static constexpr float DefaultStarInnerRatio = 0.5f;
    static constexpr float FreeformMinSpacingPx = 2;
    static constexpr float FreeformCloseTolerancePx = 12;

    enum class GradientHandle : int32_t {
        None = 0,
        LinearStart = 1,
        LinearEnd = 2,
        RadialCenter = 3,
        RadialRadius = 4,
        RadialFocal = 5
    };

    struct SceneEditTarget {
        Guid NodeId;
        std::shared_ptr<const svg::SvgPathDocument> Path;
    };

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

    // ---- State ----
    int SelectedNode() const { return selectedNode_; }
    int SelectedSubPath() const { return selectedSubPath_; }
    std::vector<Guid> SelectedObjects() const;
    bool HasObjectDrag() const { return objectDrag_.has_value(); }
    SvgObjectHandle ObjectDragHandle() const { return objectDrag_ ? objectDrag_->Handle : SvgObjectHandle::None; }
    const std::optional<svg::SvgPoint>& Pivot() const { return pivot_; }
    SvgDragKind DragKind() const { return dragKind_; }
    const std::optional<svg::SvgPoint>& PenPendingHandle() const { return penPendingOutHandle_; }
    bool HasMarquee() const { return marquee_.has_value(); }
    std::optional<svg::SvgBounds> ActiveMarqueeBounds() const;
    const std::optional<SvgCanvasMapping>& Mapping() const { return mapping_; }
    // How many times the overlay flattened the edit document.
    int ContourBuilds() const { return contourBuilds_; }

    void SelectNode(int subPathIndex, int nodeIndex);
    void SelectObjectByIndex(const svg::SvgScenePtr& scene, int index);
    void PlacePivotFromOffset(const std::string& offset);
    std::optional<PointD> UserPointToControl(float userX, float userY);
    void RefreshMappingIfNeeded();
    void ResetSessionState();

    // ---- Shared rules ----
    static bool IsSceneAnchorTool(std::optional<ToolKind> tool);
    static bool IsSceneToolSupported(std::optional<ToolKind> tool);
    static bool TryResolveSceneEditTarget(const SvgEditSession& session, SceneEditTarget& target);
    static std::shared_ptr<const svg::SvgPathDocument> EditDocument(const SvgEditSession& session);
    static bool WriteEdit(SvgEditSession& session, const std::shared_ptr<const svg::SvgPathDocument>& updated,
                          const std::string& description = "Edit path");
    static bool CanEditNodes(const SvgEditSession& session);
    float UserTolerance(const SvgCanvasMapping& mapping, float screenPixels) const;

    // ---- Objects ----
    static svg::SvgBounds SelectionBounds(const SvgEditSession& session, const svg::SvgSceneDocument& scene);
    svg::SvgBounds CachedSelectionBounds(const SvgEditSession& session, const svg::SvgSceneDocument& scene);
    static bool BoxContains(const svg::SvgBounds& box, svg::SvgPoint point);
    SvgObjectHandle HitTestHandle(const svg::SvgBounds& box, const SvgCanvasMapping& mapping, float userX,
                                  float userY) const;
    svg::SvgPoint RotateHandlePoint(const svg::SvgBounds& box, const SvgCanvasMapping& mapping) const;
    static std::vector<std::pair<SvgObjectHandle, svg::SvgPoint>> EnumerateHandles(const svg::SvgBounds& box);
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

    // ---- Nodes ----
    static svg::SvgSubPath ShapePenHandle(const svg::SvgSubPath& subPath, int nodeIndex, float handleX, float handleY,
                                          bool breakPair, std::optional<svg::SvgPoint>& pendingOutHandle);
    static svg::SvgNodePtr BuildShapeCreateNode(ToolKind tool, svg::SvgPoint start, svg::SvgPoint end, float minExtent,
                                                std::string& label);

    // ---- Gradient handles ----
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
    GradientHandle ActiveGradientHandle() const { return gradientHandle_; }

private:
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
    svg::SvgPoint ToUserPoint(const SvgCanvasMapping& mapping, float canvasX, float canvasY) const;
    void RefuseSceneUnsupportedTool(std::optional<ToolKind> tool) const;
    bool HitsSceneNode(const SceneEditTarget& target, const SvgCanvasMapping& mapping, float canvasX,
                       float canvasY) const;
    bool CycleSelection(const SvgEditSession& session, bool backwards);
    float NudgeStep(bool large) const;
    bool NodeEditable(const SvgEditSession& session) const;
    SvgSnapResult SnapPoint(const svg::SvgPathDocument& document, svg::SvgPoint p, KeyModifiers modifiers,
                            int excludedSubPath, int excludedNode) const;

    bool HandleObjectPress(const svg::SvgScenePtr& scene, SvgEditSession& session, const SvgCanvasMapping& mapping,
                           float canvasX, float canvasY, KeyModifiers modifiers);
    bool HandleObjectMove(const svg::SvgScenePtr& scene, SvgEditSession& session, float canvasX, float canvasY,
                          KeyModifiers modifiers);
    ObjectDragSession StartObjectDrag(SvgObjectHandle handle, const svg::SvgBounds& box,
                                      const svg::SvgSceneDocument& scene, const SvgEditSession& session, bool skew,
                                      svg::SvgPoint press) const;
    void SelectObjectsInMarquee(SvgEditSession& session, const MarqueeSession& marquee);
    bool TryHitGradientHandle(const SvgEditSession& session, const svg::SvgSceneDocument& scene,
                              const SvgCanvasMapping& mapping, float userX, float userY, GradientHandle& handle) const;
    void MoveGradientHandle(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);

    bool NodeHit(const svg::SvgPathDocument& document, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    bool HandleFlatNodePress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY,
                             KeyModifiers modifiers);
    bool HandleSceneAnchorPress(SvgEditSession& session, const SceneEditTarget& target, const SvgCanvasMapping& mapping,
                                float canvasX, float canvasY);
    bool HandleAddAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    bool HandleDeleteAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                 float canvasY);
    bool HandleConvertAnchorPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX,
                                  float canvasY);
    bool HandlePenPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY,
                        KeyModifiers modifiers);
    bool HandleNodeDrag(SvgEditSession& session, float canvasX, float canvasY, KeyModifiers modifiers);
    bool HandleFreeformPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    bool HandleFreeformMove(float canvasX, float canvasY);
    void CommitFreeformStroke();
    svg::SvgSubPath CloseFreeformStrokeIfNearStart(const svg::SvgSubPath& stroke) const;
    bool HandleShapeCreatePress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    void CommitShapeCreate(SvgEditSession& session, ToolKind tool);
    bool HandleEyedropperPress(SvgEditSession& session, const SvgCanvasMapping& mapping, float canvasX, float canvasY);

    // Overlay pieces.
    void DrawShapeCreatePreview(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const;
    void DrawNodeOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                         const SvgCanvasMapping& mapping);
    void DrawObjectOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                           const svg::SvgSceneDocument& scene, const SvgCanvasMapping& mapping);
    void DrawFreeformStroke(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const;
    void DrawMarquee(std::vector<SvgOverlayItem>& items, const SvgCanvasMapping& mapping) const;
    std::optional<PointD> Screen(const SvgCanvasMapping& mapping, svg::SvgPoint user) const;
    const std::vector<std::vector<svg::SvgPoint>>& GetContours(const SvgEditSession& session,
                                                               const svg::SvgPathDocument& editDoc);

    SvgEditHost host_;
    SvgEditView view_;
    std::optional<SvgCanvasMapping> mapping_;
    std::weak_ptr<SvgEditSession> mappingSession_;
    const SvgEditSession* mappingSessionRaw_ = nullptr;
    int contourVersion_ = -1;
    const void* contourDocument_ = nullptr;
    std::vector<std::vector<svg::SvgPoint>> contourCache_;
    int contourBuilds_ = 0;
    std::optional<ObjectDragSession> objectDrag_;
    std::optional<MarqueeSession> marquee_;
    std::optional<svg::SvgPoint> pivot_;
    std::vector<svg::SvgPoint> freeformPoints_;
    std::vector<SvgAlignmentGuide> objectGuides_;
    int selectedNode_ = -1, selectedSubPath_ = -1;
    SvgDragKind dragKind_ = SvgDragKind::None;
    svg::SvgNodePart dragPart_ = svg::SvgNodePart::Point;
    SvgSnapMode lastSnapMode_ = SvgSnapMode::None;
    bool previewDirty_ = false;
    std::optional<ToolKind> shapeCreateTool_;
    svg::SvgPoint shapeCreateStart_, shapeCreateCurrent_;
    GradientHandle gradientHandle_ = GradientHandle::None;
    bool gradientCenterOnly_ = false;
    int penSubPathIndex_ = -1;
    bool penDraggingHandle_ = false;
    std::optional<svg::SvgPoint> penPendingOutHandle_;
    struct BoundsCache {
        int32_t Revision;
        int32_t SelectionHash;
        svg::SvgBounds Box;
    };
    std::optional<BoundsCache> boundsCache_;
    bool freeformStrokePending_ = false;
};

}  // namespace zamo
