#pragma once

#include <memory>
#include <string>

#include "core/Event.h"

namespace zamo {

// A window that shows one panel apart from the dock. It raises
// DockBackRequested both from its dock-back button and when it is closed
// any other way.
class IFloatingPanelWindow {
public:
    virtual ~IFloatingPanelWindow() = default;
    virtual bool IsVisible() const = 0;
    // Brings the window to the front.
    virtual void Activate() = 0;
    virtual void Close() = 0;
    Event<> DockBackRequested;
};

// Size hints of a floating window; zero leaves the platform's choice.
struct FloatingPanelOptions {
    int Width = 0;
    int Height = 0;
    int MinWidth = 0;
    int MinHeight = 0;
};

// Opens floating panel windows (the app shows the panel's own widget in a
// tool window owned by the main window).
class IFloatingPanelHost {
public:
    virtual ~IFloatingPanelHost() = default;
    // A shown window with the panel of that id (or the layer style panel for
    // "LayerStyle").
    virtual std::shared_ptr<IFloatingPanelWindow> OpenFloatingPanel(const std::string& panelId,
                                                                    const std::string& title,
                                                                    const FloatingPanelOptions& options) = 0;
};

}  // namespace zamo
