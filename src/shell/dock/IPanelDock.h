#pragma once

#include <string>
#include <string_view>

namespace zamo {

class ZamoDockFactory;

// The dock's panels, as the features whose panels it shows bring them
// forward (offered by the dock feature).
class IPanelDock {
public:
    virtual bool IsPanelVisible(std::string_view panel) const = 0;
    virtual void TogglePanel(const std::string& panel) = 0;
    virtual void ActivatePanel(std::string_view panel) = 0;
    // The tool settings panel's zone ("Hidden" while it shows nowhere), a
    // panel moved to a zone, and the tab in front of the second left zone.
    virtual const std::string& ToolSettingsZone() const = 0;
    virtual void SetPanelZone(std::string_view panel, std::string_view zone) = 0;
    virtual void SetLeft2TopActivePanel(const std::string& panel) = 0;
    // The workspace's docks; none without a workspace.
    virtual ZamoDockFactory* DockFactory() const = 0;

protected:
    ~IPanelDock() = default;
};

}  // namespace zamo
