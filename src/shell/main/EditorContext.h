#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/Assert.h"
#include "core/Event.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class DocumentViewModel;
class EngineManager;
class EngineService;
class I18nService;
class TextEditSession;
class IApplicationDialogHost;
class IFileCommandHost;
class IUiDispatcher;
struct AppPreferencesData;

// What a feature view model may use of the editor around it: the status
// line, the documents and their change events, the dialog hosts, the
// translations, the user interface's queue, the preferences, and what the
// other features offer. The root view model provides it, so a feature never
// needs the whole root.
//
// Features are joined by events and interfaces: a feature that shows the
// document follows ActiveDocumentSwitched and ActiveDocumentEdited, as a
// view follows its model's changes, rather than being told to refresh; a
// feature that needs another asks for it by one of the small interfaces the
// other offers (Offer in its constructor, Get or Find where it is used).
class EditorContext {
public:
    EditorContext() = default;
    EditorContext(const EditorContext&) = delete;
    EditorContext& operator=(const EditorContext&) = delete;
    virtual ~EditorContext() = default;

    // The status line: features write English, the line shows the translation.
    virtual void SetStatus(const std::string& message) = 0;
    // What the status line holds now, as it was set.
    virtual std::string Status() const = 0;

    // ---- Documents ----
    virtual std::shared_ptr<EngineService> ActiveDocument() const = 0;
    // The document manager; none in headless views and tests without one.
    virtual EngineManager* Engines() const = 0;
    // Opens the file as a new tab (decoding on a worker); false when it
    // could not be opened, which the user has then been told.
    virtual Task<bool> OpenDocument(std::string path) = 0;
    // Adopts a document opened outside the document manager and activates it.
    virtual void AdoptDocument(std::shared_ptr<EngineService> engine, std::shared_ptr<DocumentViewModel> tab) = 0;
    // The open documents' tabs, in opening order, and the tab of an engine
    // (none for none).
    virtual const std::vector<std::shared_ptr<DocumentViewModel>>& OpenTabs() const = 0;
    virtual std::shared_ptr<DocumentViewModel> TabOf(const EngineService* engine) const = 0;
    // Shows the tab of a document the manager has just made active.
    virtual void AddTab(std::shared_ptr<DocumentViewModel> tab) = 0;
    // Closes the tab and its document, with what was not saved of its SVG
    // edit; false when the tab is no longer open.
    virtual bool CloseTab(const std::shared_ptr<DocumentViewModel>& tab) = 0;

    // ---- Hosts ----
    // Each none where this platform has none; features then report it and
    // take the safe answer.
    virtual IApplicationDialogHost* DialogHost() const = 0;
    virtual IFileCommandHost* FileHost() const = 0;
    virtual IUiDispatcher* Ui() const = 0;
    virtual I18nService& Translations() const = 0;

    // ---- Preferences ----
    virtual AppPreferencesData& Preferences() = 0;
    // Writes the preferences file; false when the write failed (reported).
    virtual bool SavePreferences() = 0;
    // Writes them a moment after the last of a run of changes (a drag), or
    // at once where there is no timer.
    virtual void SavePreferencesSoon() = 0;

    // False once the editor has been detached: work that resumes after an
    // await checks it before touching anything.
    virtual std::shared_ptr<const bool> Alive() const = 0;

    // The editor's change notices by name: the root's own and every
    // feature's, as the views hear them.
    virtual Event<std::string_view>& Changes() = 0;

    // ---- The active document's events ----
    // Raised after another document, or none, became the active one.
    virtual Event<>& ActiveDocumentSwitched() = 0;
    // Raised after the active document changed (its service's Changed).
    virtual Event<>& ActiveDocumentEdited() = 0;

    // The text the canvas is editing, or none.
    virtual std::shared_ptr<TextEditSession> OpenTextEdit() const = 0;

    // ---- What the features offer each other ----
    // The one that offers the interface, from its constructor on, for the
    // editor's lifetime.
    template <typename Interface>
    void Offer(Interface& provider) {
        OfferInterface(typeid(Interface), &provider);
    }
    // None before the provider is made, and in editors without it.
    template <typename Interface>
    Interface* Find() const {
        return static_cast<Interface*>(FindInterface(typeid(Interface)));
    }
    // For an interface every editor has once its features are made.
    template <typename Interface>
    Interface& Get() const {
        Interface* provider = Find<Interface>();
        ZAMO_ASSERT(provider != nullptr);
        return *provider;
    }

protected:
    virtual void OfferInterface(std::type_index type, void* provider) = 0;
    virtual void* FindInterface(std::type_index type) const = 0;
};

}  // namespace zamo
