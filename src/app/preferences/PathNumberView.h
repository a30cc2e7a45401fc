#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "app/widgets/TrimmedNumberBox.h"

class QLabel;

namespace zamo {

class PathNumberDialogViewModel;

// The one number of an offset, simplification or curve fit: the label, the
// box, the hint, the refusal, Cancel and Apply.
class PathNumberView : public EditorDialogView {
    Q_OBJECT
public:
    explicit PathNumberView(std::shared_ptr<PathNumberDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~PathNumberView() override;

    const std::shared_ptr<PathNumberDialogViewModel>& ViewModel() const { return viewModel_; }
    QDoubleSpinBox* valueBox() const { return box_; }
    QLabel* validationLine() const { return validation_; }

private:
    std::shared_ptr<PathNumberDialogViewModel> viewModel_;
    TrimmedNumberBox* box_ = nullptr;
    QLabel* validation_ = nullptr;
};

}  // namespace zamo
