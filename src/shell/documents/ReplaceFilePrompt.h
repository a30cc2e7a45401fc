#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/mvvm/Task.h"

namespace zamo {

class IFileCommandHost;

// Whether a write may go on to `path`: at once when no file is there or it is
// `own` (the document's own file), otherwise when the user agrees to replace
// it (No on any other close). Without a dialog host it says so through `say`
// and refuses. The save picker asks nothing itself.
Task<bool> MayReplaceFile(IFileCommandHost* host, std::string path, std::optional<std::string> own = std::nullopt,
                          std::function<void(const std::string&)> say = {});

}  // namespace zamo
