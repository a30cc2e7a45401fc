#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace zamo {

class NamedSelectionDialogViewModel;

// Save Selection (a name box) and Load Selection (the stored names), the
// inline refusal line, Cancel and OK.
class NamedSelectionView : public EditorDialogView {
    Q_OBJECT
public:
    explicit NamedSelectionView(std::shared_ptr<NamedSelectionDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~NamedSelectionView() override;

    QLineEdit* nameBox() const { return name_; }
    QListWidget* slotList() const { return slots_; }
    QLabel* validationLine() const { return validation_; }

private:
    std::shared_ptr<NamedSelectionDialogViewModel> viewModel_;
    QLineEdit* name_ = nullptr;
    QListWidget* slots_ = nullptr;
    QLabel* validation_ = nullptr;
};

}  // namespace zamo
