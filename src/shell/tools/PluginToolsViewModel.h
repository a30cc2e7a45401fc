#pragma once

#include <string>
#include <vector>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/plugins/PluginToolHost.h"
#include "shell/settings/SettingsValues.h"
#include "shell/tools/IPluginTools.h"

namespace zamo {

// The plugin tool picked last; dropped by every change of tool and when
// its plugin is gone:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_PLUGIN_TOOLS_PROPERTIES(P) P(NullableString, ActivePluginToolId, std::nullopt, NoHook, NoAction)

#define ZAMO_PLUGIN_TOOLS_COMMANDS(C) C(RelayCommand<std::string>, SelectPluginToolCommand, SelectPluginTool, nullptr)

// The toolbox's plugin tools: the tools the plugin host registered, as
// listed at the last refresh, and the one picked last. It offers itself as
// IPluginTools.
class PluginToolsViewModel final : public FeatureViewModel, public IPluginTools {
public:
    explicit PluginToolsViewModel(EditorContext& context);

    ZAMO_REGISTERED_PROPERTIES(ZAMO_PLUGIN_TOOLS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_PLUGIN_TOOLS_COMMANDS, PluginToolsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    const std::vector<PluginToolEntry>& PluginTools() const { return pluginTools_; }
    bool HasPluginTools() const { return !pluginTools_.empty(); }
    // Refills PluginTools from the plugin host, then announces HasPluginTools;
    // the active tool ends when the host no longer has it.
    void RefreshPluginTools() override;
    // After the plugin host reloaded its plugins.
    void OnPluginsReloaded();
    // Makes a registered tool plugin the active one; anything else is ignored.
    void SelectPluginTool(const std::string& id);

private:
    std::vector<PluginToolEntry> pluginTools_;
};

}  // namespace zamo
