#include "shell/ai/AiChatPanelViewModel.h"

#include <algorithm>

#include "ai/AiExecutor.h"
#include "ai/AiFailure.h"
#include "ai/AiTools.h"
#include "ai/AssistantTurn.h"
#include "ai/HttpClient.h"
#include "ai/OpenAiCompatProvider.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/settings/AiSettingsStorage.h"

namespace zamo {
namespace {

std::string SystemPromptFor(const std::shared_ptr<EngineService>& engine) {
    return AiTools::SystemPrompt(engine ? engine->CanvasWidth() : 800, engine ? engine->CanvasHeight() : 600, "");
}

bool IsBlank(std::string_view text) { return IsNullOrWhiteSpace(text); }

}  // namespace

AiChatPanelViewModel::AiChatPanelViewModel(ActiveDocumentSource activeDocument, IUiDispatcher* ui)
    : activeDocument_(std::move(activeDocument)),
      ui_(ui),
      session_(SystemPromptFor(activeDocument_ ? activeDocument_() : nullptr)),
      tools_(std::make_shared<const std::vector<JsonDocument>>(AiTools::CanvasTools())),
      refresh_([this] { return RefreshModelsAsync(); }),
      send_([this] { return SendAsync(); }, [this] { return CanSend(); }),
      cancel_([this] { CancelSend(); }, [this] { return IsBusy(); }),
      clear_([this] { Clear(); }),
      openPixel_([this] { OpenAiPixelPanel(); }),
      copy_([this] { CopyTranscript(); }) {
    RestoreSettings();
}

AiChatPanelViewModel::~AiChatPanelViewModel() {
    *alive_ = false;
    if (sendStop_) sendStop_->request_stop();
}

bool AiChatPanelViewModel::CanSend() const { return !IsBusy() && !IsBlank(Input()); }

void AiChatPanelViewModel::OnCanSendChanged() {
    OnPropertyChanged("CanSend");
    send_.NotifyCanExecuteChanged();
    cancel_.NotifyCanExecuteChanged();
}

void AiChatPanelViewModel::AddMessage(std::string role, std::string content) {
    messages_.push_back({std::move(role), std::move(content)});
    OnPropertyChanged("Messages");
}

void AiChatPanelViewModel::RestoreSettings() {
    const SettingsData stored = AiSettingsStorage::Load();
    if (stored.AiChatModel && !IsBlank(*stored.AiChatModel)) SelectedModel_ = *stored.AiChatModel;
    if (stored.AiChatBaseUrl && !IsBlank(*stored.AiChatBaseUrl)) BaseUrl_ = *stored.AiChatBaseUrl;
}

void AiChatPanelViewModel::SaveSettings() const {
    SettingsData data = AiSettingsStorage::Load();
    data.AiChatModel = SelectedModel();
    data.AiChatBaseUrl = BaseUrl();
    AiSettingsStorage::Save(data);
}

std::string AiChatPanelViewModel::EffectiveBaseUrl() const {
    const std::string& provider = SelectedProvider();
    if (provider.starts_with("Ollama")) return IsBlank(BaseUrl()) ? std::string(LocalOllamaUrl) : BaseUrl();
    if (provider.starts_with("LM Studio")) return IsBlank(BaseUrl()) ? std::string(LocalLmStudioUrl) : BaseUrl();
    return BaseUrl();
}

std::shared_ptr<IAiProvider> AiChatPanelViewModel::BuildProvider() const {
    const std::string& provider = SelectedProvider();
    std::string key = ApiKey();
    if (IsBlank(key)) {
        if (provider.starts_with("Ollama")) key = OllamaPlaceholderKey;
        if (provider.starts_with("LM Studio")) key = LmStudioPlaceholderKey;
    }
    // The constructor checks the URL and refuses a key over plain http to
    // another computer.
    return std::make_shared<OpenAiCompatProvider>(OpenAiCompatProvider::ValidateBaseUrl(EffectiveBaseUrl()),
                                                  std::move(key), SelectedModel(), std::make_shared<HttpClient>());
}

Task<> AiChatPanelViewModel::RefreshModelsAsync() {
    if (IsFetchingModels() || !ui_) co_return;
    SetIsFetchingModels(true);
    const auto alive = alive_;
    const bool ollama = SelectedProvider().starts_with("Ollama");
    // Only pointers to the flow's own locals go into the worker lambdas:
    // GCC 12 destroys non-trivial captures of a lambda built inside a
    // co_await twice.
    const std::pair<std::string, std::string> endpoint(BaseUrl(), ApiKey());
    const auto* where = &endpoint;
    std::exception_ptr failure;
    std::vector<std::string> fetched;
    try {
        fetched = co_await RunInBackground(*ui_, [where, ollama] {
            return ollama ? OpenAiCompatProvider::FetchOllamaModels(where->first, nullptr, {})
                          : OpenAiCompatProvider::FetchOpenAiModels(where->first, where->second, nullptr, {});
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (failure) {
        SetStatusText("Model list could not be fetched: " + AiFailure::Describe(failure, EffectiveBaseUrl()));
    } else if (fetched.empty()) {
        SetStatusText("No models found on the server.");
    } else {
        std::string keep = SelectedModel();
        const size_t count = fetched.size();
        models_ = std::move(fetched);
        if (std::find(models_.begin(), models_.end(), keep) == models_.end()) {
            // A model the user typed stays selectable after the server's names.
            if (IsBlank(keep))
                keep = models_.front();
            else
                models_.push_back(keep);
        }
        OnPropertyChanged("Models");
        SetSelectedModel(keep);
        SetStatusText("Found " + std::to_string(count) + " model(s).");
    }
    SetIsFetchingModels(false);
}

Task<> AiChatPanelViewModel::SendAsync() {
    if (IsBusy() || IsBlank(Input()) || !ui_) co_return;
    const std::string text(Trim(Input()));
    SetInput(std::string());
    SetIsBusy(true);
    SetStatusText("AI is thinking...");
    SaveSettings();
    const auto alive = alive_;
    const std::stop_token token = sendStop_.emplace().get_token();
    const std::shared_ptr<EngineService> engine = activeDocument_ ? activeDocument_() : nullptr;
    // Every edit of the turn becomes one history entry.
    if (engine) engine->BeginAssistantTurn();
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        const std::shared_ptr<IAiProvider> keep = BuildProvider();
        // Pointers to the flow's locals only, as in RefreshModelsAsync.
        IAiProvider* provider = keep.get();
        const std::shared_ptr<const std::vector<JsonDocument>> toolList = tools_;
        const std::vector<JsonDocument>* tools = toolList.get();
        const std::stop_token* stop = &token;
        AddMessage("user", text);
        session_.PushUser(text);
        for (int32_t request = 0; request < MaxRequests; ++request) {
            const std::vector<AiMessage> messages = session_.Messages;
            const std::vector<AiMessage>* conversation = &messages;
            AiResponse reply = co_await RunInBackground(*ui_, [provider, conversation, tools, stop] {
                return provider->Complete(*conversation, *tools, *stop);
            });
            if (!*alive) co_return;
            if (token.stop_requested()) throw OperationCanceledError();
            if (reply.ToolCalls.empty()) {
                const std::string answer = reply.Content.value_or("");
                if (!IsBlank(answer)) {
                    AddMessage("assistant", answer);
                    session_.Messages.push_back(AiMessage::Assistant(answer));
                    session_.Trim();
                }
                break;
            }
            AiMessage call = AiMessage::Assistant(reply.Content.value_or(""));
            call.ToolCalls = reply.ToolCalls;
            session_.Messages.push_back(std::move(call));
            for (const ToolCall& toolCall : reply.ToolCalls) {
                std::string result = ValidateToolCall(toolCall, *tools);
                if (result.empty()) {
                    const AiActionRecord action = AiExecutor::Execute(toolCall);
                    result = engine ? engine->ApplyAssistantAction(action)
                                    : std::string("No document is open \xE2\x80\x94 open a document first.");
                }
                AddMessage("tool", result);
                session_.Messages.push_back(AiMessage::Tool(toolCall.Id, result));
            }
        }
        SetStatusText("Ready");
    } catch (const OperationCanceledError&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (engine) {
        // A cancelled send takes back what it had applied.
        const bool made = engine->EndAssistantTurn("AI Assistant");
        if (made && cancelled) engine->Undo();
    }
    if (cancelled) {
        SetStatusText("Cancelled.");
    } else if (failure) {
        const std::string sentence = AiFailure::Describe(failure, EffectiveBaseUrl());
        SetStatusText("Error: " + sentence);
        AddMessage("assistant", "\xE2\x9A\xA0 " + sentence);
    }
    sendStop_.reset();
    SetIsBusy(false);
}

void AiChatPanelViewModel::CancelSend() {
    if (IsBusy() && sendStop_) sendStop_->request_stop();
}

void AiChatPanelViewModel::Clear() {
    messages_.clear();
    OnPropertyChanged("Messages");
    session_.Clear();
    SetStatusText("Ready");
}

void AiChatPanelViewModel::OpenAiPixelPanel() {
    if (RequestOpenAiPixelPanel) RequestOpenAiPixelPanel();
}

void AiChatPanelViewModel::CopyTranscript() {
    std::string text;
    for (const ChatMessageItem& item : messages_) {
        if (!text.empty()) text += '\n';
        text += item.Role + ": " + item.Content;
    }
    if (text.empty()) return;
    if (!RequestCopyToClipboard) {
        SetStatusText("Clipboard unavailable.");
        return;
    }
    RequestCopyToClipboard(text);
    SetStatusText("Transcript copied.");
}

}  // namespace zamo
