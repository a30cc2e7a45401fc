#pragma once

// The brush part of MainViewModel: its property and command tables (spliced
// into the view model's own tables) and the types they use. The tools and
// their settings are features of their own (shell/tools/ToolsViewModel and
// ToolSettingsViewModel).

#include <cstdint>

#include "brush/BrushStyle.h"
#include "document/BlendMode.h"

// The brush settings.
#define ZAMO_MAIN_VIEW_MODEL_TOOLS_PROPERTIES(P)                                              \
    P(float, StrokeSize, 30.0f, OnStrokeSizeChanged, NoAction)                                \
    P(float, BrushOpacity, 100.0f, OnBrushOpacityChanged, NoAction)                           \
    P(zamo::BrushStyle, BrushStyle, zamo::BrushStyle::Default, OnBrushStyleChanged, NoAction) \
    P(double, BrushHardness, 28.8, PushBrushOnChange, NoAction)                               \
    P(double, BrushFlow, 100.0, PushBrushOnChange, NoAction)                                  \
    P(double, BrushSpacing, 25.0, PushBrushOnChange, NoAction)                                \
    P(double, BrushSmudge, 26.8, PushBrushOnChange, NoAction)                                 \
    P(double, BrushAngle, 0.0, PushBrushOnChange, NoAction)                                   \
    P(double, BrushRoundness, 100.0, PushBrushOnChange, NoAction)                             \
    P(zamo::BlendMode, BrushBlendMode, zamo::BlendMode::Normal, PushBrushOnChange, NoAction)  \
    P(bool, ColorVariant, false, PushBrushOnChange, NoAction)                                 \
    P(double, VariantAmount, 20.0, PushBrushOnChange, NoAction)                               \
    P(bool, TimeDynamics, false, PushBrushOnChange, NoAction)                                 \
    P(double, TimeSizeStart, 1.0, PushBrushOnChange, NoAction)                                \
    P(double, TimeSizeEnd, 1.0, PushBrushOnChange, NoAction)                                  \
    P(double, TimeAngleStart, 0.0, PushBrushOnChange, NoAction)                               \
    P(double, TimeAngleEnd, 0.0, PushBrushOnChange, NoAction)                                 \
    P(double, BrushRotationRandom, 0.0, PushBrushOnChange, NoAction)                          \
    P(double, BrushScatter, 0.0, PushBrushOnChange, NoAction)                                 \
    P(double, BrushJitter, 0.0, PushBrushOnChange, NoAction)                                  \
    P(double, BrushDensity, 100.0, PushBrushOnChange, NoAction)                               \
    P(double, SprayParticleSize, 2.0, PushBrushOnChange, NoAction)                            \
    P(double, SprayDensity, 100.0, PushBrushOnChange, NoAction)                               \
    P(double, DynamicsAmount, 25.0, PushBrushOnChange, NoAction)                              \
    P(bool, SpeedDynamics, false, OnSpeedDynamicsChanged, NoAction)                           \
    P(bool, Stabilizer, false, OnStabilizerChanged, NoAction)                                 \
    P(double, StabilizerAmount, 50.0, NoHook, NoAction)

#define ZAMO_MAIN_VIEW_MODEL_TOOLS_COMMANDS(C) C(RelayCommand<>, ResetToolSettingsCommand, ResetToolSettings, nullptr)
