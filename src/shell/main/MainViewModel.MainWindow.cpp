#include "shell/main/MainViewModel.h"
#include "shell/documents/DropPaths.h"

namespace zamo {

ICommand* MainViewModel::FindCommand(std::string_view name) {
    for (const auto& descriptor : CommandList())
        if (descriptor.Name == name) return &descriptor.Get(*this);
    return FindMenuCommand(name);
}

void MainViewModel::OpenDroppedFiles(const std::vector<std::string>& paths) {
    DropPaths::DropResult result = DropPaths::OpenDroppedFiles(paths, DroppedFileOpener);
    if (!result.StatusMessage.empty()) SetStatusMessage(result.StatusMessage);
}

void MainViewModel::RegisterComputedProperty(std::string name, std::function<ComputedValue()> read) {
    for (auto& [existing, reader] : computedProperties_) {
        if (existing == name) {
            reader = std::move(read);
            return;
        }
    }
    computedProperties_.emplace_back(std::move(name), std::move(read));
}

std::optional<MainViewModel::ComputedValue> MainViewModel::ReadComputedProperty(std::string_view name) const {
    for (const auto& [existing, reader] : computedProperties_)
        if (existing == name && reader) return reader();
    return std::nullopt;
}

void MainViewModel::Exit() {
    if (CloseMainWindow) {
        CloseMainWindow();
    } else if (ShutDownApplication) {
        ShutDownApplication();
    }
}

}  // namespace zamo
