/*
 * Maps each menu condition to the name of its flag through one constexpr table that serves both
 * Name and All. The table follows the order of the enum, and compile-time checks hold the two
 * together, so a lookup is plain indexing with no search.
 */
#include "shell/menus/MenuCondition.h"

#include <array>
#include <utility>

namespace zamo::Conditions {

namespace {

// Always has no row, as it has no flag. A new condition needs its row at the place of its
// enumerator, and the array length raised with it.
constexpr std::array<std::pair<Condition, std::string_view>, 30> kNames{{
    {Condition::HasOpenDocument, "HasOpenDocument"},
    {Condition::CanUndo, "CanUndo"},
    {Condition::CanRedo, "CanRedo"},
    {Condition::CanFade, "CanFade"},
    {Condition::CanFillActiveLayerOrSelection, "CanFillActiveLayerOrSelection"},
    {Condition::CanStrokeActiveSelection, "CanStrokeActiveSelection"},
    {Condition::CanFreeTransform, "CanFreeTransform"},
    {Condition::CanTransformAgain, "CanTransformAgain"},
    {Condition::CanTransformSelection, "CanTransformSelection"},
    {Condition::CanClearActiveLayer, "CanClearActiveLayer"},
    {Condition::IsArtboardDocument, "IsArtboardDocument"},
    {Condition::CanLinkSelectedLayer, "CanLinkSelectedLayer"},
    {Condition::CanUnlinkSelectedLayer, "CanUnlinkSelectedLayer"},
    {Condition::SelectedLayerHasPlacedGraphic, "SelectedLayerHasPlacedGraphic"},
    {Condition::SelectedLayerCanConvertToSmartObject, "SelectedLayerCanConvertToSmartObject"},
    {Condition::HasRecentFiles, "HasRecentFiles"},
    {Condition::HasRecentFilters, "HasRecentFilters"},
    {Condition::HasPluginMenuItems, "HasPluginMenuItems"},
    {Condition::HasPluginFilters, "HasPluginFilters"},
    {Condition::HasPluginPanels, "HasPluginPanels"},
    {Condition::HasPluginsMenuContent, "HasPluginsMenuContent"},
    {Condition::HasFileMenuPluginItems, "HasFileMenuPluginItems"},
    {Condition::HasEditMenuPluginItems, "HasEditMenuPluginItems"},
    {Condition::HasToolsMenuPluginItems, "HasToolsMenuPluginItems"},
    {Condition::HasImageMenuPluginItems, "HasImageMenuPluginItems"},
    {Condition::HasLayerMenuPluginItems, "HasLayerMenuPluginItems"},
    {Condition::HasSelectMenuPluginItems, "HasSelectMenuPluginItems"},
    {Condition::HasViewMenuPluginItems, "HasViewMenuPluginItems"},
    {Condition::HasWindowMenuPluginItems, "HasWindowMenuPluginItems"},
    {Condition::HasPluginsMenuPluginItems, "HasPluginsMenuPluginItems"},
}};

// Derived from kNames, so the two cannot drift apart. Its static storage keeps the span returned
// by All valid.
constexpr std::array<Condition, kNames.size()> kAll = [] {
    std::array<Condition, kNames.size()> all{};
    for (size_t i = 0; i < kNames.size(); ++i) all[i] = kNames[i].first;
    return all;
}();

// One row per condition, in declaration order, so Name indexes the table.
static_assert([] {
    // Always is 0, so row i must hold value i + 1: CanUndo is 2 and sits in row 1.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (static_cast<size_t>(kNames[i].first) != i + 1) return false;
    return true;
}());
// Ties the last enumerator, 30, to the row count. A condition declared after it has to take its
// place in this check.
static_assert(static_cast<size_t>(Condition::HasPluginsMenuPluginItems) == kNames.size());

}  // namespace

std::string_view Name(Condition condition) {
    // Caught first because 0 - 1 would wrap round to a huge index.
    if (condition == Condition::Always) return {};
    return kNames[static_cast<size_t>(condition) - 1].second;
}

std::span<const Condition> All() { return kAll; }

}  // namespace zamo::Conditions
