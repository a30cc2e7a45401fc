#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QLabel;
class QPushButton;

namespace zamo {

class AboutDialogViewModel;

// Help > About: the icon, the product, version and build, a description,
// five facts about the running system and OK.
class AboutDialogView : public EditorDialogView {
    Q_OBJECT
public:
    explicit AboutDialogView(std::shared_ptr<AboutDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~AboutDialogView() override;

    const std::shared_ptr<AboutDialogViewModel>& ViewModel() const { return viewModel_; }
    QLabel* appLogoImage() const { return logo_; }
    QPushButton* okButton() const { return ok_; }

protected:
    bool CancelOnEscape() override { return true; }

private:
    std::shared_ptr<AboutDialogViewModel> viewModel_;
    QLabel* logo_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace zamo
