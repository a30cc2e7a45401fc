#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

class QCheckBox;
class QLabel;

namespace zamo {

class DoubleSlider;
class FilterBlockedBanner;
class FilterParametersDialogViewModel;

// The Gaussian blur's own dialog: the radius slider (0.1 to 50 px) with its
// readout, the live preview switch, the notice of a locked layer and Reset,
// Cancel and Apply. The filter road previews the radius on the canvas (debounced)
// and applies it once the dialog is confirmed.
class GaussianBlurView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr double MinimumRadius = 0.1;
    static constexpr double MaximumRadius = 50;

    explicit GaussianBlurView(std::shared_ptr<FilterParametersDialogViewModel> model, QWidget* parent = nullptr);
    ~GaussianBlurView() override;

    // One decimal with the interface language's separator: "2.0", "12,3".
    static QString RadiusText(double radius);

protected:
    bool CancelOnEscape() override;

private:
    std::shared_ptr<FilterParametersDialogViewModel> model_;
    DoubleSlider* radius_ = nullptr;
    QLabel* radiusText_ = nullptr;
    FilterBlockedBanner* banner_ = nullptr;
    ScopedSubscription valueChanged_;
    ScopedSubscription errorChanged_;
};

}  // namespace zamo
