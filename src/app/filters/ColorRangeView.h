#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

namespace zamo {

class ColorRangeDialogViewModel;

// Select > Color Range: the colour as "#RRGGBB" or three channels, the
// fuzziness, the preview switch, the validation line, Cancel and OK.
class ColorRangeView : public EditorDialogView {
    Q_OBJECT
public:
    explicit ColorRangeView(std::shared_ptr<ColorRangeDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~ColorRangeView() override;

    const std::shared_ptr<ColorRangeDialogViewModel>& ViewModel() const { return viewModel_; }

private:
    std::shared_ptr<ColorRangeDialogViewModel> viewModel_;
};

}  // namespace zamo
