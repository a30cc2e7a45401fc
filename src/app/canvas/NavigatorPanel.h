#pragma once

#include <functional>

#include <QWidget>

class QLineEdit;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace zamo {

// What the navigator's zoom bar reads and writes on the view model.
struct NavigatorZoomBinding {
    std::function<double()> Zoom;                       // the canvas zoom factor, 1 = 100 %
    std::function<QString()> PercentText;               // the zoom as the view model shows it ("150%")
    std::function<void(double)> SetZoomFromSlider;      // sets the factor and switches to manual zoom
    std::function<bool(const QString&)> TrySetPercent;  // a typed percentage; false when it is no number
    std::function<void()> ZoomIn, ZoomOut;
};

// The Navigator dock panel: the document thumbnail above a zoom bar (zoom
// out, a logarithmic 5 %..3200 % slider, zoom in, a percentage box that
// commits on Enter and, when changed, on leaving it). It holds no zoom of
// its own: call syncFromViewModel when the view model's zoom or its text
// changes.
class NavigatorPanel : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorPanel(NavigatorZoomBinding binding, QWidget* parent = nullptr);

    static constexpr double ZoomFloor = 0.05;
    static constexpr double ZoomCeiling = 32.0;
    static constexpr double SliderMaximum = 1000.0;
    static double SliderToZoom(double value);
    static double ZoomToSlider(double zoom);

    // The thumbnail view of the canvas bridge, placed above the zoom bar.
    void setThumbnail(QWidget* thumbnail);
    void syncFromViewModel();

    QSlider* zoomSlider() const { return slider_; }
    QLineEdit* percentBox() const { return percent_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitPercentBox();

    NavigatorZoomBinding binding_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* thumbnail_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QSlider* slider_ = nullptr;
    QLineEdit* percent_ = nullptr;
    bool syncing_ = false;
};

}  // namespace zamo
