#pragma once

// The symmetry part of MainViewModel: its property and command
// tables (spliced into the view model's own tables) and the types they use.
// The tools and the brush are features of their own (shell/tools/ToolsViewModel,
// shell/brush/BrushViewModel).

#include <cstdint>

#include "brush/BrushStyle.h"
#include "document/BlendMode.h"

// The symmetry settings.
#define ZAMO_MAIN_VIEW_MODEL_TOOLS_PROPERTIES(P)                       \
    P(bool, MirrorEnabled, false, OnMirrorEnabledChanged, NoAction)    \
    P(int32_t, MirrorAxisIndex, 0, OnMirrorAxisIndexChanged, NoAction) \
    P(int32_t, MirrorCount, 6, PushMirrorConfigOnChange, NoAction)     \
    P(float, MirrorCenterX, 0.0f, PushMirrorConfigOnChange, NoAction)  \
    P(float, MirrorCenterY, 0.0f, PushMirrorConfigOnChange, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_TOOLS_COMMANDS(C)                              \
    C(RelayCommand<>, ResetToolSettingsCommand, ResetToolSettings, nullptr) \
    C(RelayCommand<>, ResetMirrorCenterCommand, ResetMirrorCenter, nullptr) \
    C(RelayCommand<>, ToggleMirrorCommand, ToggleMirror, nullptr)
