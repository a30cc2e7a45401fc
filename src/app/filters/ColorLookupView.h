#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

namespace zamo {

class ColorLookupDialogModel;

// Image > Adjustments > Color Lookup: the table file's path (typed or
// picked), the interpolation, the error line, OK and Cancel.
class ColorLookupView : public EditorDialogView {
    Q_OBJECT
public:
    explicit ColorLookupView(std::shared_ptr<ColorLookupDialogModel> viewModel, QWidget* parent = nullptr);
    ~ColorLookupView() override;

    const std::shared_ptr<ColorLookupDialogModel>& ViewModel() const { return viewModel_; }

protected:
    bool CancelOnEscape() override;

private:
    std::shared_ptr<ColorLookupDialogModel> viewModel_;
};

}  // namespace zamo
