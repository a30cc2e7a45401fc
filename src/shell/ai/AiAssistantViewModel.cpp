/*
 * Connects the AI commands to the editor: it opens the chat and pixel dialogs and runs generative
 * fill and selection analysis on the active document. Both runs follow one path: check document,
 * selection and busy state, call BeginAiBusy for a stop token, await the AI service, report to the
 * status line, then call EndAiBusy. Services are looked up in the editor context when needed.
 * After an await, the shared alive_ flag tells whether this object still exists.
 */
#include "shell/ai/AiAssistantViewModel.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "shell/ai/AiChatPanelViewModel.h"
#include "shell/ai/AiPixelPanelViewModel.h"
#include "shell/ai/AiSettingsViewModel.h"
#include "shell/dock/IPanelDock.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/IAiBusy.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER AiAssistantViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_AI_ASSISTANT_COMMANDS)
#undef ZAMO_COMMAND_OWNER

AiAssistantViewModel::AiAssistantViewModel(EditorContext& context) : FeatureViewModel(context) {}

// Flows still waiting hold their own copy of the flag, so they see false on resuming and leave
// without touching this object.
AiAssistantViewModel::~AiAssistantViewModel() { *alive_ = false; }

void AiAssistantViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

AiSettingsViewModel& AiAssistantViewModel::Settings() const { return Context().Get<AiSettingsViewModel>(); }

IAiBusy& AiAssistantViewModel::Busy() const { return Context().Get<IAiBusy>(); }

AiChatPanelViewModel& AiAssistantViewModel::Chat() {
    if (!chat_) {
        // The document is passed as a callback, so each send works on the one active at that
        // moment and not on the one active when the chat was made.
        chat_ = std::make_unique<AiChatPanelViewModel>([this] { return Context().ActiveDocument(); }, Context().Ui());
        chat_->RequestOpenAiPixelPanel = [this] { OpenAiPixelPanel(); };
        chat_->IsDocumentOpen = [this](const EngineService& engine) {
            const EngineManager* engines = Context().Engines();
            // Documents are matched by address. Without an engine manager nothing can be looked
            // up, and the document counts as open.
            return !engines || std::any_of(engines->Documents().begin(), engines->Documents().end(),
                                           [&engine](const auto& open) { return open.get() == &engine; });
        };
    }
    return *chat_;
}

Task<> AiAssistantViewModel::ShowPixelPanel() {
    IApplicationDialogHost* dialogs = Context().DialogHost();
    if (!dialogs) co_return;
    auto model =
        std::make_shared<AiPixelPanelViewModel>(Settings().AiPixel(), Context().ActiveDocument(), Context().Ui());
    // The plugin list is filled before the model is handed to the dialog, which then has it from
    // the start.
    model->RefreshAiPlugins();
    co_await dialogs->ShowAiPixelPanel(std::move(model));
}

void AiAssistantViewModel::OpenAiChatPanel() {
    // Called only for its side effect: the chat model exists before the dock shows its panel.
    Chat();
    // The dock's chat panel, shown and brought to the front.
    if (IPanelDock* dock = Context().Find<IPanelDock>()) {
        // TogglePanel would hide a panel that is already showing, hence the check.
        if (!dock->IsPanelVisible("AiChat")) dock->TogglePanel("AiChat");
        dock->ActivatePanel("AiChat");
    }
}

std::string AiAssistantViewModel::FillMethodHint() const {
    // A stored index outside the table is pulled to the nearest end: with three names, 7 becomes 2
    // and -1 becomes 0.
    const int32_t last = static_cast<int32_t>(InpaintMethodNames.size()) - 1;
    const int32_t index = std::clamp(Settings().SelectedInpaintMethodIndex(), 0, last);
    return I18n::T("Ui.FillMethodInUse0", I18n::Text(InpaintMethodNames[static_cast<size_t>(index)]));
}

void AiAssistantViewModel::ShowCenteredNotice(const std::string& message) {
    IApplicationDialogHost* dialogs = Context().DialogHost();
    if (!dialogs) return;
    // Started, not awaited: the fill's flow goes on while the notice shows.
    [](IApplicationDialogHost* host, std::string title, std::string text) -> Task<> {
        // Host, title and text are parameters and not captures: the coroutine keeps its
        // parameters, while the temporary lambda and its captures would be gone after the first
        // suspension.
        try {
            co_await host->ShowCenteredNotice(std::move(title), std::move(text));
        } catch (const std::exception&) {
            // A notice that cannot be shown leaves the status line and the
            // error banner, which already say the same.
        }
    }(dialogs, I18n::T("Ui.GenerativeFill"), message);
}

void AiAssistantViewModel::ReportGenerativeFillBlocked(const std::string& message) {
    SetStatusMessage(message);
    Busy().SetServerError(message);
    ShowCenteredNotice(message);
}

Task<> AiAssistantViewModel::ExecuteGenerativeFill() {
    if (Busy().IsAiBusy()) co_return;
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) {
        ReportGenerativeFillBlocked(I18n::T("Ui.OpenAnImageBeforeRunningGenerativeFill"));
        co_return;
    }
    const std::vector<uint8_t>* mask = engine->GetSelectionMask();
    // A mask of zeros alone selects nothing and is refused like a missing one; a single nonzero
    // byte is enough to go on.
    if (!mask || std::none_of(mask->begin(), mask->end(), [](uint8_t v) { return v != 0; })) {
        ReportGenerativeFillBlocked(I18n::T("Ui.GenerativeFillNeedsAnActiveSelectionMarkTheObject") + "\n\n" +
                                    FillMethodHint());
        co_return;
    }
    AiSettingsViewModel& settings = Settings();
    AiPixelRequest request = settings.CreateAiPixelRequest();
    const std::string label = "Generative Fill\xE2\x80\xA6";
    // From here on the busy state is held, and EndAiBusy at the end releases it. The checks that
    // return early all stand above this line.
    const std::stop_token token = Busy().BeginAiBusy(label, true);
    Busy().SetServerError(std::nullopt);
    SetStatusMessage("Applying operation...");
    const auto alive = alive_;
    std::optional<AiPixelResult> result;
    std::optional<std::string> failure;
    bool cancelled = false;
    // The try block only records the outcome in result, cancelled or failure; the reporting waits
    // until alive has been checked, since it uses members.
    try {
        result = co_await settings.AiPixel().RunInpaintAsync(engine, std::move(request), std::nullopt, 0.0f, token);
    } catch (const OperationCanceledError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!*alive) co_return;
    if (result) {
        SetStatusMessage(result->Message);
        if (result->Applied) {
            // The selection is dropped only after a fill that took effect; otherwise it stays,
            // ready for another try.
            engine->ClearSelection();
        } else {
            const std::string reason = result->Error.value_or(result->Message);
            Busy().SetServerError(reason);
            ShowCenteredNotice(reason + "\n\n" + FillMethodHint());
        }
    } else if (cancelled) {
        SetStatusMessage(I18n::T("Code.Status.0Cancelled", label));
        Busy().SetServerError(std::nullopt);
    } else {
        // Neither a result nor a cancellation means the last handler ran, so failure holds a value
        // here.
        Busy().SetServerError(*failure);
        SetStatusMessage(I18n::T("Code.Status.Error0", *failure));
        ShowCenteredNotice(*failure);
    }
    Busy().EndAiBusy();
}

Task<> AiAssistantViewModel::AnalyzeSelectionWithOllama() {
    const std::shared_ptr<EngineService> engine = Context().ActiveDocument();
    if (!engine) co_return;
    const std::vector<uint8_t>* mask = engine->GetSelectionMask();
    if (!mask || mask->empty()) {
        SetStatusMessage("Please select an object area first for VLM analysis.");
        co_return;
    }
    // One busy operation at a time: a second one would take the first's
    // cancellation away and end its busy state early.
    if (Busy().IsAiBusy()) co_return;
    AiSettingsViewModel& settings = Settings();
    const std::string label = "VLM Analysis\xE2\x80\xA6";
    const std::stop_token token = Busy().BeginAiBusy(label, true);
    SetStatusMessage("\xF0\x9F\x94\x8D Analyzing object and background texture with Ollama VLM...");
    const auto alive = alive_;
    try {
        const auto [texture, subject] = co_await settings.AiPixel().AnalyzeSelectionAsync(
            engine, settings.OllamaUrl(), settings.OllamaVisionModel(), token);
        if (!*alive) co_return;
        // A blank part of the answer leaves the matching prompt as the user had it.
        if (!IsNullOrWhiteSpace(texture)) settings.SetGenerativePrompt(texture);
        if (!IsNullOrWhiteSpace(subject)) settings.SetNegativePrompt(subject);
        SetStatusMessage(I18n::T("Code.Status.VLMAnalysisObject0Background1", subject, texture));
    } catch (const OperationCanceledError&) {
        if (*alive) SetStatusMessage(I18n::T("Code.Status.0Cancelled", label));
    } catch (const std::exception& error) {
        if (*alive) SetStatusMessage(I18n::T("Code.Status.VLMAnalysisError0", std::string(error.what())));
    }
    // Success, cancellation and failure all meet here to release the busy state.
    if (*alive) Busy().EndAiBusy();
}

}  // namespace zamo
