/*
 * Passes dropped paths on to the document opener, adds computed properties to the bindings, and
 * handles exit, where closing the main window comes first and the shutdown callback runs only if
 * no close callback is set.
 */
#include "shell/main/MainViewModel.h"
#include "shell/documents/DropPaths.h"

namespace zamo {

void MainViewModel::OpenDroppedFiles(const std::vector<std::string>& paths) {
    DropPaths::DropResult result = DropPaths::OpenDroppedFiles(paths, DroppedFileOpener);
    if (!result.StatusMessage.empty()) SetStatusMessage(result.StatusMessage);
}

void MainViewModel::RegisterComputedProperty(std::string name, std::function<ComputedValue()> read,
                                             std::vector<std::string> dependsOn) {
    bindings_.AddComputed(name, std::move(read), std::move(dependsOn));
}

void MainViewModel::Exit() {
    if (CloseMainWindow) {
        CloseMainWindow();
    } else if (ShutDownApplication) {
        ShutDownApplication();
    }
}

}  // namespace zamo
