/*
 * Pairs an engine with an optional file path; unsaved changes are the engine's to report, and
 * without an engine there are none.
 */
#include "shell/DocumentViewModel.h"

#include "shell/EngineService.h"

namespace zamo {

DocumentViewModel::DocumentViewModel(std::shared_ptr<EngineService> engine, std::optional<std::string> filePath)
    : engine_(std::move(engine)), filePath_(std::move(filePath)) {}

bool DocumentViewModel::IsDirty() const { return engine_ && engine_->HasUnsavedChanges(); }

}  // namespace zamo
