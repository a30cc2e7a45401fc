#pragma once

#include <array>
#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

class QLabel;

namespace zamo {

class CurvesDialogModel;
class DoubleSlider;
class HistogramPlotControl;

// Paints the clipped input ranges over the histogram while clipping display
// is on: red over 0 … 16 and blue over 239 … 255, across the full height.
class CurvesClippingOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr double ShadowClipFraction = 16.0 / 255.0;
    static constexpr double HighlightClipFraction = 239.0 / 255.0;

    explicit CurvesClippingOverlay(QWidget* parent = nullptr);
    bool showClipping() const { return showClipping_; }
    void setShowClipping(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showClipping_ = false;
};

// The Curves dialog: the histogram of the composite with the clip bands,
// its clip statistics, the inputs and outputs of the two inner curve points
// and OK and Cancel. Holding Alt shows the clipped ranges.
class CurvesDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit CurvesDialogView(std::shared_ptr<CurvesDialogModel> model, QWidget* parent = nullptr);
    ~CurvesDialogView() override;

    const std::shared_ptr<CurvesDialogModel>& Model() const { return model_; }
    CurvesClippingOverlay* ClippingOverlay() const { return overlay_; }

protected:
    bool CancelOnEscape() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<CurvesDialogModel> model_;
    std::array<DoubleSlider*, 4> sliders_{};
    std::array<QLabel*, 4> values_{};
    HistogramPlotControl* plot_ = nullptr;
    CurvesClippingOverlay* overlay_ = nullptr;
    ScopedSubscription valueChanged_;
    ScopedSubscription clippingChanged_;
};

}  // namespace zamo
