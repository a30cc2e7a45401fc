#pragma once

#include <string>
#include <string_view>

#include "core/Json.h"
#include "shell/plugins/PluginToolHost.h"

namespace zamo {

class Engine;
using PluginToolEngine = Engine;

// One pointer event for a tool plugin, built anew for every event.
struct PluginToolContext {
    PluginToolEngine* Engine = nullptr;  // the canvas's document
    float X = 0;
    float Y = 0;
    float Pressure = 1;  // above 0: a pointer without pressure reports 1
    bool Shift = false;
    const JsonValue* Parameters = nullptr;
};

// A tool plugin that handles the canvas's pointer events (a tool without
// them only shows in the toolbox).
class IPointerToolPlugin : public IToolPlugin {
public:
    virtual void OnPointerDown(PluginToolContext& context) = 0;
    // pressed: a press that began on the canvas is held (false: hovering).
    virtual void OnPointerMove(PluginToolContext& context, bool pressed) = 0;
    virtual void OnPointerUp(PluginToolContext& context) = 0;
};

namespace PluginToolHost {

// Hands one pointer event ("down", "move" or "up", compared exactly) to the
// tool: false for a blank or unknown id; another phase calls nothing. A
// press publishes "plugin_tool_down" and a release "plugin_tool_up" first. A
// coordinate that is not finite, or the plugin's failure, throws
// ZamoException "Tool plugin '<id>' failed: <message>" (a ZamoException from
// the plugin passes unchanged).
bool Dispatch(const std::string& id, std::string_view phase, Engine* engine, float x, float y, float pressure,
              bool shift, bool pressed, const JsonValue* parameters = nullptr);
// Removes every tool.
void Clear();

}  // namespace PluginToolHost

}  // namespace zamo
