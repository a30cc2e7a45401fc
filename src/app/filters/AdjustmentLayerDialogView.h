#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

namespace zamo {

class AdjustmentLayerDialogModel;

// An adjustment layer's dialog, built from the model's controls: a labelled
// slider with its value, a switch, a choice, a colour swatch that opens the
// colour picker, or a gradient map's strip, then Apply and Cancel. Every
// control follows the model, since one may move others (a page of sliders,
// a range). The model previews, records and restores.
class AdjustmentLayerDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit AdjustmentLayerDialogView(std::shared_ptr<AdjustmentLayerDialogModel> model, QWidget* parent = nullptr);
    ~AdjustmentLayerDialogView() override;

    const std::shared_ptr<AdjustmentLayerDialogModel>& Model() const { return model_; }

protected:
    bool CancelOnEscape() override;

private:
    void AddControl(size_t index, size_t& sliders);
    void Refresh();

    std::shared_ptr<AdjustmentLayerDialogModel> model_;
    std::vector<std::function<void()>> refreshers_;
    ScopedSubscription changed_;
};

}  // namespace zamo
