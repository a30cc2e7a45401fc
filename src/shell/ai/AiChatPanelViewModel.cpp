/*
 * Runs the assistant's chat: a send posts the conversation to the provider on a worker thread,
 * carries out the tool calls in the reply on the active document, and asks again until an answer
 * comes without calls or MaxRequests is reached. Two records grow side by side: messages_ is what
 * the user sees, session_ is what the model gets. IsBusy admits one send at a time, sendStop_
 * carries its cancellation, and alive_ tells a resumed flow whether the panel still exists.
 */
#include "shell/ai/AiChatPanelViewModel.h"

#include <algorithm>

#include "ai/AiExecutor.h"
#include "ai/AiTools.h"
#include "ai/AssistantTurn.h"
#include "ai/HttpClient.h"
#include "ai/OpenAiCompatProvider.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "shell/ai/AiFailureText.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"
#include "shell/settings/AiSettingsStorage.h"

namespace zamo {
namespace {

// Without a document the prompt describes a canvas of 800 by 600.
std::string SystemPromptFor(const std::shared_ptr<EngineService>& engine) {
    return AiTools::SystemPrompt(engine ? engine->CanvasWidth() : 800, engine ? engine->CanvasHeight() : 600, "");
}

bool IsBlank(std::string_view text) { return IsNullOrWhiteSpace(text); }

}  // namespace

// The session's initializer calls activeDocument_, so that member has to stay declared before
// session_ in the class.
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
    // Asks a running send to stop; its flow then finds alive_ false and returns without using the
    // members.
    if (sendStop_) sendStop_->request_stop();
}

bool AiChatPanelViewModel::CanSend() const { return !IsBusy() && !IsBlank(Input()); }

void AiChatPanelViewModel::OnCanSendChanged() {
    OnPropertyChanged("CanSend");
    send_.NotifyCanExecuteChanged();
    cancel_.NotifyCanExecuteChanged();
}

// Adds to the visible transcript only. What the model should see as well is pushed to session_
// separately.
void AiChatPanelViewModel::AddMessage(std::string role, std::string content) {
    messages_.push_back({std::move(role), std::move(content)});
    OnPropertyChanged("Messages");
}

// Writes the fields directly and not through the setters, because a change of provider through its
// setter saves the settings again. Blank stored values keep the defaults. The API key is not among
// the stored values.
void AiChatPanelViewModel::RestoreSettings() {
    const SettingsData stored = AiSettingsStorage::Load();
    if (stored.AiChatModel && !IsBlank(*stored.AiChatModel)) SelectedModel_ = *stored.AiChatModel;
    if (stored.AiChatBaseUrl && !IsBlank(*stored.AiChatBaseUrl)) BaseUrl_ = *stored.AiChatBaseUrl;
    // Only a provider the panel offers; a hand-edited name keeps the default.
    if (stored.AiChatProvider &&
        std::find(Providers.begin(), Providers.end(), *stored.AiChatProvider) != Providers.end())
        SelectedProvider_ = *stored.AiChatProvider;
}

void AiChatPanelViewModel::SaveSettings() const {
    // Loads the stored settings first and replaces three values, so that the other AI settings in
    // the same store survive the save.
    SettingsData data = AiSettingsStorage::Load();
    data.AiChatModel = SelectedModel();
    data.AiChatBaseUrl = BaseUrl();
    data.AiChatProvider = SelectedProvider();
    AiSettingsStorage::Save(data);
}

// Tells the local providers apart by the start of their names. The compatible provider has no
// default address, so a cleared field stays empty and goes to ValidateBaseUrl as it is.
std::string AiChatPanelViewModel::EffectiveBaseUrl() const {
    const std::string& provider = SelectedProvider();
    if (provider.starts_with("Ollama")) return IsBlank(BaseUrl()) ? std::string(LocalOllamaUrl) : BaseUrl();
    if (provider.starts_with("LM Studio")) return IsBlank(BaseUrl()) ? std::string(LocalLmStudioUrl) : BaseUrl();
    return BaseUrl();
}

std::shared_ptr<IAiProvider> AiChatPanelViewModel::BuildProvider() const {
    const std::string& provider = SelectedProvider();
    std::string key = ApiKey();
    // A key the user typed is kept for the local servers too; only a blank one is replaced by the
    // placeholder.
    if (IsBlank(key)) {
        if (provider.starts_with("Ollama")) key = OllamaPlaceholderKey;
        if (provider.starts_with("LM Studio")) key = LmStudioPlaceholderKey;
    }
    // The constructor checks the URL and refuses a key over plain http to
    // another computer.
    return std::make_shared<OpenAiCompatProvider>(OpenAiCompatProvider::ValidateBaseUrl(EffectiveBaseUrl()),
                                                  std::move(key), SelectedModel(),
                                                  std::make_shared<HttpClient>(HttpClientOptions{RequestTimeout}));
}

// Fetches the model names on a worker thread. It has a flag of its own, IsFetchingModels, so a
// fetch and a send do not block each other.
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
        SetStatusText(I18n::T("Code.Status.ModelListCouldNotBeFetched0", AiFailureText(failure, EffectiveBaseUrl())));
    } else if (fetched.empty()) {
        SetStatusText(I18n::T("Code.Status.NoModelsFoundOnTheServer"));
    } else {
        std::string keep = SelectedModel();
        // Counted before the typed model is added: with two names from the server and a third one
        // typed, the list shows three and the status says two.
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
        SetStatusText(I18n::T("Code.Status.Found0ModelS", std::to_string(count)));
    }
    SetIsFetchingModels(false);
}

Task<> AiChatPanelViewModel::SendAsync() {
    if (IsBusy() || IsBlank(Input()) || !ui_) co_return;
    const std::string text(Trim(Input()));
    // The text was copied above, so the field can be emptied at once and the user can type the
    // next message during the send.
    SetInput(std::string());
    SetIsBusy(true);
    SetStatusText(I18n::T("Code.Status.AIIsThinking"));
    SaveSettings();
    const auto alive = alive_;
    // A new stop source for each send: a stop asked of an earlier one does not reach this one.
    const std::stop_token token = sendStop_.emplace().get_token();
    const std::shared_ptr<EngineService> engine = activeDocument_ ? activeDocument_() : nullptr;
    // The turn's own actions become its history entry; the user's edits
    // while the model thinks stay their own.
    if (engine) engine->BeginAssistantTurn();
    std::exception_ptr failure;
    bool cancelled = false;
    // Stays false when BuildProvider throws, for example over a refused URL; the failure branch
    // below then gives the text back to the input field.
    bool sent = false;
    try {
        // The shared pointer stays in this flow while the worker uses the raw one, so the provider
        // outlives each request.
        const std::shared_ptr<IAiProvider> keep = BuildProvider();
        // Pointers to the flow's locals only, as in RefreshModelsAsync.
        IAiProvider* provider = keep.get();
        const std::shared_ptr<const std::vector<JsonDocument>> toolList = tools_;
        const std::vector<JsonDocument>* tools = toolList.get();
        const std::stop_token* stop = &token;
        AddMessage("user", text);
        session_.PushUser(text);
        sent = true;
        // Each round is one request. The limit of 8 ends a turn in which the model keeps asking
        // for tools.
        for (int32_t request = 0; request < MaxRequests; ++request) {
            // The worker reads a copy, because Clear stays available during a send and may empty
            // the session on the UI thread.
            const std::vector<AiMessage> messages = session_.Messages;
            const std::vector<AiMessage>* conversation = &messages;
            AiResponse reply = co_await RunInBackground(*ui_, [provider, conversation, tools, stop] {
                return provider->Complete(*conversation, *tools, *stop);
            });
            if (!*alive) co_return;
            // Checked before the reply is recorded, so a cancelled reply runs no tools and leaves
            // no unanswered calls in the session.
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
            // The message with the calls goes in before their results: the chat protocol expects
            // each tool result to follow the call whose id it carries.
            session_.Messages.push_back(std::move(call));
            for (const ToolCall& toolCall : reply.ToolCalls) {
                // An empty text means the call is valid. Otherwise the text itself becomes the
                // tool result, so the model learns what was wrong and can correct the call in the
                // next round.
                std::string result = ValidateToolCall(toolCall, *tools);
                if (result.empty()) {
                    const AiActionRecord action = AiExecutor::Execute(toolCall);
                    // Asked anew for each call, since the document can be closed while the model
                    // thinks; the shared pointer keeps the engine alive but does not keep the
                    // document open.
                    const bool open = engine && (!IsDocumentOpen || IsDocumentOpen(*engine));
                    result = open ? engine->ApplyAssistantAction(action)
                                  : std::string("No document is open \xE2\x80\x94 open a document first.");
                }
                // The transcript reports our own actions in the user's
                // language; the model reads them in English.
                AddMessage("tool", I18n::Text(result));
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
    // A cancelled send takes back what it had applied, unless the user
    // edited since.
    bool keptBesideUserEdits = false;
    // Closes the turn opened by BeginAssistantTurn. Only a cancellation tries to take the edits
    // back; after any other failure the edits made so far stay and are closed as one turn.
    if (engine && cancelled)
        keptBesideUserEdits = !engine->CancelAssistantTurn();
    else if (engine)
        engine->EndAssistantTurn();
    if (keptBesideUserEdits) {
        SetStatusText(I18nService::Instance().GetString("Code.Ai.ChatCancelledChangesKept"));
    } else if (cancelled) {
        SetStatusText(I18n::T("Code.Status.Cancelled"));
    } else if (failure) {
        // A message that never left (no usable endpoint) goes back into the
        // box, unless the user has typed anew, so it can be sent once the
        // endpoint is put right.
        if (!sent && IsBlank(Input())) SetInput(text);
        const std::string sentence = AiFailureText(failure, EffectiveBaseUrl());
        SetStatusText(I18n::T("Code.Status.Error0", sentence));
        // The warning goes into the transcript only, so later requests do not carry it to the
        // model.
        AddMessage("assistant", "\xE2\x9A\xA0 " + sentence);
    }
    sendStop_.reset();
    // Clearing the flag wakes the send command again, so it comes last, after the stop source is
    // gone.
    SetIsBusy(false);
}

void AiChatPanelViewModel::CancelSend() {
    if (IsBusy() && sendStop_) sendStop_->request_stop();
}

// Empties both records together, so the model does not remember lines the user no longer sees.
void AiChatPanelViewModel::Clear() {
    messages_.clear();
    OnPropertyChanged("Messages");
    session_.Clear();
    SetStatusText("Ready");
}

void AiChatPanelViewModel::OpenAiPixelPanel() {
    if (RequestOpenAiPixelPanel) RequestOpenAiPixelPanel();
}

// Joins the lines as "role: content" with a newline between them, such as "user: hi" followed by
// "assistant: hello". An empty transcript leaves the clipboard and the status as they were.
void AiChatPanelViewModel::CopyTranscript() {
    std::string text;
    for (const ChatMessageItem& item : messages_) {
        if (!text.empty()) text += '\n';
        text += item.Role + ": " + item.Content;
    }
    if (text.empty()) return;
    if (!RequestCopyToClipboard) {
        SetStatusText(I18n::T("Code.Status.ClipboardUnavailable"));
        return;
    }
    RequestCopyToClipboard(text);
    SetStatusText(I18n::T("Code.Status.TranscriptCopied"));
}

}  // namespace zamo
