#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ArrangeOps.h"
#include "document/FreeTransformParams.h"
#include "document/LayerSnapshots.h"
#include "document/Point2.h"
#include "document/VectorShape.h"
#include "engine/LayerResample.h"
#include "engine/LayerTransformTypes.h"
#include "engine/MoveSelectionTool.h"
#include "engine/PuppetWarpTool.h"

namespace zamo {

class Document;
class Engine;
class Layer;

// Layer transforms and moves of one document with their preview, the
// move-selection tool and the puppet warp. Each transform takes the layer id
// and does nothing for an unknown or position-locked layer; the description
// is the history label. With a selection scope (a canvas-sized mask) only
// the selected part is lifted, transformed and composited back over the rest
// of the layer.
class EngineTransforms {
public:
    explicit EngineTransforms(Engine& engine) : engine_(engine), moveSelection_(engine), puppetWarp_(engine) {}
    EngineTransforms(const EngineTransforms&) = delete;
    EngineTransforms& operator=(const EngineTransforms&) = delete;

    // ---- Layer transforms (EngineTransforms.cpp) ----

    // Translation, scale and rotation (radians, clockwise on the canvas)
    // about the pivot. A vector layer's shapes are transformed instead.
    TransformOutcome TransformLayer(
        uint64_t layerId, std::string description, SelectionScope scope, float tx, float ty, float sx, float sy,
        float angle, float pivotX, float pivotY,
        LayerResample::Interpolation interpolation = LayerResample::Interpolation::Bilinear);
    // Step and Repeat: a copy of the layer (DuplicateLayer, the copy made
    // active) given the free transform, recorded as one entry
    // "Step and Repeat" that takes the copy away and brings it back. When
    // the copy cannot be transformed it stays, recorded as the duplicate
    // alone, and the transform's outcome says why; Unchanged with nothing
    // done for an unknown layer.
    TransformOutcome StepAndRepeat(uint64_t layerId, const FreeTransformParams& params, SelectionScope scope,
                                   LayerResample::Interpolation interpolation = LayerResample::Interpolation::Bilinear);
    // The box of the source corners onto the destination quadrilateral.
    TransformOutcome TransformLayerPerspective(uint64_t layerId, std::span<const PointF> sourceCorners,
                                               std::span<const PointF> destinationCorners, std::string description,
                                               SelectionScope scope);
    // Inverse-distance weighting of the control points' displacements.
    TransformOutcome TransformLayerWarp(uint64_t layerId, std::span<const PointF> sourcePoints,
                                        std::span<const PointF> destinationPoints, std::string description,
                                        SelectionScope scope);
    // Liquify: the stamps' smooth displacements summed, in the layer's size.
    TransformOutcome TransformLayerDisplacement(uint64_t layerId, std::span<const LiquifyStamp> stamps,
                                                std::string description, SelectionScope scope);
    // Mirrors a raster layer's pixels in place within its rectangle; false
    // when nothing happened.
    bool FlipLayerHorizontal(uint64_t layerId, std::string description) {
        return FlipLayer(layerId, std::move(description), true);
    }
    bool FlipLayerVertical(uint64_t layerId, std::string description) {
        return FlipLayer(layerId, std::move(description), false);
    }
    float SampleSelectionCoverage(SelectionScope mask, float canvasX, float canvasY) const;
    // The layer becomes the unselected rest of before with the transformed
    // buffer (canvas rectangle left, top, width, height) composited over it.
    void ApplySelectionScopedResult(Layer& layer, const LayerGeometryState& before,
                                    std::span<const uint8_t> transformed, int32_t left, int32_t top, int32_t width,
                                    int32_t height, std::span<const uint8_t> mask) const;

    // ---- Moves and the transform preview (EngineTransforms.Preview.cpp) ----

    // Moves the layer by (dx, dy), the nudges of the move tool included.
    void TranslateLayer(uint64_t layerId, std::string description, float dx, float dy);
    // Records a move the caller already applied to the layer, moving its
    // linked layers (and a group's layers) along; one entry for all of them.
    void CommitLayerMove(uint64_t layerId, std::string description, float beforeX, float beforeY, float afterX,
                         float afterY);
    // One moved layer of a linked move, named by id so that a reorder or a
    // delete before the undo cannot send the offsets to another layer.
    struct LinkedMoveEntry {
        uint64_t LayerId = 0;
        float BeforeX = 0;
        float BeforeY = 0;
        float AfterX = 0;
        float AfterY = 0;
    };
    static void ApplyLinkedMove(LayerList& layers, const std::vector<LinkedMoveEntry>& record, bool useBefore);

    // The transform preview: a baseline of the layer taken at the begin,
    // restored before every preview step; nothing reaches the history until
    // the commit records one entry, and a cancel puts the exact baseline
    // back. Beginning on another layer cancels the open preview first.
    bool BeginTransformPreview(uint64_t layerId);
    void CommitTransformPreview(std::string description);
    void CancelTransformPreview();
    bool RestoreTransformPreviewBaseline();
    bool TransformPreviewActive() const { return transformPreview_.Active; }
    // Drops the open preview's baseline without putting it back, when the
    // layer it belongs to is gone (a new document, a change of the canvas).
    void ForgetTransformPreview() { transformPreview_ = {}; }

    // ---- Aligning and distributing layers (EngineTransforms.Arrange.cpp) ----

    // Lines up the layers' edges or centres the target names, each layer by
    // ArrangeBoundsOf, on the reference (canvas pixels) or, without one, on
    // the bounds of them all. A group moves as a whole with its layers (a
    // layer given inside a group given goes with the group); a layer without
    // content takes no part; a position-locked layer, or a group holding one,
    // stays where it is, its bounds still counted in those of them all. A
    // layer's mask moves with it. One history entry named description.
    ArrangeOutcome AlignLayers(std::span<const uint64_t> ids, AlignTarget target, std::optional<PixelRect> reference,
                               std::string description);
    // Spaces the layers along the axis with equal gaps between them, the two
    // outermost staying where they are; as AlignLayers for groups, empty
    // layers and masks. Position-locked layers stay out of it: fewer than
    // three others move none.
    ArrangeOutcome DistributeLayers(std::span<const uint64_t> ids, DistributeAxis axis, std::string description);
    // Where the layer's content lies on the canvas: a painted layer's pixels
    // that are not fully transparent; the shapes of a vector layer (an SVG
    // layer's too); the rectangle of a text or placed layer; the union of a
    // group's layers. None when it has none.
    std::optional<ArrangeBox> ArrangeBoundsOf(const Layer& layer) const;

    // ---- The move-selection tool and the puppet warp ----

    MoveSelectionTool& MoveSelection() { return moveSelection_; }
    const MoveSelectionTool& MoveSelection() const { return moveSelection_; }
    // The puppet-warp tool of this document (the canvas drives its session).
    PuppetWarpTool& PuppetWarp() { return puppetWarp_; }
    const PuppetWarpTool& PuppetWarp() const { return puppetWarp_; }
    // Commits the session without ending it; on Ok the tile mirror catches
    // up, the topology generation moves and "puppet_warp_committed" is
    // raised.
    PuppetWarpStatus CommitPuppetWarp();

    // The end of every transform, and a move shown while it is dragged: the
    // layer's pixels and placement changed.
    void MarkLayerGeometryChanged(Layer& layer);
    // A move of a layer whose content stayed as it was: what it covered
    // before (MoveFootprint before the move; none: the whole canvas) and what
    // it covers now are drawn again.
    void MarkLayerMoved(Layer& layer, std::optional<PixelRect> before, std::optional<PixelRect> content = std::nullopt);
    // The canvas pixels a move of the layer can change where it lies now:
    // those of its content (the part of its pixels given, none: all of
    // them), a pixel wider each way, within the canvas; none when a move may
    // change pixels beyond them: a layer, a group around it or a layer
    // clipped to it with effects, or one without pixels of its own.
    std::optional<PixelRect> MoveFootprint(const Layer& layer, std::optional<PixelRect> content = std::nullopt) const;
    // Where a moved layer's content lies within its pixels, found once a
    // drag and its commit: scanned again only when the layer changed since
    // its last move.
    PixelRect MovedContentOf(const Layer& layer);
    // Keeps the content found for the layer as it is now (its content
    // generation moves as a move marks it changed).
    void KeepMovedContent(const Layer& layer, PixelRect content);

private:
    // One layer or group an arrangement lines up, with where its content lies.
    struct ArrangeUnit {
        uint64_t Id = 0;
        ArrangeBox Box;
        bool Locked = false;
    };
    std::vector<ArrangeUnit> ArrangeUnitsOf(std::span<const uint64_t> ids) const;
    // Moves the units by their offsets as one entry named description; how
    // many moved.
    int32_t MoveArrangeUnits(const std::vector<ArrangeUnit>& units, std::span<const std::pair<float, float>> offsets,
                             std::string description);
    // Moves a painted layer by (dx, dy), drawn again where its content was
    // and is, unrecorded; where it was and is.
    LinkedMoveEntry MoveByOffset(Layer& layer, float dx, float dy);
    // One entry of the layers' places before and after.
    void RecordOffsetMoves(std::vector<LinkedMoveEntry> moves, std::string description);
    // The transform preview's state; the shapes are kept for vector layers.
    struct TransformPreviewState {
        bool Active = false;
        int32_t LayerIndex = -1;
        uint64_t LayerId = 0;
        // Modified at the begin, for the cancel to put back.
        bool WasModified = false;
        std::optional<LayerGeometryState> Baseline;
        std::optional<std::vector<VectorShape>> BaselineShapes;
    };

    Document& Doc() const;
    // Records a raster layer's geometry entry unless a preview is open: the
    // layer as it is now is the after state.
    void RecordTransform(int32_t index, LayerGeometryState before, std::string description);
    // Records a vector layer's shape entry unless a preview is open.
    void RecordShapes(int32_t index, std::vector<VectorShape> before, const Layer& layer, std::string description);
    // Moves a text by its anchor, laid out again, as one recorded step;
    // false when the layer is no text or its layout failed.
    bool MoveTextLayer(uint64_t layerId, float dx, float dy, std::string description);
    // The layer an operation of this family may move, or null.
    Layer* MovableLayer(uint64_t layerId) const;
    // canvasMap takes a point of the canvas where the transform takes the
    // layer's pixels there, so that a placed source goes along; without one
    // the source keeps its place.
    TransformOutcome FinishResample(Layer& layer, LayerGeometryState before, const LayerResample::OutputRect& rect,
                                    PixelBuffer out, SelectionScope scope, std::string description,
                                    const std::function<PointD(const PointD&)>& canvasMap = {});
    bool FlipLayer(uint64_t layerId, std::string description, bool horizontal);
    // The layer the open preview's baseline belongs to, or null.
    Layer* TransformPreviewLayer() const;

    struct MovedContent {
        uint64_t Generation = 0;
        PixelRect Local;
    };

    Engine& engine_;
    TransformPreviewState transformPreview_;
    std::unordered_map<uint64_t, MovedContent> movedContent_;
    MoveSelectionTool moveSelection_;
    PuppetWarpTool puppetWarp_;
};

}  // namespace zamo
