#pragma once

#include "shell/selection/SelectionModifierDialogViewModel.h"

// The Select menu's commands and the quick mask on MainViewModel
// (MainViewModel.SelectionCommands.cpp): they act on the active document's
// selection and say what they did in the status line.

// QuickMaskEnabled follows the active document's quick mask; writing it
// enters or leaves the quick mask there.
#define ZAMO_MAIN_VIEW_MODEL_SELECTION_PROPERTIES(P) \
    P(bool, QuickMaskEnabled, false, OnQuickMaskEnabledChanged, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_SELECTION_COMMANDS(C)                                \
    C(RelayCommand<>, SelectAllCommand, SelectAll, nullptr)                       \
    C(RelayCommand<>, DeselectCommand, Deselect, nullptr)                         \
    C(RelayCommand<>, ReselectCommand, Reselect, nullptr)                         \
    C(RelayCommand<>, InvertSelectionCommand, InvertSelection, nullptr)           \
    C(RelayCommand<>, ToggleQuickMaskCommand, ToggleQuickMask, nullptr)           \
    C(RelayCommand<>, OpenGrowSelectionCommand, OpenGrowSelection, nullptr)       \
    C(RelayCommand<>, OpenShrinkSelectionCommand, OpenShrinkSelection, nullptr)   \
    C(RelayCommand<>, OpenFeatherSelectionCommand, OpenFeatherSelection, nullptr) \
    C(RelayCommand<>, OpenBorderSelectionCommand, OpenBorderSelection, nullptr)   \
    C(RelayCommand<>, OpenSmoothSelectionCommand, OpenSmoothSelection, nullptr)

#define ZAMO_MAIN_VIEW_MODEL_SELECTION_MEMBERS                                                   \
public:                                                                                          \
    void SelectAll();                                                                            \
    /* Keeps the selection for Reselect first. */                                                \
    void Deselect();                                                                             \
    void Reselect();                                                                             \
    /* With no selection the whole canvas becomes selected. */                                   \
    void InvertSelection();                                                                      \
    void ToggleQuickMask() { SetQuickMaskEnabled(!QuickMaskEnabled()); }                         \
    /* Select > Modify: the amount dialog over the active document's selection. */               \
    void OpenGrowSelection() { OpenSelectionModifier(SelectionModifierType::Grow); }             \
    void OpenShrinkSelection() { OpenSelectionModifier(SelectionModifierType::Shrink); }         \
    void OpenFeatherSelection() { OpenSelectionModifier(SelectionModifierType::Feather); }       \
    void OpenBorderSelection() { OpenSelectionModifier(SelectionModifierType::Border); }         \
    void OpenSmoothSelection() { OpenSelectionModifier(SelectionModifierType::Smooth); }         \
    void OpenSelectionModifier(SelectionModifierType type);                                      \
                                                                                                 \
private:                                                                                         \
    void OnQuickMaskEnabledChanged(bool enabled);                                                \
    /* The property takes the active document's state (a switch of document, an undo). */        \
    void SyncQuickMaskEnabled();                                                                 \
    void RegisterSelectionCommands();                                                            \
    Task<> ShowSelectionModifierDialog(std::shared_ptr<SelectionModifierDialogViewModel> model); \
    ScopedSubscription quickMaskFollow_;
