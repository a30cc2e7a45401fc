#pragma once

namespace zamo {

// The tool plugins the toolbox lists (offered by the tools feature's plugin
// tools).
class IPluginTools {
public:
    // Refills the list after the plugins changed.
    virtual void RefreshPluginTools() = 0;

protected:
    ~IPluginTools() = default;
};

}  // namespace zamo
