#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

class QSlider;

namespace zamo {

class FilterParametersDialogViewModel;
struct FilterRow;

// A filter's parameter dialog, made from its row: a slider with a number
// box for each numeric parameter, a check box for each switch, then the
// preview switch, Reset, Cancel and OK. The model keeps the values in range
// and applies the filter.
class FilterParametersView : public EditorDialogView {
    Q_OBJECT
public:
    explicit FilterParametersView(std::shared_ptr<FilterParametersDialogViewModel> viewModel,
                                  QWidget* parent = nullptr);
    ~FilterParametersView() override;

    const std::shared_ptr<FilterParametersDialogViewModel>& ViewModel() const { return viewModel_; }
    // The editor of the parameter at this index of the row (a QDoubleSpinBox
    // for a number, a QCheckBox for a switch), named after the parameter.
    QWidget* editor(size_t index) const { return editors_.at(index); }

    // The row's menu label without its ellipsis, in the active language, or
    // the catalogue name for a row outside the menu.
    static QString TitleOf(const FilterRow& row);
    // The dialog's height for the row's number of parameters.
    static int HeightFor(const FilterRow& row);

private:
    void Sync(size_t index);

    std::shared_ptr<FilterParametersDialogViewModel> viewModel_;
    std::vector<QWidget*> editors_;
    std::vector<QSlider*> sliders_;
    ScopedSubscription follow_;
    ScopedSubscription blocked_;
};

}  // namespace zamo
