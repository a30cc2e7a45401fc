#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Event.h"
#include "shell/main/EditorContext.h"
#include "shell/startup/ApplicationDialogHostSlot.h"

namespace zamo {

class MainViewModel;

// The context the main view model gives its features: the hosts of this
// platform, the document manager, the active document's events and the
// interfaces the features offer each other, with the status line, the tabs
// and the preferences of the editor it belongs to.
class MainEditorContext final : public EditorContext, public IApplicationDialogHostSlot {
public:
    MainEditorContext(MainViewModel& editor, I18nService& i18n) : editor_(editor), i18n_(i18n) {}

    // The document manager of the application (none in headless views).
    void SetEngines(EngineManager& engines) { engines_ = &engines; }
    // The pickers and prompts of this platform; none leaves the commands
    // without them (they report it and take the safe answer).
    void SetApplicationDialogHost(IApplicationDialogHost* host) override { appDialogs_ = host; }
    IApplicationDialogHost* ApplicationDialogHost() const override { return appDialogs_; }
    void SetFileCommandHost(IFileCommandHost* host) { fileHost_ = host; }
    // From now on, work that resumes after an await touches nothing.
    void Detach() { *alive_ = false; }

    void SetStatus(const std::string& message) override;
    std::string Status() const override;
    std::shared_ptr<EngineService> ActiveDocument() const override;
    EngineManager* Engines() const override { return engines_; }
    Task<bool> OpenDocument(std::string path) override;
    void AdoptDocument(std::shared_ptr<EngineService> engine, std::shared_ptr<DocumentViewModel> tab) override;
    const std::vector<std::shared_ptr<DocumentViewModel>>& OpenTabs() const override;
    std::shared_ptr<DocumentViewModel> TabOf(const EngineService* engine) const override;
    void AddTab(std::shared_ptr<DocumentViewModel> tab) override;
    bool CloseTab(const std::shared_ptr<DocumentViewModel>& tab) override;
    IApplicationDialogHost* DialogHost() const override { return appDialogs_; }
    IFileCommandHost* FileHost() const override { return fileHost_; }
    IUiDispatcher* Ui() const override;
    I18nService& Translations() const override { return i18n_; }
    AppPreferencesData& Preferences() override;
    bool SavePreferences() override;
    void SavePreferencesSoon() override;
    std::shared_ptr<const bool> Alive() const override { return alive_; }
    Event<std::string_view>& Changes() override;
    Event<>& ActiveDocumentSwitched() override { return activeDocumentSwitched_; }
    Event<>& ActiveDocumentEdited() override { return activeDocumentEdited_; }
    std::shared_ptr<TextEditSession> OpenTextEdit() const override;

protected:
    void OfferInterface(std::type_index type, void* provider) override { offered_[type] = provider; }
    void* FindInterface(std::type_index type) const override {
        const auto found = offered_.find(type);
        return found == offered_.end() ? nullptr : found->second;
    }

private:
    MainViewModel& editor_;
    I18nService& i18n_;
    EngineManager* engines_ = nullptr;
    IApplicationDialogHost* appDialogs_ = nullptr;
    IFileCommandHost* fileHost_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // seen by posted work
    Event<> activeDocumentSwitched_;
    Event<> activeDocumentEdited_;
    std::unordered_map<std::type_index, void*> offered_;
};

}  // namespace zamo
