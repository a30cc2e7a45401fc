#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/dock/FloatingPanelHost.h"

class QLabel;
class QVBoxLayout;

namespace zamo {

// A tool window that shows one panel's widget apart from the dock: a
// header with the title and a dock-back button above the panel. Closing it
// by any means asks to dock the panel back; the widget is handed back to
// its previous parent first.
class FloatingPanelWindow final : public QWidget {
    Q_OBJECT
public:
    FloatingPanelWindow(const QString& title, QWidget* content, QWidget* owner);
    ~FloatingPanelWindow() override;

    // Gives the panel's widget back to `parent` (hidden), once.
    void releaseContent(QWidget* parent);

signals:
    void dockBackRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> content_;
    bool dockBackSent_ = false;
};

// The shell's view of a floating window.
class FloatingPanelAdapter final : public IFloatingPanelWindow {
public:
    explicit FloatingPanelAdapter(FloatingPanelWindow* window) : window_(window) {}
    bool IsVisible() const override { return window_ && window_->isVisible(); }
    void Activate() override;
    void Close() override {
        if (window_) window_->close();
    }
    FloatingPanelWindow* window() const { return window_; }

private:
    QPointer<FloatingPanelWindow> window_;
};

}  // namespace zamo
