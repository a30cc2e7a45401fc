#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/Layer.h"
#include "engine/GradientTool.h"

namespace zamo {

class Document;
class Engine;

// Layer masks and layer locks. Each edit records one history entry that
// finds its layer by id, so moves made without history since cannot send it
// to another layer.
class EngineMasks {
public:
    explicit EngineMasks(Engine& engine);
    ~EngineMasks();
    EngineMasks(const EngineMasks&) = delete;
    EngineMasks& operator=(const EngineMasks&) = delete;

    // A canvas-sized mask: a copy of mask when it holds canvas width x height
    // bytes (default colour 0), else all 255 (default colour 255). False for a
    // layer that has one or an unknown id. "Add Layer Mask".
    bool AddLayerMask(uint64_t id, std::optional<std::span<const uint8_t>> mask = std::nullopt);
    // "Delete Layer Mask": the mask goes, and the layer shows whole. False for
    // a layer without one or an unknown id.
    bool DeleteLayerMask(uint64_t id);
    // What ApplyLayerMask did: Applied, or why it did nothing.
    enum class MaskApplication { Applied, NoMask, NotPainted, Locked };
    // "Apply Layer Mask": a painted layer's alpha takes on its mask, which
    // then goes, and the layer looks as it did with the mask on (a disabled
    // mask is applied as though it were on). Shapes, texts, groups, adjustments and placed
    // graphics draw their pixels anew, so only painted layers take it.
    MaskApplication ApplyLayerMask(uint64_t id);
    // "Disable Layer Mask" / "Enable Layer Mask"; false when nothing changed.
    bool SetLayerMaskDisabled(uint64_t id, bool disabled);
    // Painting a layer's mask: a stroke's dabs, in canvas pixels, pull the
    // mask toward a grey (0 hides, 255 shows) as the brush paints a layer:
    // the stroke goes as far as the brush's opacity times the given one,
    // each dab adds the brush's flow of that, the dabs lie the brush's
    // spacing apart, and a square, star or sampled tip gives them its shape.
    // The brush, the size and the hardness are those of the stroke's first
    // point. Begin refuses a layer without a mask, one whose pixels are
    // locked and an unknown id; a mask of other bounds than the canvas's is
    // first made the canvas's size, its default colour around what it held.
    // A stroke that changed the mask is one step, "Paint Layer Mask"; a
    // cancelled one puts the mask back.
    bool BeginMaskStroke(uint64_t id);
    // At the pen's pressure there (0..1), which the brush's dynamics take.
    void MaskStrokeTo(float x, float y, uint8_t value, float size, float hardness, float opacity, float pressure = 1);
    void EndMaskStroke();
    void CancelMaskStroke();
    bool MaskStrokeActive() const { return stroke_ != nullptr; }
    // The gradient tool on a layer's mask: the gradient of the tool's own
    // arithmetic, from the grey of StartColor to that of EndColor (each
    // colour's red channel: the canvas hands over greys), at the params'
    // opacity and inside the selection when there is one. A mask of other
    // bounds is first laid over the canvas, as for a stroke. One step,
    // "Paint Layer Mask"; false when the mask did not change, for a layer
    // without a mask, one whose pixels are locked and an unknown id.
    bool ApplyMaskGradient(uint64_t id, const GradientParams& params);
    // The paint bucket on a layer's mask: the connected greys within the
    // tolerance of the one at canvas (x, y) take the grey, inside the
    // selection when there is one; otherwise as ApplyMaskGradient.
    bool FloodFillMask(uint64_t id, int32_t x, int32_t y, uint8_t grey, uint8_t tolerance);
    // Edit > Fill and Clear on a layer's mask: the grey over the selection,
    // or over the whole mask without one; otherwise as ApplyMaskGradient,
    // as the step named.
    bool FillMask(uint64_t id, uint8_t grey, std::string step);
    // Edit > Stroke Selection on a layer's mask: the selection's border band
    // in the grey, as "Stroke Selection"; false without a selection,
    // otherwise as FillMask.
    bool StrokeSelectionOnMask(uint64_t id, uint8_t grey, float width);
    // The mask of a paintable layer laid over the canvas as an opaque grey
    // picture, for a tool or a filter to change as a layer's pixels; null
    // for a layer without a mask, one whose pixels are locked and an unknown
    // id. PutMaskPicture puts such a picture back as the mask, one step
    // named step; false when nothing changed or the layer can no longer
    // take it.
    std::shared_ptr<Layer> MaskPicture(uint64_t id);
    bool PutMaskPicture(uint64_t id, const Layer& picture, std::string step);
    // The layer whose mask the brush paints instead of its pixels; none once
    // that layer or its mask is gone, and while another layer is the active
    // one (choosing another layer ends it, see EngineLayerList).
    void SetEditingMask(std::optional<uint64_t> id) { editingMask_ = id; }
    std::optional<uint64_t> EditingMask() const;
    // The layer whose mask the canvas shows alone, in greys, in place of
    // the image; none once that layer or its mask is gone.
    void SetShownMask(std::optional<uint64_t> id) { shownMask_ = id; }
    std::optional<uint64_t> ShownMask() const;
    // The layer's mask laid over a canvas of width x height, its default
    // colour around what it holds, whether it is switched on or off.
    static std::vector<uint8_t> OverCanvas(const Layer& layer, int32_t width, int32_t height);
    // The grey a colour lays on a mask: its luminance.
    static uint8_t Luminance(const Rgba& colour);

    // Locking keeps the layer's partial lock flags (none: fully locked);
    // unlocking clears them. "Lock Layer"; an unknown id changes nothing.
    void LockLayer(uint64_t id, bool locked);
    // Locked becomes whether any flag is set. "Lock Layer"; false when
    // nothing changed.
    bool SetLayerLockFlags(uint64_t id, LayerLockFlags flags);
    // False for an unknown id.
    bool IsLayerLocked(uint64_t layerId) const;
    bool IsLayerPositionLocked(uint64_t layerId) const;
    bool IsLayerPaintLocked(uint64_t layerId) const;
    bool IsLayerTransparencyLocked(uint64_t layerId) const;
    // Whether the layer has the lock: locked without partial flags locks
    // everything, otherwise the flags decide. False for none.
    static bool HasLock(const Layer* layer, LayerLockFlags bit);

private:
    struct MaskState;
    using MaskPicturePaint = std::function<void(Layer& picture, std::optional<std::span<const uint8_t>> selection)>;
    // The mask's picture painted by the tool in canvas pixels and put back
    // as one step; false when nothing changed.
    bool PaintMaskAsPicture(uint64_t id, const MaskPicturePaint& paint, std::string step = "Paint Layer Mask");
    // Puts after in place of the layer's mask, recorded with before as its
    // undo.
    void ReplaceMask(Document& document, uint64_t id, int32_t position, std::shared_ptr<const MaskState> before,
                     std::shared_ptr<const MaskState> after, std::string description);
    // Installs copies of the mask and bounds at the list position.
    static void ApplyLayerMaskState(LayerList& layers, int32_t position,
                                    const std::optional<std::vector<uint8_t>>& mask,
                                    const std::optional<LayerMaskBounds>& bounds, uint8_t defaultColor, bool disabled);

    struct MaskStroke;
    // The layer's mask as the stroke found it.
    static void PutBack(Document& document, const MaskStroke& stroke);

    Engine& engine_;
    std::unique_ptr<MaskStroke> stroke_;
    std::optional<uint64_t> editingMask_;
    std::optional<uint64_t> shownMask_;
};

}  // namespace zamo
