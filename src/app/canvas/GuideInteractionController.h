#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QPointer>

#include "document/DocumentGuides.h"
#include "document/Point2.h"

class QMouseEvent;

namespace zamo {

class CanvasView;
class EngineService;
class ViewViewModel;
class RulerControl;

// Guide gestures on one canvas and its two rulers: a press on a ruler draws a
// new guide out, a press near a guide picks it up, a drop on a ruler deletes
// it, Delete removes the selected one. It filters the canvas's and the
// rulers' events, so it sees every press before the canvas's tools do; each
// finished gesture is one history step (none when nothing changed). A
// selection lasts only while its guide does: once undo, redo or any other
// edit removes or moves that guide, the selection and its status go.
class GuideInteractionController final : public QObject {
    Q_OBJECT
public:
    GuideInteractionController(ViewViewModel& viewModel, CanvasView* canvas, RulerControl* horizontalRuler,
                               RulerControl* verticalRuler, QObject* parent = nullptr);

    std::optional<DocumentGuide> selected() const { return selected_; }
    bool isDragging() const { return dragging_; }
    // Removes the selected guide (Delete without modifiers, on the canvas or
    // through the window's keys).
    bool TryDeleteSelected();
    // The controller of the canvas's guides, or null.
    static GuideInteractionController* Of(const CanvasView* canvas);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnPressed(QObject* watched, QMouseEvent* e);
    bool OnMoved(QMouseEvent* e);
    bool OnReleased(QMouseEvent* e);
    bool IsOverOwnRuler(QPointF globalPosition) const;
    PointD ToDocument(QPointF globalPosition) const;
    double Scale() const;
    double SnapGridSpacing() const;
    void BeginDrag(const DocumentGuide& guide);
    void EndDrag();
    void ForgetVanishedSelection();
    void SetStatus(const char* key, std::vector<std::string> arguments = {});
    EngineService* Engine() const;

    ViewViewModel& viewModel_;
    QPointer<CanvasView> canvas_;
    QPointer<RulerControl> horizontalRuler_;
    QPointer<RulerControl> verticalRuler_;
    std::optional<DocumentGuide> selected_;
    bool dragging_ = false;
    std::optional<DocumentGuide> dragGuide_;
    std::optional<DocumentGuide> dragGuideAtStart_;
    std::vector<DocumentGuide> guidesBeforeDrag_;
    // The status line's text as this controller last set it.
    std::string shownStatus_;
};

}  // namespace zamo
