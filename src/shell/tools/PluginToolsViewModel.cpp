#include "shell/tools/PluginToolsViewModel.h"

#include <algorithm>

#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER PluginToolsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_PLUGIN_TOOLS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

PluginToolsViewModel::PluginToolsViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<IPluginTools>(*this);
    RefreshPluginTools();
}

void PluginToolsViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    registry.AddComputed("HasPluginTools", [this] { return V(HasPluginTools()); });
    registry.AddView<std::vector<PluginToolEntry>>(
        "PluginTools", "std::vector<PluginToolEntry>", [this]() -> const auto& { return PluginTools(); });
}

void PluginToolsViewModel::RefreshPluginTools() {
    pluginTools_.clear();
    for (const auto& plugin : PluginToolHost::Tools())
        pluginTools_.push_back(PluginToolEntry{plugin->Id(), plugin->Label(), plugin->Icon()});
    // A picked tool that is gone ends with its plugin, so that it does not
    // take the canvas back unasked should a later load bring it again.
    if (const NullableString& active = ActivePluginToolId();
        active && std::none_of(pluginTools_.begin(), pluginTools_.end(),
                               [&active](const PluginToolEntry& tool) { return tool.Id == *active; }))
        SetActivePluginToolId(std::nullopt);
    OnPropertyChanged("PluginTools");
    OnPropertyChanged("HasPluginTools");
}

void PluginToolsViewModel::OnPluginsReloaded() {
    RefreshPluginTools();
    SetStatusMessage("Plugins reloaded");
}

void PluginToolsViewModel::SelectPluginTool(const std::string& id) {
    // The list may be older than the host's table: only a tool still
    // registered is taken.
    if (Trim(id).empty() || !PluginToolHost::IsPluginTool(id)) return;
    SetActivePluginToolId(id);
    SetStatusMessage(I18n::T("Code.Status.PluginTool0", id));
}

}  // namespace zamo
