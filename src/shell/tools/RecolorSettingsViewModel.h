#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/RecolorTool.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/tools/ToolSettingsText.h"

namespace zamo {

class ToolsViewModel;

// The recolor tool's settings, its locked source colour (ARGB) and its
// notice, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_RECOLOR_SETTINGS_PROPERTIES(P)                                                                         \
    P(double, RecolorHardness, 45.0, NoHook, NoAction)                                                              \
    P(double, RecolorTolerance, 59.5, NoHook, NoAction)                                                             \
    P(int32_t, RecolorMode, 0, OnRecolorModeChanged, NoAction)                                                      \
    P(uint32_t, RecolorSampleSize, 3u, OnRecolorSampleSizeChanged, NoAction)                                        \
    P(bool, RecolorPreserveAlpha, true, NoHook, NoAction)                                                           \
    P(bool, RecolorContiguous, true, NoHook, NoAction)                                                              \
    P(bool, RecolorSingleSample, true, NoHook, NoAction)                                                            \
    P(bool, RecolorCompletePartial, true, NoHook, NoAction)                                                         \
    P(uint32_t, RecolorSourceColor, zamo::ToolSettingsText::NoRecolorSource, OnRecolorSourceColorChanged, NoAction) \
    P(std::string, RecolorNotice, std::string(), OnRecolorNoticeChanged, NoAction)

#define ZAMO_RECOLOR_SETTINGS_COMMANDS(C)                                                    \
    C(RelayCommand<std::string>, RecolorSetSampleSizeCommand, RecolorSetSampleSize, nullptr) \
    C(RelayCommand<>, RecolorClearSourceCommand, RecolorClearSource, nullptr)

// The recolor tool's section of the tool settings: brush or flood mode,
// hardness, tolerance, the sample, the source colour locked by Alt+click,
// and the notice of a refused operation. The size and opacity are the tools
// feature's.
class RecolorSettingsViewModel final : public FeatureViewModel {
public:
    RecolorSettingsViewModel(EditorContext& context, const ToolsViewModel& tools)
        : FeatureViewModel(context), tools_(tools) {}

    ZAMO_REGISTERED_PROPERTIES(ZAMO_RECOLOR_SETTINGS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_RECOLOR_SETTINGS_COMMANDS, RecolorSettingsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The recolor tool's settings in the engine's units.
    RecolorConfig BuildRecolorConfig() const;
    bool RecolorBrushMode() const { return RecolorMode() == 0; }
    void SetRecolorBrushMode(bool value);
    bool RecolorFloodMode() const { return RecolorMode() == 1; }
    void SetRecolorFloodMode(bool value);
    double RecolorSampleSizeDisplay() const { return RecolorSampleSize(); }
    void SetRecolorSampleSizeDisplay(double value);
    void RecolorSetSampleSize(const std::string& parameter);
    bool RecolorHasSource() const;
    std::string RecolorSourceLabel() const;
    bool RecolorHasNotice() const { return !RecolorNotice().empty(); }
    void RecolorClearSource();
    // Alt+click on the canvas: the colour becomes the locked source.
    void LockRecolorSource(uint32_t argb);
    // A recolor operation's outcome: none for success, else its error kind.
    void ReportRecolorResult(std::optional<int32_t> errorKind);

private:
    void OnRecolorModeChanged(int32_t);
    void OnRecolorSampleSizeChanged(uint32_t);
    void OnRecolorSourceColorChanged(uint32_t);
    void OnRecolorNoticeChanged(const std::string&);

    const ToolsViewModel& tools_;
};

}  // namespace zamo
