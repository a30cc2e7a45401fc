#include "shell/tools/CloneSettingsViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolSettingsText.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER CloneSettingsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_CLONE_SETTINGS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

CloneSettingsViewModel::CloneSettingsViewModel(EditorContext& context, const ToolsViewModel& tools)
    : FeatureViewModel(context), tools_(tools) {
    // A source pick armed for the clone stamp goes with it: once another
    // tool is chosen, the stamp's next click paints again.
    FollowChanges([this](std::string_view name) {
        if (name == "CurrentTool" && CloneSourceArmed() && tools_.CurrentTool() != ToolKind::CloneStamp)
            SetCloneSourceArmed(false);
    });
    // The pick was asked for in the document that was active: in another
    // one the next click paints.
    FollowDocument([this] { SetCloneSourceArmed(false); }, nullptr);
}

void CloneSettingsViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
}

CloneConfig CloneSettingsViewModel::BuildCloneConfig() const {
    CloneConfig config;
    config.Size = std::max(1.0f, tools_.CloneSize());
    config.Opacity = ToolSettingsText::PercentFraction(tools_.CloneOpacity());
    config.Smooth = ToolSettingsText::PercentFraction(CloneSmooth());
    config.VariationAmount = CloneColorVariation() ? ToolSettingsText::PercentFraction(CloneVariationAmount()) : 0.0f;
    config.Aligned = CloneAligned();
    config.MirrorX = CloneMirrorX();
    config.MirrorY = CloneMirrorY();
    config.ColorMatch = CloneColorMatch();
    config.SnapshotOnSourceOnly = CloneSnapshotOnCtrlAltOnly();
    config.SourceAngle = static_cast<float>(CloneSourceAngle());
    config.SourceScale =
        static_cast<float>(std::isnan(CloneSourceScale()) ? 1.0 : std::clamp(CloneSourceScale() / 100.0, 0.1, 10.0));
    return config;
}

std::string CloneSettingsViewModel::CloneSourceStatus() const {
    const auto engine = Context().ActiveDocument();
    const std::optional<CloneSourceInfo> source = engine ? engine->GetCloneSourceInfo() : std::nullopt;
    if (!source) return ToolSettingsText::CloneSourceStatus(std::nullopt, false);
    return ToolSettingsText::CloneSourceStatus(std::pair<double, double>{source->X, source->Y},
                                               source->HasAlignedTarget);
}

void CloneSettingsViewModel::RefreshCloneSourceState() {
    const auto engine = Context().ActiveDocument();
    SetCloneHasSource(engine && engine->GetCloneSourceInfo());
    // Also when the flag stays: a new point or an aligned target changes the line.
    OnPropertyChanged("CloneSourceStatus");
}

std::string CloneSettingsViewModel::CloneSourceActionLabel() const {
    return CloneHasSource() ? "Reselect Source" : "Choose Source";
}

std::string CloneSettingsViewModel::CloneSnapshotHint() const {
    return CloneSnapshotOnCtrlAltOnly() ? "The frozen source updates only when Ctrl+Alt is pressed."
                                        : "The merged source snapshot refreshes on every target click.";
}

void CloneSettingsViewModel::OnCloneSnapshotOnCtrlAltOnlyChanged(bool) { OnPropertyChanged("CloneSnapshotHint"); }

void CloneSettingsViewModel::OnCloneHasSourceChanged(bool) {
    OnPropertyChanged("CloneSourceActionLabel");
    OnPropertyChanged("CloneSourceStatus");
}

void CloneSettingsViewModel::OnCloneNoticeChanged(const std::string&) { OnPropertyChanged("CloneHasNotice"); }

void CloneSettingsViewModel::CloneArmSourceSelection() {
    SetCloneSourceArmed(true);
    SetStatusMessage("Click a clean area to set the clone source");
}

bool CloneSettingsViewModel::CancelCloneSourcePick() {
    if (!CloneSourceArmed()) return false;
    SetCloneSourceArmed(false);
    SetStatusMessage("Clone source left as it was");
    return true;
}

void CloneSettingsViewModel::CloneClearSource() {
    if (const auto engine = Context().ActiveDocument()) engine->ClearCloneSource();
    SetCloneSourceArmed(false);
    SetCloneHasSource(false);
    SetCloneNotice(std::string());
    SetStatusMessage("Clone source cleared");
}

void CloneSettingsViewModel::CloneSourceSelectionFinished(std::optional<int32_t> refusal) {
    SetCloneSourceArmed(false);
    if (!refusal) RefreshCloneSourceState();
    ReportCloneResult(refusal);
    // The status line still asked for a source (or to click one): it now
    // says where the source is.
    const auto engine = Context().ActiveDocument();
    const std::optional<CloneSourceInfo> source = engine && !refusal ? engine->GetCloneSourceInfo() : std::nullopt;
    if (source)
        SetStatusMessage(I18n::T("Code.Status.CloneSourceSetAt01PaintToCopyFromIt", FormatFixed(source->X, 0),
                                 FormatFixed(source->Y, 0)));
}

void CloneSettingsViewModel::ReportCloneResult(std::optional<int32_t> errorKind) {
    if (!errorKind) {
        // A refusal shown on the status line goes with the notice once the
        // tool works again.
        if (!CloneNotice().empty()) SetStatusMessage(ToolKinds::Label(ToolKind::CloneStamp));
        SetCloneNotice(std::string());
        // The first stroke after a source fixes the aligned target.
        OnPropertyChanged("CloneSourceStatus");
        return;
    }
    const std::string message = ToolSettingsText::CloneErrorMessage(*errorKind);
    SetCloneNotice(message);
    SetStatusMessage(message);
}

}  // namespace zamo
