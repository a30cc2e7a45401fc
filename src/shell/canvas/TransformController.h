#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Event.h"
#include "document/FreeTransformParams.h"
#include "document/Point2.h"
#include "document/VectorShape.h"
#include "engine/LayerTransformTypes.h"
#include "shell/canvas/CanvasContextMenu.h"
#include "shell/canvas/CanvasInput.h"

namespace zamo {

class CanvasContext;
class Document;

// The part of the free-transform frame a point grabs is a VectorEditHandle
// (never its endpoints).
using TransformHandle = VectorEditHandle;

// The free-transform frame on screen (control units): the mapped corners,
// the rotate handle above the top edge and the transformed pivot.
struct TransformFrame {
    PointD TopLeft, TopRight, BottomRight, BottomLeft;
    PointD RotateHandle;
    PointD Centre;
};

// What a perspective, grid or liquify session shows, on screen (control
// units): the frame and grid lines (the outer ones in the accent), the
// square handles (the grid's corners filled) and the liquify stamps' rings.
struct TransformModeOverlay {
    struct Line {
        PointD From, To;
        bool Outer = true;
    };
    struct Handle {
        PointD At;
        bool Corner = false;
    };
    struct Ring {
        PointD Centre;
        double Radius = 1;
    };
    std::vector<Line> Lines;
    std::vector<Handle> Handles;
    std::vector<Ring> Rings;
};

// The transform session of the active layer while the tool is Transform: a
// frame around the selection's bounds (or the layer) with eight scale
// handles, a rotate handle and the inside to move; or four free corners, a
// grid of points, or liquify stamps laid along a drag. Every preview step
// restores the engine's baseline and applies the whole transform again, so
// drag steps never accumulate resampling errors; Enter applies it as one
// history entry, Escape puts the exact pixels back. In selection-transform
// mode the same frame moves the selection's outline instead; the layer's
// pixels stay untouched.
class TransformController {
public:
    explicit TransformController(CanvasContext& context) : context_(context) {}
    TransformController(const TransformController&) = delete;
    TransformController& operator=(const TransformController&) = delete;

    const CanvasContext& Context() const { return context_; }

    bool IsTransformActive() const { return transformActive_; }
    bool IsTransformDragging() const { return transformDragging_; }
    // The transform as it stands, with the pivot at the frame's centre.
    FreeTransformParams CurrentFreeTransform() const;
    // left, top, right, bottom in document pixels.
    const std::array<float, 4>& TransformBounds() const { return transformBounds_; }
    void InitializeTransformSession();
    // The active layer is a group or its position is locked (and the
    // pixels, not the selection's outline, would transform): says so.
    bool RefusesActiveLayer() const;
    bool HasPendingTransformChange() const;
    std::optional<TransformFrame> TransformedFrame() const;
    TransformHandle HitTestTransformHandle(PointD screen) const;
    // Commits a pending change (one entry) or drops the preview, closes the
    // session and hands over to the move tool.
    void ApplyTransform();
    // Restores the untouched layer, closes the session and hands over to the
    // move tool.
    void CancelTransform();
    // Back to rest with the session still open.
    void ResetTransform();
    // The workspace's choice between the selection and the whole layer
    // changed: the preview shows what the apply will do.
    void ScopeChanged();
    // Raised when a session closes: the canvas hands the Transform tool over
    // to the move tool.
    Event<> SessionClosed;

    // The session's modes: the free transform, four free corners, a 4 x 4,
    // 3 x 3 or 7 x 7 grid of points, and liquify stamps along a drag. Each
    // previews live and applies as one entry named after it.
    enum class TransformMode : int32_t { Free = 0, Perspective = 1, Warp = 2, Cage = 3, Liquify = 4, Mesh = 5 };
    TransformMode CurrentTransformMode() const { return transformMode_; }
    // Starts the mode afresh, dropping the work of the one before; refused
    // while the selection's outline transforms.
    void SwitchTransformMode(TransformMode mode);
    // The menu's mirror and quarter turn: the free mode's values change and
    // it becomes the mode.
    void MirrorTransform(bool horizontal);
    void RotateTransformQuarter(bool clockwise);
    // Document pixels: the perspective corners (top-left, top-right,
    // bottom-right, bottom-left) and the grid at rest and as dragged.
    const std::array<PointD, 4>& TransformCorners() const { return transformCorners_; }
    const std::vector<PointD>& WarpRestPoints() const { return warpSrc_; }
    const std::vector<PointD>& WarpPoints() const { return warpDst_; }
    int32_t DeformPointsPerAxis() const { return deformPointsPerAxis_; }
    const std::vector<LiquifyStamp>& LiquifyStamps() const { return liquifyStamps_; }
    // None in the free mode or without a session.
    std::optional<TransformModeOverlay> TransformModeOverlayGeometry() const;
    // The right-click menu of the session: its modes, mirrors, turns, Apply
    // and Reset.
    std::vector<CanvasMenuItem> BuildContextMenu();

    // ---- The gestures ----

    // A press grabs a handle (opening the session first); false when it
    // grabs nothing.
    bool Press(const PointerInput& e);
    bool DragMove(const PointerInput& e);
    // The release keeps the preview; nothing is committed before the apply.
    bool Release();
    // Enter applies, Escape cancels, while the tool is Transform.
    bool HandleKey(const KeyInput& e);
    // A transform drag that lost its grab goes back to rest, pixels and all.
    void PointerCaptureLost();
    // The tool changed away from Transform: a change made under it is kept.
    void LeaveTool();
    // The document goes: the session ends with the layer (or the outline)
    // as it was.
    void EndForEngineSwap();
    // The canvas gives way to another document's: an outline being
    // transformed, or a change made to the layer, is applied as it stands
    // (as a held stroke is kept) and the session ends, so that nothing of it
    // is left to the document shown next. A session at rest stays open.
    void GiveWayToAnotherDocument();

private:
    void UpdateTransformDrag(PointD screen, KeyModifiers modifiers);
    void RefreshTransformPreview();
    // The engine's preview from its baseline again (started first if none
    // runs); false when the layer cannot preview.
    bool RestartPreview();
    // The preview's pixels go back, if one runs.
    void DropPreview();
    void ApplyTransformCore();
    void CloseTransformSession();
    // The pixel transform keeps to the selection: the workspace asks so and
    // the session is not a placed layer's.
    bool KeepsToSelection() const;
    // A layer larger than the canvas scaled down to fit it, centred.
    void FitToCanvas(const Document& document);
    // The session works on the selection's outline (the workspace asked so
    // and a baseline was taken).
    bool IsSelectionTransform() const;
    void ApplySelectionTransformPreview();
    // The selection the transform under way makes of its baseline.
    std::vector<uint8_t> TransformedSelection(const Document& document) const;
    // Sets the transformed outline; false when nothing moved.
    bool CommitSelectionTransform();
    // The outline committed and the session closed; false when nothing
    // moved.
    bool ApplySelectionTransform();
    void RestoreSelectionTransformBaseline();
    std::optional<PointD> MapTransformed(float x, float y) const;
    // The modes' rest state over the bounds, and what a press grabbed.
    void InitTransformModeState();
    // Every mode back to rest: no move, scale or turn, the rest grid.
    void RestTransformValues();
    // The menu's mirrors and turns compose in the free mode: another mode's
    // work is dropped.
    void EnterFreeMode();
    struct TransformHit {
        TransformHandle Handle = TransformHandle::None;
        int32_t WarpIndex = -1;
    };
    TransformHit HitTestTransform(PointD screen) const;
    void UpdateModeDrag(PointD screen, double scale);
    std::array<PointF, 4> TransformBoundsCorners() const;

    CanvasContext& context_;
    // The frame, the transform about its centre, and the values at the press
    // of the drag in progress.
    bool transformActive_ = false;
    bool transformDragging_ = false;
    std::array<float, 4> transformBounds_{};
    float transformPivotX_ = 0, transformPivotY_ = 0;
    float transformTx_ = 0, transformTy_ = 0;
    float transformScaleX_ = 1, transformScaleY_ = 1;
    float transformAngle_ = 0;
    TransformHandle activeTransformHandle_ = TransformHandle::None;
    PointD transformDragStart_;
    float dragInitialTx_ = 0, dragInitialTy_ = 0, dragInitialScaleX_ = 1, dragInitialScaleY_ = 1, dragInitialAngle_ = 0;
    double dragInitialDist_ = 1, dragInitialPointerAngle_ = 0;
    // The other modes: the perspective corners, the grid (row-major, n x n)
    // and the liquify stamps, each with its state at the press.
    TransformMode transformMode_ = TransformMode::Free;
    std::array<PointD, 4> transformCorners_{}, transformInitialCorners_{};
    std::vector<PointD> warpSrc_, warpDst_, warpInitialDst_;
    int32_t deformPointsPerAxis_ = 4;
    int32_t activeWarpIndex_ = -1;
    std::vector<LiquifyStamp> liquifyStamps_;
    // The selection mask as it was when a selection-transform session
    // opened; every preview transforms this copy, never the last preview.
    std::optional<std::vector<uint8_t>> selectionTransformBaseline_;
    // The session frames a layer just placed: the whole layer transforms,
    // whatever is selected.
    bool wholeLayer_ = false;
};

}  // namespace zamo
