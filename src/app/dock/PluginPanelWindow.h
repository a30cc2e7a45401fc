#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/plugins/PluginPanelRow.h"

class QWidget;

namespace zamo {

class IFloatingPanelWindow;

// A shown floating window with a plugin panel's rows (label and value, as
// plain text), owned by `owner`; it goes when closed or docked back, and
// says so through the window's DockBackRequested.
std::shared_ptr<IFloatingPanelWindow> OpenPluginPanelWindow(const std::string& title,
                                                            const std::vector<PluginPanelRow>& rows, QWidget* owner);

}  // namespace zamo
