#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QProgressBar;

namespace zamo {

// The start-up card over the main window while the workspace loads: a
// status line and a detail text that any thread may update, an
// indeterminate progress bar, and a fade-out at the end after which the
// window beneath takes input again.
class SplashScreenOverlay : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreenOverlay(QWidget* parent = nullptr);

    static constexpr int FadeMilliseconds = 300;
    static constexpr int HideAfterMilliseconds = 320;

    // Callable from any thread: the texts change on the user-interface
    // thread, in posting order. A null detail keeps the shown one.
    void setStatus(const QString& status, const QString& detail = QString());
    // Fades the card out over 300 ms; after 320 ms it is hidden, passes
    // pointer input through and `done` runs.
    void fadeOut(std::function<void()> done = {});
    void stopProgressAnimation();

    QString statusText() const;
    QString detailText() const;
    bool isProgressAnimating() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* rootBorder_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* detail_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

}  // namespace zamo
