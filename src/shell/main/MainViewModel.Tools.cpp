#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "shell/dock/DockViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {}  // namespace zamo
