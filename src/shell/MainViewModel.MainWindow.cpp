/*
 * Connects the main window to the view model: commands looked up by name, dropped files, and
 * closing through installed callbacks.
 */
#include "shell/DropPaths.h"
#include "shell/MainViewModel.h"

namespace zamo {

ICommand* MainViewModel::FindCommand(std::string_view name) {
    for (const auto& descriptor : CommandList())
        if (descriptor.Name == name) return &descriptor.Get(*this);
    return nullptr;
}

void MainViewModel::OpenDroppedFiles(const std::vector<std::string>& paths) {
    DropPaths::DropResult result = DropPaths::OpenDroppedFiles(paths, DroppedFileOpener);
    if (!result.StatusMessage.empty()) SetStatusMessage(result.StatusMessage);
}

// Prefers the window's own close callback; with neither callback installed, the call does nothing.
void MainViewModel::Exit() {
    if (CloseMainWindow) {
        CloseMainWindow();
    } else if (ShutDownApplication) {
        ShutDownApplication();
    }
}

}  // namespace zamo
