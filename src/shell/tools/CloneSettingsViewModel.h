#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/CloneTool.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class ToolsViewModel;

// The clone stamp's settings, its source and its notice, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_CLONE_SETTINGS_PROPERTIES(P)                                                     \
    P(double, CloneSourceAngle, 0.0, NoHook, NoAction)                                        \
    P(double, CloneSourceScale, 100.0, NoHook, NoAction)                                      \
    P(double, CloneSmooth, 0.0, NoHook, NoAction)                                             \
    P(bool, CloneAligned, true, NoHook, NoAction)                                             \
    P(bool, CloneMirrorX, false, NoHook, NoAction)                                            \
    P(bool, CloneMirrorY, false, NoHook, NoAction)                                            \
    P(bool, CloneColorMatch, false, NoHook, NoAction)                                         \
    P(bool, CloneSnapshotOnCtrlAltOnly, false, OnCloneSnapshotOnCtrlAltOnlyChanged, NoAction) \
    P(bool, CloneColorVariation, false, NoHook, NoAction)                                     \
    P(double, CloneVariationAmount, 0.0, NoHook, NoAction)                                    \
    P(bool, CloneHasSource, false, OnCloneHasSourceChanged, NoAction)                         \
    P(bool, CloneSourceArmed, false, NoHook, NoAction)                                        \
    P(std::string, CloneNotice, std::string(), OnCloneNoticeChanged, NoAction)

#define ZAMO_CLONE_SETTINGS_COMMANDS(C)                                                 \
    C(RelayCommand<>, CloneArmSourceSelectionCommand, CloneArmSourceSelection, nullptr) \
    C(RelayCommand<>, CloneClearSourceCommand, CloneClearSource, nullptr)

// The clone stamp's section of the tool settings: how the source is
// painted (angle, scale, smoothing, alignment, mirrors, colour match and
// variation), whether the active document's clone tool has a source, and
// the notice of a refused operation. The size and opacity are the tools
// feature's.
class CloneSettingsViewModel final : public FeatureViewModel {
public:
    CloneSettingsViewModel(EditorContext& context, const ToolsViewModel& tools);

    ZAMO_REGISTERED_PROPERTIES(ZAMO_CLONE_SETTINGS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_CLONE_SETTINGS_COMMANDS, CloneSettingsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // The clone stamp's settings in the engine's units.
    CloneConfig BuildCloneConfig() const;
    std::string CloneSourceStatus() const;
    std::string CloneSourceActionLabel() const;
    std::string CloneSnapshotHint() const;
    bool CloneHasNotice() const { return !CloneNotice().empty(); }
    void CloneArmSourceSelection();
    void CloneClearSource();
    // The source pick armed by Choose Source given up (Escape on the
    // canvas): the source stays as it was. False when none was armed.
    bool CancelCloneSourcePick();
    // Whether the active document's clone tool has a source, and its line.
    void RefreshCloneSourceState();
    // A source click's outcome: none when the point became the source, else
    // the clone error kind of the refusal, shown as ReportCloneResult does.
    void CloneSourceSelectionFinished(std::optional<int32_t> refusal);
    // A clone operation's outcome: none for success, else its error kind,
    // shown below the section and in the status line.
    void ReportCloneResult(std::optional<int32_t> errorKind);

private:
    void OnCloneSnapshotOnCtrlAltOnlyChanged(bool);
    void OnCloneHasSourceChanged(bool);
    void OnCloneNoticeChanged(const std::string&);

    const ToolsViewModel& tools_;
};

}  // namespace zamo
