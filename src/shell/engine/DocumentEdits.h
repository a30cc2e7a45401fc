#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Guid.h"
#include "document/ColorMode.h"
#include "document/DocumentGuides.h"
#include "document/DocumentNotes.h"
#include "document/DocumentTransforms.h"
#include "document/Layer.h"
#include "document/LayerComp.h"
#include "document/LayerCompApplyReport.h"
#include "document/Point2.h"
#include "engine/LayerImportNote.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's edits of the document as a whole: its canvas, its guides,
// and what it tells about itself (DocumentEdits.cpp).
class DocumentEdits : public EngineEditFamily<DocumentEdits> {
public:
    // ---- What the document tells ----
    const std::vector<LayerImportNote>& ImportNotes() const;
    bool HasImportNotes() const;
    // The tab label: the name, with " ●" while there are unsaved changes.
    std::string DocumentTitle() const;
    std::string DocumentName() const;
    // A pending layer-effects preview counts as an unsaved change.
    bool HasUnsavedChanges() const;

    // ---- The canvas ----
    // Crops to the rectangle (canvas pixels) kept on the canvas and at least
    // one pixel wide and high; one history entry. False, with nothing
    // recorded, when the rectangle is the whole canvas and the crop would
    // change nothing.
    bool ApplyCrop(float x, float y, float width, float height);
    // Straightens the quad onto an upright width x height canvas, every
    // layer at once, as one history entry; false when it was refused.
    bool ApplyPerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height);
    // Turns the whole document clockwise by the angle onto a canvas that
    // holds all of it, as one history entry; false when nothing turned.
    bool Straighten(double degrees);
    // The whole document turned or mirrored: one history entry, a refresh and
    // one Changed.
    void RotateDocument90Cw();
    void RotateDocument90Ccw();
    void RotateDocument180();
    void FlipDocumentHorizontal();
    void FlipDocumentVertical();
    // Grows the canvas over every layer's pixels; false when it held them
    // already. A refresh and one Changed when it grew.
    bool RevealAll();
    // The size dialogs: a queued stroke is committed first, then the canvas
    // (anchored) or the image (resampled) takes the size as one history
    // entry; false when nothing changed. A refresh and one Changed.
    bool ResizeCanvas(int32_t width, int32_t height, CanvasAnchor anchor);
    bool ResizeImage(int32_t width, int32_t height);

    // ---- Document records ----
    // Declares the colour mode (the pixels stay as they are) and raises
    // Changed.
    void SetColorMode(ColorMode mode);
    // Converts every pixel layer with the mode's filter and declares the mode,
    // as one history entry; a refresh and one Changed. Fails as the engine
    // does, with the document as it was.
    void ConvertColorMode(ColorMode mode, const std::string& filterId);
    // Declares the mode as a history step of its own (a conversion that
    // changed no pixel and recorded none) and raises Changed.
    void DeclareColorModeStep(ColorMode mode, const std::string& filterId);
    // The first layer whose lock stops a mode conversion; null when none.
    const Layer* LockedLayerForModeConversion() const;
    // Each one history entry and one Changed; false, with nothing recorded or
    // raised, when the document holds them already.
    bool SetVariables(std::vector<std::pair<std::string, std::string>> variables);
    bool SetNotes(PsdNotes notes);

    // ---- Guides ----
    // Nothing happens (false) when before and after are the same.
    bool CommitGuideChange(const std::vector<DocumentGuide>& before, const std::vector<DocumentGuide>& after,
                           std::string description);
    // The guides of a drag under way: no history, no refresh, no Changed.
    void WriteGuides(const std::vector<DocumentGuide>& guides);

    // ---- Artboards and layer comps ----
    // One history entry each, then a refresh and one Changed; the removals
    // and the comp tell only when they changed something.
    void AddCanvasArtboard();
    bool RemoveArtboard(const Guid& id, std::optional<Guid> targetId);
    // False when the document has only its default artboard.
    bool RemoveLastArtboard();
    LayerCompApplyReport ApplyLayerComp(const LayerComp& comp);

protected:
    DocumentEdits() = default;
};

}  // namespace zamo
