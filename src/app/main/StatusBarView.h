#pragma once

#include <QFrame>
#include <QLabel>

class QLineEdit;

namespace zamo {

class IBindingSource;

// A one-line label that cuts a long text with an ellipsis instead of
// growing, so the status message never pushes the zoom controls.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void SetFullText(const QString& text);
    const QString& FullText() const { return fullText_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refit();
    QString fullText_;
};

// The strip along the bottom of the window body: the current tool, the busy
// area of a long operation with the status message, the pointer position,
// the zoom controls and the document information, and the SVG edit group.
class StatusBarView : public QFrame {
    Q_OBJECT
public:
    explicit StatusBarView(IBindingSource& viewModel, QWidget* parent = nullptr);

    QLineEdit* ZoomPercentBox() const { return zoomBox_; }
    // Writes the view model's zoom text into the box when it differs.
    void SyncZoomPercentBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommitZoomPercent();

    IBindingSource& viewModel_;
    QLineEdit* zoomBox_ = nullptr;
};

}  // namespace zamo
