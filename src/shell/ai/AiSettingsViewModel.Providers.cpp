/*
 * Asks the AI servers for their state and model lists and turns the answers into status texts,
 * lists and flags on the view model. A request copies its inputs into the coroutine's locals, runs
 * the blocking call through RunInBackground, then writes the results back. The view model may be
 * destroyed during a wait, so a copy of alive_ is checked after it, before any member is touched.
 * The provider test reuses the ComfyUI connection flow and finishes by announcing readiness again.
 */
#include <algorithm>

#include "ai/ComfyManager.h"
#include "ai/OpenAiCompatProvider.h"
#include "ai/VisionServices.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "shell/ai/AiFailureText.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {
namespace {

const char* StatusName(ComfyConnectionStatus status) {
    switch (status) {
        case ComfyConnectionStatus::Unknown: return "Unknown";
        case ComfyConnectionStatus::Ready: return "Ready";
        case ComfyConnectionStatus::Processing: return "Processing";
        case ComfyConnectionStatus::Starting: return "Starting";
        case ComfyConnectionStatus::Disconnected: return "Disconnected";
    }
    return "Unknown";
}

std::string Describe(const std::exception_ptr& failure, const std::string& endpoint) {
    return AiFailureText(failure, endpoint);
}

}  // namespace

// Replaces a model list and repairs the choice made from it. The selected argument is the backing
// field, not its setter, so a change has to be announced and saved here. With "b" selected, the
// list {"a", "c"} moves the choice to "a", while {"a", "b"} keeps "b" and saves nothing. An empty
// list leaves the selection alone.
void AiSettingsViewModel::RefillModels(std::vector<std::string>& list, std::string_view name,
                                       std::vector<std::string> models, std::string& selected,
                                       std::string_view selectedName) {
    list = std::move(models);
    OnPropertyChanged(name);
    if (!list.empty() && std::find(list.begin(), list.end(), selected) == list.end()) {
        selected = list.front();
        OnPropertyChanged(selectedName);
        SaveAiSettings();
    }
}

std::string AiSettingsViewModel::CurrentAiEndpoint() const {
    switch (SelectedInpaintMethod()) {
        case InpaintMethod::AiComfy: return ComfyUrl();
        case InpaintMethod::AiOpenAi: return OpenAiBaseUrl();
        case InpaintMethod::AiGemini: return endpoints_.GeminiApiRoot;
        case InpaintMethod::AiOllama: return OllamaUrl();
        default: return {};
    }
}

// Checks the server first and fetches its assets only when it reports Ready. Request failures end
// up in the status text, where TestAiProviderConnection reads them after awaiting this. The
// connecting flag is cleared on every way out except those where the view model is gone.
Task<> AiSettingsViewModel::ConnectComfyServer() {
    IUiDispatcher& ui = *Context().Ui();
    const auto alive = alive_;
    if (!comfy_) comfy_ = std::make_shared<ComfyManager>();
    // Only pointers to the flow's own locals go into the worker lambdas:
    // GCC 12 destroys non-trivial captures of a lambda built inside a
    // co_await twice.
    const std::shared_ptr<ComfyManager> keep = comfy_;
    // The worker gets this raw pointer, while keep holds the client through the wait even if the
    // view model and its comfy_ are destroyed meanwhile.
    ComfyManager* comfy = keep.get();
    // A copy, because the user may edit the address while the worker reads it, and the comparisons
    // below need the one that was asked.
    const std::string url = ComfyUrl();
    const std::string* where = &url;
    SetIsComfyConnecting(true);
    SetComfyStatusText("Connecting...");
    std::exception_ptr failure;
    // A reply for an address the user has since changed says nothing about
    // the new one, which already reads "Disconnected": it is dropped.
    bool stale = false;
    try {
        const ComfyConnectionStatus status =
            co_await RunInBackground(ui, [comfy, where] { return comfy->CheckStatus(*where); });
        if (!*alive) co_return;
        stale = ComfyUrl() != url;
        if (!stale && status != ComfyConnectionStatus::Ready) {
            SetComfyStatusText("Server offline or unreachable");
            SetIsComfyConnected(false);
        } else if (!stale) {
            ComfyAssets assets = co_await RunInBackground(ui, [comfy, where] { return comfy->FetchAssets(*where); });
            if (!*alive) co_return;
            // The address can change during this second wait too, so the first comparison does not
            // cover the assets.
            stale = ComfyUrl() != url;
            if (!stale) {
                // Stored before SetIsComfyConnected(true): IsAiProviderReady wants both the flag
                // and a non-empty list, so whatever reacts to the flag already finds the models.
                comfyModels_ = std::move(assets.Models);
                OnPropertyChanged("ComfyModels");
                comfyClips_ = std::move(assets.Clips);
                comfyOffersInpaint_ = assets.HasInpaintNodes;
                const auto& selected = SelectedComfyModel();
                // A selection the server still lists is kept; otherwise the first model takes its
                // place. With no models the selection stays as it is.
                if (!comfyModels_.empty() &&
                    (!selected || selected->empty() ||
                     std::find(comfyModels_.begin(), comfyModels_.end(), *selected) == comfyModels_.end()))
                    SetSelectedComfyModel(comfyModels_.front());
                SetIsComfyConnected(true);
                SetComfyStatusText("Connected (" + std::to_string(comfyModels_.size()) + " models)");
            }
        }
    } catch (const ArgumentError&) {
        if (!*alive) co_return;
        SetComfyStatusText("Invalid URL (must start with http:// or https://)");
        SetIsComfyConnected(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    // An error from an address the user has since left is dropped like a late reply, but the
    // connecting flag below is still cleared.
    if (failure && ComfyUrl() == url) {
        SetComfyStatusText("Error: " + Describe(failure, url));
        SetIsComfyConnected(false);
    }
    SetIsComfyConnecting(false);
}

// A blank key is turned away before the busy flag is set, so that early return has nothing to
// undo. An empty answer leaves the present list and selection in place.
Task<> AiSettingsViewModel::FetchGeminiModels() {
    if (IsNullOrWhiteSpace(GeminiApiKey())) {
        const std::string text = I18n::Get("Code.Status.PleaseEnterYourGeminiAPIKeyFirst");
        ShowServerError(text);
        SetStatusMessage(text);
        co_return;
    }
    IUiDispatcher& ui = *Context().Ui();
    const auto alive = alive_;
    if (!http_) http_ = std::make_shared<HttpClient>();
    SetIsListingGeminiModels(true);
    ShowServerError(std::nullopt);
    SetStatusMessage("Listing Gemini models...");
    // The service and the key copy live in the coroutine frame, which stays suspended until the
    // worker is done, so the pointers to them hold that long.
    const GeminiVisionService gemini(http_, endpoints_.GeminiApiRoot);
    const std::string key = GeminiApiKey();
    const GeminiVisionService* service = &gemini;
    const std::string* keyText = &key;
    std::optional<std::string> failure;
    try {
        auto models = co_await RunInBackground(ui, [service, keyText] { return service->ListModels(*keyText); });
        if (!*alive) co_return;
        if (!models.empty()) {
            const size_t count = models.size();
            RefillModels(geminiModels_, "GeminiModels", std::move(models), GeminiModel_, "GeminiModel");
            SetStatusMessage(I18n::T("Code.Status.01ModelSListed", "Gemini", count));
        }
    } catch (const std::exception& e) {
        // An error text may quote the request, key included, so keys are masked before it reaches
        // the error display and the status line.
        failure = RedactKeys(e.what());
    }
    if (!*alive) co_return;
    if (failure) {
        ShowServerError(*failure);
        SetStatusMessage(I18n::T("Code.Status.0Error1", "Gemini", *failure));
    }
    SetIsListingGeminiModels(false);
}

// Follows the same steps as FetchGeminiModels, but sends the request even when the key is blank
// and words a failure with the address that was asked.
Task<> AiSettingsViewModel::FetchOpenAiModels() {
    IUiDispatcher& ui = *Context().Ui();
    const auto alive = alive_;
    if (!http_) http_ = std::make_shared<HttpClient>();
    SetIsListingOpenAiModels(true);
    ShowServerError(std::nullopt);
    SetStatusMessage("Listing OpenAI models...");
    const OpenAiVisionService openAi(http_);
    const std::string url = OpenAiBaseUrl(), key = OpenAiApiKey();
    const OpenAiVisionService* service = &openAi;
    const std::string *urlText = &url, *keyText = &key;
    std::exception_ptr failure;
    try {
        auto models = co_await RunInBackground(
            ui, [service, urlText, keyText] { return service->ListModels(*urlText, *keyText); });
        if (!*alive) co_return;
        if (!models.empty()) {
            const size_t count = models.size();
            RefillModels(openAiModels_, "OpenAiModels", std::move(models), OpenAiModel_, "OpenAiModel");
            SetStatusMessage(I18n::T("Code.Status.01ModelSListed", "OpenAI", count));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (failure) {
        const std::string text = RedactKeys(Describe(failure, url));
        ShowServerError(text);
        SetStatusMessage(I18n::T("Code.Status.0Error1", "OpenAI", text));
    }
    SetIsListingOpenAiModels(false);
}

// Only the ComfyUI and Ollama branches contact a server; for OpenAI and Gemini the test is just
// whether a key is present.
Task<> AiSettingsViewModel::TestAiProviderConnection() {
    IUiDispatcher& ui = *Context().Ui();
    const auto alive = alive_;
    SetAiProviderStatusText("Testing\u2026");
    std::exception_ptr failure;
    try {
        switch (SelectedInpaintMethod()) {
            case InpaintMethod::AiComfy:
                // ConnectComfyServer catches request failures itself, so the outcome, good or bad,
                // is taken from its status text and not from the catch below.
                co_await ConnectComfyServer();
                if (!*alive) co_return;
                SetAiProviderStatusText(ComfyStatusText());
                break;
            case InpaintMethod::AiOpenAi:
                SetAiProviderStatusText(IsNullOrWhiteSpace(OpenAiApiKey())
                                            ? "No OpenAI API key set."
                                            : "OpenAI key is set for " + OpenAiBaseUrl() + ". AI tools are enabled.");
                break;
            case InpaintMethod::AiGemini:
                SetAiProviderStatusText(IsNullOrWhiteSpace(GeminiApiKey())
                                            ? "No Gemini API key set."
                                            : "Gemini key is set. AI tools are enabled.");
                break;
            case InpaintMethod::AiOllama: {
                if (!http_) http_ = std::make_shared<HttpClient>();
                const std::shared_ptr<const HttpClient> keep = http_;
                const HttpClient* http = keep.get();
                const std::string url = OllamaUrl(), model = OllamaVisionModel();
                const std::string* urlText = &url;
                const auto models = co_await RunInBackground(ui, [http, urlText] {
                    // Catching on the worker turns a failed fetch into an empty list, which is
                    // reported below as no response.
                    try {
                        return OpenAiCompatProvider::FetchOllamaModels(*urlText, http, {});
                    } catch (const std::exception&) {
                        return std::vector<std::string>();
                    }
                });
                if (!*alive) co_return;
                const bool installed = std::any_of(models.begin(), models.end(),
                                                   [&](const std::string& m) { return EqualsIgnoreCase(m, model); });
                if (models.empty())
                    SetAiProviderStatusText("No response from " + url + ". Start the server with 'ollama serve'.");
                else if (installed)
                    SetAiProviderStatusText("Connected. '" + model + "' is available. AI tools are enabled.");
                else
                    SetAiProviderStatusText("Connected, but '" + model + "' is not installed. Run 'ollama pull " +
                                            model + "'.");
                // True only when the configured model is installed, not merely when the server
                // answers, so IsAiProviderReady stays false until a test finds the model.
                SetOllamaReachable(installed);
                break;
            }
            default: SetAiProviderStatusText("This method runs locally and needs no provider."); break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (failure) {
        SetOllamaReachable(false);
        SetAiProviderStatusText("Test failed: " + Describe(failure, CurrentAiEndpoint()));
    }
    // Readiness is computed from other fields and has no setter to announce it, so it is raised
    // here after success and failure alike.
    RefreshAiProviderReadiness();
}

// The status text is a member, so it is read only if the view model outlived the test; otherwise
// the caller gets an empty string.
Task<std::string> AiSettingsViewModel::TestAiProviderConnectionReport() {
    const auto alive = alive_;
    co_await TestAiProviderConnection();
    co_return *alive ? AiProviderStatusText() : std::string();
}

Task<> AiSettingsViewModel::VisionAnalytics() {
    IUiDispatcher& ui = *Context().Ui();
    const auto alive = alive_;
    if (!comfy_) comfy_ = std::make_shared<ComfyManager>();
    // The configured Ollama server, not a fixed local one.
    comfy_->ConfigureOllama(OllamaUrl(), OllamaVisionModel());
    const std::shared_ptr<ComfyManager> keep = comfy_;
    ComfyManager* comfy = keep.get();
    const std::string comfyUrl = endpoints_.LocalComfyUrl;
    const std::string* where = &comfyUrl;
    // Carries all three answers back from one background call, so the worker writes nothing into
    // the view model.
    struct Overview {
        ComfyConnectionStatus Status;
        size_t Models;
        std::optional<std::string> Vision;
    };
    const Overview overview = co_await RunInBackground(ui, [comfy, where] {
        const ComfyConnectionStatus status = comfy->CheckStatus(*where);
        return Overview{status, comfy->OllamaListModels().size(), comfy->DetectVisionModel()};
    });
    if (!*alive) co_return;
    SetStatusMessage(overview.Vision ? I18n::T("Code.Status.VisionComfyUI0Ollama1ModelSVision2",
                                               StatusName(overview.Status), overview.Models, *overview.Vision)
                                     : I18n::T("Code.Status.VisionComfyUI0Ollama1ModelSNoVisionModel",
                                               StatusName(overview.Status), overview.Models));
}

}  // namespace zamo
