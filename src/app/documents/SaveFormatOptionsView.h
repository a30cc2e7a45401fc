#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "shell/documents/SaveFormatOptionsDialogViewModel.h"

namespace zamo {

// The settings of the one format being written: the heading, a summary with
// the size estimate and the quality hint, the format's own section, OK and
// Cancel. The opener reads Confirmed, then the view model's BuildOptions.
class SaveFormatOptionsView final : public EditorDialogView {
    Q_OBJECT
public:
    static constexpr int PreferredWidth = 380;
    static constexpr int PreferredHeight = 320;

    explicit SaveFormatOptionsView(std::shared_ptr<SaveFormatOptionsDialogViewModel> model, QWidget* parent = nullptr);

    const std::shared_ptr<SaveFormatOptionsDialogViewModel>& ViewModel() const { return model_; }
    bool Confirmed() const { return confirmed_; }
    void Confirm(bool confirmed);

private:
    std::shared_ptr<SaveFormatOptionsDialogViewModel> model_;
    bool confirmed_ = false;
};

}  // namespace zamo
