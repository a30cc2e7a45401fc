#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QLineEdit;
class QVBoxLayout;

namespace zamo {

class VariablesDialogViewModel;

// Image > Variables: one row per variable with a × that removes it (or the
// empty-state line), the key and value boxes with Set, OK and Cancel.
class VariablesView : public EditorDialogView {
    Q_OBJECT
public:
    explicit VariablesView(std::shared_ptr<VariablesDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~VariablesView() override;

    QLineEdit* keyBox() const { return key_; }
    QLineEdit* valueBox() const { return value_; }
    QWidget* listPanel() const { return list_; }

private:
    void RefreshList();

    std::shared_ptr<VariablesDialogViewModel> viewModel_;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLineEdit* key_ = nullptr;
    QLineEdit* value_ = nullptr;
};

}  // namespace zamo
