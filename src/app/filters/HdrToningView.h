#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

namespace zamo {

class HdrToningDialogViewModel;

// Image > Adjustments > HDR Toning: the preset and method, the sliders the
// method uses, Reset, Cancel and OK. OK leaves the settings in the model.
class HdrToningView : public EditorDialogView {
    Q_OBJECT
public:
    explicit HdrToningView(std::shared_ptr<HdrToningDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~HdrToningView() override;

    const std::shared_ptr<HdrToningDialogViewModel>& ViewModel() const { return viewModel_; }

private:
    std::shared_ptr<HdrToningDialogViewModel> viewModel_;
};

}  // namespace zamo
