#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"
#include "shell/documents/NewDocumentDialogViewModel.h"
#include "shell/documents/SizeDialogModel.h"

namespace zamo {

// The new document dialog over its view model: name, size in a unit,
// resolution, orientation, background, artboard and the presets with their
// search and category. The model decides every value; the widgets show it.
class NewDocumentView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit NewDocumentView(std::shared_ptr<NewDocumentDialogViewModel> model, QWidget* parent = nullptr);

    const std::shared_ptr<NewDocumentDialogViewModel>& ViewModel() const { return model_; }
    // Set by Create; Cancel, Escape and the window's close box leave it false.
    bool Confirmed() const { return confirmed_; }

protected:
    bool CancelOnEscape() override;

private:
    void Refresh();

    std::shared_ptr<NewDocumentDialogViewModel> model_;
    ScopedSubscription changed_;
    bool confirmed_ = false;
};

// The Canvas Size or Image Size dialog: two size fields that take
// expressions, the aspect lock and, for the canvas, the anchor grid. OK
// checks both fields and marks them when they do not read as sizes.
class SizeDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit SizeDialogView(std::shared_ptr<SizeDialogModel> model, QWidget* parent = nullptr);

    const std::shared_ptr<SizeDialogModel>& Model() const { return model_; }
    bool Confirmed() const { return confirmed_; }

protected:
    bool CancelOnEscape() override;

private:
    std::shared_ptr<SizeDialogModel> model_;
    bool confirmed_ = false;
};

}  // namespace zamo
