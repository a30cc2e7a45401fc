#pragma once

// The main view model's commands whose work belongs to a subsystem that is
// installed into it (MainViewModel.Features.cpp): each row names the
// subsystem, the command's kind (its parameter and whether it runs as an
// asynchronous flow), the command, its method and its can-execute rule.
//     D(C, Feature, Kind, Name, Method, Predicate)
// Kinds: Plain (no parameter), Text, Object, Int, Async and AsyncText.

#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stop_token>
#include <string>

#include "shell/menus/CommandFeature.h"

#define ZAMO_MAIN_VIEW_MODEL_FEATURE_ROWS(D, C)                                                 \
    D(C, ColorDialogs, Async, OpenColorPaletteCommand, OpenColorPalette, nullptr)               \
    D(C, ColorDialogs, Async, OpenColorHexEntryCommand, OpenColorHexEntry, nullptr)             \
    D(C, ColorDialogs, Async, PromptNewSwatchSetCommand, PromptNewSwatchSet, nullptr)           \
    D(C, ColorDialogs, Async, PromptRenameSwatchSetCommand, PromptRenameSwatchSet, nullptr)     \
    D(C, SvgEditing, Text, NudgeSvgKeyCommand, NudgeSvgKey, &MainViewModel::CanSvgNudge)        \
    D(C, SvgEditing, Plain, SvgGroupKeyCommand, SvgGroupKey, &MainViewModel::CanSvgModeKey)     \
    D(C, SvgEditing, Plain, SvgUngroupKeyCommand, SvgUngroupKey, &MainViewModel::CanSvgModeKey) \
    D(C, SvgEditing, Text, SvgZOrderKeyCommand, SvgZOrderKey, &MainViewModel::CanSvgModeKey)    \
    D(C, SvgEditing, Plain, SvgEscapeLadderCommand, SvgEscapeLadder, &MainViewModel::CanSvgModeKey)

#define ZAMO_FEATURE_COMMAND_TYPE_Plain RelayCommand<>
#define ZAMO_FEATURE_COMMAND_TYPE_Text RelayCommand<std::string>
#define ZAMO_FEATURE_COMMAND_TYPE_Object RelayCommand<std::any>
#define ZAMO_FEATURE_COMMAND_TYPE_Int RelayCommand<int32_t>
#define ZAMO_FEATURE_COMMAND_TYPE_Async AsyncRelayCommand<>
#define ZAMO_FEATURE_COMMAND_TYPE_AsyncText AsyncRelayCommand<std::string>

#define ZAMO_FEATURE_ROW_AS_COMMAND(C, Feature, Kind, Name, Method, Predicate) \
    C(ZAMO_FEATURE_COMMAND_TYPE_##Kind, Name, Method, Predicate)

// The eyedropper's picked pixel: red, green, blue, alpha.
namespace zamo {
using PixelBytes = std::array<uint8_t, 4>;
}

// The commands of the lists that run an operation the view model has, then
// every feature command.
#define ZAMO_MAIN_VIEW_MODEL_FEATURE_COMMANDS(C)                                        \
    C(RelayCommand<>, AddVectorLayerCommand, AddVectorLayer, nullptr)                   \
    C(RelayCommand<>, AddTextLayerCommand, AddTextLayer, nullptr)                       \
    C(RelayCommand<>, RevealAllCommand, RevealAll, nullptr)                             \
    C(RelayCommand<PixelBytes>, CanvasColorPickedCommand, OnCanvasColorPicked, nullptr) \
    ZAMO_MAIN_VIEW_MODEL_FEATURE_ROWS(ZAMO_FEATURE_ROW_AS_COMMAND, C)

// Each method hands its command and parameter to the installed subsystem.
#define ZAMO_FEATURE_METHOD_Plain(F, N, M) \
    void M() { RunFeatureCommand(CommandFeature::F, #N, {}); }
#define ZAMO_FEATURE_METHOD_Text(F, N, M) \
    void M(const std::string& parameter) { RunFeatureCommand(CommandFeature::F, #N, parameter); }
#define ZAMO_FEATURE_METHOD_Object(F, N, M) \
    void M(const std::any& parameter) { RunFeatureCommand(CommandFeature::F, #N, CommandParameter(parameter)); }
#define ZAMO_FEATURE_METHOD_Int(F, N, M) \
    void M(const int32_t& parameter) { RunFeatureCommand(CommandFeature::F, #N, CommandParameter(parameter)); }
#define ZAMO_FEATURE_METHOD_Async(F, N, M) \
    Task<> M() { return RunFeatureCommand(CommandFeature::F, #N, {}); }
#define ZAMO_FEATURE_METHOD_AsyncText(F, N, M) \
    Task<> M(std::string parameter) { return RunFeatureCommand(CommandFeature::F, #N, std::move(parameter)); }

#define ZAMO_FEATURE_ROW_AS_METHOD(C, Feature, Kind, Name, Method, Predicate) \
    ZAMO_FEATURE_METHOD_##Kind(Feature, Name, Method)

#define ZAMO_MAIN_VIEW_MODEL_FEATURE_MEMBERS                                                                \
public:                                                                                                     \
    /* Installs the subsystem that runs a feature's commands (none removes it). */                          \
    void InstallFeature(CommandFeature feature, std::shared_ptr<IFeatureCommands> commands);                \
    /* The SVG edit mode's key rules: the mode is on and no text input has the */                           \
    /* keyboard focus (the SVG subsystem answers); nudging also needs a tool */                             \
    /* that does not take the arrow keys itself. */                                                         \
    bool CanSvgModeKey() const;                                                                             \
    bool CanSvgNudge() const;                                                                               \
    /* The wired commands of the lists. */                                                                  \
    void AddVectorLayer();                                                                                  \
    void AddTextLayer();                                                                                    \
    void RevealAll();                                                                                       \
    ZAMO_MAIN_VIEW_MODEL_FEATURE_ROWS(ZAMO_FEATURE_ROW_AS_METHOD, _)                                        \
                                                                                                            \
private:                                                                                                    \
    /* Runs the command in the installed subsystem, or reports that none */                                 \
    /* is installed (no editor window); a failure becomes the status message. */                            \
    Task<> RunFeatureCommand(CommandFeature feature, std::string_view command, CommandParameter parameter); \
    bool FeatureAllows(CommandFeature feature, std::string_view rule) const;                                \
    std::map<CommandFeature, std::shared_ptr<IFeatureCommands>> features_;
