#include "app/tools/ToolFlyout.h"

#include <algorithm>

#include <QMouseEvent>
#include <QScreen>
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
    move(placeBeside(size()));
    show();
    // Shown, the popup has the size its polished contents take.
    move(placeBeside(frameGeometry().size()));
}

QPoint ToolFlyout::placeBeside(const QSize& popup) const {
    const QPoint right = anchor_->mapToGlobal(QPoint(anchor_->width(), 0));
    const QScreen* screen = anchor_->screen();
    if (!screen) return right;
    // Kept on the anchor's screen, as a popup of the platform would be: a
    // flyout from a button low in the toolbox (the colour swatches) slides
    // up, and one with no room at the right opens at the left.
    const QRect area = screen->availableGeometry();
    QPoint at = right;
    if (at.x() + popup.width() > area.x() + area.width()) {
        const int left = anchor_->mapToGlobal(QPoint(0, 0)).x() - popup.width();
        if (left >= area.x()) at.setX(left);
    }
    at.setX(std::max(area.x(), std::min(at.x(), area.x() + area.width() - popup.width())));
    at.setY(std::max(area.y(), std::min(at.y(), area.y() + area.height() - popup.height())));
    return at;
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
