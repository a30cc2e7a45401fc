#include "app/dock/FloatingPanelWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/i18n/I18nService.h"

namespace zamo {

FloatingPanelWindow::FloatingPanelWindow(const QString& title, QWidget* content, QWidget* owner)
    : QWidget(owner, Qt::Tool), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FloatingPanelWindow"));
    const auto& i18n = I18nService::Instance();
    setWindowTitle(title + QString::fromStdString(i18n.GetString("Ui.FloatingWindowTitleSuffix")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* header = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("\U0001F4CC ") + title, this);
    caption->setTextFormat(Qt::PlainText);
    auto* dockBack = new QToolButton(this);
    dockBack->setObjectName(QStringLiteral("DockBackButton"));
    dockBack->setText(QString::fromStdString(i18n.GetString("Ui.DockBack")));
    dockBack->setToolTip(QString::fromStdString(i18n.GetString("Ui.DockBackTooltip")));
    header->addWidget(caption, 1);
    header->addWidget(dockBack);
    layout->addLayout(header);
    if (content) {
        content->setParent(this);
        layout->addWidget(content, 1);
        content->show();
    }
    connect(dockBack, &QToolButton::clicked, this, &QWidget::close);
}

FloatingPanelWindow::~FloatingPanelWindow() = default;

void FloatingPanelWindow::releaseContent(QWidget* parent) {
    if (!content_) return;
    content_->hide();
    content_->setParent(parent);
    content_ = nullptr;
}

void FloatingPanelWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (dockBackSent_) return;
    dockBackSent_ = true;
    emit dockBackRequested();
}

void FloatingPanelAdapter::Activate() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace zamo
