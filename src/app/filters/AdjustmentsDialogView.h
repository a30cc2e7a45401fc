#pragma once

#include <memory>
#include <vector>

#include "app/mvvm/EditorDialogView.h"
#include "core/Event.h"

class QCheckBox;
class QLabel;

namespace zamo {

class AdjustmentsDialogModel;
class DoubleSlider;

// An adjustment's dialog, built from its schema: the title, a labelled
// slider with its value per parameter, the live preview switch (with a
// document) and Reset, Apply and Cancel. The model previews, applies and restores.
class AdjustmentsDialogView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit AdjustmentsDialogView(std::shared_ptr<AdjustmentsDialogModel> model, QWidget* parent = nullptr);
    ~AdjustmentsDialogView() override;

    const std::shared_ptr<AdjustmentsDialogModel>& Model() const { return model_; }

protected:
    bool CancelOnEscape() override;

private:
    std::shared_ptr<AdjustmentsDialogModel> model_;
    std::vector<DoubleSlider*> sliders_;
    std::vector<QLabel*> values_;
    QLabel* error_ = nullptr;
    ScopedSubscription errorChanged_;
    ScopedSubscription valuesChanged_;
};

}  // namespace zamo
