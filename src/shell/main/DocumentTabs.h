#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/mvvm/AnnouncedValues.h"

namespace zamo {

class DocumentTab;
class DocumentViewModel;
class EngineManager;
class EngineService;
class MainEditorContext;
class MainViewModel;

// The open documents' tabs, in opening order, and the active document: the
// editor follows the document manager's switches and the active document's
// edits, raising the context's document events, and the dock's documents
// pane shows one tab each, the active one active, with labels that follow
// the unsaved state; a tab picked or closed in the dock activates or closes
// its document.
class DocumentTabs {
public:
    DocumentTabs(MainViewModel& editor, MainEditorContext& context) : editor_(editor), context_(context) {}
    DocumentTabs(const DocumentTabs&) = delete;
    DocumentTabs& operator=(const DocumentTabs&) = delete;

    // Follows the document manager's switches and its list of documents.
    void Follow(EngineManager& engines);
    // Follows the dock's tabs being picked and closed, and the language their
    // labels read in.
    void FollowDock();
    // Releases every subscription; calling it again does nothing.
    void Detach();

    // One tab per open document, in opening order.
    const std::vector<std::shared_ptr<DocumentViewModel>>& OpenDocuments() const { return openDocuments_; }
    // Raised after a tab was added to OpenDocuments.
    Event<> OpenDocumentsChanged;
    void AddOpenDocument(std::shared_ptr<DocumentViewModel> tab);
    // The first tab whose engine is that very engine; none for none.
    std::shared_ptr<DocumentViewModel> FindDocumentForEngine(const EngineService* engine) const;
    // The dock's tab of an open document; none for a document that has none.
    std::shared_ptr<DocumentTab> FindDocumentTab(const DocumentViewModel* document) const;
    // Adopts a document opened outside the document manager: registers it,
    // adds its tab and activates it unless it is active already.
    void RegisterPreparedDocument(std::shared_ptr<EngineService> engine, std::shared_ptr<DocumentViewModel> tab);
    // Shows the tab of a document the manager has just made active.
    void AddTab(std::shared_ptr<DocumentViewModel> tab);
    // Closes the tab and its document, with what was not saved of its SVG
    // edit; false when the tab is no longer open.
    bool CloseTab(const std::shared_ptr<DocumentViewModel>& tab);
    // Makes the engine the active document (a tab picked in the dock).
    void ActivateEngineFromDock(const std::shared_ptr<EngineService>& engine);
    void OnActiveDocumentChanged();
    void OnEngineChanged();
    void OnDocumentsChanged();
    // After a save: the window title and the tab labels name the file and
    // drop the unsaved marker.
    void OnSavedTitleChanged();

private:
    void Changed(std::string_view name);
    // The values derived from the document that an edit announces when they
    // moved; a switch of document announces them whole.
    void AnnounceDerived(bool whole);
    // The view's zoom goes with the document that leaves and comes with the
    // one that arrives.
    void SwapDocumentCamera();
    void ReleaseDocumentReferences(const DocumentViewModel& tab);
    // Adds and removes tabs so that the documents pane shows the open documents.
    void SyncDocumentTabs();
    void SyncActiveDocumentTab();
    void RefreshDocumentTabTitles();

    MainViewModel& editor_;
    MainEditorContext& context_;
    std::vector<std::shared_ptr<DocumentViewModel>> openDocuments_;
    std::map<const DocumentViewModel*, std::shared_ptr<DocumentTab>> documentTabs_;
    std::shared_ptr<DocumentViewModel> cameraDocument_;
    std::shared_ptr<EngineService> subscribedEngine_;
    AnnouncedValues derived_;
    ScopedSubscription engineChanged_;
    ScopedSubscription activeChanged_;
    ScopedSubscription documentsChanged_;
    ScopedSubscription dockTabActivated_;
    ScopedSubscription dockTabCloseRequested_;
    ScopedSubscription languageChanged_;
};

}  // namespace zamo
