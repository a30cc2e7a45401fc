#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

namespace zamo {

class BorderFilterDialogViewModel;

// The border and frame dialog: the border type, a new layer or not, the
// position against the canvas edge, thickness or corner radius, the colours
// (hex, picker, palette, swap) and the options of the chosen type, the live
// preview switch, the banner of a layer that cannot take the border, Cancel
// and Apply. Rows a type does not read are hidden.
class BorderFilterView : public EditorDialogView {
    Q_OBJECT
public:
    explicit BorderFilterView(std::shared_ptr<BorderFilterDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~BorderFilterView() override;

    const std::shared_ptr<BorderFilterDialogViewModel>& ViewModel() const { return viewModel_; }

private:
    std::shared_ptr<BorderFilterDialogViewModel> viewModel_;
};

}  // namespace zamo
