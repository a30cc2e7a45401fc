#pragma once

#include <array>
#include <memory>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"
#include "shell/svg/SvgTransformDialogViewModel.h"

class QCheckBox;
class QLineEdit;

namespace zamo {

// The numeric transform of the SVG selection: position and size with an
// aspect lock, a turn about a pivot, a skew, a matrix text, Cancel and Apply.
class SvgTransformDialogView : public EditorDialogView {
    Q_OBJECT
public:
    explicit SvgTransformDialogView(std::shared_ptr<SvgTransformDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~SvgTransformDialogView() override;

    const std::shared_ptr<SvgTransformDialogViewModel>& ViewModel() const { return viewModel_; }

private:
    std::shared_ptr<SvgTransformDialogViewModel> viewModel_;
    std::array<QLineEdit*, SvgTransformDialogViewModel::FieldCount> boxes_{};
    ScopedSubscription partnerWritten_;
};

}  // namespace zamo
