#pragma once

#include <memory>

#include <QObject>

#include "app/mvvm/EditorDialogView.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace zamo {

class PerformanceCalibrationDialogViewModel;

// "Canvas Performance Calibration": runs the hardware benchmark, shows the
// detected tier and set-points, and lets the user adjust the two set-points
// that Apply & Save stores.
class PerformanceCalibrationDialogView : public EditorDialogView {
    Q_OBJECT
public:
    explicit PerformanceCalibrationDialogView(std::shared_ptr<PerformanceCalibrationDialogViewModel> viewModel,
                                              QWidget* parent = nullptr);

    const std::shared_ptr<PerformanceCalibrationDialogViewModel>& ViewModel() const { return viewModel_; }

private:
    std::shared_ptr<PerformanceCalibrationDialogViewModel> viewModel_;
};

}  // namespace zamo
