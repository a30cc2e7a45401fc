#pragma once

#include <QWidget>

namespace zamo {

class AiChatPanelViewModel;

// The assistant's dock panel: a ComfyUI tab that opens the pixel operations
// dialog and a chat tab with the provider, model, endpoint and key fields,
// the transcript, the input and its buttons, and the status line.
class AiChatPanel final : public QWidget {
    Q_OBJECT
public:
    explicit AiChatPanel(AiChatPanelViewModel& viewModel, QWidget* parent = nullptr);
    ~AiChatPanel() override;

    void ShowComfyTab();
    void ShowChatTab();

private:
    void RebuildTranscript();

    AiChatPanelViewModel& viewModel_;
    QWidget* comfyTab_ = nullptr;
    QWidget* chatTab_ = nullptr;
    QWidget* transcript_ = nullptr;
};

}  // namespace zamo
