#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace zamo {

class SelectionModifierDialogViewModel;

// Select > Modify's amount dialog: the amount (1 to 500 pixels), the preview
// switch, Cancel and Apply. The model previews on the canvas as they change.
class SelectionModifierView : public EditorDialogView {
    Q_OBJECT
public:
    explicit SelectionModifierView(std::shared_ptr<SelectionModifierDialogViewModel> viewModel,
                                   QWidget* parent = nullptr);
    ~SelectionModifierView() override;

    const std::shared_ptr<SelectionModifierDialogViewModel>& ViewModel() const { return viewModel_; }
    QSpinBox* amountBox() const { return amount_; }
    QCheckBox* previewBox() const { return preview_; }
    QLabel* amountLabel() const { return label_; }

private:
    std::shared_ptr<SelectionModifierDialogViewModel> viewModel_;
    QSpinBox* amount_ = nullptr;
    QCheckBox* preview_ = nullptr;
    QLabel* label_ = nullptr;
};

}  // namespace zamo
