#pragma once

// The assistant's chat: the visible transcript, the conversation sent to an
// OpenAI-compatible chat endpoint, the endpoint settings, and the tool loop
// in which the model's function calls edit the active document.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ChatSession.h"
#include "ai/HttpClient.h"
#include "core/Json.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class EngineService;
class IAiProvider;
class IUiDispatcher;

// One line of the visible transcript.
struct ChatMessageItem {
    std::string Role;  // "user", "assistant" or "tool"
    std::string Content;
    friend bool operator==(const ChatMessageItem&, const ChatMessageItem&) = default;
};

#define ZAMO_AI_CHAT_PROPERTIES(P)                                                      \
    P(bool, IsFetchingModels, false, NoHook, NoAction)                                  \
    P(bool, IsBusy, false, NoHook, OnCanSendChanged)                                    \
    P(std::string, Input, std::string(), NoHook, OnCanSendChanged)                      \
    P(std::string, SelectedProvider, std::string(OllamaProvider), NoHook, SaveSettings) \
    P(std::string, SelectedModel, std::string("qwen2.5:7b"), NoHook, NoAction)          \
    P(std::string, BaseUrl, std::string(LocalOllamaUrl), NoHook, NoAction)              \
    P(std::string, ApiKey, std::string(OllamaPlaceholderKey), NoHook, NoAction)         \
    P(std::string, StatusText, std::string("Ready"), NoHook, NoAction)

class AiChatPanelViewModel : public ObservableObject {
public:
    static constexpr std::string_view OllamaProvider = "Ollama (Local)";
    static constexpr std::string_view LmStudioProvider = "LM Studio (Local)";
    static constexpr std::string_view CompatibleProvider = "OpenAI Compatible";
    static constexpr std::string_view LocalOllamaUrl = "http://localhost:11434";
    static constexpr std::string_view LocalLmStudioUrl = "http://localhost:1234";
    // Plain words the local servers ignore in place of a key.
    static constexpr std::string_view OllamaPlaceholderKey = "ollama";
    static constexpr std::string_view LmStudioPlaceholderKey = "lm-studio";
    static constexpr int32_t MaxRequests = 8;

    using ActiveDocumentSource = std::function<std::shared_ptr<EngineService>()>;

    // Restores the chat provider, model and endpoint from the AI settings
    // (a choice of provider is saved at once, the rest at each send); the system
    // prompt is sized by the document active now.
    AiChatPanelViewModel(ActiveDocumentSource activeDocument, IUiDispatcher* ui);
    ~AiChatPanelViewModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_AI_CHAT_PROPERTIES)

public:
    static constexpr std::array<std::string_view, 3> Providers{OllamaProvider, LmStudioProvider, CompatibleProvider};
    const std::vector<ChatMessageItem>& Messages() const { return messages_; }
    const std::vector<std::string>& Models() const { return models_; }
    const ChatSession& Session() const { return session_; }
    bool CanSend() const;
    // The endpoint a send uses: the local server's for a cleared field of a
    // local provider, else the field.
    std::string EffectiveBaseUrl() const;

    Task<> RefreshModelsAsync();
    // One user message through the tool loop; the turn's edits become one
    // history entry. A cancelled send takes its edits back.
    Task<> SendAsync();
    void CancelSend();
    void Clear();
    void OpenAiPixelPanel();
    void CopyTranscript();

    // How long a chat request waits for the server's answer.
    std::chrono::milliseconds RequestTimeout = HttpClientOptions{}.Timeout;

    // Whether a document is still open: the calls of a turn whose document
    // was closed meanwhile are told there is none. Unset, every one is.
    std::function<bool(const EngineService&)> IsDocumentOpen;
    std::function<void()> RequestOpenAiPixelPanel;
    std::function<void(const std::string&)> RequestCopyToClipboard;

    AsyncRelayCommand<>& RefreshModelsCommand() { return refresh_; }
    AsyncRelayCommand<>& SendCommand() { return send_; }
    RelayCommand<>& CancelSendCommand() { return cancel_; }
    RelayCommand<>& ClearCommand() { return clear_; }
    RelayCommand<>& OpenAiPixelPanelCommand() { return openPixel_; }
    RelayCommand<>& CopyTranscriptCommand() { return copy_; }

private:
    void OnCanSendChanged();
    void AddMessage(std::string role, std::string content);
    void RestoreSettings();
    void SaveSettings() const;
    std::shared_ptr<IAiProvider> BuildProvider() const;

    ActiveDocumentSource activeDocument_;
    IUiDispatcher* ui_;
    ChatSession session_;
    std::shared_ptr<const std::vector<JsonDocument>> tools_;
    std::vector<ChatMessageItem> messages_;
    std::vector<std::string> models_;
    std::optional<std::stop_source> sendStop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    AsyncRelayCommand<> refresh_;
    AsyncRelayCommand<> send_;
    RelayCommand<> cancel_;
    RelayCommand<> clear_;
    RelayCommand<> openPixel_;
    RelayCommand<> copy_;
};

}  // namespace zamo
