#pragma once

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

namespace zamo {

class IBindingSource;

// The SVG Filters window: the filter section of the selected scene object,
// following the editor's names as the inspector panel does, and Close.
class SvgFilterView : public EditorDialogView {
    Q_OBJECT
public:
    explicit SvgFilterView(IBindingSource& viewModel, QWidget* parent = nullptr);

    Event<> RequestClose;
};

}  // namespace zamo
