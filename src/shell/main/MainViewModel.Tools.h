#pragma once

// What is left of the tools' part of MainViewModel: the command table
// spliced into the view model's own. The tools, their settings and the brush
// are features of their own (shell/tools/ToolsViewModel, ToolSettingsViewModel,
// shell/brush/BrushViewModel).

#include <cstdint>

#include "brush/BrushStyle.h"
#include "document/BlendMode.h"

#define ZAMO_MAIN_VIEW_MODEL_TOOLS_COMMANDS(C) C(RelayCommand<>, ResetToolSettingsCommand, ResetToolSettings, nullptr)
