// The documents pane of the dock follows the open documents: one tab each,
// the active document's tab active, labels that follow the unsaved state;
// a tab picked or closed in the dock activates or closes its document.
#include <algorithm>

#include "shell/dock/DockViewModel.h"
#include "shell/documents/DocumentTab.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/main/MainViewModel.h"

namespace zamo {

// Connects the dock's events to the documents. This is the direction from dock to document;
// SyncDocumentTabs and SyncActiveDocumentTab work the other way. Both handlers use this, so the
// subscriptions are held in members of the view model.
void MainViewModel::FollowDockDocumentTabs() {
    dockTabActivated_ =
        ScopedSubscription(Features().DockFeature().DocumentActivated, [this](DocumentDockable& dockable) {
            // The event carries the base type, and a dockable that is not a DocumentTab has no
            // document to activate, so it is ignored.
            if (auto* tab = dynamic_cast<DocumentTab*>(&dockable)) ActivateEngineFromDock(tab->Document()->Engine());
        });
    dockTabCloseRequested_ =
        ScopedSubscription(Features().DockFeature().DocumentCloseRequested, [this](DocumentDockable& dockable) {
            auto* tab = dynamic_cast<DocumentTab*>(&dockable);
            if (!tab) return;
            // Only asks for the close and leaves the tab in place, since the close may not go
            // through. The tab goes when SyncDocumentTabs finds its document gone from
            // openDocuments_.
            Task<bool> closing = Features().FilesFeature().CloseSpecificDocumentAsync(tab->Document());
            // The handler keeps its own copy of the task to read the error from. A close that ends
            // without a fault, whatever its result, needs no message here.
            closing.OnCompleted([this, closing] {
                if (closing.IsFaulted()) SetStatusMessage(DescribeException(closing.Error()));
            });
        });
}

// Brings the dock's tabs in line with openDocuments_ and can be called repeatedly. With tabs for A
// and B and open documents B and C, A's tab is removed, B's is left as it is and C gets a new one.
// Without a dock factory there is nothing to update.
void MainViewModel::SyncDocumentTabs() {
    ZamoDockFactory* factory = Features().DockFeature().DockFactory();
    if (!factory) return;
    // Tabs of documents that were closed go first, then new documents get theirs.
    for (auto it = documentTabs_.begin(); it != documentTabs_.end();) {
        const bool open =
            std::find(openDocuments_.begin(), openDocuments_.end(), it->second->Document()) != openDocuments_.end();
        if (open) {
            ++it;
            continue;
        }
        // The factory needs the tab, so it is removed there before the map entry goes. The erase
        // then yields the next position, which is why only the kept branch advances the iterator.
        factory->RemoveDocument(it->second);
        it = documentTabs_.erase(it);
    }
    for (const auto& document : openDocuments_) {
        // A document that already has a tab keeps that same object; a second one would show the
        // document twice.
        if (documentTabs_.contains(document.get())) continue;
        auto tab = std::make_shared<DocumentTab>(document);
        documentTabs_.emplace(document.get(), tab);
        factory->AddDocument(tab);
    }
    // Has to come last: the active document may be a new one, and its tab is found only once it is
    // in the map.
    SyncActiveDocumentTab();
}

// Leaves the dock's active tab alone when there is no factory, no document for the active engine,
// or no tab for that document yet.
void MainViewModel::SyncActiveDocumentTab() {
    ZamoDockFactory* factory = Features().DockFeature().DockFactory();
    if (!factory) return;
    const auto active = FindDocumentForEngine(ActiveEngine().get());
    if (!active) return;
    auto found = documentTabs_.find(active.get());
    if (found != documentTabs_.end()) factory->ActivateDocument(found->second);
}

void MainViewModel::RefreshDocumentTabTitles() {
    for (const auto& [document, tab] : documentTabs_) tab->SetTitle(tab->Document()->TabTitle());
}

// The unsaved mark is part of the window title as well as the tab labels, so both are refreshed
// together. Title is computed on reading and has to be announced by name.
void MainViewModel::OnSavedTitleChanged() {
    OnPropertyChanged("Title");
    RefreshDocumentTabTitles();
}

std::shared_ptr<DocumentTab> MainViewModel::FindDocumentTab(const DocumentViewModel* document) const {
    auto found = documentTabs_.find(document);
    return found == documentTabs_.end() ? nullptr : found->second;
}

}  // namespace zamo
