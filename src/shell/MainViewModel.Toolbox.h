#pragma once

// The toolbox part of MainViewModel: whether each toolbox section is open and
// the command that folds the toolbox to its narrow rail, and where the HUD
// colour picker card stands over the canvas. Spliced into the view
// model's own tables. None of it is kept between runs.

#define ZAMO_MAIN_VIEW_MODEL_TOOLBOX_PROPERTIES(P)              \
    P(bool, IsMoveSectionExpanded, true, NoHook, NoAction)      \
    P(bool, IsSelectSectionExpanded, true, NoHook, NoAction)    \
    P(bool, IsFrameSectionExpanded, true, NoHook, NoAction)     \
    P(bool, IsFilterSectionExpanded, true, NoHook, NoAction)    \
    P(bool, IsPaintSectionExpanded, true, NoHook, NoAction)     \
    P(bool, IsVectorSectionExpanded, true, NoHook, NoAction)    \
    P(bool, IsRetouchSectionExpanded, true, NoHook, NoAction)   \
    P(bool, IsFlowchartSectionExpanded, true, NoHook, NoAction) \
    P(bool, IsAiSectionExpanded, true, NoHook, NoAction)        \
    P(double, HudColorPickerX, 120.0, NoHook, NoAction)         \
    P(double, HudColorPickerY, 120.0, NoHook, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_TOOLBOX_COMMANDS(C) \
    C(RelayCommand<>, ToggleToolboxExpandedCommand, ToggleToolboxExpanded, nullptr)
