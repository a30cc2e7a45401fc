#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "document/HistoryManager.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/panels/HistoryRows.h"

namespace zamo {

class EngineService;

// The history commands (Edit > Undo and Redo, the history panel's buttons).
#define ZAMO_HISTORY_COMMANDS(C)                                     \
    C(RelayCommand<>, UndoCommand, Undo, &HistoryViewModel::CanUndo) \
    C(RelayCommand<>, RedoCommand, Redo, &HistoryViewModel::CanRedo) \
    C(RelayCommand<>, NewSnapshotCommand, NewSnapshot, nullptr)      \
    C(RelayCommand<>, RestoreHistorySnapshotCommand, RestoreHistorySnapshot, nullptr)

// The history of the active document: the panel's step rows with their
// pictures, the named snapshots, the branch line, undo and redo. It follows
// the active document; moving through the history ends the layers' solo view
// (ILayerSelection), accepts an open text edit first (ITextEditing) and is
// refused during an SVG edit (ISvgEditing).
class HistoryViewModel final : public FeatureViewModel {
public:
    explicit HistoryViewModel(EditorContext& context);
    ~HistoryViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_HISTORY_COMMANDS, HistoryViewModel)

public:
    void Register(BindingRegistry& registry) override;

    static constexpr uint32_t HistoryThumbnailMaxDimension = 28;
    const std::vector<std::shared_ptr<HistoryStepRow>>& HistorySteps() const { return historySteps_; }
    const std::vector<HistorySnapshotRow>& HistorySnapshots() const { return historySnapshots_; }
    // Raised after step rows were added or removed, or the snapshots changed.
    Event<> HistoryRowsChanged;
    int32_t SelectedHistoryIndex() const { return selectedHistoryIndex_; }
    // A change by the user moves the document to that step.
    void SetSelectedHistoryIndex(int32_t index);
    // The row above the steps for the state before the first entry: the
    // document as it was opened or made, or the oldest state the history
    // keeps once it has let its oldest entries go. It is current while every
    // entry is undone (SelectedHistoryIndex -1). Null without a document.
    const std::shared_ptr<HistoryStepRow>& HistoryStartRow() const { return historyStart_; }
    // Undoes every entry: the document goes to the state of the start row.
    void JumpToHistoryStart();
    int32_t SelectedHistorySnapshotIndex() const { return selectedHistorySnapshotIndex_; }
    void SetSelectedHistorySnapshotIndex(int32_t index);
    const std::string& NewSnapshotName() const { return newSnapshotName_; }
    void SetNewSnapshotName(const std::string& name);
    int32_t HistoryBranchCount() const;
    std::string HistoryBranchText() const;
    bool CanUndo() const;
    bool CanRedo() const;
    void RefreshHistory();
    // Rebuilds the rows and announces what an edit or a move in the history
    // changes (undo, redo, the branch line).
    void NotifyHistoryStateChanged();
    void Undo();
    void Redo();
    void NewSnapshot();
    void RestoreHistorySnapshot();
    static PresentationBitmapPtr BuildHistoryThumbnail(const std::vector<uint8_t>* rgba, uint32_t width,
                                                       uint32_t height);

private:
    // After every switch of document and every edit: the pictures of the
    // documents no longer open go, and the rows follow when what they show
    // changed.
    void FollowDocumentChange();
    // What the rows, the selection and the commands show of the active
    // document's history. An edit that leaves it as it was (a key typed into
    // a text, a stroke under way) refreshes nothing.
    struct ShownHistory {
        const EngineService* Owner = nullptr;
        int32_t Current = -1;
        std::vector<int32_t> Nodes;
        std::vector<std::string> Descriptions;
        std::vector<HistorySnapshot> Snapshots;
        int32_t Branches = 0;
        friend bool operator==(const ShownHistory&, const ShownHistory&) = default;
    };
    ShownHistory ReadShownHistory() const;
    void RefreshIfShownChanged();
    bool RefusedDuringSvgSession(std::string_view action);
    void AcceptTextEdit();
    // An open transform's preview stands on the layer's pixels: a step taken
    // back or forward beneath it would come back with Enter. Undo applies it
    // first, so that the undo takes back the transform alone; redo, a jump
    // and a restore drop it.
    void EndOpenTransform(bool apply);
    void ForgetSolo();
    using HistoryThumbnails = std::map<int32_t, PresentationBitmapPtr>;
    // Moves the document to the row (-1 for the start) and shows it there.
    void JumpToRow(EngineService& engine, int32_t index);
    // The start row's label and picture; the picture is kept by the node
    // the start state carries (-1 for none), as a step's picture is.
    void RefreshStartRow(const EngineService& engine, HistoryThumbnails& thumbnails);
    std::vector<std::shared_ptr<HistoryStepRow>> historySteps_;
    std::vector<int32_t> historyRowNodes_;  // the history node each step row shows
    std::shared_ptr<HistoryStepRow> historyStart_;
    std::vector<HistorySnapshotRow> historySnapshots_;
    int32_t selectedHistoryIndex_ = -1;
    int32_t selectedHistorySnapshotIndex_ = -1;
    std::string newSnapshotName_;
    const EngineService* historyStepOwner_ = nullptr;
    // Step pictures per document, by history node: an entry keeps its
    // picture when older entries are dropped or a snapshot is restored.
    std::map<const EngineService*, HistoryThumbnails> historyThumbnails_;
    bool isNavigatingHistory_ = false;
    // What the last refresh showed; none before it and after a switch.
    std::optional<ShownHistory> shown_;
    ScopedSubscription languageChanged_;
};

}  // namespace zamo
