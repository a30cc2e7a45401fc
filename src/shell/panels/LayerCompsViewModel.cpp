/*
 * Keeps a separate list of layer comps for each open document and runs the commands on the current
 * one. SetActiveEngine picks the list through state_, loading the comps of a PSD import when the
 * document is first seen. The commands begin with EnsureCurrentDocument, change state_->Comps, and
 * report through SetStatusParts. RebuildComps derives the names the panel shows from that list, so
 * it has to follow each change to the number or order of comps. Failures end as status text and
 * leave the list as it was.
 */
#include "shell/panels/LayerCompsViewModel.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "document/Document.h"
#include "document/LayerCompCollection.h"
#include "io/psd/PsdLayerComps.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

LayerCompsViewModel::LayerCompsViewModel(EditorContext& context)
    : FeatureViewModel(context),
      state_(std::make_shared<DocumentCompState>()),
      apply_([this] { ApplySelectedComp(); }, [this] { return CanApplyComp(); }),
      newComp_([this] { CaptureNewComp(); }, [this] { return CanCreateComp(); }),
      delete_([this] { DeleteSelectedComp(); }, [this] { return CanDeleteComp(); }),
      saveComment_([this] { SaveSelectedComment(); }, [this] { return CanSaveComment(); }),
      toggle_([this] { ShowRequested(); }) {
    // status_ starts out with the NoDocument part, so the line has its text before a document is
    // active.
    ShowStatus();
    // The line follows a switch of the language.
    languageChanged_ = ScopedSubscription(Context().Translations().LanguageChanged, [this] { ShowStatus(); });
    // The comps follow the active document.
    FollowChanges([this](std::string_view name) {
        if (name == "ActiveEngine") SetActiveEngine(Context().ActiveDocument());
    });
}

LayerCompsViewModel::~LayerCompsViewModel() = default;

void LayerCompsViewModel::Register(BindingRegistry& registry) {
    registry.AddCommand("ToggleLayerCompsCommand", [this]() -> ICommand& { return toggle_; });
}

// The sign is tested before the cast: -1 turned into size_t would be a huge number. Code that
// indexes Comps with selectedIndex_ relies on this check.
bool LayerCompsViewModel::SelectionInList() const {
    return selectedIndex_ >= 0 && static_cast<size_t>(selectedIndex_) < state_->Comps.size();
}

void LayerCompsViewModel::SetSelectedIndex(int32_t index) {
    if (index == selectedIndex_) return;
    // Stored before the two calls below, which read it: one loads the comment of the newly
    // selected comp, the other reports which commands can now run.
    selectedIndex_ = index;
    OnPropertyChanged("SelectedIndex");
    SyncSelectedComment();
    NotifyCommandStates();
}

void LayerCompsViewModel::SetSelectedComment(std::string comment) {
    if (comment == selectedComment_) return;
    selectedComment_ = std::move(comment);
    OnPropertyChanged("SelectedComment");
}

void LayerCompsViewModel::SetNewCompName(std::string name) {
    if (name == newCompName_) return;
    newCompName_ = std::move(name);
    OnPropertyChanged("NewCompName");
}

void LayerCompsViewModel::SetStatusParts(std::vector<StatusPart> parts) {
    status_ = std::move(parts);
    ShowStatus();
}

// Joins the parts with single spaces. Because the parts are kept rather than the finished text, a
// language switch only has to run this again. Equal text raises no notice.
void LayerCompsViewModel::ShowStatus() {
    std::string text;
    for (const StatusPart& part : status_) {
        if (!text.empty()) text += ' ';
        // A part without a key is a file's own summary in English, shown in
        // the interface's language where the tables word it.
        text += part.Key.empty() ? Context().Translations().Translate(part.Arguments.front())
                                 : Context().Translations().GetString("Code.LayerComps." + part.Key, part.Arguments);
    }
    if (text == statusText_) return;
    statusText_ = std::move(text);
    OnPropertyChanged("StatusText");
}

void LayerCompsViewModel::SetActiveEngine(std::shared_ptr<EngineService> engine) {
    // The same document announced again is no switch.
    if (engine && engine == engine_ && document_ == &engine->Document()) return;
    // Entries hold the service weakly, so this list doesn't keep a closed document's service
    // alive; the comps of services that are gone are dropped at the next switch.
    std::erase_if(documentStates_, [](const auto& entry) { return entry.first.expired(); });
    engine_ = std::move(engine);
    selectedIndex_ = -1;
    if (!engine_) {
        document_ = nullptr;
        // A fresh state that is not put in documentStates_, so clearing the view leaves the comps
        // stored for open documents untouched.
        state_ = std::make_shared<DocumentCompState>();
        RebuildComps();
        SetStatusParts({{"NoDocument"}});
        return;
    }
    auto found =
        std::ranges::find_if(documentStates_, [&](const auto& entry) { return entry.first.lock() == engine_; });
    if (found == documentStates_.end()) {
        documentStates_.emplace_back(engine_, std::make_shared<DocumentCompState>());
        found = documentStates_.end() - 1;
    }
    state_ = found->second;
    const Document& document = engine_->Document();
    document_ = &document;
    // Owner is only compared by address. Coming back to a document whose Owner still matches keeps
    // its comps as they were edited, without reading the import again.
    if (state_->Owner != &document) {
        // First seen, or the service holds another document object now.
        state_->Owner = &document;
        state_->Comps.clear();
        LoadCompsOfImport(document);
        // LoadImportedComps has already rebuilt the names and set a status with its skipped and
        // loss parts, which the plain Loaded line below would overwrite.
        if (!state_->Comps.empty()) return;
    }
    RebuildComps();
    if (state_->Comps.empty())
        SetStatusParts({{"Empty"}});
    else
        SetStatusParts({{"Loaded", {std::to_string(state_->Comps.size())}}});
}

void LayerCompsViewModel::LoadCompsOfImport(const Document& document) {
    // The first layer that carries image resources decides: they are read once against all the
    // layers, and the loop ends there even when they hold no comps.
    for (const auto& layer : document.Layers) {
        if (!layer->PsdRoundTrip || !layer->PsdRoundTrip->ImageResources) continue;
        try {
            const psd::PsdLayerCompList comps =
                psd::PsdLayerCompList::ReadFromDocument(*layer->PsdRoundTrip->ImageResources, document.Layers);
            if (!comps.Comps.empty()) LoadImportedComps(comps.ToLayerCompCaptures(), comps.LossSummary());
        } catch (const ZamoException& e) {
            SetStatusParts({{"ReadFailed", {e.what()}}});
        }
        return;
    }
}

void LayerCompsViewModel::LoadImportedComps(const std::vector<LayerCompCapture>& captures,
                                            const std::string& lossSummary) {
    if (!engine_) {
        SetStatusParts({{"NoDocument"}});
        return;
    }
    state_->Comps.clear();
    size_t skipped = 0;
    for (const LayerCompCapture& capture : captures) {
        // A file's comps are checked as typed ones are: nothing half-loaded.
        if (state_->Comps.size() >= LayerCompCollection::MaxComps || IsNullOrWhiteSpace(capture.Name) ||
            Utf16Length(capture.Name) > LayerCompCollection::MaxNameUtf16 ||
            Utf16Length(capture.Comment) > LayerComp::MaxCommentUtf16) {
            ++skipped;
            continue;
        }
        state_->Comps.push_back(std::make_shared<const LayerComp>(
            capture.Name, std::make_shared<const LayerCompVisibility>(capture.Visibility), nullptr,
            capture.Positions.empty() ? nullptr : std::make_shared<const LayerCompPositions>(capture.Positions),
            capture.Comment));
    }
    selectedIndex_ = -1;
    RebuildComps();
    std::vector<StatusPart> status;
    if (state_->Comps.empty())
        status.push_back({"Empty"});
    else
        status.push_back({"LoadedFromPsd", {std::to_string(state_->Comps.size())}});
    if (skipped > 0) status.push_back({"Skipped", {std::to_string(skipped)}});
    // The empty key marks ready-made text, which ShowStatus passes to Translate instead of looking
    // up a key.
    if (!IsNullOrWhiteSpace(lossSummary)) status.push_back({{}, {std::string(Trim(lossSummary))}});
    SetStatusParts(std::move(status));
}

// Commands call this first because the service may have changed its document object since the last
// switch. In that case SetActiveEngine runs again and resets the selection to -1, so a command
// that needs a selected comp then asks for one instead of acting on a comp of the earlier
// document.
bool LayerCompsViewModel::EnsureCurrentDocument() {
    if (!engine_) {
        SetStatusParts({{"NoDocument"}});
        return false;
    }
    if (document_ == &engine_->Document()) return true;
    SetActiveEngine(engine_);
    return document_ != nullptr;
}

void LayerCompsViewModel::RebuildComps() {
    names_.clear();
    for (const auto& comp : state_->Comps) names_.push_back(comp->Name());
    OnPropertyChanged("Comps");
    // Pulls a selection past the end back to the last comp: index 3 with three names left becomes
    // 2, and with no names it becomes -1. The size is cast to signed because an unsigned
    // comparison would treat -1 as past the end.
    if (selectedIndex_ >= static_cast<int32_t>(names_.size())) {
        selectedIndex_ = static_cast<int32_t>(names_.size()) - 1;
        OnPropertyChanged("SelectedIndex");
    }
    OnPropertyChanged("IsEmpty");
    SyncSelectedComment();
    NotifyCommandStates();
}

// Overwrites the comment being edited with the stored one, or clears it when nothing is selected,
// so unsaved text is lost whenever the selection changes or the list is rebuilt.
void LayerCompsViewModel::SyncSelectedComment() {
    SetSelectedComment(SelectionInList() ? state_->Comps[static_cast<size_t>(selectedIndex_)]->Comment()
                                         : std::string());
}

void LayerCompsViewModel::NotifyCommandStates() {
    for (const char* name : {"CanCreateComp", "CanApplyComp", "CanDeleteComp", "CanSaveComment"})
        OnPropertyChanged(name);
    for (RelayCommand<>* command : {&apply_, &newComp_, &delete_, &saveComment_}) command->NotifyCanExecuteChanged();
}

void LayerCompsViewModel::CaptureNewComp() {
    if (!EnsureCurrentDocument()) return;
    // Copied because newCompName_ is cleared before the last status line uses the name.
    const std::string name = newCompName_;
    if (IsNullOrWhiteSpace(name)) return SetStatusParts({{"EnterName"}});
    if (Utf16Length(name) > LayerCompCollection::MaxNameUtf16)
        return SetStatusParts({{"NameTooLong", {std::to_string(LayerCompCollection::MaxNameUtf16)}}});
    if (state_->Comps.size() >= LayerCompCollection::MaxComps)
        return SetStatusParts({{"LimitReached", {std::to_string(LayerCompCollection::MaxComps)}}});
    try {
        // This collection serves a single capture and is then discarded; the comp lives on in
        // state_->Comps. That is why the limit is checked above against that list.
        LayerCompCollection capture;
        state_->Comps.push_back(capture.Capture(name, engine_->Document(), true, true, true));
    } catch (const std::exception& e) {
        return SetStatusParts({{"CaptureFailed", {name, e.what()}}});
    }
    // The names are rebuilt before the new comp is selected, so whoever hears of the new index
    // finds a name at it.
    RebuildComps();
    SetSelectedIndex(static_cast<int32_t>(state_->Comps.size()) - 1);
    SetNewCompName({});
    SetStatusParts({{"Captured", {name}}});
}

void LayerCompsViewModel::ApplySelectedComp() {
    if (!EnsureCurrentDocument()) return;
    if (!SelectionInList()) return SetStatusParts({{"SelectToApply"}});
    // Holding its own pointer keeps the comp alive through the call and the status text, even if
    // the list changes meanwhile.
    const std::shared_ptr<const LayerComp> comp = state_->Comps[static_cast<size_t>(selectedIndex_)];
    try {
        // One history entry puts every layer the comp set back as it was.
        const LayerCompApplyReport report = engine_->ApplyLayerComp(*comp);
        SetStatusParts({{"Applied",
                         {comp->Name(), std::to_string(report.AppliedVisibility), std::to_string(report.AppliedOpacity),
                          std::to_string(report.AppliedPositions), std::to_string(report.SkippedUnknownLayers)}}});
    } catch (const std::exception& e) {
        SetStatusParts({{"ApplyFailed", {comp->Name(), e.what()}}});
    }
}

void LayerCompsViewModel::DeleteSelectedComp() {
    if (!EnsureCurrentDocument()) return;
    if (!SelectionInList()) return SetStatusParts({{"SelectToDelete"}});
    const auto index = static_cast<size_t>(selectedIndex_);
    const std::string name = state_->Comps[index]->Name();
    state_->Comps.erase(state_->Comps.begin() + static_cast<ptrdiff_t>(index));
    const auto left = static_cast<int32_t>(state_->Comps.size());
    // Selects the comp that moved into the gap, or the new last one. Of three comps, deleting
    // index 1 keeps 1, deleting index 2 gives 1; deleting the only comp gives -1.
    SetSelectedIndex(left == 0 ? -1 : std::min(static_cast<int32_t>(index), left - 1));
    // Needed even when the index stays the same: SetSelectedIndex then returns early, and only
    // this loads the comment of the comp that moved up.
    RebuildComps();
    SetStatusParts({{"Deleted", {name}}});
}

void LayerCompsViewModel::SaveSelectedComment() {
    if (!EnsureCurrentDocument()) return;
    if (!SelectionInList()) return SetStatusParts({{"SelectToComment"}});
    const auto index = static_cast<size_t>(selectedIndex_);
    const LayerComp& old = *state_->Comps[index];
    if (Utf16Length(selectedComment_) > LayerComp::MaxCommentUtf16)
        return SetStatusParts({{"CommentTooLong", {std::to_string(LayerComp::MaxCommentUtf16)}}});
    try {
        // Comps are immutable and shared, so a new comment means a new comp in the same slot. The
        // old one may be destroyed by this assignment, so the status below reads the name from the
        // slot and not through old.
        state_->Comps[index] = std::make_shared<const LayerComp>(old.WithComment(selectedComment_));
    } catch (const std::exception& e) {
        return SetStatusParts({{"CommentSaveFailed", {old.Name(), e.what()}}});
    }
    SetStatusParts({{"CommentSaved", {state_->Comps[index]->Name()}}});
}

}  // namespace zamo
