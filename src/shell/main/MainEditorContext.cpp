/*
 * Answers the features' requests by passing them on to the main view model behind editor_: status
 * line, tabs, files and preferences. No copy of that state is kept here, so each answer is what
 * the editor holds at the moment of the call. The active document is the exception, since it comes
 * from the engine manager given through SetEngines.
 */
#include "shell/main/MainEditorContext.h"

#include "shell/documents/FilesViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/main/MainViewModel.h"

namespace zamo {

void MainEditorContext::SetStatus(const std::string& message) { editor_.SetStatusMessage(message); }

std::string MainEditorContext::Status() const { return editor_.StatusMessage(); }

// Null while no engine manager has been set, so callers have to test the result.
// MainViewModel::ActiveEngine comes through here too and follows the same rule.
std::shared_ptr<EngineService> MainEditorContext::ActiveDocument() const {
    return engines_ ? engines_->Active() : nullptr;
}

// Hands back the files feature's own task. Nothing is awaited here, so this object has no work of
// its own to resume after the open.
Task<bool> MainEditorContext::OpenDocument(std::string path) {
    return editor_.Features().FilesFeature().OpenDocumentAsync(std::move(path));
}

void MainEditorContext::AdoptDocument(std::shared_ptr<EngineService> engine, std::shared_ptr<DocumentViewModel> tab) {
    editor_.Tabs().RegisterPreparedDocument(std::move(engine), std::move(tab));
}

const std::vector<std::shared_ptr<DocumentViewModel>>& MainEditorContext::OpenTabs() const {
    return editor_.Tabs().OpenDocuments();
}

std::shared_ptr<DocumentViewModel> MainEditorContext::TabOf(const EngineService* engine) const {
    return editor_.Tabs().FindDocumentForEngine(engine);
}

void MainEditorContext::AddTab(std::shared_ptr<DocumentViewModel> tab) { editor_.Tabs().AddTab(std::move(tab)); }

bool MainEditorContext::CloseTab(const std::shared_ptr<DocumentViewModel>& tab) { return editor_.Tabs().CloseTab(tab); }

// Read from the view model on each call, because the dispatcher is assigned in the constructor
// body, after the context has been built.
IUiDispatcher* MainEditorContext::Ui() const { return editor_.UiDispatcher; }

// A reference to the live record: a change made through it is seen by every later reader at once,
// but this call writes nothing to storage. Follow a change with SavePreferences or
// SavePreferencesSoon.
AppPreferencesData& MainEditorContext::Preferences() { return editor_.PreferencesFile().Record(); }

bool MainEditorContext::SavePreferences() { return editor_.PreferencesFile().SaveAppPreferences(); }

// Uses the delayed save of the color preferences and returns nothing, so a caller that must know
// whether the write succeeded needs SavePreferences.
void MainEditorContext::SavePreferencesSoon() { editor_.PreferencesFile().SaveColorPreferencesSoon(); }

// The view model's own event, so subscribers receive the property names it announces, such as
// "Title" or "ComfyModels".
Event<std::string_view>& MainEditorContext::Changes() { return editor_.PropertyChanged; }

std::shared_ptr<TextEditSession> MainEditorContext::OpenTextEdit() const { return editor_.ActiveTextEdit(); }

}  // namespace zamo
