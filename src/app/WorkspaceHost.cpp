/*
 * Builds the workspace and the document area as frames whose contents are handed in from outside.
 * The host puts a toolbox beside the dock and keeps the start surface out of that row, matching
 * its geometry to the dock by hand. The document view sets a corner and two rulers around a stack,
 * where the canvas lies beneath its overlays. Flags on the view model drive visibility through
 * callbacks that hold it by reference, so it must still exist whenever one runs.
 */
#include "app/WorkspaceHost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/ChromeWidgets.h"
#include "app/ViewModelBinding.h"
#include "shell/main/MainViewModel.h"

namespace zamo {

namespace {

QWidget* Slot(QWidget* parent, const QString& name) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    // Replace and SetRulers use the slot's layout without a null check, so a slot needs one from
    // the start.
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

}  // namespace

WorkspaceHost::WorkspaceHost(MainViewModel& viewModel, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WorkspaceRoot"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    toolboxFrame_ = Slot(this, QStringLiteral("Toolbox"));
    toolboxFrame_->hide();
    row->addWidget(toolboxFrame_);
    dockSlot_ = Slot(this, QStringLiteral("MainDock"));
    row->addWidget(dockSlot_, 1);
    startSurface_ = Slot(this, QStringLiteral("StartSurface"));
    startSurface_->hide();
    Binding::Follow(this, viewModel, "IsToolboxPanelVisible", [this, &viewModel] {
        // The flag alone is not enough: with no toolbox in the frame the layout count is 0 and the
        // frame stays hidden.
        toolboxFrame_->setVisible(toolboxFrame_->layout()->count() > 0 &&
                                  Binding::ReadFlag(viewModel, "IsToolboxPanelVisible", true));
    });
    Binding::Follow(this, viewModel, "IsStartSurfaceVisible", [this, &viewModel] {
        startSurface_->setVisible(startSurface_->layout()->count() > 0 &&
                                  Binding::ReadFlag(viewModel, "IsStartSurfaceVisible", false));
        startSurface_->raise();
    });
}

void WorkspaceHost::Replace(QWidget* slot, QWidget* content) {
    // takeAt hands the layout item to the caller, and deleting the item leaves its widget alive,
    // so the two are released separately. The widget goes through deleteLater, which lets old
    // content finish a handler that led here. Null content just empties the slot.
    while (QLayoutItem* item = slot->layout()->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (content) slot->layout()->addWidget(content);
}

void WorkspaceHost::SetDockHost(QWidget* dock) { Replace(dockSlot_, dock); }

void WorkspaceHost::SetToolbox(QWidget* toolbox) {
    Replace(toolboxFrame_, toolbox);
    toolboxFrame_->setVisible(toolbox != nullptr);
}

void WorkspaceHost::SetStartSurface(QWidget* surface) { Replace(startSurface_, surface); }

void WorkspaceHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The start surface covers the dock area, above the dock.
    startSurface_->setGeometry(dockSlot_->geometry());
}

DocumentView::DocumentView(MainViewModel& viewModel, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DocumentView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    corner_ = new QWidget(this);
    corner_->setObjectName(QStringLiteral("RulerCorner"));
    corner_->setFixedSize(22, 22);
    corner_->setAttribute(Qt::WA_StyledBackground);
    horizontalRuler_ = Slot(this, QStringLiteral("HorizontalRuler"));
    horizontalRuler_->setFixedHeight(22);
    verticalRuler_ = Slot(this, QStringLiteral("VerticalRuler"));
    verticalRuler_->setFixedWidth(22);
    stack_ = new QWidget(this);
    stack_->setObjectName(QStringLiteral("CanvasStack"));
    stack_->installEventFilter(this);
    grid->addWidget(corner_, 0, 0);
    grid->addWidget(horizontalRuler_, 0, 1);
    grid->addWidget(verticalRuler_, 1, 0);
    // With rulers on, an 800 by 600 view leaves the stack 778 by 578; with them hidden, the first
    // row and column collapse and it gets the full size.
    grid->addWidget(stack_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    // The corner and both rulers show and hide together.
    Binding::Follow(this, viewModel, "RulersEnabled", [this, &viewModel] {
        const bool on = Binding::ReadFlag(viewModel, "RulersEnabled", false);
        for (QWidget* w : {corner_, horizontalRuler_, verticalRuler_}) w->setVisible(on);
    });
}

void DocumentView::SetCanvas(QWidget* canvas) {
    canvas->setParent(stack_);
    canvas->setObjectName(QStringLiteral("Canvas"));
    canvas->setGeometry(stack_->rect());
    // Lowering keeps the canvas under overlays added before it. show is needed because setParent
    // hides a widget.
    canvas->lower();
    canvas->show();
}

void DocumentView::SetRulers(QWidget* horizontal, QWidget* vertical) {
    horizontalRuler_->layout()->addWidget(horizontal);
    verticalRuler_->layout()->addWidget(vertical);
}

void DocumentView::AddOverlay(QWidget* overlay, bool hitTestable) {
    overlay->setParent(stack_);
    // An overlay that is not hit-testable lets the mouse through to whatever lies beneath it.
    // Raising puts a later overlay above the earlier ones.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !hitTestable);
    overlay->setGeometry(stack_->rect());
    overlay->raise();
    overlay->show();
}

bool DocumentView::eventFilter(QObject* watched, QEvent* event) {
    // The canvas and its overlays all fill the one cell of the stack.
    if (watched == stack_ && event->type() == QEvent::Resize) {
        // The stack has no layout, so its children are sized here. Only direct children are
        // touched; deeper widgets belong to their own parents.
        for (QWidget* child : stack_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(stack_->rect());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zamo
