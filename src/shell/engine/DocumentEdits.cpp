/*
 * Carries out edits that touch the document as a whole by handing them to the engine, then telling
 * the presentation. Where the engine reports whether something changed, the refresh hangs on that
 * answer, so an edit that came to nothing raises no event from here. Declared colour modes,
 * variables and notes end with Changed alone, while crops, turns, resizes and committed guides ask
 * for a recomposite too. Where a held gesture is ended, that comes first, so the edit works on the
 * finished stroke.
 */
#include "shell/engine/DocumentEdits.h"

#include <algorithm>

#include "core/Numerics.h"
#include "engine/DocumentNotes.h"
#include "engine/DocumentVariables.h"
#include "shell/engine/EngineEditing.h"

// The document as a whole: its canvas, its guides and what it tells about
// itself.
namespace zamo {

const std::vector<LayerImportNote>& DocumentEdits::ImportNotes() const { return Core().Files().GetImportNotes(); }

bool DocumentEdits::HasImportNotes() const { return Core().Files().HasImportNotes(); }

std::string DocumentEdits::DocumentTitle() const { return Core().GetDocument().TabLabel(); }

std::string DocumentEdits::DocumentName() const { return Core().GetDocument().Name; }

bool DocumentEdits::HasUnsavedChanges() const {
    return Core().GetDocument().Modified || Core().Effects().HasPendingLayerEffectsPreview();
}

bool DocumentEdits::ApplyCrop(float x, float y, float width, float height) {
    EndHeldGesture();
    const uint32_t w = Service().CanvasWidth(), h = Service().CanvasHeight();
    // Unsigned arithmetic makes this guard necessary: with a width of 0, w - 1 below would wrap to
    // 4294967295 instead of giving a last column.
    if (w == 0 || h == 0) return false;
    // The start is held to the last column and row, so at least one pixel is left to crop: on a
    // canvas 100 wide, x = 250 gives left = 99 and w - left = 1.
    const uint32_t left = std::min(SaturateToUInt32(x), w - 1);
    const uint32_t top = std::min(SaturateToUInt32(y), h - 1);
    // The part of a rectangle that lies past the left or top edge is cut
    // away with it, as the crop preview shows: the rest starts at the edge.
    const float shownWidth = x < 0 ? width + x : width;
    const float shownHeight = y < 0 ? height + y : height;
    // With x = -20 and width = 50 on a canvas 100 wide, left is 0, shownWidth is 30 and cropWidth
    // comes out as 30. The lower bound of 1 covers rectangles that are empty or wholly past the
    // left or top edge, where the shown size is zero or negative.
    const uint32_t cropWidth = std::max(1u, SaturateToUInt32(std::min(shownWidth, static_cast<float>(w - left))));
    const uint32_t cropHeight = std::max(1u, SaturateToUInt32(std::min(shownHeight, static_cast<float>(h - top))));
    const bool cropped = Core().Geometry().Crop(static_cast<int32_t>(left), static_cast<int32_t>(top),
                                                static_cast<int32_t>(cropWidth), static_cast<int32_t>(cropHeight));
    if (cropped) RefreshAndNotify();
    return cropped;
}

bool DocumentEdits::ApplyPerspectiveCrop(std::span<const PointD> corners, int32_t width, int32_t height) {
    const bool cropped = Core().Geometry().PerspectiveCrop(corners, width, height);
    if (cropped) RefreshAndNotify();
    return cropped;
}

bool DocumentEdits::Straighten(double degrees) {
    EndHeldGesture();
    const bool turned = Core().Geometry().Straighten(degrees);
    if (turned) RefreshAndNotify();
    return turned;
}

void DocumentEdits::RotateDocument90Cw() {
    EndHeldGesture();
    Core().Geometry().RotateDocument90Cw();
    // The engine call gives no result to test, so the refresh follows unconditionally; the two
    // other quarter and half turns and the flips below work the same way.
    RefreshAndNotifyOnce();
}

void DocumentEdits::RotateDocument90Ccw() {
    EndHeldGesture();
    Core().Geometry().RotateDocument90Ccw();
    RefreshAndNotifyOnce();
}

void DocumentEdits::RotateDocument180() {
    EndHeldGesture();
    Core().Geometry().RotateDocument180();
    RefreshAndNotifyOnce();
}

void DocumentEdits::FlipDocumentHorizontal() {
    EndHeldGesture();
    Core().Geometry().FlipDocumentHorizontal();
    RefreshAndNotifyOnce();
}

void DocumentEdits::FlipDocumentVertical() {
    EndHeldGesture();
    Core().Geometry().FlipDocumentVertical();
    RefreshAndNotifyOnce();
}

bool DocumentEdits::RevealAll() {
    EndHeldGesture();
    const bool grown = Core().Geometry().RevealAll();
    if (grown) RefreshAndNotifyOnce();
    return grown;
}

// Through the engine's geometry, which carries the selection and the quick
// mask with the content (they were left at the old canvas, so the selection
// was lost and the quick mask no longer shown), redraws the shapes after a
// resample and rebuilds the tile mirror.
bool DocumentEdits::ResizeCanvas(int32_t width, int32_t height, CanvasAnchor anchor) {
    EndHeldGesture();
    // A queued stroke enters the history ahead of the resize, so undo takes back the resize before
    // the stroke.
    Core().History().CommitPendingStrokeHistory();
    // The engine takes each anchor as a sign: start, centre or end.
    const auto sign = [](int32_t code) { return code == 1 ? 0 : (code == 2 ? 1 : -1); };
    // An anchor with Horizontal 2 and Vertical 1 passes 1 and 0, the end and the centre; codes
    // other than 1 and 2 count as start.
    const bool changed =
        Core().Geometry().ResizeCanvasAnchored(width, height, sign(anchor.Horizontal), sign(anchor.Vertical), true);
    if (changed) RefreshAndNotifyOnce();
    return changed;
}

bool DocumentEdits::ResizeImage(int32_t width, int32_t height) {
    EndHeldGesture();
    Core().History().CommitPendingStrokeHistory();
    const bool changed = Core().Geometry().ResizeImage(width, height);
    if (changed) RefreshAndNotifyOnce();
    return changed;
}

void DocumentEdits::SetColorMode(ColorMode mode) {
    Core().Geometry().SetColorMode(mode);
    Notify();
}

void DocumentEdits::DeclareColorModeStep(ColorMode mode, const std::string& filterId) {
    Core().Geometry().DeclareColorModeStep(mode, filterId);
    Notify();
}

void DocumentEdits::ConvertColorMode(ColorMode mode, const std::string& filterId) {
    Core().Geometry().ConvertColorMode(mode, filterId);
    RefreshAndNotifyOnce();
}

const Layer* DocumentEdits::LockedLayerForModeConversion() const {
    return Core().Geometry().LockedLayerForModeConversion();
}

bool DocumentEdits::SetVariables(std::vector<std::pair<std::string, std::string>> variables) {
    const bool changed = SetDocumentVariables(Core(), std::move(variables));
    if (changed) Notify();
    return changed;
}

bool DocumentEdits::SetNotes(PsdNotes notes) {
    const bool changed = SetDocumentNotes(Core(), std::move(notes));
    if (changed) Notify();
    return changed;
}

bool DocumentEdits::CommitGuideChange(const std::vector<DocumentGuide>& before, const std::vector<DocumentGuide>& after,
                                      std::string description) {
    // The old guides come from the caller because a drag may already have written its positions
    // through WriteGuides, and the document then no longer holds the state to undo to.
    const bool committed = Core().DocumentRecords().CommitGuideChange(before, after, std::move(description));
    if (committed) RefreshAndNotifyOnce();
    return committed;
}

void DocumentEdits::WriteGuides(const std::vector<DocumentGuide>& guides) {
    Core().DocumentRecords().WriteGuides(guides);
}

void DocumentEdits::AddCanvasArtboard() {
    Core().DocumentRecords().AddCanvasArtboard();
    RefreshAndNotifyOnce();
}

bool DocumentEdits::RemoveArtboard(const Guid& id, std::optional<Guid> targetId) {
    const bool removed = Core().DocumentRecords().RemoveArtboard(id, targetId);
    if (removed) RefreshAndNotifyOnce();
    return removed;
}

bool DocumentEdits::RemoveLastArtboard() {
    const std::vector<Artboard>& artboards = Core().GetDocument().Artboards;
    // The size is tested first, so back() is not reached on an empty list. With three artboards
    // the third goes; RemoveArtboard does the refresh and the event.
    return artboards.size() >= 2 && RemoveArtboard(artboards.back().Id, std::nullopt);
}

LayerCompApplyReport DocumentEdits::ApplyLayerComp(const LayerComp& comp) {
    const LayerCompApplyReport report = Core().DocumentRecords().ApplyLayerComp(comp);
    // A comp that applied only in part still changed the document and is shown; the report goes
    // back either way.
    if (report.Applied() > 0) RefreshAndNotifyOnce();
    return report;
}

}  // namespace zamo
