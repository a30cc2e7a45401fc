#pragma once

// The layer comps of each open document: named records of every layer's
// visibility, opacity and position, captured, applied, commented and
// deleted here, and the comps a PSD file brought with it. They live in
// memory per open document; applying one is one undoable history entry.
// The panel binds to this object's own notices (it is not adopted into the
// root's property surface, whose names it would shadow); the root serves
// only the command that shows the panel.

#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "document/LayerComp.h"
#include "document/LayerCompCapture.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class Document;

class LayerCompsViewModel final : public FeatureViewModel {
public:
    explicit LayerCompsViewModel(EditorContext& context);
    ~LayerCompsViewModel() override;

    void Register(BindingRegistry& registry) override;

    // The names of the current document's comps, in list order.
    const std::vector<std::string>& Comps() const { return names_; }
    int32_t SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int32_t index);
    const std::string& SelectedComment() const { return selectedComment_; }
    void SetSelectedComment(std::string comment);
    const std::string& NewCompName() const { return newCompName_; }
    void SetNewCompName(std::string name);
    const std::string& StatusText() const { return statusText_; }
    bool IsEmpty() const { return names_.empty(); }
    bool CanCreateComp() const { return engine_ != nullptr; }
    bool CanApplyComp() const { return engine_ != nullptr && SelectionInList(); }
    bool CanDeleteComp() const { return CanApplyComp(); }
    bool CanSaveComment() const { return SelectionInList(); }

    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& NewCompCommand() { return newComp_; }
    RelayCommand<>& DeleteCompCommand() { return delete_; }
    RelayCommand<>& SaveCommentCommand() { return saveComment_; }
    // Window > Layer Comps: the panel shows.
    RelayCommand<>& ToggleLayerCompsCommand() { return toggle_; }
    Event<> ShowRequested;

    // On every switch of the active document. A document seen for the first
    // time brings the comps its PSD import kept.
    void SetActiveEngine(std::shared_ptr<EngineService> engine);
    // Replaces the current document's comps with the imported ones. A comp
    // with a blank or over-long name or an over-long comment is skipped, and
    // at most 64 are taken; the status says how many were left out.
    void LoadImportedComps(const std::vector<LayerCompCapture>& captures, const std::string& lossSummary = {});

    void CaptureNewComp();
    void ApplySelectedComp();
    void DeleteSelectedComp();
    void SaveSelectedComment();

private:
    struct DocumentCompState {
        const Document* Owner = nullptr;
        std::vector<std::shared_ptr<const LayerComp>> Comps;
    };
    bool SelectionInList() const;
    bool EnsureCurrentDocument();
    void RebuildComps();
    void SyncSelectedComment();
    void NotifyCommandStates();
    // The status line as parts (a key of the layer comps' status texts and
    // its arguments), shown joined in the current language.
    struct StatusPart {
        StatusPart(std::string key, std::vector<std::string> arguments = {})
            : Key(std::move(key)), Arguments(std::move(arguments)) {}
        std::string Key;
        std::vector<std::string> Arguments;
    };
    // The status line from keys of the LayerComps table and their
    // arguments, shown again in the new language after a switch.
    void SetStatusParts(std::vector<StatusPart> parts);
    void ShowStatus();
    // The comps the document's PSD import kept (its image resources and
    // its layers' comp metadata), none for another document.
    void LoadCompsOfImport(const Document& document);

    std::vector<std::pair<std::weak_ptr<EngineService>, std::shared_ptr<DocumentCompState>>> documentStates_;
    std::shared_ptr<EngineService> engine_;
    const Document* document_ = nullptr;
    std::shared_ptr<DocumentCompState> state_;
    std::vector<std::string> names_;
    int32_t selectedIndex_ = -1;
    std::string selectedComment_;
    std::string newCompName_;
    std::vector<StatusPart> status_{{"NoDocument"}};
    std::string statusText_;
    ScopedSubscription languageChanged_;
    RelayCommand<> apply_, newComp_, delete_, saveComment_, toggle_;
};

}  // namespace zamo
