#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace zamo {

class DistortFilterDialogViewModel;

// Melt and shear: the amount, shear's axis and direction, the live preview
// switch, the banner of a layer that cannot take the filter, Cancel and
// Apply. The model does the work; closing the dialog any other way than by
// Apply gives the layer its pixels back (the host tells the model).
class DistortFilterView : public EditorDialogView {
    Q_OBJECT
public:
    explicit DistortFilterView(std::shared_ptr<DistortFilterDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~DistortFilterView() override;

    const std::shared_ptr<DistortFilterDialogViewModel>& ViewModel() const { return viewModel_; }

private:
    std::shared_ptr<DistortFilterDialogViewModel> viewModel_;
};

}  // namespace zamo
