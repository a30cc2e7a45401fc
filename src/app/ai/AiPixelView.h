#pragma once

#include <memory>

#include "app/mvvm/EditorDialogView.h"

namespace zamo {

class AiPixelPanelViewModel;

// The AI pixel operations dialog's body: the ComfyUI server, its model,
// text encoder and VAE, the prompts and denoise, and the fill buttons with a
// Cancel for the running fill.
class AiPixelView final : public EditorDialogView {
    Q_OBJECT
public:
    explicit AiPixelView(std::shared_ptr<AiPixelPanelViewModel> viewModel, QWidget* parent = nullptr);
    ~AiPixelView() override;

    AiPixelPanelViewModel& ViewModel() const { return *viewModel_; }

private:
    std::shared_ptr<AiPixelPanelViewModel> viewModel_;
};

}  // namespace zamo
