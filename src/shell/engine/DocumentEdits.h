#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/DocumentGuides.h"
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
    // one pixel wide and high; one history entry.
    void ApplyCrop(float x, float y, float width, float height);
    // Straightens the quad onto an upright width x height canvas, every
    // layer at once, as one history entry; false when it was refused.
    bool ApplyPerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height);

    // ---- Guides ----
    // Nothing happens (false) when before and after are the same.
    bool CommitGuideChange(const std::vector<DocumentGuide>& before, const std::vector<DocumentGuide>& after,
                           std::string description);
    // The guides of a drag under way: no history, no refresh, no Changed.
    void WriteGuides(const std::vector<DocumentGuide>& guides);

protected:
    DocumentEdits() = default;
};

}  // namespace zamo
