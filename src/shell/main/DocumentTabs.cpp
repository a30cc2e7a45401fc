/*
 * Keeps the list of open documents, the dock's tabs and the document manager's active engine in
 * step. A tab picked in the dock only asks the manager to activate its engine; the manager's
 * ActiveChanged then brings the switch back here, where the camera, the edit subscription, the
 * change notices and the dock follow in that order. Edits arrive through one subscription, moved
 * to whichever engine is active. Tabs and engines are matched by pointer, and the dock is always
 * brought up to date from openDocuments_, not the other way round.
 */
#include "shell/main/DocumentTabs.h"

#include <algorithm>
#include <optional>

#include "core/Errors.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/DocumentTab.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/PlacedGraphicsViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainEditorContext.h"
#include "shell/main/MainViewModel.h"
#include "shell/svg/SvgEditViewModel.h"

namespace zamo {

void DocumentTabs::Follow(EngineManager& engines) {
    activeChanged_ = ScopedSubscription(engines.ActiveChanged, [this] { OnActiveDocumentChanged(); });
    documentsChanged_ = ScopedSubscription(engines.DocumentsChanged, [this] { OnDocumentsChanged(); });
}

// The features must have been made before this is called, since the dock is reached through them
// at once.
void DocumentTabs::FollowDock() {
    DockViewModel& dock = editor_.Features().DockFeature();
    dockTabActivated_ = ScopedSubscription(dock.DocumentActivated, [this](DocumentDockable& dockable) {
        // A dockable that is not a DocumentTab is passed over.
        if (auto* tab = dynamic_cast<DocumentTab*>(&dockable)) ActivateEngineFromDock(tab->Document()->Engine());
    });
    dockTabCloseRequested_ = ScopedSubscription(dock.DocumentCloseRequested, [this](DocumentDockable& dockable) {
        auto* tab = dynamic_cast<DocumentTab*>(&dockable);
        if (!tab) return;
        Task<bool> closing = editor_.Features().FilesFeature().CloseSpecificDocumentAsync(tab->Document());
        // The callback holds its own copy of the task, because the local one is gone by the time a
        // close that waits has finished. A close that ends with false is not reported here; only
        // an error reaches the status line.
        closing.OnCompleted([this, closing] {
            if (closing.IsFaulted()) context_.SetStatus(DescribeException(closing.Error()));
        });
    });
    // An unnamed document's tab and the window title read in the language shown.
    languageChanged_ = ScopedSubscription(context_.Translations().LanguageChanged, [this] { OnSavedTitleChanged(); });
}

void DocumentTabs::Detach() {
    activeChanged_.Reset();
    documentsChanged_.Reset();
    engineChanged_.Reset();
    languageChanged_.Reset();
    // This pointer shares ownership of the engine, so dropping the subscription alone would still
    // keep the engine alive.
    subscribedEngine_.reset();
}

void DocumentTabs::Changed(std::string_view name) { context_.Changes().Emit(name); }

void DocumentTabs::AddOpenDocument(std::shared_ptr<DocumentViewModel> tab) {
    openDocuments_.push_back(std::move(tab));
    // The dock gets its tab before anyone hears of the document, so a listener that calls
    // FindDocumentTab finds it, provided the dock has a factory.
    SyncDocumentTabs();
    OpenDocumentsChanged();
    Changed("IsStartSurfaceVisible");
}

std::shared_ptr<DocumentViewModel> DocumentTabs::FindDocumentForEngine(const EngineService* engine) const {
    if (!engine) return nullptr;
    for (const auto& tab : openDocuments_)
        if (tab->Engine().get() == engine) return tab;
    return nullptr;
}

std::shared_ptr<DocumentTab> DocumentTabs::FindDocumentTab(const DocumentViewModel* document) const {
    auto found = documentTabs_.find(document);
    return found == documentTabs_.end() ? nullptr : found->second;
}

void DocumentTabs::RegisterPreparedDocument(std::shared_ptr<EngineService> engine,
                                            std::shared_ptr<DocumentViewModel> tab) {
    EngineManager* engines = context_.Engines();
    if (!engines) return;
    engines->RegisterExisting(engine);
    AddOpenDocument(std::move(tab));
    // Activation comes after the tab is listed: the switch looks the tab up by engine, and without
    // it neither the camera nor the dock would move to the new document.
    if (engines->Active() != engine) engines->Activate(engine);
}

void DocumentTabs::AddTab(std::shared_ptr<DocumentViewModel> tab) {
    AddOpenDocument(std::move(tab));
    // A switch handled before the tab was listed found no tab for the engine, so the switch is run
    // again now that the lookup succeeds.
    OnActiveDocumentChanged();
}

bool DocumentTabs::CloseTab(const std::shared_ptr<DocumentViewModel>& tab) {
    EngineManager* engines = context_.Engines();
    const auto found = std::find(openDocuments_.begin(), openDocuments_.end(), tab);
    if (found == openDocuments_.end() || !engines) return false;
    // The document leaves the list before its engine closes, so a switch raised by the close can
    // no longer find the tab that is going.
    openDocuments_.erase(found);
    // Whatever was not saved of an open SVG edit goes with the tab.
    SvgEditViewModel::DiscardPendingSvgEdit(*tab);
    ReleaseDocumentReferences(*tab);
    SyncDocumentTabs();
    engines->Close(tab->Engine());
    // If the manager still has an active engine after the last tab went, that engine gets a new
    // tab, so the list goes from one entry to none and back to one.
    if (openDocuments_.empty() && engines->Active())
        AddOpenDocument(std::make_shared<DocumentViewModel>(engines->Active(), std::nullopt));
    Changed("OpenDocuments");
    return true;
}

// Lets go of what is held for a closing document. With cameraDocument_ empty, the next switch does
// not write the view's zoom into it; closing a background tab leaves the active engine's
// subscription alone.
void DocumentTabs::ReleaseDocumentReferences(const DocumentViewModel& tab) {
    if (cameraDocument_.get() == &tab) cameraDocument_.reset();
    if (subscribedEngine_ == tab.Engine()) {
        engineChanged_.Reset();
        subscribedEngine_.reset();
    }
}

void DocumentTabs::ActivateEngineFromDock(const std::shared_ptr<EngineService>& engine) {
    if (EngineManager* engines = context_.Engines()) engines->Activate(engine);
}

void DocumentTabs::OnActiveDocumentChanged() {
    // The views that re-read all they show do so once the features caught up.
    editor_.Notices().Run([this] {
        // The zoom is swapped before any name is announced, so a view that re-reads on those
        // notices sees the arriving document's zoom.
        SwapDocumentCamera();
        // The old subscription ends before subscribedEngine_ is replaced, as that assignment may
        // release the last hold on the old engine.
        engineChanged_.Reset();
        subscribedEngine_ = context_.ActiveDocument();
        if (subscribedEngine_)
            engineChanged_ = ScopedSubscription(subscribedEngine_->Changed, [this] { OnEngineChanged(); });
        for (std::string_view name :
             {"CanUndo", "CanRedo", "Title", "Engine", "ActiveEngine", "HasOpenDocument", "CanvasDimensionsText"})
            Changed(name);
        // Passing true sends no notices; it gives derived_ the new document's values, against
        // which the next edit is compared.
        AnnounceDerived(true);
        editor_.RefreshIsArtboardDocument();
        SyncActiveDocumentTab();
        // The features that show the document follow the switch.
        context_.ActiveDocumentSwitched()();
    });
}

void DocumentTabs::AnnounceDerived(bool whole) {
    const BindingRegistry& names = editor_.Bindings();
    for (std::string_view name : {"CanUndo", "CanRedo", "CanvasDimensionsText", "QuickMaskEnabled"}) {
        std::optional<BindingValue> value = names.Read(name);
        // A bool found stored in the registry takes precedence over the result of Read, and gives
        // a value to compare where Read had none.
        if (const bool* stored = names.FindStored<bool>(name)) value = *stored;
        // A name without a value to compare is always told.
        const bool moved = !value || derived_.Changed(name, *value);
        // For example, the first edit turns CanUndo from false to true and is told; the next
        // leaves it true and is not.
        if (moved && !whole) Changed(name);
    }
}

void DocumentTabs::SwapDocumentCamera() {
    auto tab = FindDocumentForEngine(context_.ActiveDocument().get());
    // Also covers no document before and after. Without this return, a repeated switch to the same
    // document would ask for another fit.
    if (tab == cameraDocument_) return;
    ViewViewModel& view = editor_.Features().ViewFeature();
    if (cameraDocument_) {
        cameraDocument_->CameraZoom = view.CanvasZoom();
        cameraDocument_->CameraZoomMode = view.CanvasZoomMode();
    }
    // When the active engine has no tab, nothing is remembered and the view keeps the zoom it has.
    cameraDocument_ = tab;
    if (!tab) return;
    view.SetCanvasZoomMode(tab->CameraZoomMode);
    view.SetCanvasZoom(tab->CameraZoom);
    // The fit request is a counter. Going from one Fit document to another leaves the mode
    // unchanged, but a count going from 4 to 5 is still a change that can be followed.
    if (tab->CameraZoomMode == CanvasCameraMode::Fit) view.SetCanvasFitRequest(view.CanvasFitRequest() + 1);
}

void DocumentTabs::OnEngineChanged() {
    editor_.Notices().Run([this] {
        // A key typed into a text changes neither the undo state nor the
        // canvas size, and every notice has the views that follow the
        // editor look again: those are told when they moved.
        Changed("Title");
        Changed("Engine");
        AnnounceDerived(false);
        editor_.RefreshIsArtboardDocument();
        RefreshDocumentTabTitles();
        // The features that show the document follow the edit.
        context_.ActiveDocumentEdited()();
    });
}

void DocumentTabs::OnDocumentsChanged() {
    // An external edit ends with its document, and its private copy with it.
    editor_.Features().PlacedGraphicsFeature().EndPlacedGraphicEditsOfClosedDocuments();
    Changed("OpenDocuments");
}

// Compares the two collections and can be repeated freely. With A and B open and tabs for A and C,
// it removes C, keeps A and adds B. Without a dock factory it changes nothing, and a later call
// makes the tabs still missing.
void DocumentTabs::SyncDocumentTabs() {
    ZamoDockFactory* factory = editor_.Features().DockFeature().DockFactory();
    if (!factory) return;
    // Tabs of documents that were closed go first, then new documents get theirs.
    for (auto it = documentTabs_.begin(); it != documentTabs_.end();) {
        const bool open =
            std::find(openDocuments_.begin(), openDocuments_.end(), it->second->Document()) != openDocuments_.end();
        if (open) {
            ++it;
            continue;
        }
        factory->RemoveDocument(it->second);
        it = documentTabs_.erase(it);
    }
    for (const auto& document : openDocuments_) {
        if (documentTabs_.contains(document.get())) continue;
        auto tab = std::make_shared<DocumentTab>(document);
        // Entered in the map first, so a lookup made while the factory adds the tab already finds
        // it.
        documentTabs_.emplace(document.get(), tab);
        factory->AddDocument(tab);
    }
    SyncActiveDocumentTab();
}

void DocumentTabs::SyncActiveDocumentTab() {
    ZamoDockFactory* factory = editor_.Features().DockFeature().DockFactory();
    if (!factory) return;
    const auto active = FindDocumentForEngine(context_.ActiveDocument().get());
    // During a switch to an engine whose tab is not listed yet, the dock keeps the tab it shows.
    if (!active) return;
    auto found = documentTabs_.find(active.get());
    if (found != documentTabs_.end()) factory->ActivateDocument(found->second);
}

void DocumentTabs::RefreshDocumentTabTitles() {
    for (const auto& [document, tab] : documentTabs_) tab->SetTitle(tab->Document()->TabTitle());
}

void DocumentTabs::OnSavedTitleChanged() {
    Changed("Title");
    RefreshDocumentTabTitles();
}

}  // namespace zamo
