#pragma once

#include <string>

#include "shell/mvvm/Task.h"

namespace zamo {

class IFileCommandHost;

// Whether an export may write `path`: at once when no file is there,
// otherwise when the user agrees to replace it (No on any other close). The
// save picker asks nothing, and an export keeps no backup of what it
// replaces.
Task<bool> MayReplaceExportedFile(IFileCommandHost& host, std::string path);

}  // namespace zamo
