#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Guid.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/svg/SvgOverlayItem.h"
#include "shell/svg/SvgSnap.h"
#include "svg/PathHitTest.h"
#include "svg/SvgPath.h"

namespace zamo {

class SvgCanvasMapping;
class SvgEditContext;
class SvgEditSession;

enum class SvgDragKind : int32_t { None = 0, Anchor = 1, ControlPoint = 2 };

// Path nodes in SVG edit mode, on the flat path or on the one untransformed
// path object selected in a scene: the selected node and its drag, the add,
// delete and convert anchor tools, the pen, the node keys (Delete and
// Backspace, Tab, the arrows) and the contours, anchors and handles the
// overlay shows.
class SvgNodeController {
public:
    explicit SvgNodeController(SvgEditContext& context) : context_(context) {}

    struct SceneEditTarget {
        Guid NodeId;
        std::shared_ptr<const svg::SvgPathDocument> Path;
    };

    // ---- Which path the nodes belong to ----
    static bool TryResolveSceneEditTarget(const SvgEditSession& session, SceneEditTarget& target);
    static std::shared_ptr<const svg::SvgPathDocument> EditDocument(const SvgEditSession& session);
    static bool WriteEdit(SvgEditSession& session, const std::shared_ptr<const svg::SvgPathDocument>& updated,
                          const std::string& description = "Edit path");
    static bool CanEditNodes(const SvgEditSession& session);
    bool HitsSceneNode(const SceneEditTarget& target, const SvgCanvasMapping& mapping, float canvasX,
                       float canvasY) const;

    // ---- State ----
    int SelectedNode() const { return selectedNode_; }
    int SelectedSubPath() const { return selectedSubPath_; }
    SvgDragKind DragKind() const { return dragKind_; }
    const std::optional<svg::SvgPoint>& PenPendingHandle() const { return penPendingOutHandle_; }
    int ContourBuilds() const { return contourBuilds_; }
    void SelectNode(int subPathIndex, int nodeIndex);
    // Selects a whole sub-path (no node of it).
    void SelectSubPath(int subPathIndex);
    // Forgets the node drag without ending it (another gesture took the press).
    void DropDrag() { dragKind_ = SvgDragKind::None; }
    void Reset();

    // ---- Presses, the drag and its end ----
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
    // Ends the node drag; true when one was under way.
    bool Release();
    static svg::SvgSubPath ShapePenHandle(const svg::SvgSubPath& subPath, int nodeIndex, float handleX, float handleY,
                                          bool breakPair, std::optional<svg::SvgPoint>& pendingOutHandle);

    // ---- Keys ----
    bool HandleKey(SvgEditSession& session, CanvasKey key, KeyModifiers modifiers);
    bool WouldHandleKey(const SvgEditSession& session, CanvasKey key) const;

    void DrawNodeOverlay(std::vector<SvgOverlayItem>& items, const SvgEditSession& session,
                         const SvgCanvasMapping& mapping);

private:
    svg::PathHitTest::NodeHit HitTestNodeAt(const svg::SvgPathDocument& document, const SvgCanvasMapping& mapping,
                                            float canvasX, float canvasY) const;
    bool NodeHit(const svg::SvgPathDocument& document, const SvgCanvasMapping& mapping, float canvasX, float canvasY);
    SvgSnapResult SnapPoint(const svg::SvgPathDocument& document, svg::SvgPoint p, KeyModifiers modifiers,
                            int excludedSubPath, int excludedNode) const;
    bool NodeEditable(const SvgEditSession& session) const;
    bool CycleSelection(const SvgEditSession& session, bool backwards);
    float NudgeStep(bool large) const;
    const std::vector<std::vector<svg::SvgPoint>>& GetContours(const SvgEditSession& session,
                                                               const svg::SvgPathDocument& editDoc);

    SvgEditContext& context_;
    int selectedNode_ = -1, selectedSubPath_ = -1;
    SvgDragKind dragKind_ = SvgDragKind::None;
    svg::SvgNodePart dragPart_ = svg::SvgNodePart::Point;
    SvgSnapMode lastSnapMode_ = SvgSnapMode::None;
    int penSubPathIndex_ = -1;
    bool penDraggingHandle_ = false;
    std::optional<svg::SvgPoint> penPendingOutHandle_;
    int contourVersion_ = -1;
    const void* contourDocument_ = nullptr;
    std::vector<std::vector<svg::SvgPoint>> contourCache_;
    int contourBuilds_ = 0;
};

}  // namespace zamo
