/*
 * Lists the docking properties and commands as rows of two macros, and the includer passes in the
 * macro that turns each row into code. A property row gives type, name, default, hook and action,
 * with NoHook and NoAction filling unused columns. Zone values name slots: "RightTop" goes with
 * RightTopActivePanel and IsRightTopCollapsed, so these spellings must agree. By default five
 * panels share RightTop with Color in front, five share RightBottom with Layers in front, and
 * Filters is "Hidden". The left slots name an active panel too, although no panel starts there.
 */
#pragma once

// The docking workspace's part of MainViewModel: its property and command
// tables (spliced into the view model's own tables) and what they use.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "document/Document.h"
#include "shell/dock/FloatingPanelHost.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/mvvm/Task.h"

// Panel zones, slot tabs and collapse flags, the dock drag, the toolbox
// column and full screen.
#define ZAMO_MAIN_VIEW_MODEL_DOCK_PROPERTIES(P)                                                     \
    P(std::string, BrushesZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)                \
    P(std::string, FiltersZone, std::string("Hidden"), NoHook, OnZoneOrTabChanged)                  \
    P(std::string, ToolSettingsZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)           \
    P(std::string, PropertiesZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)             \
    P(std::string, ColorZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)                  \
    P(std::string, LayersZone, std::string("RightBottom"), NoHook, OnZoneOrTabChanged)              \
    P(std::string, HistoryZone, std::string("RightBottom"), NoHook, OnZoneOrTabChanged)             \
    P(std::string, NavigatorZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)              \
    P(std::string, PathsZone, std::string("RightBottom"), NoHook, NoAction)                         \
    P(std::string, SlicesZone, std::string("RightBottom"), NoHook, NoAction)                        \
    P(std::string, ResourcesZone, std::string("RightBottom"), NoHook, NoAction)                     \
    P(std::string, Left1TopActivePanel, std::string("Brushes"), NoHook, OnZoneOrTabChanged)         \
    P(std::string, Left1BottomActivePanel, std::string("ToolSettings"), NoHook, OnZoneOrTabChanged) \
    P(std::string, Left2TopActivePanel, std::string("ToolSettings"), NoHook, OnZoneOrTabChanged)    \
    P(std::string, Left2BottomActivePanel, std::string("Properties"), NoHook, OnZoneOrTabChanged)   \
    P(std::string, RightTopActivePanel, std::string("Color"), NoHook, OnZoneOrTabChanged)           \
    P(std::string, RightBottomActivePanel, std::string("Layers"), NoHook, OnZoneOrTabChanged)       \
    P(bool, IsLeft1TopCollapsed, false, NoHook, NoAction)                                           \
    P(bool, IsLeft1BottomCollapsed, false, NoHook, NoAction)                                        \
    P(bool, IsLeft2TopCollapsed, false, NoHook, NoAction)                                           \
    P(bool, IsLeft2BottomCollapsed, false, NoHook, NoAction)                                        \
    P(bool, IsRightTopCollapsed, false, NoHook, NoAction)                                           \
    P(bool, IsRightBottomCollapsed, false, NoHook, NoAction)                                        \
    P(bool, IsDockDragging, false, NoHook, NoAction)                                                \
    P(std::string, DraggingPanelName, std::string(), NoHook, NoAction)                              \
    P(std::string, DraggingPanelTitle, std::string(), NoHook, NoAction)                             \
    P(std::string, HoveredDropZone, std::string(), NoHook, NoAction)                                \
    P(std::string, HoveredDropZoneTitle, std::string(), NoHook, NoAction)                           \
    P(double, DragPointerX, 0.0, NoHook, NoAction)                                                  \
    P(double, DragPointerY, 0.0, NoHook, NoAction)                                                  \
    P(double, DropPreviewX, 0.0, NoHook, NoAction)                                                  \
    P(double, DropPreviewY, 0.0, NoHook, NoAction)                                                  \
    P(double, DropPreviewWidth, 0.0, NoHook, NoAction)                                              \
    P(double, DropPreviewHeight, 0.0, NoHook, NoAction)                                             \
    P(bool, IsDropPreviewVisible, false, NoHook, NoAction)                                          \
    P(bool, IsToolboxExpanded, true, OnIsToolboxExpandedChanged, NoAction)                          \
    P(bool, IsToolboxPanelVisible, true, NoHook, NoAction)                                          \
    P(bool, IsFullScreenActive, false, OnIsFullScreenActiveChanged, NoAction)

// A row gives the command's type, its name, the view model method it runs and a last argument that
// is nullptr throughout. RelayCommand<std::string> rows take a text parameter, while
// RelayCommand<> rows such as FloatBrushesCommand take none and can be bound without one. Saving a
// preset is the one asynchronous row, so its method returns a task. Each row but the last must end
// in a backslash, or the table stops there. Between rows only block comments work, because a line
// comment would swallow the rows joined to it.
#define ZAMO_MAIN_VIEW_MODEL_DOCK_COMMANDS(C)                                                  \
    C(RelayCommand<std::string>, TogglePanelCommand, TogglePanel, nullptr)                     \
    C(RelayCommand<std::string>, MovePanelCommand, MovePanel, nullptr)                         \
    C(RelayCommand<std::string>, CyclePanelCommand, CyclePanel, nullptr)                       \
    C(RelayCommand<std::string>, SelectSlotTabCommand, SelectSlotTab, nullptr)                 \
    C(RelayCommand<std::string>, ToggleSlotCollapseCommand, ToggleSlotCollapse, nullptr)       \
    C(RelayCommand<std::string>, FloatPanelCommand, FloatPanel, nullptr)                       \
    C(RelayCommand<std::string>, DockPanelBackCommand, DockPanelBack, nullptr)                 \
    C(RelayCommand<>, FloatBrushesCommand, FloatBrushes, nullptr)                              \
    C(RelayCommand<>, FloatToolSettingsCommand, FloatToolSettings, nullptr)                    \
    C(RelayCommand<>, FloatPropertiesCommand, FloatProperties, nullptr)                        \
    C(RelayCommand<>, FloatFiltersCommand, FloatFilters, nullptr)                              \
    C(RelayCommand<>, FloatColorPaletteCommand, FloatColorPalette, nullptr)                    \
    C(RelayCommand<>, FloatLayersCommand, FloatLayers, nullptr)                                \
    C(RelayCommand<>, FloatHistoryCommand, FloatHistory, nullptr)                              \
    C(RelayCommand<>, SwapLeftPanelsCommand, SwapLeftPanels, nullptr)                          \
    C(RelayCommand<std::string>, MoveActiveSlotCommand, MoveActiveSlot, nullptr)               \
    C(RelayCommand<std::string>, FloatActiveSlotCommand, FloatActiveSlot, nullptr)             \
    C(RelayCommand<std::string>, CloseActiveSlotCommand, CloseActiveSlot, nullptr)             \
    C(RelayCommand<std::string>, CycleActiveSlotCommand, CycleActiveSlot, nullptr)             \
    C(RelayCommand<>, ToggleSidePanelsCommand, ToggleSidePanels, nullptr)                      \
    C(RelayCommand<>, ToggleAllPanelsCommand, ToggleAllPanels, nullptr)                        \
    C(RelayCommand<>, ToggleBrushesPanelCommand, ToggleBrushesPanel, nullptr)                  \
    C(RelayCommand<>, ToggleToolSettingsPanelCommand, ToggleToolSettingsPanel, nullptr)        \
    C(RelayCommand<>, ToggleFiltersPanelCommand, ToggleFiltersPanel, nullptr)                  \
    C(RelayCommand<>, TogglePropertiesPanelCommand, TogglePropertiesPanel, nullptr)            \
    C(RelayCommand<>, ToggleColorPaletteCommand, ToggleColorPalette, nullptr)                  \
    C(RelayCommand<>, ToggleLayersCommand, ToggleLayers, nullptr)                              \
    C(RelayCommand<>, ToggleHistoryCommand, ToggleHistory, nullptr)                            \
    C(RelayCommand<>, ToggleNavigatorCommand, ToggleNavigator, nullptr)                        \
    C(RelayCommand<>, TogglePathsCommand, TogglePaths, nullptr)                                \
    C(RelayCommand<>, ToggleSlicesCommand, ToggleSlices, nullptr)                              \
    C(RelayCommand<>, ToggleResourcesCommand, ToggleResources, nullptr)                        \
    C(RelayCommand<>, ApplyDefaultWorkspaceCommand, ApplyDefaultWorkspace, nullptr)            \
    C(RelayCommand<>, ApplyPaintingWorkspaceCommand, ApplyPaintingWorkspace, nullptr)          \
    C(RelayCommand<>, ApplyLayersWorkspaceCommand, ApplyLayersWorkspace, nullptr)              \
    C(RelayCommand<>, ApplyCompactWorkspaceCommand, ApplyCompactWorkspace, nullptr)            \
    C(RelayCommand<std::string>, ApplyWorkspacePresetCommand, ApplyWorkspacePreset, nullptr)   \
    C(AsyncRelayCommand<>, SaveWorkspacePresetAsCommand, SaveWorkspacePresetAs, nullptr)       \
    C(RelayCommand<std::string>, DeleteWorkspacePresetCommand, DeleteWorkspacePreset, nullptr) \
    C(RelayCommand<>, ToggleFullScreenCommand, ToggleFullScreen, nullptr)
