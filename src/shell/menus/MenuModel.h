#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/menus/MenuCondition.h"

namespace zamo {

// The kinds of entries a menu holds. Check items bind a boolean two-way and
// run no command; radio items show a read-only flag and run a command with a
// fixed parameter; generated submenus list a view-model collection.
// Workspace presets are listed afresh at every opening of their submenu.
enum class MenuEntryKind { Command, Check, Radio, Submenu, Separator, PluginItems, RecentFiles, WorkspacePresets };

// What a host must be able to do for an entry to be shown at all.
enum class HostCapability { None, ModalHost, Encryption, LinkedResource, FolderOutput, AppExit };

// The root view model's flag that answers for a capability
// ("CanShowModalDialogs", "CanEncryptDocuments", "CanPlaceLinkedResources",
// "CanWriteFolders", "CanExitApplication"); empty for None.
std::string_view HostCapabilityFlag(HostCapability capability);

// The two hosts of the editor's workspace; their menus differ only where a
// host cannot offer an entry.
enum class MenuHost { MainWindow, EditorView };

// One entry of the declarative menu model. Headers are a localisation key,
// a fixed text, or a string property of the view model; commands, checked
// flags and lists are names the root view model serves, resolved by the
// front end; enablement and visibility are conditions.
struct MenuEntry {
    MenuEntryKind Kind = MenuEntryKind::Command;
    std::string HeaderKey;
    std::string Literal;
    std::string BoundHeader;
    // Display text only: no entry registers a key.
    std::string Gesture;
    std::string Command;
    std::string Parameter;
    Condition EnabledWhen = Condition::Always;
    Condition VisibleWhen = Condition::Always;
    std::string CheckedWhen;
    // The collection a generated submenu lists (plugin entries, recent files).
    std::string ItemsSource;
    std::string RadioGroup;
    HostCapability Capability = HostCapability::None;
    std::string AutomationId;
    std::vector<MenuEntry> Children;

    MenuEntry& Enabled(Condition condition) {
        EnabledWhen = condition;
        return *this;
    }
    MenuEntry& Visible(Condition condition) {
        VisibleWhen = condition;
        return *this;
    }
    MenuEntry& Id(std::string id) {
        AutomationId = std::move(id);
        return *this;
    }
    MenuEntry& Needs(HostCapability capability) {
        Capability = capability;
        return *this;
    }
    MenuEntry& WithParameter(std::string parameter) {
        Parameter = std::move(parameter);
        return *this;
    }

    bool operator==(const MenuEntry&) const = default;
};

namespace MenuEntries {

MenuEntry Item(std::string headerKey, std::string command, std::string gesture = {});
MenuEntry LiteralItem(std::string text, std::string command, std::string gesture = {});
// `fallback` is shown while the property is empty or missing.
MenuEntry BoundItem(std::string headerProperty, std::string command, std::string gesture = {},
                    std::string fallback = {});
MenuEntry Check(std::string headerKey, std::string checkedProperty, std::string gesture = {});
MenuEntry Radio(std::string headerKey, std::string group, std::string checkedProperty, std::string command,
                std::string parameter);
MenuEntry Submenu(std::string headerKey, std::vector<MenuEntry> children);
MenuEntry Separator(Condition visibleWhen = Condition::Always);
// A submenu generated from a view-model collection, its items running `command`.
MenuEntry Generated(std::string headerKey, std::string itemsSource, std::string command);
// The "Plugin Items" submenu with which a menu begins, and the separator
// after it, both shown only while the menu has plugin entries (`whenAny`).
std::vector<MenuEntry> PluginItems(std::string_view menuName, Condition whenAny);

}  // namespace MenuEntries

// A gesture as the menus write it ("Ctrl+Alt+D0", "Ctrl+OemSemicolon",
// "Ctrl++") in the portable key-sequence form the front end formats for
// display ("Ctrl+Alt+0", "Ctrl+;", "Ctrl++").
std::string GestureToPortableText(std::string_view gesture);

// The menu bar of a host: the twelve top-level menus in their order.
namespace MainMenus {

std::vector<MenuEntry> Build(MenuHost host);
std::vector<MenuEntry> FileMenu(MenuHost host);
std::vector<MenuEntry> EditMenu(MenuHost host);
std::vector<MenuEntry> ToolsMenu(MenuHost host);
std::vector<MenuEntry> ImageMenu(MenuHost host);
std::vector<MenuEntry> LayerMenu(MenuHost host);
// Layer > New Adjustment Layer's entries, which the layers panel offers too.
std::vector<MenuEntry> NewAdjustmentLayerItems();
std::vector<MenuEntry> SelectMenu(MenuHost host);
std::vector<MenuEntry> FilterMenu(MenuHost host);
std::vector<MenuEntry> ViewMenu(MenuHost host);
std::vector<MenuEntry> WindowMenu(MenuHost host);
std::vector<MenuEntry> AiMenu(MenuHost host);
std::vector<MenuEntry> PluginsMenu(MenuHost host);
std::vector<MenuEntry> MoreMenu(MenuHost host);
// The Window menu's Workspace submenu, refilled at every opening.
MenuEntry WorkspaceSubmenu();

// The entries of a generated submenu that the command search leaves out.
bool IsExcludedFromCommandSearch(const MenuEntry& entry);

}  // namespace MainMenus

}  // namespace zamo
