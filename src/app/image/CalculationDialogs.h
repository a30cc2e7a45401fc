#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QDoubleSpinBox;

namespace zamo {

class ApplyImageDialogViewModel;
class ChannelOperationsViewModel;

// Image > Calculations: two sources (layer, channel, invert), the blend
// mode, opacity, scale and offset, and where the result goes; OK and Cancel.
class ChannelOperationsView : public EditorDialogView {
    Q_OBJECT
public:
    explicit ChannelOperationsView(std::shared_ptr<ChannelOperationsViewModel> viewModel, QWidget* parent = nullptr);
    ~ChannelOperationsView() override;

private:
    std::shared_ptr<ChannelOperationsViewModel> viewModel_;
};

// Image > Apply Image: the source layer and channel, the blend mode and
// opacity, invert and "limit to the selection" (only with a selection).
class ApplyImageView : public EditorDialogView {
    Q_OBJECT
public:
    explicit ApplyImageView(std::shared_ptr<ApplyImageDialogViewModel> viewModel, QWidget* parent = nullptr);
    ~ApplyImageView() override;

private:
    std::shared_ptr<ApplyImageDialogViewModel> viewModel_;
};

}  // namespace zamo
