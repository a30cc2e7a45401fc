#pragma once

// The AI commands of the menus, keys and command search: the chat panel, the
// pixel operations dialog, generative fill on the selection and the
// selection analysis by an Ollama vision model. Long runs go through the
// editor's cancellable busy state.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class AiChatPanelViewModel;
class AiSettingsViewModel;
class IAiBusy;

#define ZAMO_AI_ASSISTANT_COMMANDS(C)                                                    \
    C(RelayCommand<>, OpenAiPixelPanelCommand, OpenAiPixelPanel, nullptr)                \
    C(RelayCommand<>, OpenAiSmartPatchCommand, OpenAiSmartPatch, nullptr)                \
    C(RelayCommand<>, OpenAiChatPanelCommand, OpenAiChatPanel, nullptr)                  \
    C(AsyncRelayCommand<>, ExecuteGenerativeFillCommand, ExecuteGenerativeFill, nullptr) \
    C(AsyncRelayCommand<>, AnalyzeSelectionWithOllamaCommand, AnalyzeSelectionWithOllama, nullptr)

class AiAssistantViewModel final : public FeatureViewModel {
public:
    // It asks the editor for the AI busy state, the AI settings for the
    // providers and the dock for the chat panel.
    explicit AiAssistantViewModel(EditorContext& context);
    ~AiAssistantViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_AI_ASSISTANT_COMMANDS, AiAssistantViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The one chat of the application, made on first use.
    AiChatPanelViewModel& Chat();
    // Shows the pixel operations dialog for the active document.
    void OpenAiPixelPanel() { ShowPixelPanel(); }
    // The retouch menu's entry to the same dialog.
    void OpenAiSmartPatch() { ShowPixelPanel(); }
    void OpenAiChatPanel();
    // Fills the selection of the active layer by the chosen fill method, as
    // one history entry; a cancelled run changes nothing.
    Task<> ExecuteGenerativeFill();
    // Fills the fill prompts from what a vision model sees in the selection.
    Task<> AnalyzeSelectionWithOllama();
    // "Fill method in use: " and the method's name, with where to change it.
    std::string FillMethodHint() const;

private:
    Task<> ShowPixelPanel();
    // The status line, the error banner and a notice titled "Generative Fill".
    void ReportGenerativeFillBlocked(const std::string& message);
    // The notice alone, when the editor has a dialog host.
    void ShowCenteredNotice(const std::string& message);

    AiSettingsViewModel& Settings() const;
    IAiBusy& Busy() const;
    std::unique_ptr<AiChatPanelViewModel> chat_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zamo
