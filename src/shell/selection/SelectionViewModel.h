#pragma once

// The Select menu's commands and the quick mask: they act on the active
// document's selection and say what they did in the status line.

#include <functional>
#include <memory>
#include <optional>

#include "shell/main/FeatureViewModel.h"
#include "shell/selection/NamedSelectionDialogViewModel.h"
#include "shell/selection/SelectionModifierDialogViewModel.h"
#include "shell/tools/ToolKind.h"

namespace zamo {

// QuickMaskEnabled follows the active document's quick mask; writing it
// enters or leaves the quick mask there.
#define ZAMO_SELECTION_PROPERTIES(P) P(bool, QuickMaskEnabled, false, OnQuickMaskEnabledChanged, NoAction)

#define ZAMO_SELECTION_COMMANDS(C)                                                \
    C(RelayCommand<>, SelectAllCommand, SelectAll, nullptr)                       \
    C(RelayCommand<>, DeselectCommand, Deselect, nullptr)                         \
    C(RelayCommand<>, ReselectCommand, Reselect, nullptr)                         \
    C(RelayCommand<>, InvertSelectionCommand, InvertSelection, nullptr)           \
    C(RelayCommand<>, ToggleQuickMaskCommand, ToggleQuickMask, nullptr)           \
    C(RelayCommand<>, OpenGrowSelectionCommand, OpenGrowSelection, nullptr)       \
    C(RelayCommand<>, OpenShrinkSelectionCommand, OpenShrinkSelection, nullptr)   \
    C(RelayCommand<>, OpenFeatherSelectionCommand, OpenFeatherSelection, nullptr) \
    C(RelayCommand<>, OpenBorderSelectionCommand, OpenBorderSelection, nullptr)   \
    C(RelayCommand<>, OpenSmoothSelectionCommand, OpenSmoothSelection, nullptr)   \
    C(RelayCommand<>, OpenSaveSelectionCommand, OpenSaveSelection, nullptr)       \
    C(RelayCommand<>, OpenLoadSelectionCommand, OpenLoadSelection, nullptr)

// The Select menu: select all, deselect and reselect, invert, the quick
// mask, the Modify dialogs and the named selections of the active document.
// The quick mask follows the editor's changes (another document, undo and
// redo may end or start it) and switches the tools (IToolSelection): it
// paints with the brush and gives the tool back when it ends.
class SelectionViewModel final : public FeatureViewModel {
public:
    explicit SelectionViewModel(EditorContext& context);
    ~SelectionViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SELECTION_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SELECTION_COMMANDS, SelectionViewModel)

public:
    void Register(BindingRegistry& registry) override;

    void SelectAll();
    // Keeps the selection for Reselect first.
    void Deselect();
    void Reselect();
    // With no selection the whole canvas becomes selected.
    void InvertSelection();
    void ToggleQuickMask() { SetQuickMaskEnabled(!QuickMaskEnabled()); }
    // Leaves the quick mask dropping what was painted: the selection stays.
    void CancelQuickMask();
    // Select > Modify: the amount dialog over the active document's selection.
    void OpenGrowSelection() { OpenSelectionModifier(SelectionModifierType::Grow); }
    void OpenShrinkSelection() { OpenSelectionModifier(SelectionModifierType::Shrink); }
    void OpenFeatherSelection() { OpenSelectionModifier(SelectionModifierType::Feather); }
    void OpenBorderSelection() { OpenSelectionModifier(SelectionModifierType::Border); }
    void OpenSmoothSelection() { OpenSelectionModifier(SelectionModifierType::Smooth); }
    void OpenSelectionModifier(SelectionModifierType type);
    // Stores the selection under a name, or makes a stored one the
    // selection, for as long as the document is open.
    void OpenSaveSelection() { OpenNamedSelection(NamedSelectionDialogMode::Save); }
    void OpenLoadSelection() { OpenNamedSelection(NamedSelectionDialogMode::Load); }
    // The property takes the active document's state (a switch of document,
    // an undo or a tool may start or end the quick mask).
    void SyncQuickMaskEnabled();
    // Another document came forward: the tool switch made for the last one's
    // quick mask is no longer given back.
    void ForgetQuickMaskTool() { quickMaskPreviousTool_.reset(); }

private:
    void OnQuickMaskEnabledChanged(bool enabled);
    // Gives back the tool the quick mask replaced by the brush, if any.
    void RestoreQuickMaskTool();
    Task<> ShowSelectionModifierDialog(std::shared_ptr<SelectionModifierDialogViewModel> model);
    void OpenNamedSelection(NamedSelectionDialogMode mode);
    Task<> ShowNamedSelectionDialog(std::shared_ptr<NamedSelectionDialogViewModel> model);

    // Makes the tool current, recorded as its family's last used.
    void SelectTool(ToolKind tool);
    std::optional<ToolKind> quickMaskPreviousTool_;
};

}  // namespace zamo
