#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "script/AiScriptGenerator.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class EngineService;
class IUiDispatcher;

// Where the script writer's chat model is reached.
struct ScriptChatEndpoint {
    std::string BaseUrl;
    std::string ApiKey;
    std::string Model;
};

// The chat model behind the script writer. Both run on a worker thread and
// may block; none installed means the editor has no model to ask.
struct ScriptAssistantHooks {
    // The function that sends a chat to the endpoint.
    std::function<ScriptChatFunction(const ScriptChatEndpoint&)> Chat;
    // The model names the endpoint offers.
    std::function<std::vector<std::string>(const ScriptChatEndpoint&, std::stop_token)> ListModels;
};

#define ZAMO_SCRIPT_PANEL_PROPERTIES(P)                                      \
    P(std::string, Script, ScriptDefaults::SampleScript(), NoHook, NoAction) \
    P(std::string, LastError, std::string(), NoHook, OnLastErrorChanged)     \
    P(int32_t, ErrorLine, 0, NoHook, NoAction)                               \
    P(std::string, Suggestion, std::string(), NoHook, NoAction)              \
    P(bool, IsBusy, false, NoHook, OnBusyChanged)                            \
    P(bool, IsRunning, false, NoHook, OnBusyChanged)                         \
    P(std::string, Prompt, std::string(), NoHook, NoAction)                  \
    P(std::string, BaseUrl, std::string(DefaultBaseUrl), NoHook, NoAction)   \
    P(std::string, ApiKey, std::string(DefaultApiKey), NoHook, NoAction)     \
    P(std::string, Model, std::string("qwen3.5:latest"), NoHook, NoAction)   \
    P(bool, IsFetchingModels, false, NoHook, OnFetchingChanged)              \
    P(bool, IsCommandReferenceExpanded, false, NoHook, NoAction)             \
    P(std::string, SelectedScenario, std::string(), NoHook, NoAction)        \
    P(std::string, ModelListNote, std::string(), NoHook, NoAction)

// The script editor: the program text, running it on the active document
// with the failing line and a hint, and having the chat model write one.
// Runs go in slices, so a long script can be stopped between its steps.
class ScriptPanelViewModel : public ObservableObject {
public:
    static constexpr std::string_view DefaultBaseUrl = "http://localhost:11434";
    // Local servers ignore the key; this word stands for "none".
    static constexpr std::string_view DefaultApiKey = "ollama";
    // Actions applied between two looks at the user interface's queue.
    static constexpr size_t ActionsPerSlice = 32;

    // engine: the active document, none when no document is open; ui: the
    // queue runs and requests resume on (none runs everything at once).
    ScriptPanelViewModel(std::shared_ptr<EngineService> engine, IUiDispatcher* ui, ScriptAssistantHooks hooks);
    ~ScriptPanelViewModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_SCRIPT_PANEL_PROPERTIES)

public:
    std::string Title() const { return "Zamo Script v3 \u2014 Organic DSL"; }
    const std::vector<std::string>& AvailableModels() const { return models_; }
    static const std::vector<std::string>& Scenarios() { return ScriptDefaults::Scenarios(); }
    bool HasError() const { return !LastError_.empty(); }
    bool HasDocument() const { return engine_ != nullptr; }

    // Parses the whole text and applies it to the document; every outcome
    // ends in LastError (empty on success).
    Task<> RunScriptAsync();
    // Ends a run before its next step; what ran stays, as the run's one
    // undo step.
    void StopRun();
    void Clear();
    void LoadDefault();
    // Asks the chat model for a script; the reply replaces the text, not run.
    Task<> GenerateScriptAsync();
    // The endpoint's models; a user's request reports its failure, the
    // listing made on opening only notes it.
    Task<> FetchModelsAsync(bool userRequest);
    // Closing the editor: requests still out are stopped and their answers
    // dropped; a run stops before its next slice, and the document shows
    // what it applied (Ran follows). Later calls do nothing.
    void Close();

    // True when the key would travel unencrypted to another machine.
    static bool KeyWouldTravelInTheClear(std::string_view baseUrl, std::string_view apiKey);

    AsyncRelayCommand<>& RunScriptCommand() { return run_; }
    RelayCommand<>& StopRunCommand() { return stop_; }
    RelayCommand<>& ClearCommand() { return clear_; }
    RelayCommand<>& LoadDefaultCommand() { return loadDefault_; }
    AsyncRelayCommand<>& GenerateScriptCommand() { return generate_; }
    AsyncRelayCommand<>& FetchModelsCommand() { return fetch_; }
    RelayCommand<>& ClearAiPromptCommand() { return clearPrompt_; }
    RelayCommand<>& ToggleCommandReferenceCommand() { return toggleReference_; }

    // After a run applied anything (the history changed).
    std::function<void()> Ran;
    Event<> RequestClose;

private:
    void OnLastErrorChanged() { OnPropertyChanged("HasError"); }
    void OnBusyChanged();
    void OnFetchingChanged() { fetch_.NotifyCanExecuteChanged(); }
    // Ends the requests and the run without a word.
    void Stop();
    void ShowError(std::string message, int32_t line, std::string suggestion);
    void ShowParseError(const std::string& message);
    ScriptChatEndpoint Endpoint() const;

    std::shared_ptr<EngineService> engine_;
    IUiDispatcher* ui_;
    ScriptAssistantHooks hooks_;
    std::vector<std::string> models_{"qwen3.5:latest", "deepseek-r1:latest", "llama3.2:latest", "llava:latest"};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::stop_source requests_;
    std::optional<std::stop_source> runStop_;
    AsyncRelayCommand<> run_;
    RelayCommand<> stop_;
    RelayCommand<> clear_;
    RelayCommand<> loadDefault_;
    AsyncRelayCommand<> generate_;
    AsyncRelayCommand<> fetch_;
    RelayCommand<> clearPrompt_;
    RelayCommand<> toggleReference_;
};

}  // namespace zamo
