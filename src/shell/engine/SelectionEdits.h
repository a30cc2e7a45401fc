#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Layer.h"
#include "document/NamedSelectionStore.h"
#include "engine/MoveSelectionTool.h"
#include "engine/SelectionOps.h"
#include "shell/engine/EngineEditFamily.h"
#include "shell/engine/SelectionModifierType.h"

namespace zamo {

// EngineService's selections: the engine holds the selection and the quick
// mask; this part of the service keeps the saved selections, builds the
// colour-range mask and drives the move-selection tool (SelectionEdits.cpp).
// Each change notifies the views.
class SelectionEdits : public EngineEditFamily<SelectionEdits> {
public:
    // The engine's selection mask (canvas width x height bytes), or null.
    const std::vector<uint8_t>* GetSelectionMask() const;
    // Moves at every change of the selection.
    uint64_t SelectionGeneration() const;
    // The selected pixels' bounds; none without a selection or when it
    // selects nothing.
    std::optional<MaskBounds> SelectionBounds() const;
    // A selection is set and none of it lies over the active layer's pixels
    // (it selects nothing, or lies beside a layer smaller than the canvas or
    // moved off it): an edit of the selected pixels would change nothing.
    bool SelectionMissesActiveLayer() const;
    void SetSelectionMask(const std::vector<uint8_t>& mask);
    // Keeps a copy of the selection for Reselect; without one the previous
    // copy stays.
    void SaveSelectionMask();
    // Restores the kept copy; false when there is none or it no longer fits
    // the canvas (kept before a crop, a resize or a quarter turn).
    bool Reselect();
    // A copy is kept that no longer fits the canvas.
    bool KeptSelectionMisfits() const;
    // The saved selections, kept by the engine: they follow crops, resizes,
    // turns and flips of the image as the selection does.
    std::vector<std::string> NamedSelectionNames() const;
    // False for a blank name or without a selection.
    bool SaveSelectionAs(std::string_view name);
    // False when nothing is saved under the trimmed name or the mask no
    // longer fits the canvas (saved after a change that was then undone).
    bool LoadSelection(std::string_view name);
    // A selection is saved under the trimmed name that no longer fits the
    // canvas.
    bool SavedSelectionMisfits(std::string_view name) const;
    // The active layer when it has pixels, else the topmost layer that has.
    const Layer* ColorRangeSampleLayer() const;
    // The canvas mask of the layer's pixels whose red, green and blue lie
    // within fuzziness of the colour (alpha not looked at), placed at the
    // layer's offsets; pixels off the canvas are skipped.
    static std::vector<uint8_t> ColorRangeMask(const Layer& layer, uint8_t red, uint8_t green, uint8_t blue,
                                               uint8_t fuzziness, uint32_t width, uint32_t height);
    // False when no layer has pixels.
    bool CreateSelectionByColorRange(uint8_t red, uint8_t green, uint8_t blue, uint8_t fuzziness);
    void SelectPixelsFromLayer(uint64_t id);
    void SelectionGrow(uint32_t px);
    void SelectionShrink(uint32_t px);
    void SelectionSmooth(uint32_t px);
    void SelectionFeather(float radius);
    void SelectionBorder(uint32_t px);
    void NotifySelectionChanged();
    // ---- The selection tools ----
    // The shape a selection tool drew, combined with the selection by mode.
    // Silent: no refresh and no Changed; the tool tells the views once its
    // gesture is over (NotifySelectionChanged).
    void SelectRectangle(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, SelectionMode mode);
    void SelectEllipse(uint32_t cx, uint32_t cy, uint32_t rx, uint32_t ry, SelectionMode mode);
    void SelectPolygon(std::span<const std::pair<uint32_t, uint32_t>> points, SelectionMode mode);
    void SelectSimilarPixels(uint32_t x, uint32_t y, uint8_t tolerance, SelectionMode mode, bool antiAlias,
                             bool contiguous = true);
    // No selection, silently: a tool that works on the whole image sets the
    // selection aside before it runs and tells the views itself.
    void SetSelectionAside();
    // Select > All, Deselect and Inverse: a refresh and one Changed.
    void SelectAll();
    void ClearSelection();
    void InvertSelection();
    // The selection becomes mask changed by the modifier over amount pixels
    // (mask as it is for an amount of 0 or less); a refresh and one Changed.
    void ModifySelectionFrom(const std::vector<uint8_t>& mask, SelectionModifierType modifier, int32_t amount);
    // The mask back as the selection when it fits the canvas, else no
    // selection; a refresh and one Changed.
    void RestoreSelection(const std::optional<std::vector<uint8_t>>& mask);

    // ---- The quick mask ----
    bool QuickMaskActive() const;
    void EnterQuickMask();
    void ExitQuickMask();
    void CancelQuickMask();
    void QuickMaskPaint(float x, float y, bool add, float size, float hardness);
    void QuickMaskResetStroke();

    // ---- The move-selection tool ----
    // Begin lifts the selected pixels (refresh, Changed); the drag only moves
    // the offset the canvas draws them at; end drops them with one history
    // entry and cancel puts them back (refresh, Changed). Errors come back
    // at once, with nothing changed.
    std::optional<MoveErrorKind> BeginMoveSelection(float x, float y);
    void MoveSelectionTo(float x, float y);
    std::optional<MoveErrorKind> EndMoveSelection();
    void CancelMoveSelection();
    std::optional<FloatingSelectionBounds> GetMoveSelectionBounds() const;
    // The lifted pixels the drag shows, empty when nothing is lifted.
    std::span<const uint8_t> MoveSelectionPixels() const;

protected:
    SelectionEdits() = default;

private:
    size_t CanvasArea() const;
    // The selection as a mask of the canvas it was made on, or none.
    std::optional<CanvasSelection> CurrentCanvasSelection() const;
    bool FitsCanvas(const CanvasSelection& selection) const;

    std::optional<CanvasSelection> lastSelection_;
};

}  // namespace zamo
