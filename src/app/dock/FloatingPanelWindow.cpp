/*
 * Shows one widget in a tool window of its own and gives it back when the window goes. The button,
 * the window frame and the adapter all close it through closeEvent, which emits dockBackRequested
 * once; a receiver may take the widget with releaseContent during that signal. Qt then deletes the
 * window, and the destructor hands content still held to its home.
 */
#include "app/dock/FloatingPanelWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/widgets/PanelControls.h"
#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

// The header's title, cut with an ellipsis to the width it is given; the
// window title keeps it whole.
class ElidedTitle final : public QLabel {
public:
    ElidedTitle(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(1);
        setToolTip(full_);
        setText(full_);
    }
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Cuts from full_, not from the shown text, so widening the window brings the cut letters
        // back.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

}  // namespace

FloatingPanelWindow::FloatingPanelWindow(const QString& title, QWidget* content, QWidget* owner, QWidget* home)
    : QWidget(owner, Qt::Tool), content_(content), home_(home) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FloatingPanelWindow"));
    resize(260, 400);
    const auto& i18n = I18nService::Instance();
    setWindowTitle(title + QString::fromStdString(i18n.GetString("Ui.FloatingWindowTitleSuffix")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* header = new QHBoxLayout;
    auto* caption = new ElidedTitle(QStringLiteral("\U0001F4CC ") + title, this);
    caption->setObjectName(QStringLiteral("HeaderTitleText"));
    // Each cut changes the label's size hint; Ignored keeps the layout from following it, so the
    // width comes from the free space alone.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* dockBack = new QToolButton(this);
    dockBack->setObjectName(QStringLiteral("DockBackButton"));
    panel::FollowKey(dockBack, "Ui.DockBack");
    panel::FollowKey(dockBack, "Ui.DockBackTooltip", panel::KeyedText::ToolTip);
    header->addWidget(caption, 1);
    header->addWidget(dockBack);
    layout->addLayout(header);
    if (content) {
        content->setParent(this);
        layout->addWidget(content, 1);
        // setParent hides a widget, so it has to be shown again explicitly.
        content->show();
    }
    connect(dockBack, &QToolButton::clicked, this, &QWidget::close);
}

// A panel nobody took back goes home, where the dock still knows it; with no
// home left it is deleted with the window, never left without a parent.
FloatingPanelWindow::~FloatingPanelWindow() {
    // Runs before QWidget's destructor deletes the children, so the panel is out of the window in
    // time.
    if (home_) releaseContent(home_);
}

void FloatingPanelWindow::releaseContent(QWidget* parent) {
    if (!content_) return;
    content_->hide();
    content_->setParent(parent);
    // Makes a second call do nothing, so the destructor cannot move a panel that was already
    // handed back.
    content_ = nullptr;
}

void FloatingPanelWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (dockBackSent_) return;
    // Set before the signal, so a slot that closes the window again does not emit twice.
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
