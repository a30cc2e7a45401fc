#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/DocumentTransforms.h"
#include "document/NamedSelectionStore.h"
#include "document/PixelRect.h"
#include "engine/SelectionOps.h"
#include "filter/RegionFilters.h"

namespace zamo {

class Document;
class Engine;
class Layer;

// A canvas-sized mask of the canvas before a geometry change, mapped onto the
// canvas after it (of Width x Height); no Map when the change would be
// refused.
struct CanvasMaskMap {
    std::function<SelectionMask(std::span<const uint8_t>)> Map;
    int32_t Width = 0;
    int32_t Height = 0;

    explicit operator bool() const { return static_cast<bool>(Map); }
    SelectionMask operator()(std::span<const uint8_t> mask) const { return Map(mask); }
};

// The canvas selection of one document and its quick mask. The selection is
// one byte per canvas pixel, or none (whole layers are edited); an all-zero
// mask selects nothing. Every change drops the layer-local cut and raises the
// selection generation. Selection changes record no history; painting, fills
// and filters read the selection through LayerLocalSelectionMask.
class EngineSelection {
public:
    explicit EngineSelection(Engine& engine) : engine_(engine) {}
    EngineSelection(const EngineSelection&) = delete;
    EngineSelection& operator=(const EngineSelection&) = delete;

    // ---- Selections ----

    const std::optional<SelectionMask>& GetSelectionMask() const { return selection_; }
    uint64_t SelectionGeneration() const { return selectionGeneration_; }
    void CreateSelectionRect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, SelectionMode mode);
    void CreateSelectionEllipse(uint32_t cx, uint32_t cy, uint32_t rx, uint32_t ry, SelectionMode mode);
    // Fewer than three points make an all-zero new mask.
    void CreateSelectionLasso(std::span<const std::pair<uint32_t, uint32_t>> points, SelectionMode mode);
    // Nothing at all without a sample layer or when it is locked.
    void CreateSelectionMagicWand(uint32_t x, uint32_t y, uint8_t tolerance, SelectionMode mode, bool antiAlias,
                                  bool contiguous = true);
    void SelectionGrow(uint32_t pixels);
    void SelectionShrink(uint32_t pixels);
    void SelectionBorder(uint32_t pixels);
    void SelectionSmooth(uint32_t pixels);
    void SelectionFeather(float radius);
    // Without a selection: everything.
    void SelectionInvert();
    void SelectionAll();
    void ClearSelection();
    // ArgumentError "Selection mask dimensions do not match the document
    // canvas." ("mask") unless the mask is canvas-sized; OverflowError when
    // the canvas area does not fit 32 bits.
    void SetSelectionMask(std::span<const uint8_t> mask);
    // The layer's alpha; for an adjustment layer, what it acts on: its mask,
    // or the whole canvas without one. An unknown id clears the selection.
    void SelectPixelsFromLayer(uint64_t layerId);
    std::optional<MaskBounds> TryGetSelectionBounds() const;
    // The layer the magic wand samples: the active layer when it has pixels,
    // else the topmost one that has.
    const Layer* SelectableSampleLayer() const;
    // Replaces the selection every painting operation is limited by.
    void ReplaceSelection(std::optional<SelectionMask> mask);
    // Hands the selection over, leaving none.
    std::optional<SelectionMask> TakeSelection();

    // ---- The layer-local cut ----

    // The selection in the layer's own pixels, or none without a selection.
    std::optional<std::span<const uint8_t>> LayerLocalSelectionMask(const Layer& layer);
    // The bounds of the selected (non-zero) bytes of that cut, `local`: the
    // selection's own bounds, found once per selection and kept with it,
    // moved into the layer's pixels.
    PixelRect LayerLocalSelectionBounds(const Layer& layer, std::span<const uint8_t> local);
    // The selection's runs (RegionFilters::MaskRuns) in the layer's pixels,
    // found once per selection within its bounds and kept with it: for a
    // layer that lies on the canvas exactly; none for another layer, or for
    // a selection of more runs than are worth keeping beside its mask.
    const RegionFilters::MaskRuns* LayerLocalSelectionRuns(const Layer& layer);
    // The same, shared: they never change, so an edit's history entry may
    // keep them as the selection it applied. The reference lasts until the
    // selection next changes.
    const std::shared_ptr<const RegionFilters::MaskRuns>& SharedLayerLocalSelectionRuns(const Layer& layer);
    // The three at once, for an edit that reads them all: the cut, its
    // bounds and the shared runs (null where SharedLayerLocalSelectionRuns
    // gives none); none without a selection. A layer on the canvas whose
    // selection's bounds and runs are known takes them without the three
    // lookups' checks made three times.
    struct LayerLocalParts {
        std::span<const uint8_t> Mask;
        PixelRect Bounds;
        const std::shared_ptr<const RegionFilters::MaskRuns>* Runs = nullptr;
    };
    std::optional<LayerLocalParts> LayerLocalSelection(const Layer& layer);
    // A layer that moved or grew: its cut is made again when next asked for.
    void DropLayerLocalCut() { localSelection_.reset(); }

    // ---- Quick mask ----
    // The selection edited by painting into a canvas-sized mask.

    void EnterQuickMask();
    // The painted mask becomes the selection (none when it is all zero).
    void ExitQuickMask();
    // The selection stays as it was.
    void CancelQuickMask();
    void QuickMaskPaint(float x, float y, bool add, float size, float hardness);
    void QuickMaskResetStroke() { quickMaskLastDab_.reset(); }
    bool QuickMaskActive() const { return quickMask_.has_value(); }
    const std::optional<SelectionMask>& QuickMaskPixels() const { return quickMask_; }
    // Raised at every change of the quick mask, so views redraw its tint
    // only when it changed.
    uint64_t QuickMaskGeneration() const { return quickMaskGeneration_; }
    // Forgets the quick mask of a document that is being replaced.
    void ForgetQuickMask() {
        quickMask_.reset();
        quickMaskLastDab_.reset();
    }

    // ---- Through document geometry changes (EngineSelection.Geometry.cpp) ----
    // The selection and the quick mask move, resample and turn with the
    // content, so they stay canvas-sized, and the history entry of the change
    // carries the selection for undo and redo.

    CanvasMaskMap ShiftedCanvasMasks(const std::optional<DocumentTransforms::CanvasShift>& shift) const;
    CanvasMaskMap ResampledCanvasMasks(int32_t width, int32_t height) const;
    CanvasMaskMap OrientedCanvasMasks(DocumentTransform kind) const;
    // Runs change (true when it changed the canvas) with the selection and
    // the quick mask carried onto the new canvas by map; the history entry
    // the change records carries the selection before and after.
    bool CarrySelectionThrough(const CanvasMaskMap& map, const std::function<bool()>& change);
    // After a history move: takes over the selection and the saved selections
    // the entries brought back, and drops a selection or quick mask that no
    // longer fits.
    void AdoptRestoredSelection();

    // ---- Selections saved by name ----
    // Kept for the life of the document (not in its file); they follow the
    // geometry changes as the selection does, undo and redo included.
    NamedSelectionStore& NamedSelections() { return namedSelections_; }
    const NamedSelectionStore& NamedSelections() const { return namedSelections_; }

private:
    // The layer-local cut of the selection last handed out, and what it was
    // cut for.
    struct LocalSelection {
        uint64_t SelectionGeneration = 0;
        uint64_t LayerId = 0;
        float OffsetX = 0;
        float OffsetY = 0;
        uint32_t Width = 0;
        uint32_t Height = 0;
        std::vector<uint8_t> Mask;
    };

    Document& Doc() const;
    // The canvas area, refused with OverflowError when it exceeds 32 bits.
    size_t CheckedCanvasArea() const;
    // The whole canvas, as a box.
    PixelRect CanvasBox() const;
    // A box that holds every selected byte of the selection as it is: its
    // bounds when they were found, else the box it was made with.
    PixelRect KnownBox() const;
    // The bounds of the selection's non-zero bytes (RegionFilters::MaskBounds
    // of the canvas-sized selection), found once per selection generation by
    // scanning only the box the selection was made with.
    const PixelRect& CanvasSelectionBounds() const;
    // A change of the selection: a new generation whose selected bytes all
    // lie in box.
    void SelectionChanged(PixelRect box);
    // Runs op on the selection in place (when there is one); a change either
    // way, its result held within box.
    template <typename Op>
    void EditSelection(PixelRect box, Op&& op);
    void ReplaceSelectionWithin(std::optional<SelectionMask> mask, PixelRect box);
    // A new mask, its selected bytes all in box, joined to the selection by mode.
    void JoinSelection(SelectionMask mask, PixelRect box, SelectionMode mode);
    // A shape that fill(mask, width, height, runs) draws into a canvas-sized
    // mask of zeros, its selected bytes all in box, joined by mode. Where
    // the shape becomes the selection alone, a shape that drawsRuns also
    // gives runs (else null) its runs as it draws them, which the selection
    // keeps as its own with their bounds, so that no scan finds them again.
    template <typename Fill>
    void JoinShape(PixelRect box, SelectionMode mode, bool drawsRuns, Fill&& fill);

    Engine& engine_;
    // One byte per canvas pixel; none selects everything.
    std::optional<SelectionMask> selection_;
    NamedSelectionStore namedSelections_;
    uint64_t selectionGeneration_ = 0;
    std::optional<LocalSelection> localSelection_;
    // A box holding the selection's non-zero bytes, the selection generation
    // it holds them for, whether it is their bounds already (found when
    // first asked for), and whether every byte of it is selected (a
    // rectangle made as such, whose runs need no scan).
    struct KeptBounds {
        uint64_t Generation = 0;
        PixelRect Box;
        bool Tight = false;
        bool Filled = false;
    };
    mutable std::optional<KeptBounds> selectionBounds_;
    // The selection's runs and the selection generation they were found for
    // (Kept false: more runs than are worth keeping). The storage serves the
    // next selection's runs once no history entry shares it.
    struct KeptRuns {
        uint64_t Generation = 0;
        bool Found = false;
        bool Kept = false;
        // Handed to the filters by reference: the type they take.
        std::shared_ptr<const RegionFilters::MaskRuns> Runs;
    };
    mutable KeptRuns selectionRuns_;
    // The runs to fill for the selection as it is: the kept ones' storage
    // when nothing else shares it, else new.
    RegionFilters::MaskRuns& FreshRuns() const;
    // Keeps runs for this generation found, and kept when they number at
    // most what is worth keeping beside a mask of those bounds.
    void KeepRuns(bool found) const;
    // All zero between uses: where a shape joined to the selection is drawn.
    std::optional<SelectionMask> shapeMask_;
    std::optional<SelectionMask> quickMask_;
    std::optional<std::pair<float, float>> quickMaskLastDab_;
    uint64_t quickMaskGeneration_ = 0;
};

}  // namespace zamo
