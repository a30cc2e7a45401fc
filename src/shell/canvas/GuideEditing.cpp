/*
 * Edits the guide list copy by copy: a change reads the engine's list, alters a second copy and
 * hands a whole list back. Adding, removing and moving share that path and differ only in the
 * change itself; recordHistory then picks between a commit of both lists and a plain write.
 * Snapping and hit testing need no engine: they work in document coordinates and divide their
 * screen tolerances by the scale.
 */
#include "shell/canvas/GuideEditing.h"

#include <algorithm>
#include <cmath>

#include "shell/engine/EngineService.h"

namespace zamo::GuideEditing {

bool Contains(const std::vector<DocumentGuide>& guides, const DocumentGuide& guide) {
    return std::find(guides.begin(), guides.end(), guide) != guides.end();
}

// Returns a copy, so the caller's list stays as it was read even after a later write through the
// engine. A document without a guide record reads as an empty list.
std::vector<DocumentGuide> ReadGuides(EngineService* engine) {
    if (!engine) return {};
    const auto& guides = engine->Document().Guides;
    return guides ? guides->Guides : std::vector<DocumentGuide>{};
}

void WriteGuides(EngineService* engine, const std::vector<DocumentGuide>& guides) {
    if (engine) engine->WriteGuides(guides);
}

void CommitGuideChange(EngineService* engine, const std::vector<DocumentGuide>& before,
                       const std::vector<DocumentGuide>& after, const std::string& description) {
    if (engine) engine->CommitGuideChange(before, after, description);
}

bool TryAddGuide(EngineService* engine, const DocumentGuide& guide, bool recordHistory) {
    if (!engine) return false;
    std::vector<DocumentGuide> before = ReadGuides(engine);
    // A guide equal to one in the list is refused before anything is written, so false also means
    // the document is untouched.
    if (Contains(before, guide)) return false;
    std::vector<DocumentGuide> after = before;
    after.push_back(guide);
    if (recordHistory)
        CommitGuideChange(engine, before, after, AddGuideDescription);
    else
        WriteGuides(engine, after);
    return true;
}

bool TryRemoveGuide(EngineService* engine, const DocumentGuide& guide, bool recordHistory) {
    if (!engine) return false;
    std::vector<DocumentGuide> before = ReadGuides(engine);
    if (!Contains(before, guide)) return false;
    std::vector<DocumentGuide> after = before;
    std::erase(after, guide);
    if (recordHistory)
        CommitGuideChange(engine, before, after, RemoveGuideDescription);
    else
        WriteGuides(engine, after);
    return true;
}

std::optional<DocumentGuide> TryMoveGuide(EngineService* engine, const DocumentGuide& guide, double position,
                                          bool recordHistory) {
    if (!engine) return std::nullopt;
    std::vector<DocumentGuide> before = ReadGuides(engine);
    auto it = std::find(before.begin(), before.end(), guide);
    if (it == before.end()) return std::nullopt;
    std::vector<DocumentGuide> after = before;
    // Only the position changes; the direction is carried over. The result is what a running drag
    // must pass as the guide next time, since the old value is no longer in the list to be found.
    const DocumentGuide moved{position, guide.Direction};
    // The index found in before is valid in after because after is still an exact copy; the guide
    // keeps its place in the list.
    after[static_cast<size_t>(it - before.begin())] = moved;
    if (recordHistory)
        CommitGuideChange(engine, before, after, MoveGuideDescription);
    else
        WriteGuides(engine, after);
    return moved;
}

double SnapPosition(double position, double extent, bool snapEnabled, double scale, double gridSpacingDocPx) {
    // The negated comparisons also turn away NaN, and the scale must be positive before it divides
    // the tolerance.
    if (!snapEnabled || !(extent > 0) || !(scale > 0)) return position;
    // Constant on screen, so it shrinks in document pixels as the view zooms in: at scale 2, 8
    // becomes 4.
    const double tolerance = SnapToleranceDip / scale;
    double best = position;
    // Starts just beyond the tolerance so that the first candidate in reach is taken.
    double bestDistance = tolerance + 1;
    for (double candidate : {0.0, extent / 2, extent}) {
        const double distance = std::abs(position - candidate);
        if (distance <= tolerance && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (gridSpacingDocPx > 0) {
        // At scale 2, extent 100 and spacing 8, position 47 first takes the centre 50 (distance
        // 3); the nearest grid line is 48 (distance 1), so 48 wins.
        const double grid = std::nearbyint(position / gridSpacingDocPx) * gridSpacingDocPx;
        const double distance = std::abs(position - grid);
        // Rounding can land on a grid line outside the document, which is refused here.
        if (grid >= 0 && grid <= extent && distance <= tolerance && distance < bestDistance) best = grid;
    }
    return best;
}

std::optional<DocumentGuide> FindGuideAt(const std::vector<DocumentGuide>& guides, double documentX, double documentY,
                                         double canvasWidth, double canvasHeight, double scale) {
    if (!(scale > 0)) return std::nullopt;
    const double t = HitToleranceDip / scale;
    // List order decides, not distance: of two guides within reach, the earlier one is returned.
    for (const DocumentGuide& guide : guides) {
        if (guide.Direction == GuideDirection::Horizontal) {
            if (std::abs(documentY - guide.Position) <= t && documentX >= -t && documentX <= canvasWidth + t)
                return guide;
        } else if (std::abs(documentX - guide.Position) <= t && documentY >= -t && documentY <= canvasHeight + t) {
            return guide;
        }
    }
    return std::nullopt;
}

}  // namespace zamo::GuideEditing
