#include "shell/engine/PluginToolEdits.h"

#include "shell/engine/EngineEditing.h"
#include "shell/plugins/PluginToolDispatch.h"

namespace zamo {

bool PluginToolEdits::DispatchPluginTool(const std::string& tool, std::string_view phase, float x, float y,
                                         float pressure, bool shift, bool pressed) {
    const bool taken = PluginToolHost::Dispatch(tool, phase, &Core(), x, y, pressure, shift, pressed);
    if (taken) RefreshAndNotifyOnce();
    return taken;
}

}  // namespace zamo
