#include "shell/engine/PluginToolEdits.h"

#include "shell/engine/EngineEditing.h"
#include "shell/plugins/PluginToolDispatch.h"

namespace zamo {

bool PluginToolEdits::DispatchPluginTool(const std::string& tool, std::string_view phase, float x, float y,
                                         float pressure, bool shift, bool pressed) {
    bool taken = false;
    try {
        taken = PluginToolHost::Dispatch(tool, phase, &Core(), x, y, pressure, shift, pressed);
    } catch (...) {
        // What the tool drew before it failed is in the document with its
        // history; the canvas and the history panel show it as well.
        RefreshAndNotifyOnce();
        throw;
    }
    if (taken) RefreshAndNotifyOnce();
    return taken;
}

}  // namespace zamo
