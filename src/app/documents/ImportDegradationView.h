#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "shell/documents/ImportDegradationDialogViewModel.h"

namespace zamo {

// The notice after an open that could not carry everything over: the
// summary, one row per note or group (a group opens to its per-layer list),
// "Don't show this again this session" and Copy details.
class ImportDegradationView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit ImportDegradationView(std::shared_ptr<ImportDegradationDialogViewModel> model, QWidget* parent = nullptr);

    const std::shared_ptr<ImportDegradationDialogViewModel>& ViewModel() const { return model_; }
    bool SuppressForSession() const { return model_ && model_->SuppressForFile; }
    // Puts every note, one per line, on the clipboard as plain text.
    void CopyDetails();

private:
    std::shared_ptr<ImportDegradationDialogViewModel> model_;
};

}  // namespace zamo
