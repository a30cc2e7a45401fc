#pragma once

#include <span>
#include <string_view>

namespace zamo {

// When a menu entry is enabled or shown. Each condition is a flag the root
// view model serves by the same name, computed in shell from the names it
// depends on, so the entry follows that flag's change notices; the menus can
// name only conditions that exist.
enum class Condition {
    Always,
    HasOpenDocument,
    CanUndo,
    CanRedo,
    CanFade,
    CanFillActiveLayerOrSelection,
    CanStrokeActiveSelection,
    CanFreeTransform,
    CanTransformAgain,
    CanTransformSelection,
    CanClearActiveLayer,
    IsArtboardDocument,
    CanLinkSelectedLayer,
    CanUnlinkSelectedLayer,
    SelectedLayerHasPlacedGraphic,
    SelectedLayerCanConvertToSmartObject,
    HasRecentFiles,
    HasRecentFilters,
    HasPluginMenuItems,
    HasPluginFilters,
    HasPluginPanels,
    HasPluginsMenuContent,
    HasFileMenuPluginItems,
    HasEditMenuPluginItems,
    HasToolsMenuPluginItems,
    HasImageMenuPluginItems,
    HasLayerMenuPluginItems,
    HasSelectMenuPluginItems,
    HasViewMenuPluginItems,
    HasWindowMenuPluginItems,
    HasPluginsMenuPluginItems,
};

namespace Conditions {

// The flag's name; empty for Always.
std::string_view Name(Condition condition);
// Every condition but Always, in declaration order.
std::span<const Condition> All();

}  // namespace Conditions

}  // namespace zamo
