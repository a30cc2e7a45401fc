#pragma once

#include <string>
#include <string_view>

#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's pointer events of a plugin tool. The tool gets the
// document's engine and may call any of its operations, each of which
// records its own history. Defined beside the plugin host's tool table
// (shell/plugins/PluginToolEdits.cpp), which this folder does not reach.
class PluginToolEdits : public EngineEditFamily<PluginToolEdits> {
public:
    // Hands one pointer event ("down", "move" or "up") at the document
    // point (x, y) to the tool plugin with that id; false, with nothing
    // changed, when no tool has it. When a tool took it: a recomposite and
    // one Changed, also when it failed after drawing. The plugin's failure
    // then passes to the caller as the tool host reports it.
    bool DispatchPluginTool(const std::string& tool, std::string_view phase, float x, float y, float pressure,
                            bool shift, bool pressed);

protected:
    PluginToolEdits() = default;
};

}  // namespace zamo
