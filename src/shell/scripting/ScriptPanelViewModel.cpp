/*
 * Parses and runs the editor's script on the open document, and asks a chat model for scripts and
 * model names. RunScriptAsync applies the parsed actions in slices and yields to the interface
 * queue between them, while GenerateScriptAsync and FetchModelsAsync hand their requests to a
 * worker and resume afterwards. IsBusy keeps a run and a generation apart; a listing has its own
 * flag. These coroutines hold a copy of the shared alive_ flag and leave the panel's members alone
 * once Stop has cleared it, since the panel may be gone by then.
 */
#include "shell/scripting/ScriptPanelViewModel.h"

#include <algorithm>
#include <span>

#include "ai/AiErrors.h"
#include "ai/AiFailure.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "script/ScriptExecutor.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/UiAwait.h"

namespace zamo {

namespace {

constexpr std::string_view NoDocumentText = "No document is open \u2014 open a document first.";

// What both requests check before the key leaves the editor.
void CheckEndpoint(const ScriptAssistantHooks& hooks, bool listing, const ScriptChatEndpoint& endpoint) {
    // Calling an empty std::function would throw bad_function_call, so the hook this request needs
    // is tested first and its absence gets a readable message.
    if (listing ? !hooks.ListModels : !hooks.Chat)
        throw InvalidOperationError("no chat model is connected to the script editor");
    if (ScriptPanelViewModel::KeyWouldTravelInTheClear(endpoint.BaseUrl, endpoint.ApiKey))
        throw InvalidOperationError("an API key is sent only over https or to a server on this computer");
}

// The work on a worker thread, or here without a queue to come back through.
template <typename Work>
Task<std::invoke_result_t<Work&>> OffUiThread(IUiDispatcher* ui, Work work) {
    if (!ui) co_return work();
    auto background = RunInBackground(*ui, std::move(work));
    co_return co_await background;
}

// The message without the key, should a server have echoed it.
std::string WithoutKey(std::string message, std::string_view key) {
    // An empty key would match at every position and the loop below would insert dots without end.
    // The default key is an ordinary word that may stand in an address, so it is left as it is.
    if (key.empty() || key == ScriptPanelViewModel::DefaultApiKey) return message;
    for (size_t at = message.find(key); at != std::string::npos; at = message.find(key, at))
        message.replace(at, key.size(), "\u2022\u2022\u2022");
    return message;
}

// What the user reads of a failed request (called inside its catch): a
// server that cannot be reached, did not answer or refused, in the words of
// the other AI views with its address; the editor's and the generator's own
// messages as they are.
std::string FailureText(const std::exception& error, const ScriptChatEndpoint& endpoint) {
    // Describe is given std::current_exception(), which is null outside a handler; that is why
    // this must be called from within the catch.
    const std::string text = dynamic_cast<const HttpRequestError*>(&error)
                                 ? AiFailure::Describe(std::current_exception(), endpoint.BaseUrl)
                                 : std::string(error.what());
    return WithoutKey(text, endpoint.ApiKey);
}

}  // namespace

ScriptPanelViewModel::ScriptPanelViewModel(std::shared_ptr<EngineService> engine, IUiDispatcher* ui,
                                           ScriptAssistantHooks hooks)
    : engine_(std::move(engine)),
      ui_(ui),
      hooks_(std::move(hooks)),
      run_([this] { return RunScriptAsync(); }, [this] { return !IsBusy(); }),
      stop_([this] { StopRun(); }, [this] { return IsRunning(); }),
      clear_([this] { Clear(); }),
      loadDefault_([this] { LoadDefault(); }),
      generate_([this] { return GenerateScriptAsync(); }, [this] { return !IsBusy(); }),
      fetch_([this] { return FetchModelsAsync(true); }, [this] { return !IsFetchingModels(); }),
      clearPrompt_([this] { SetPrompt(std::string()); }),
      toggleReference_([this] { SetIsCommandReferenceExpanded(!IsCommandReferenceExpanded()); }) {
    // Without a queue the listing would run right here and block the constructor until the server
    // answered, so it is left to the user's command.
    if (hooks_.ListModels && ui_) FetchModelsAsync(false);
}

// Dropped without Close, as when the program ends: everything stops, and
// nothing outside is called.
ScriptPanelViewModel::~ScriptPanelViewModel() { Stop(); }

// Clearing alive_ tells suspended coroutines not to touch the panel when they resume; the stop
// requests let work still under way end early.
void ScriptPanelViewModel::Stop() {
    *alive_ = false;
    requests_.request_stop();
    if (runStop_) runStop_->request_stop();
}

void ScriptPanelViewModel::Close() {
    // alive_ doubles as the mark of a closed panel, which keeps a second call from ending the same
    // run twice.
    if (!*alive_) return;
    const bool running = runStop_.has_value();
    Stop();
    if (!running) return;
    // The run stops between two of its slices, and what it applied is shown
    // as at the end of any run.
    engine_->EndScriptRun();
    if (Ran) Ran();
}

// Runs when IsBusy or IsRunning changes, because Run and Generate depend on the first and Stop on
// the second.
void ScriptPanelViewModel::OnBusyChanged() {
    run_.NotifyCanExecuteChanged();
    generate_.NotifyCanExecuteChanged();
    stop_.NotifyCanExecuteChanged();
}

void ScriptPanelViewModel::ShowError(std::string message, int32_t line, std::string suggestion) {
    SetLastError(message);
    SetErrorLine(line);
    SetSuggestion(suggestion);
}

void ScriptPanelViewModel::ShowParseError(const std::string& message) {
    ShowError(message, ScriptParser::ParseErrorLine(message).value_or(0),
              ScriptParser::SuggestFix(message).value_or(std::string()));
}

Task<> ScriptPanelViewModel::RunScriptAsync() {
    if (IsBusy()) co_return;
    SetIsBusy(true);
    const std::shared_ptr<bool> alive = alive_;
    // These sizes serve only when no document is open: the script is still parsed then, so its
    // syntax errors show before the missing document is reported.
    float width = 800;
    float height = 600;
    if (engine_) {
        width = static_cast<float>(engine_->CanvasWidth());
        height = static_cast<float>(engine_->CanvasHeight());
    }
    std::optional<ScriptParser::ParsedScript> parsed;
    try {
        parsed = ScriptParser::ParseProgram(Script(), width, height);
    } catch (const ScriptParseException& e) {
        ShowParseError(e.Message());
    } catch (const std::exception& e) {
        ShowError(std::string("Execution failed: ") + e.what(), 0, {});
    }
    if (parsed && !engine_) ShowError(std::string(NoDocumentText), 0, {});
    if (!parsed || !engine_) {
        SetIsBusy(false);
        co_return;
    }

    // The document stays open while the editor holds it.
    const std::shared_ptr<EngineService> engine = engine_;
    // The span points into parsed, which lives in the coroutine's frame and so stays valid across
    // the yields below.
    const std::span<const ScriptAction> actions(parsed->Actions);
    // A stop source cannot be reset once stop was requested, so each run gets a new one. Its
    // presence also tells Close that a run is under way.
    runStop_.emplace();
    const std::stop_token stop = runStop_->get_token();
    SetIsRunning(true);
    // The whole run is one step of the history, however many actions it has.
    engine->BeginScriptRun();
    size_t sliceStart = 0;
    std::optional<std::string> failure;
    int32_t failedLine = 0;
    try {
        for (; sliceStart < actions.size(); sliceStart += ActionsPerSlice) {
            // The first slice starts at once, later ones after a yield in which a click on Stop or
            // a Close can be handled. With 70 actions the slices hold 32, 32 and 6, with two
            // yields.
            if (sliceStart > 0 && ui_) {
                co_await Yielded(*ui_);
                // Close has already ended the engine's run and called Ran, so going on to the code
                // below would do both twice.
                if (!*alive) co_return;
            }
            const auto slice = actions.subspan(sliceStart, std::min(ActionsPerSlice, actions.size() - sliceStart));
            engine->RunScriptActions(slice, stop);
        }
    } catch (const ScriptExecutionError& e) {
        // The index in the error counts from the start of the slice. Index 5 in the slice starting
        // at 64 is action 69 of the script, whose source line is Lines[69].
        failedLine = parsed->Lines[sliceStart + e.ActionIndex()];
        failure = "Execution failed: Line " + std::to_string(failedLine) + ": " + e.Message();
    } catch (const OperationCanceledError&) {
        failedLine = parsed->Lines[std::min(sliceStart, actions.size() - 1)];
        failure = "Stopped before line " + std::to_string(failedLine) + "; the steps before it stay applied.";
    } catch (const std::exception& e) {
        failure = std::string("Execution failed: ") + e.what();
    }
    // One recomposite and one change notice for the whole run.
    engine->EndScriptRun();
    if (Ran) Ran();
    ShowError(failure.value_or(std::string()), failedLine, {});
    // The source goes before IsBusy is cleared: a new run may start from that moment, and a later
    // reset would take away its stop source.
    runStop_.reset();
    SetIsRunning(false);
    SetIsBusy(false);
}

void ScriptPanelViewModel::StopRun() {
    if (runStop_) runStop_->request_stop();
}

void ScriptPanelViewModel::Clear() {
    SetScript(std::string());
    ShowError({}, 0, {});
}

void ScriptPanelViewModel::LoadDefault() {
    SetScript(ScriptDefaults::SampleScript());
    ShowError({}, 0, {});
}

ScriptChatEndpoint ScriptPanelViewModel::Endpoint() const { return {BaseUrl(), ApiKey(), Model()}; }

bool ScriptPanelViewModel::KeyWouldTravelInTheClear(std::string_view baseUrl, std::string_view apiKey) {
    if (Trim(apiKey).empty() || apiKey == DefaultApiKey) return false;
    const std::string url = ToLowerInvariant(Trim(baseUrl));
    if (!url.starts_with("http://")) return false;
    std::string_view authority = std::string_view(url).substr(7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (host.starts_with("[")) {
        // An IPv6 host keeps its brackets, as its own colons would mislead the port search. If "]"
        // is missing, npos + 1 wraps to 0 and the empty host counts as another machine.
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    const bool loopback = host == "localhost" || host == "[::1]" || host.starts_with("127.");
    return !loopback;
}

Task<> ScriptPanelViewModel::GenerateScriptAsync() {
    if (IsBusy()) co_return;
    if (IsNullOrWhiteSpace(Prompt())) {
        SetLastError("Enter a prompt describing the image to generate.");
        co_return;
    }
    SetIsBusy(true);
    ShowError({}, 0, {});
    const std::shared_ptr<bool> alive = alive_;
    // The endpoint is copied before the wait, so edits to the fields meanwhile affect neither the
    // request nor the address named in a failure.
    const ScriptChatEndpoint endpoint = Endpoint();
    std::optional<std::string> script;
    std::string failure;
    try {
        CheckEndpoint(hooks_, false, endpoint);
        // An empty choice and the list entry "(none)" both mean that no scenario is passed to the
        // generator.
        const std::optional<std::string_view> scenario = SelectedScenario().empty() || SelectedScenario() == "(none)"
                                                             ? std::nullopt
                                                             : std::optional<std::string_view>(SelectedScenario());
        const ScriptChatFunction chat = hooks_.Chat(endpoint);
        const std::vector<ScriptChatMessage> messages = AiScriptGenerator::BuildMessages(Prompt(), scenario);
        const std::stop_token stop = requests_.get_token();
        // Named, not a temporary of the await: the worker holds its own copies.
        auto send = [chat, messages, stop] { return chat(messages, stop); };
        const std::optional<std::string> reply = co_await OffUiThread(ui_, std::move(send));
        if (*alive) script = AiScriptGenerator::ReadReply(reply);
    } catch (const std::exception& e) {
        failure = FailureText(e, endpoint);
    }
    // An editor closed meanwhile drops the answer.
    if (!*alive) co_return;
    // On failure the user's present script stays untouched and only the message changes.
    if (script)
        SetScript(*script);
    else
        SetLastError("AI generation failed: " + failure);
    SetIsBusy(false);
}

Task<> ScriptPanelViewModel::FetchModelsAsync(bool userRequest) {
    if (IsFetchingModels()) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const ScriptChatEndpoint endpoint = Endpoint();
    SetIsFetchingModels(true);
    std::optional<std::vector<std::string>> names;
    std::string failure;
    try {
        CheckEndpoint(hooks_, true, endpoint);
        // The worker gets a copy of the hook, so it reads nothing from a panel that may be
        // destroyed during the request.
        const auto list = hooks_.ListModels;
        const std::stop_token stop = requests_.get_token();
        auto fetch = [list, endpoint, stop] { return list(endpoint, stop); };
        names = co_await OffUiThread(ui_, std::move(fetch));
    } catch (const std::exception& e) {
        failure = FailureText(e, endpoint);
    }
    if (!*alive) co_return;
    // A successful but empty listing keeps the names already offered and the current model.
    if (names && !names->empty()) {
        models_ = std::move(*names);
        // The new names are announced before Model changes, so a listener finds the new choice in
        // the list. A model the endpoint does not offer gives way to the first one it does.
        OnPropertyChanged("AvailableModels");
        if (std::find(models_.begin(), models_.end(), Model()) == models_.end()) SetModel(models_.front());
        SetModelListNote(std::string());
    } else if (!names) {
        // The listing made on opening must not greet the user with an error.
        const std::string text = "Could not fetch the model list: " + failure;
        if (userRequest)
            SetLastError(text);
        else
            SetModelListNote(text);
    }
    SetIsFetchingModels(false);
}

}  // namespace zamo
