#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/DocumentGuides.h"

namespace zamo {

class EngineService;

// Reads and edits the guide list of a document. Gestures edit without
// history while they run and commit one undoable step at their end.
namespace GuideEditing {

inline constexpr double HitToleranceDip = 6.0;
inline constexpr double SnapToleranceDip = 8.0;

// History descriptions (English; the History panel translates them).
inline constexpr const char* AddGuideDescription = "Add guide";
inline constexpr const char* MoveGuideDescription = "Move guide";
inline constexpr const char* RemoveGuideDescription = "Remove guide";
inline constexpr const char* DiscardNewGuideDescription = "Discard new guide";

// Each does nothing (false, none, an empty list) without an engine.
std::vector<DocumentGuide> ReadGuides(EngineService* engine);
// Keeps the record's version and grid cycles; a document without guides
// gets the default record. No history.
void WriteGuides(EngineService* engine, const std::vector<DocumentGuide>& guides);
// One history step from before to after (none when they are equal); undo
// and redo write the lists back. The document counts as modified.
void CommitGuideChange(EngineService* engine, const std::vector<DocumentGuide>& before,
                       const std::vector<DocumentGuide>& after, const std::string& description);
bool TryAddGuide(EngineService* engine, const DocumentGuide& guide, bool recordHistory);
// Removes every equal guide.
bool TryRemoveGuide(EngineService* engine, const DocumentGuide& guide, bool recordHistory);
// Replaces the first equal guide in place.
std::optional<DocumentGuide> TryMoveGuide(EngineService* engine, const DocumentGuide& guide, double position,
                                          bool recordHistory);

// Snaps to the document's edges and centre (first of equally near ones
// wins), then to the grid when it is strictly nearer, within 8 screen px.
double SnapPosition(double position, double extent, bool snapEnabled, double scale, double gridSpacingDocPx);
// The first guide within 6 screen px of the point, over the document's
// span along the guide (with the same margin).
std::optional<DocumentGuide> FindGuideAt(const std::vector<DocumentGuide>& guides, double documentX, double documentY,
                                         double canvasWidth, double canvasHeight, double scale);

inline double CanvasToDocument(double canvasPosition, double scale, double pan) {
    return (canvasPosition - pan) / scale;
}
inline double DocumentToCanvas(double documentCoordinate, double scale, double pan) {
    return documentCoordinate * scale + pan;
}

// Whether the guide is in the list.
bool Contains(const std::vector<DocumentGuide>& guides, const DocumentGuide& guide);

}  // namespace GuideEditing

}  // namespace zamo
