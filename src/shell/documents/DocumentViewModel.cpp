/*
 * Answers a tab's questions about its document from the engine, the file path and the SVG session.
 * The title is built from the display name and the dirty state at each call, so nothing here is
 * cached.
 */
#include "shell/documents/DocumentViewModel.h"

#include <filesystem>

#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/NewDocumentNames.h"

namespace zamo {

DocumentViewModel::DocumentViewModel(std::shared_ptr<EngineService> engine, std::optional<std::string> filePath)
    : engine_(std::move(engine)), filePath_(std::move(filePath)) {}

bool DocumentViewModel::IsDirty() const { return engine_ && engine_->HasUnsavedChanges(); }

bool DocumentViewModel::HasPendingSvgEdit() const {
    return SvgSession && !SvgSession->IsClosed() && (SvgSession->IsDirty() || SvgSession->StyleChanged());
}

std::string DocumentViewModel::DisplayName() const {
    std::string name;
    // A path that ends in a separator has an empty file name, so the engine's name is tried next.
    if (filePath_ && !IsNullOrWhiteSpace(*filePath_)) name = std::filesystem::path(*filePath_).filename().string();
    if (name.empty() && engine_) name = NewDocumentNames::Shown(engine_->DocumentName());
    return name.empty() ? NewDocumentNames::Untitled() : name;
}

std::string DocumentViewModel::TabTitle() const {
    const std::string name = DisplayName();
    return IsDirty() ? name + " \u25CF" : name;
}

}  // namespace zamo
