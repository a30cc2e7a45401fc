#include "app/tools/ToolFlyout.h"

#include <algorithm>

#include <QMouseEvent>
#include <QToolButton>

namespace zamo {

ToolFlyout::ToolFlyout(QWidget* anchor) : QFrame(anchor, Qt::Popup), anchor_(anchor) {
    setFrameShape(QFrame::StyledPanel);
    setObjectName(QStringLiteral("ToolFlyout"));
}

void ToolFlyout::toggle() {
    if (isVisible()) {
        hide();
        return;
    }
    // The rows take the theme's font and padding only once polished, which
    // a hidden popup defers, and its layout keeps the widths it measured
    // before: every row is given the width of the widest label as it is
    // now, so none is cut.
    ensurePolished();
    const QList<QToolButton*> rows = findChildren<QToolButton*>();
    int widest = MinimumRowWidth;
    for (const QToolButton* row : rows) widest = std::max(widest, row->sizeHint().width());
    for (QToolButton* row : rows) row->setMinimumWidth(widest);
    if (refit_) refit_();
    adjustSize();
    move(anchor_->mapToGlobal(QPoint(anchor_->width(), 0)));
    show();
}

void ToolFlyout::mousePressEvent(QMouseEvent* event) {
    // A press on the family button closes the flyout; without this the same
    // press would reach the button and open it again.
    const QPoint global = event->globalPosition().toPoint();
    if (!rect().contains(event->position().toPoint()) && anchor_->rect().contains(anchor_->mapFromGlobal(global)))
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(event);
}

}  // namespace zamo
