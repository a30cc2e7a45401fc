#pragma once

// The plugin contracts over instances of a native module's classes. Every
// text is copied out when the adapter is made; every call checks what the
// plugin gives back before the editor uses it.

#include <functional>
#include <memory>
#include <string>

#include "filter/IFilterPlugin.h"
#include "io/IIoPlugin.h"
#include "shell/plugins/AiPluginRegistry.h"
#include "shell/plugins/PluginMenuHost.h"
#include "shell/plugins/PluginModule.h"
#include "shell/plugins/PluginOverlayHost.h"
#include "shell/plugins/PluginPanelHost.h"
#include "shell/plugins/PluginToolDispatch.h"

namespace zamo::NativePlugins {

// Told when a pixel call's helper process died: the plugin's id and what
// happened. The plugin answers every later call with an error.
using CrashHandler = std::function<void(const std::string& id, const std::string& what)>;

std::shared_ptr<IFilterPlugin> Filter(std::shared_ptr<PluginInstance> instance, CrashHandler onCrash);
std::shared_ptr<IIoPlugin> Io(std::shared_ptr<PluginInstance> instance);
std::shared_ptr<IAiPlugin> Ai(std::shared_ptr<PluginInstance> instance, CrashHandler onCrash);
std::shared_ptr<IPointerToolPlugin> Tool(std::shared_ptr<PluginInstance> instance);
std::shared_ptr<IMenuContributorPlugin> Menu(std::shared_ptr<PluginInstance> instance);
std::shared_ptr<IOverlayPlugin> Overlay(std::shared_ptr<PluginInstance> instance);
std::shared_ptr<IPanelPlugin> Panel(std::shared_ptr<PluginInstance> instance);

}  // namespace zamo::NativePlugins
