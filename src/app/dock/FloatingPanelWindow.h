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
// its previous parent first. `home` is the widget that keeps the panel while
// it is docked: a window destroyed without docking back (its owner went
// first) hands the panel back there, or, with no home left, deletes it with
// itself.
class FloatingPanelWindow final : public QWidget {
    Q_OBJECT
public:
    FloatingPanelWindow(const QString& title, QWidget* content, QWidget* owner, QWidget* home = nullptr);
    ~FloatingPanelWindow() override;

    // Gives the panel's widget back to `parent` (hidden), once.
    void releaseContent(QWidget* parent);

signals:
    void dockBackRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> content_;
    QPointer<QWidget> home_;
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
