#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QLabel;
class QRadioButton;
class QSlider;

namespace zamo {

class TrimDialogViewModel;

// Image > Trim: by transparent pixels (with the alpha threshold) or by the
// top-left pixel's colour, the owner's sentence of what the trim would do,
// OK (Enter) and Cancel (Escape).
class TrimOptionsView : public EditorDialogView {
    Q_OBJECT
public:
    // The slider works in thousandths, so the model keeps a continuous value.
    static constexpr int SliderSteps = 1000;

    explicit TrimOptionsView(std::shared_ptr<TrimDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~TrimOptionsView() override;

    QRadioButton* transparentRadio() const { return transparent_; }
    QRadioButton* topLeftColourRadio() const { return topLeft_; }
    QWidget* thresholdPanel() const { return thresholdPanel_; }
    QSlider* thresholdSlider() const { return slider_; }
    QLabel* previewLabel() const { return preview_; }

protected:
    bool CancelOnEscape() override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<TrimDialogViewModel> viewModel_;
    QRadioButton* transparent_ = nullptr;
    QRadioButton* topLeft_ = nullptr;
    QWidget* thresholdPanel_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace zamo
