#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QLabel;
class QListWidget;

namespace zamo {

class RemoveArtboardDialogViewModel;

// Layer > Remove Artboard…: the artboard to remove, where its layers go, the
// model's refusal, Cancel and Remove.
class RemoveArtboardView : public EditorDialogView {
    Q_OBJECT
public:
    explicit RemoveArtboardView(std::shared_ptr<RemoveArtboardDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~RemoveArtboardView() override;

    const std::shared_ptr<RemoveArtboardDialogViewModel>& ViewModel() const { return viewModel_; }
    QListWidget* artboardList() const { return artboards_; }
    QListWidget* targetList() const { return targets_; }
    QLabel* validationLine() const { return validation_; }

private:
    void syncTargets();

    std::shared_ptr<RemoveArtboardDialogViewModel> viewModel_;
    QListWidget* artboards_ = nullptr;
    QListWidget* targets_ = nullptr;
    QLabel* validation_ = nullptr;
    bool syncing_ = false;
};

}  // namespace zamo
