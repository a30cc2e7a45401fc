/*
 * Turns mouse and key events on a canvas and its two rulers into edits of the document's guides.
 * The event filter hands a press, the moves and the release to their handlers, which share the
 * dragged guide, the guide as it was at the press and the whole list from before it. The guides
 * change in the document while the drag runs, and the release passes the earlier and the current
 * list to CommitGuideChange. A handler returning true keeps the event from the widget, while false
 * lets the canvas's tools have it.
 */
#include "app/canvas/GuideInteractionController.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/canvas/CanvasView.h"
#include "app/canvas/RulerControl.h"
#include "shell/canvas/GuideEditing.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

GuideInteractionController::GuideInteractionController(ViewViewModel& viewModel, CanvasView* canvas,
                                                       RulerControl* horizontalRuler, RulerControl* verticalRuler,
                                                       QObject* parent)
    : QObject(parent),
      viewModel_(viewModel),
      canvas_(canvas),
      horizontalRuler_(horizontalRuler),
      verticalRuler_(verticalRuler) {
    // Qt runs an object's event filters before its own handlers, which is what puts guide gestures
    // ahead of the tools. A null ruler or canvas is passed over.
    for (QObject* target : std::initializer_list<QObject*>{canvas, horizontalRuler, verticalRuler})
        if (target) target->installEventFilter(this);
}

// Walks up from the canvas's parent and looks only at the direct children of each ancestor, so a
// controller is found only if its parent is an ancestor of the canvas. The canvas is compared as
// well, since one ancestor may hold controllers of several canvases.
GuideInteractionController* GuideInteractionController::Of(const CanvasView* canvas) {
    // It lives beside the canvas, under the view that holds the canvas.
    for (QObject* owner = canvas ? canvas->parent() : nullptr; owner; owner = owner->parent())
        for (auto* controller : owner->findChildren<GuideInteractionController*>(Qt::FindDirectChildrenOnly))
            if (controller->canvas_ == canvas) return controller;
    return nullptr;
}

EngineService* GuideInteractionController::Engine() const { return canvas_ ? canvas_->Engine() : nullptr; }

// Screen pixels per document pixel, or 0 without a canvas. The gesture handlers test it as !(scale
// > 0), which turns away NaN along with zero.
double GuideInteractionController::Scale() const {
    if (!canvas_) return 0;
    const CanvasCamera& camera = canvas_->Controller().Camera();
    return camera.FitScale() * camera.Zoom();
}

// Zero stands for no grid, whether it is switched off or has no positive spacing.
double GuideInteractionController::SnapGridSpacing() const {
    return viewModel_.GridEnabled() && viewModel_.GridSpacing() > 0 ? viewModel_.GridSpacing() : 0;
}

// The translated text is kept so that ForgetVanishedSelection can tell whether the status line
// still shows this controller's message.
void GuideInteractionController::SetStatus(const char* key, std::vector<std::string> arguments) {
    shownStatus_ = I18nService::Instance().GetString(key, arguments);
    viewModel_.SetStatusMessage(shownStatus_);
}

PointD GuideInteractionController::ToDocument(QPointF globalPosition) const {
    // The inverse of the view the guides are drawn in: pan, scale, rotation
    // and flips, so a guide is picked and dragged where it is shown.
    const CanvasCamera& c = canvas_->Controller().Camera();
    // Global positions are used because events also come from the rulers, whose local coordinates
    // differ from the canvas's. The caller must have checked that the canvas exists.
    const QPointF position = canvas_->mapFromGlobal(globalPosition);
    const PointD p = CanvasViewMath::ViewportToDocument(position.x(), position.y(), c.PanX(), c.PanY(), Scale(),
                                                        c.ViewRotationDeg(), c.ViewportWidth(), c.ViewportHeight());
    // The flips are undone last, once the point is in document coordinates.
    return {c.FlipDocumentX(p.X), c.FlipDocumentY(p.Y)};
}

bool GuideInteractionController::IsOverOwnRuler(QPointF globalPosition) const {
    for (const RulerControl* ruler : {horizontalRuler_.data(), verticalRuler_.data()}) {
        // A hidden or empty ruler is no place to drop a guide.
        if (!ruler || !ruler->isVisible() || ruler->width() <= 0 || ruler->height() <= 0) continue;
        const QPointF local = ruler->mapFromGlobal(globalPosition);
        // Edges included.
        if (local.x() >= 0 && local.y() >= 0 && local.x() <= ruler->width() && local.y() <= ruler->height())
            return true;
    }
    return false;
}

// dragGuide_ and selected_ follow the pointer from here on, while dragGuideAtStart_ stays put.
// After a drag from 100 to 140 they hold 140 and it still holds 100.
void GuideInteractionController::BeginDrag(const DocumentGuide& guide) {
    dragging_ = true;
    dragGuide_ = guide;
    dragGuideAtStart_ = guide;
    selected_ = guide;
}

void GuideInteractionController::EndDrag() {
    dragging_ = false;
    dragGuide_.reset();
    dragGuideAtStart_.reset();
}

void GuideInteractionController::ForgetVanishedSelection() {
    // During a drag OnMoved keeps the selection in step with the guide, so the check waits until
    // the drag is over.
    if (!selected_ || dragging_) return;
    EngineService* engine = Engine();
    if (engine && GuideEditing::Contains(GuideEditing::ReadGuides(engine), *selected_)) return;
    selected_.reset();
    // The line may tell of the edit that took the guide away by now.
    if (viewModel_.StatusMessageShown() == shownStatus_) viewModel_.SetStatusMessage({});
}

bool GuideInteractionController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // Every change of the document repaints the canvas.
        case QEvent::Paint:
            if (watched == canvas_) ForgetVanishedSelection();
            break;
        case QEvent::MouseButtonPress: return OnPressed(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: return OnMoved(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: return OnReleased(static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // When TryDeleteSelected returns false the key goes on to the canvas.
            if (watched == canvas_ && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && selected_)
                return TryDeleteSelected();
            break;
        }
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool GuideInteractionController::OnPressed(QObject* watched, QMouseEvent* e) {
    if (dragging_ || !viewModel_.Aids().GuidesEnabled() || e->button() != Qt::LeftButton || !canvas_) return false;
    EngineService* engine = Engine();
    const double scale = Scale();
    if (!engine || !(scale > 0)) return false;
    const PointD at = ToDocument(e->globalPosition());
    const double x = at.X;
    const double y = at.Y;
    const double width = engine->CanvasWidth();
    const double height = engine->CanvasHeight();
    // Read before a ruler press adds its guide: the release tells a new guide from an old one by
    // whether its starting state is in this list.
    guidesBeforeDrag_ = GuideEditing::ReadGuides(engine);

    auto* ruler = qobject_cast<RulerControl*>(watched);
    if (ruler) {
        const bool horizontal = ruler->orientation() == Qt::Horizontal;
        // A horizontal guide is placed by its y and so ranges over the canvas height, a vertical
        // one by its x over the width. On an 800 by 600 canvas, a press on the horizontal ruler at
        // y = -12 starts the guide at 0, before snapping.
        const double extent = horizontal ? height : width;
        double at = std::clamp(horizontal ? y : x, 0.0, std::max(0.0, extent));
        at = GuideEditing::SnapPosition(at, extent, viewModel_.Aids().SnapEnabled(), scale, SnapGridSpacing());
        const DocumentGuide guide{at, horizontal ? GuideDirection::Horizontal : GuideDirection::Vertical};
        // An equal guide already there is the one drawn out.
        GuideEditing::TryAddGuide(engine, guide, false);
        BeginDrag(guide);
        canvas_->update();
        SetStatus("Code.Status.GuideCreatedReleaseOnTheCanvasToKeepItOnTheRuler");
        return true;
    }
    if (watched != canvas_) return false;
    const auto hit = GuideEditing::FindGuideAt(guidesBeforeDrag_, x, y, width, height, scale);
    // A press away from the guides drops the selection and still reaches the canvas's tools.
    if (!hit) {
        selected_.reset();
        return false;
    }
    BeginDrag(*hit);
    SetStatus("Code.Status.GuideSelectedDragToMoveDeleteRemovesItDropOnARul");
    return true;
}

bool GuideInteractionController::OnMoved(QMouseEvent* e) {
    // While a drag runs, moves are consumed even if they change nothing, so the tools don't act on
    // them.
    if (!dragging_ || !canvas_ || !dragGuide_) return false;
    EngineService* engine = Engine();
    const double scale = Scale();
    // Over a ruler the guide stays put, ready to be dropped there.
    if (!engine || IsOverOwnRuler(e->globalPosition()) || !(scale > 0)) return true;
    const PointD pointer = ToDocument(e->globalPosition());
    const bool horizontal = dragGuide_->Direction == GuideDirection::Horizontal;
    const double extent = horizontal ? engine->CanvasHeight() : engine->CanvasWidth();
    double at = horizontal ? pointer.Y : pointer.X;
    at = std::clamp(at, 0.0, std::max(0.0, extent));
    at = GuideEditing::SnapPosition(at, extent, viewModel_.Aids().SnapEnabled(), scale, SnapGridSpacing());
    // Clamping and snapping often give the same position for several pointer moves, and those need
    // no edit or repaint.
    if (at == dragGuide_->Position) return true;
    if (const auto moved = GuideEditing::TryMoveGuide(engine, *dragGuide_, at, false)) {
        // Both copies take the moved guide, as the next move passes dragGuide_ to TryMoveGuide and
        // the vanished check looks for selected_ in the document. A refused move leaves both as
        // they were.
        dragGuide_ = moved;
        selected_ = moved;
        canvas_->update();
    }
    return true;
}

bool GuideInteractionController::OnReleased(QMouseEvent* e) {
    if (!dragging_) return false;
    // Copied first, because EndDrag clears the drag's state.
    const std::optional<DocumentGuide> guide = dragGuide_;
    const std::optional<DocumentGuide> atStart = dragGuideAtStart_;
    const std::vector<DocumentGuide> before = guidesBeforeDrag_;
    EngineService* engine = Engine();
    const bool overRuler = IsOverOwnRuler(e->globalPosition());
    EndDrag();
    if (!engine || !guide) return true;
    if (overRuler) {
        if (GuideEditing::TryRemoveGuide(engine, *guide, false)) {
            // The starting guide decides the description, not the current one. A guide picked up
            // at 100 and dropped from 140 is in the earlier list only as 100, so it counts as
            // removed. One just drawn out isn't in that list and counts as discarded.
            const DocumentGuide reference = atStart.value_or(*guide);
            GuideEditing::CommitGuideChange(engine, before, GuideEditing::ReadGuides(engine),
                                            GuideEditing::Contains(before, reference)
                                                ? GuideEditing::RemoveGuideDescription
                                                : GuideEditing::DiscardNewGuideDescription);
            canvas_->update();
            selected_.reset();
            SetStatus("Code.Status.GuideRemoved");
        }
        return true;
    }
    const bool existed = atStart && GuideEditing::Contains(before, *atStart);
    GuideEditing::CommitGuideChange(engine, before, GuideEditing::ReadGuides(engine),
                                    existed ? GuideEditing::MoveGuideDescription : GuideEditing::AddGuideDescription);
    // Only the text is rounded to whole pixels: a guide at 12.6 reads 13 and keeps its position.
    if (selected_)
        SetStatus("Code.Status.GuideAt0PxSelectedDeleteRemovesIt",
                  {std::to_string(static_cast<long long>(std::nearbyint(selected_->Position)))});
    return true;
}

bool GuideInteractionController::TryDeleteSelected() {
    // Hidden guides are not there to delete: Delete keeps its other uses.
    if (!viewModel_.Aids().GuidesEnabled()) return false;
    ForgetVanishedSelection();
    const std::optional<DocumentGuide> guide = selected_;
    EngineService* engine = Engine();
    // Must be chosen before EndDrag clears dragging_. In mid-drag the list from before the press
    // is the reference, so the drag and the deletion become one change.
    const std::vector<DocumentGuide> reference = dragging_ ? guidesBeforeDrag_ : GuideEditing::ReadGuides(engine);
    EndDrag();
    selected_.reset();
    if (!guide || !engine || !GuideEditing::TryRemoveGuide(engine, *guide, false)) return false;
    GuideEditing::CommitGuideChange(engine, reference, GuideEditing::ReadGuides(engine),
                                    GuideEditing::Contains(reference, *guide)
                                        ? GuideEditing::RemoveGuideDescription
                                        : GuideEditing::DiscardNewGuideDescription);
    canvas_->update();
    SetStatus("Code.Status.GuideRemoved");
    return true;
}

}  // namespace zamo
