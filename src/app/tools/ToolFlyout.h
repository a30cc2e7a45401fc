#pragma once

#include <functional>
#include <utility>

#include <QFrame>

namespace zamo {

// The sub-tool flyout of a family button: a light-dismiss popup beside the
// button. A press outside closes it; a press on its own family button closes
// it without opening it again.
class ToolFlyout : public QFrame {
    Q_OBJECT
public:
    static constexpr int MinimumRowWidth = 120;
    explicit ToolFlyout(QWidget* anchor);
    // Opens beside the anchor, or closes when open.
    void toggle();
    // Sizes a scrolling list to its rows; run before each opening.
    void setRefit(std::function<void()> refit) { refit_ = std::move(refit); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Where a popup of that size opens: at the anchor's right, within its screen.
    QPoint placeBeside(const QSize& popup) const;

    QWidget* anchor_;
    std::function<void()> refit_;
};

}  // namespace zamo
