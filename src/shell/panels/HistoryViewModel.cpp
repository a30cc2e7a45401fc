/*
 * Keeps the history panel's rows, pictures and selection in step with the active document's
 * history, and carries out undo, redo, jumps and snapshots on it. Document changes are compared
 * with a record of what was last shown, and only a difference leads to a full refresh. The actions
 * first ask whether an SVG session refuses them, then settle open text and transform edits, and
 * only then move the history. A navigation flag keeps selection changes made by a refresh from
 * being taken as the user's jumps. Pictures are cached per document and history node, so they
 * outlast the rows.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "core/Unicode.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/HistoryStepNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/text/ITextEditing.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER HistoryViewModel
// Defines the command getters and CommandList() from the table; the macro reads ZAMO_COMMAND_OWNER
// while it expands, so the name must be defined just around it.
ZAMO_DEFINE_COMMANDS(ZAMO_HISTORY_COMMANDS)
#undef ZAMO_COMMAND_OWNER

HistoryViewModel::HistoryViewModel(EditorContext& context) : FeatureViewModel(context) {
    FollowDocument(
        [this] {
            // Forgetting the record forces a refresh on a switch, even if the new document's
            // history would compare equal to the old one's.
            shown_.reset();
            FollowDocumentChange();
        },
        [this] { FollowDocumentChange(); });
    // The steps and snapshots are named in the user's language, also after a switch.
    languageChanged_ =
        ScopedSubscription(Context().Translations().LanguageChanged, [this] { NotifyHistoryStateChanged(); });
}

void HistoryViewModel::FollowDocumentChange() {
    const EngineManager* engines = Context().Engines();
    const std::shared_ptr<EngineService> active = Context().ActiveDocument();
    // Drops the pictures of documents that are no longer open. Without an engine manager only the
    // active document's are kept. The keys are plain addresses, so entries left behind could be
    // taken for those of a later document at the same address.
    std::erase_if(historyThumbnails_, [&](const auto& entry) {
        if (!engines) return entry.first != active.get();
        const auto& documents = engines->Documents();
        return std::none_of(documents.begin(), documents.end(), [&](const auto& d) { return d.get() == entry.first; });
    });
    RefreshIfShownChanged();
}

// Edits that leave the history as shown cost only this comparison, with no rows rebuilt and no
// pictures looked up.
void HistoryViewModel::RefreshIfShownChanged() {
    if (!shown_ || *shown_ != ReadShownHistory()) NotifyHistoryStateChanged();
}

// Gathers all that decides what the panel shows: owner, position, nodes, descriptions, snapshots
// and branch count. Something new in the panel that depends on other history data must be added
// here, or its changes won't trigger a refresh. Without a document the default record is returned.
HistoryViewModel::ShownHistory HistoryViewModel::ReadShownHistory() const {
    ShownHistory shown;
    const auto engine = Context().ActiveDocument();
    if (!engine) return shown;
    const auto& history = engine->Document().History;
    shown.Owner = engine.get();
    shown.Current = history.Current();
    shown.Nodes = history.EntryNodeIds().ToVector();
    shown.Descriptions.reserve(shown.Nodes.size());
    for (int32_t i = 0; i < history.EntryCount(); ++i)
        shown.Descriptions.push_back(history.EntryDescription(i).value_or(""));
    shown.Snapshots = history.Snapshots();
    shown.Branches = history.BranchPointCount();
    return shown;
}

HistoryViewModel::~HistoryViewModel() = default;

void HistoryViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // Edit > Undo and Redo and the toolbar's buttons enable by these.
    registry.AddComputed("CanUndo", [this] { return BindingValue(CanUndo()); });
    registry.AddComputed("CanRedo", [this] { return BindingValue(CanRedo()); });
}

bool HistoryViewModel::CanUndo() const {
    const auto engine = Context().ActiveDocument();
    return engine && engine->Document().History.CanUndo();
}

bool HistoryViewModel::CanRedo() const {
    const auto engine = Context().ActiveDocument();
    return engine && engine->Document().History.CanRedo();
}

// Shrinks the picture by averaging blocks of s by s pixels, each of the four bytes on its own.
// Returns null for an empty size or a buffer too short for it.
PresentationBitmapPtr HistoryViewModel::BuildHistoryThumbnail(const std::vector<uint8_t>* rgba, uint32_t w,
                                                              uint32_t h) {
    if (!rgba || w == 0 || h == 0 || rgba->size() < static_cast<uint64_t>(w) * h * 4) return nullptr;
    // Rounding the ratio up keeps the longer side within the maximum, since dividing by a larger
    // step can only give fewer pixels. A picture already small enough gets s = 1 and is copied
    // pixel by pixel.
    const double ratio = std::ceil(static_cast<double>(std::max(w, h)) / HistoryThumbnailMaxDimension);
    const uint32_t s = std::max<uint32_t>(1, ratio >= static_cast<double>(std::numeric_limits<int32_t>::max())
                                                 ? std::numeric_limits<int32_t>::max()
                                                 : static_cast<uint32_t>(ratio));
    auto bitmap = std::make_shared<PresentationBitmap>();
    // The short side of a very long picture can be less than one block, so it is raised to 1: with
    // s = 4, a width of 10 gives 2 pixels and a width of 3 gives 1.
    bitmap->Width = std::max<uint32_t>(1, w / s);
    bitmap->Height = std::max<uint32_t>(1, h / s);
    bitmap->Pixels.resize(static_cast<size_t>(bitmap->Width) * bitmap->Height * 4);
    for (uint32_t ty = 0; ty < bitmap->Height; ++ty) {
        for (uint32_t tx = 0; tx < bitmap->Width; ++tx) {
            uint64_t sum[4] = {0, 0, 0, 0};
            // Cuts the block at the picture's edge. For a width of 3 and s = 4 it covers 3
            // columns, and n below counts just those, so the average stays right and n is never 0.
            const uint32_t x1 = std::min(w, tx * s + s), y1 = std::min(h, ty * s + s);
            for (uint32_t y = ty * s; y < y1; ++y)
                for (uint32_t x = tx * s; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) sum[c] += (*rgba)[(static_cast<size_t>(y) * w + x) * 4 + c];
            const uint64_t n = static_cast<uint64_t>(x1 - tx * s) * (y1 - ty * s);
            for (int c = 0; c < 4; ++c)
                bitmap->Pixels[(static_cast<size_t>(ty) * bitmap->Width + tx) * 4 + c] =
                    static_cast<uint8_t>(sum[c] / n);
        }
    }
    return bitmap;
}

void HistoryViewModel::RefreshHistory() {
    // The former value is put back at the end, not simply false: a refresh that runs inside
    // JumpToRow must leave the flag set until the jump is over.
    const bool wasNavigating = isNavigatingHistory_;
    isNavigatingHistory_ = true;
    struct Reset {
        bool& flag;
        bool value;
        ~Reset() { flag = value; }
    } reset{isNavigatingHistory_, wasNavigating};

    const auto engine = Context().ActiveDocument();
    bool structural = false;
    if (!engine) {
        structural = !historySteps_.empty();
        historySteps_.clear();
        historyRowNodes_.clear();
        historyStart_.reset();
        historyStepOwner_ = nullptr;
    } else {
        // Rows of another document can't be reused. RestoreHistorySnapshot clears the owner to get
        // the same rebuild for the same document.
        if (engine.get() != historyStepOwner_) {
            historySteps_.clear();
            historyRowNodes_.clear();
            historyStart_.reset();
            historyStepOwner_ = engine.get();
            structural = true;
        }
        const auto& history = engine->Document().History;
        const int32_t n = history.EntryCount();
        const int32_t c = history.Current();
        const auto& nodes = history.EntryNodeIds();
        // Surplus rows are cut from the end, and the loop below then corrects the rows that
        // remain. Rows and row nodes must keep the same length, as they are read by the same
        // index.
        if (static_cast<int32_t>(historySteps_.size()) > n) {
            historySteps_.resize(static_cast<size_t>(n));
            historyRowNodes_.resize(static_cast<size_t>(n));
            structural = true;
        }
        HistoryThumbnails& thumbnails = historyThumbnails_[engine.get()];
        // The picture of a step belongs to its history node, so it stays with
        // the step when older entries are dropped, and a new entry in place
        // of an undone one gets its own.
        auto thumbnailFor = [&](int32_t node) {
            auto it = thumbnails.find(node);
            if (it != thumbnails.end()) return it->second;
            // The picture is taken of the canvas as it is now, so a node should first be seen here
            // while its state is showing. Nodes first seen in the same refresh get the same
            // picture. A null result is cached as well.
            auto bitmap = BuildHistoryThumbnail(engine->DocumentCompositeBytes().get(), engine->Document().Width,
                                                engine->Document().Height);
            thumbnails[node] = bitmap;
            return bitmap;
        };
        for (int32_t i = 0; i < n; ++i) {
            const std::string label =
                std::string(i == c ? "\u25CF " : "  ") +
                LocalizedStepName(Context().Translations(), history.EntryDescription(i).value_or(""));
            // -1 stands for an entry the node list doesn't reach.
            const int32_t node = i < static_cast<int32_t>(nodes.size()) ? nodes[static_cast<size_t>(i)] : -1;
            if (static_cast<size_t>(i) < historySteps_.size()) {
                historySteps_[static_cast<size_t>(i)]->SetLabel(label);
                // Existing row objects are kept and only updated, so an undo changes two labels
                // and no picture. When the oldest of the nodes 3, 4, 5 is dropped and 6 is added,
                // the rows become 4, 5, 6 and take their pictures by node.
                if (historyRowNodes_[static_cast<size_t>(i)] != node) {
                    historyRowNodes_[static_cast<size_t>(i)] = node;
                    historySteps_[static_cast<size_t>(i)]->SetThumbnail(thumbnailFor(node));
                }
                continue;
            }
            auto row = std::make_shared<HistoryStepRow>(label);
            row->SetThumbnail(thumbnailFor(node));
            historySteps_.push_back(std::move(row));
            historyRowNodes_.push_back(node);
            structural = true;
        }
        RefreshStartRow(*engine, thumbnails);
        // Pictures of nodes the history no longer holds are dropped, but for
        // the start row's.
        const auto live = history.NodeIds();
        const std::unordered_set<int32_t> liveSet(live.begin(), live.end());
        // Pictures of undone steps stay while the history still holds their nodes, so a redo finds
        // them again.
        std::erase_if(thumbnails, [&](const auto& entry) {
            return !liveSet.contains(entry.first) && entry.first != history.StartNodeId() &&
                   std::find(historyRowNodes_.begin(), historyRowNodes_.end(), entry.first) == historyRowNodes_.end();
        });
    }
    // -1 means no selected step, either because there is no document or because every entry is
    // undone.
    const int32_t current = engine ? engine->Document().History.Current() : -1;
    if (current != selectedHistoryIndex_) {
        OnPropertyChanging("SelectedHistoryIndex");
        selectedHistoryIndex_ = current;
        OnPropertyChanged("SelectedHistoryIndex");
    }

    // Snapshot rows are rebuilt on each refresh, so references into this list don't survive one.
    historySnapshots_.clear();
    if (engine)
        for (const auto& snapshot : engine->Document().History.Snapshots())
            historySnapshots_.emplace_back(snapshot.Id, snapshot.Name,
                                           LocalizedStepName(Context().Translations(), snapshot.Description));
    if (selectedHistorySnapshotIndex_ >= static_cast<int32_t>(historySnapshots_.size()) || !engine)
        SetSelectedHistorySnapshotIndex(-1);
    (void)structural;
    // Recorded before the rows are announced, so a listener that leads back to
    // RefreshIfShownChanged finds nothing different.
    shown_ = ReadShownHistory();
    HistoryRowsChanged();
}

// Called for a choice in the list. The new index is stored and announced first; on the paths that
// then refuse or can't reach the step, a refresh sets it back to the real position. With the
// document at 4 and row 2 chosen during an SVG session, the selection goes to 2 and returns to 4.
void HistoryViewModel::SetSelectedHistoryIndex(int32_t index) {
    if (index == selectedHistoryIndex_) return;
    OnPropertyChanging("SelectedHistoryIndex");
    selectedHistoryIndex_ = index;
    OnPropertyChanged("SelectedHistoryIndex");
    const auto engine = Context().ActiveDocument();
    // While a refresh or jump is under way, only the selection is updated; without this test the
    // list's answer to a refresh could start another jump.
    if (isNavigatingHistory_ || index < 0 || !engine) return;
    if (index >= engine->HistoryLen() || index == engine->HistoryCurrent()) return;
    // Refused, the document stays where it is, and so must the selection.
    if (RefusedDuringSvgSession("move through the history")) {
        NotifyHistoryStateChanged();
        return;
    }
    // An open text edit becomes a step of its own first, which may end the
    // redo branch the chosen row was on, or push the oldest step out at the
    // cap and so move every row: the chosen step is found again by its node.
    const HistoryColumn<int32_t> before = engine->Document().History.EntryNodeIds();
    if (static_cast<size_t>(index) >= before.size()) return;
    // Say the rows are nodes 3, 4, 5 and row 1, node 4, is chosen. If accepting the text adds node
    // 6 and pushes out 3, the rows are 4, 5, 6, and the jump must go to row 0.
    const int32_t chosen = before[static_cast<size_t>(index)];
    AcceptTextEdit();
    EndOpenTransform(false);
    const HistoryColumn<int32_t> nodes = engine->Document().History.EntryNodeIds();
    const auto found = std::find(nodes.begin(), nodes.end(), chosen);
    // The step is gone or already current, so there is nothing to jump to and only the selection
    // needs correcting.
    if (found == nodes.end() || found - nodes.begin() == engine->HistoryCurrent()) {
        NotifyHistoryStateChanged();
        return;
    }
    JumpToRow(*engine, static_cast<int32_t>(found - nodes.begin()));
}

// Goes to the state before the first entry, index -1. Unlike a row, this index can't shift when
// the text edit adds a step, so no node has to be looked up.
void HistoryViewModel::JumpToHistoryStart() {
    const auto engine = Context().ActiveDocument();
    if (isNavigatingHistory_ || !engine || engine->HistoryCurrent() < 0) return;
    if (RefusedDuringSvgSession("move through the history")) {
        NotifyHistoryStateChanged();
        return;
    }
    AcceptTextEdit();
    EndOpenTransform(false);
    JumpToRow(*engine, -1);
}

void HistoryViewModel::JumpToRow(EngineService& engine, int32_t index) {
    // Set during the jump and the refresh after it, and cleared by the destructor on every way
    // out, an exception included.
    isNavigatingHistory_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{isNavigatingHistory_};
    engine.JumpToHistory(index);
    ForgetSolo();
    NotifyHistoryStateChanged();
}

void HistoryViewModel::RefreshStartRow(const EngineService& engine, HistoryThumbnails& thumbnails) {
    const auto& history = engine.Document().History;
    // A negative id means that no entry has been let go yet, so the row still stands for the
    // opened or new document.
    const int32_t start = history.StartNodeId();
    // Past the entries it let go the row is no longer the opened or new
    // document, only the oldest state there is to go back to.
    const char* key = start >= 0                      ? "Code.History.OldestKeptState"
                      : engine.DocumentReadFromFile() ? "Code.History.Open"
                                                      : "Code.History.New";
    const std::string label =
        std::string(history.Current() < 0 ? "\u25CF " : "  ") + Context().Translations().GetString(key);
    if (!historyStart_) historyStart_ = std::make_shared<HistoryStepRow>(label);
    historyStart_->SetLabel(label);
    // The canvas shows the start state with every entry undone. An empty
    // history takes it anew: a document read again from its file starts over.
    auto picture = thumbnails.find(start);
    // Otherwise a picture is taken only when the start state is on the canvas and none is cached.
    // In any other position the canvas shows a later step, and the row goes without a picture
    // until the start is visited.
    if ((start < 0 && history.EntryCount() == 0) ||
        (history.Current() < 0 && (picture == thumbnails.end() || !picture->second))) {
        thumbnails[start] = BuildHistoryThumbnail(engine.DocumentCompositeBytes().get(), engine.Document().Width,
                                                  engine.Document().Height);
        picture = thumbnails.find(start);
    }
    historyStart_->SetThumbnail(picture != thumbnails.end() ? picture->second : nullptr);
}

void HistoryViewModel::SetSelectedHistorySnapshotIndex(int32_t index) {
    if (index == selectedHistorySnapshotIndex_) return;
    selectedHistorySnapshotIndex_ = index;
    OnPropertyChanged("SelectedHistorySnapshotIndex");
}

void HistoryViewModel::SetNewSnapshotName(const std::string& name) {
    if (name == newSnapshotName_) return;
    newSnapshotName_ = name;
    OnPropertyChanged("NewSnapshotName");
}

int32_t HistoryViewModel::HistoryBranchCount() const {
    const auto engine = Context().ActiveDocument();
    return engine ? engine->Document().History.BranchPointCount() : 0;
}

std::string HistoryViewModel::HistoryBranchText() const { return "Branches: " + std::to_string(HistoryBranchCount()); }

// The full refresh comes first, so listeners to the properties below read the new state. The two
// commands are told separately, because their buttons ask the can-execute predicate again only
// when notified.
void HistoryViewModel::NotifyHistoryStateChanged() {
    RefreshHistory();
    for (std::string_view name : {"CanUndo", "CanRedo", "HistoryBranchCount", "HistoryBranchText"})
        OnPropertyChanged(name);
    UndoCommand().NotifyCanExecuteChanged();
    RedoCommand().NotifyCanExecuteChanged();
}

// True when an SVG session is open and turned the action down. Without an SVG editing feature
// nothing is refused. Callers ask before they accept text or end a transform, so a refused action
// leaves those edits open.
bool HistoryViewModel::RefusedDuringSvgSession(std::string_view action) {
    ISvgEditing* svg = Context().Find<ISvgEditing>();
    return svg && svg->TryRefuseGeometryChangeDuringSvgSession(Context().ActiveDocument().get(), action);
}

void HistoryViewModel::AcceptTextEdit() {
    if (ITextEditing* text = Context().Find<ITextEditing>()) text->AcceptTextEdit();
}

// Ends an open transform by confirming or cancelling it, and does nothing if none is active. Undo
// confirms; redo, jumps and restoring a snapshot cancel.
void HistoryViewModel::EndOpenTransform(bool apply) {
    ToolSettingsViewModel* tools = Context().Find<ToolSettingsViewModel>();
    if (!tools || !tools->IsTransformSessionActive()) return;
    if (apply)
        tools->ConfirmTransform();
    else
        tools->CancelTransform();
}

// A solo view belongs to the step it was made in.
void HistoryViewModel::ForgetSolo() {
    if (ILayerSelection* layers = Context().Find<ILayerSelection>()) layers->ForgetSolo();
}

void HistoryViewModel::Undo() {
    if (RefusedDuringSvgSession("undo")) return;
    AcceptTextEdit();
    EndOpenTransform(true);
    // The document is asked for after the open edits are settled, and having none is allowed: the
    // rest still runs.
    if (const auto engine = Context().ActiveDocument()) engine->Undo();
    ForgetSolo();
    // The document's change has refreshed the rows, unless it told none.
    RefreshIfShownChanged();
}

void HistoryViewModel::Redo() {
    if (RefusedDuringSvgSession("redo")) return;
    AcceptTextEdit();
    EndOpenTransform(false);
    if (const auto engine = Context().ActiveDocument()) engine->Redo();
    ForgetSolo();
    // The document's change has refreshed the rows, unless it told none.
    RefreshIfShownChanged();
}

void HistoryViewModel::NewSnapshot() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // Accepted before the snapshot is made, so the typed text is part of it.
    AcceptTextEdit();
    // A name left blank is numbered as the history numbers it, in the user's language.
    std::string name = newSnapshotName_;
    // A name of blanks only counts as empty. With NextSnapshotId() at 0, the name is built with
    // the number 1.
    if (IsNullOrWhiteSpace(name))
        name = Context().Translations().GetString(
            "Code.History.Snapshot0",
            std::vector<std::string>{std::to_string(engine->Document().History.NextSnapshotId() + 1)});
    engine->CreateHistorySnapshot(name);
    // Empties the name box, so the next snapshot doesn't take the same name by accident.
    SetNewSnapshotName(std::string());
    NotifyHistoryStateChanged();
    SetStatusMessage("History snapshot created");
}

void HistoryViewModel::RestoreHistorySnapshot() {
    const auto engine = Context().ActiveDocument();
    if (!engine || selectedHistorySnapshotIndex_ < 0 ||
        selectedHistorySnapshotIndex_ >= static_cast<int32_t>(historySnapshots_.size()))
        return;
    if (RefusedDuringSvgSession("restore a snapshot")) return;
    // A copy, because accepting the text or the refresh below can rebuild the snapshot list, and
    // the id and name are still needed afterwards.
    const HistorySnapshotRow row = historySnapshots_[static_cast<size_t>(selectedHistorySnapshotIndex_)];
    AcceptTextEdit();
    EndOpenTransform(false);
    // The step rows then show another branch: they are rebuilt (before the
    // document tells of the restore); pictures stay with their history nodes.
    const EngineService* const owner = std::exchange(historyStepOwner_, nullptr);
    // The snapshot's state came before steps the full history has let go:
    // the document stays as it is, and the user is told why.
    if (!engine->RestoreHistorySnapshot(row.Id)) {
        // With the owner put back, the next refresh keeps the existing rows instead of building
        // them anew for a restore that didn't happen.
        historyStepOwner_ = owner;
        SetStatusMessage(I18n::T("Code.Status.HistorySnapshot0CanNoLongerBeRestoredItsStepsHav", row.Name));
        return;
    }
    ForgetSolo();
    NotifyHistoryStateChanged();
    SetStatusMessage(I18n::T("Code.Status.HistorySnapshot0Restored", row.Name));
}

}  // namespace zamo
