/*
 * Turns the current tool, its settings and the two colours into snapshots, and applies a chosen
 * snapshot back to the editor. Recording, pinning and removing go to the attached
 * RecentToolsService, whose Changed event brings its list back as a copy for the view. Restoring
 * works from that copy and does not need the service.
 */
#include "shell/tools/RecentToolsViewModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "brush/BrushStyle.h"
#include "shell/brush/IBrushSettings.h"
#include "shell/color/IPalette.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/settings/ColorText.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Reorders a packed ARGB colour into the bytes R, G, B, A: 0xFF336699 gives 33, 66, 99, FF.
// RestoreRecentTool hands them back in the same order.
std::vector<uint8_t> RgbaBytes(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

}  // namespace

#define ZAMO_COMMAND_OWNER RecentToolsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_RECENT_TOOLS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

void RecentToolsViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

// Looked up at each use and not in the constructor, so the brush settings need not be on offer yet
// when this object is created.
IBrushSettings& RecentToolsViewModel::Brush() const { return Context().Get<IBrushSettings>(); }

IPalette& RecentToolsViewModel::Palette() const { return Context().Get<IPalette>(); }

float RecentToolsViewModel::SnapshotFraction(double percent, float high) {
    // The test comes before the clamp because std::clamp would pass NaN through. Infinity gives 0
    // as well, not `high`; with `high` at 1, 45 gives 0.45 and 250 gives 1.
    const double f = std::isfinite(percent) ? percent / 100.0 : 0.0;
    return std::clamp(static_cast<float>(f), 0.0f, high);
}

void RecentToolsViewModel::AttachRecentTools(std::shared_ptr<RecentToolsService> service) {
    // The old subscription ends before its service is released, as the next line may destroy the
    // service and its event.
    recentToolsChanged_.Reset();
    recentTools_ = std::move(service);
    if (recentTools_)
        recentToolsChanged_ = ScopedSubscription(recentTools_->Changed, [this] { RefreshRecentToolChips(); });
    // Shows the new list at once without waiting for a change; after detaching it empties the
    // list.
    RefreshRecentToolChips();
}

void RecentToolsViewModel::RefreshRecentToolChips() {
    recentToolChips_ = recentTools_ ? recentTools_->Snapshots() : std::vector<ToolSnapshot>{};
    OnPropertyChanged("RecentTools");
}

ToolSnapshot RecentToolsViewModel::BuildSnapshot(ToolKind tool, std::string label, SnapshotPayload payload) const {
    const uint32_t foreground = Palette().BrushColor();
    const uint32_t background = Palette().SecondaryColor();
    ToolSnapshot snapshot;
    snapshot.Tool = tool;
    snapshot.Label = std::move(label);
    snapshot.Fg = RgbaBytes(foreground);
    snapshot.Bg = RgbaBytes(background);
    snapshot.WhenUnix = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    snapshot.Payload = std::move(payload);
    // Comes last, so that the fingerprint is taken from a snapshot whose fields are all set.
    snapshot.Id = snapshot.Fingerprint();
    return snapshot;
}

ToolSnapshot RecentToolsViewModel::CaptureRecentToolSnapshot() const {
    const ToolKind tool = tools_.CurrentTool();
    switch (tool) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray: {
            // These tools carry the whole brush card, and the style's name joins the label to tell
            // entries of the same tool apart.
            const BrushPayload brush = Brush().CaptureBrushPayload();
            return BuildSnapshot(tool, ToolKinds::Label(tool) + " \u00B7 " + BrushStyleDisplayName(brush.Style), brush);
        }
        case ToolKind::Recolor:
        case ToolKind::RedEyeRemoval:
        case ToolKind::SpotRemoval:
        case ToolKind::SmartPatch:
        case ToolKind::AiObjectRemoval:
        case ToolKind::CloneStamp:
            // The size is kept as it is, the opacity as a fraction: 75 percent is stored as 0.75.
            return BuildSnapshot(
                tool, ToolKinds::Label(tool),
                SpecialPayload{tools_.QuickToolSize(), SnapshotFraction(tools_.QuickToolOpacity(), 1.0f)});
        // For the other tools only the tool itself and the colours are remembered.
        default: return BuildSnapshot(tool, ToolKinds::Label(tool), NonePayload{});
    }
}

void RecentToolsViewModel::RecordRecentTool() {
    if (recentTools_) recentTools_->Record(CaptureRecentToolSnapshot());
}

void RecentToolsViewModel::RestoreRecentTool(const std::string& id) {
    const auto chip = std::find_if(recentToolChips_.begin(), recentToolChips_.end(),
                                   [&id](const ToolSnapshot& s) { return s.Id == id; });
    if (chip == recentToolChips_.end()) return;
    // A copy, because a refresh during the calls below would replace recentToolChips_ and leave
    // `chip` dangling.
    const ToolSnapshot snapshot = *chip;
    // The tool changes first, so the settings and colours applied below have the last word over
    // anything the change itself sets.
    tools_.SetCurrentTool(snapshot.Tool);
    if (snapshot.Payload) {
        if (const auto* brush = std::get_if<BrushPayload>(&*snapshot.Payload)) {
            Brush().RestoreBrushPayload(*brush);
        } else if (const auto* special = std::get_if<SpecialPayload>(&*snapshot.Payload)) {
            tools_.SetQuickToolSize(special->Size);
            // Back from the stored fraction to a percentage: 0.75 gives 75.
            tools_.SetQuickToolOpacity(special->Opacity * 100.0f);
        }
    }
    // Snapshots read from the file can hold any number of bytes; other lengths leave the current
    // colour alone.
    if (snapshot.Fg.size() == 4)
        Palette().SetBrushColor(ArgbFromRgba({snapshot.Fg[0], snapshot.Fg[1], snapshot.Fg[2], snapshot.Fg[3]}));
    if (snapshot.Bg.size() == 4)
        Palette().SetSecondaryColor(ArgbFromRgba({snapshot.Bg[0], snapshot.Bg[1], snapshot.Bg[2], snapshot.Bg[3]}));
    // Runs after the payload and both colours are set, and for every snapshot, with or without a
    // brush payload.
    Brush().PushBrush();
}

void RecentToolsViewModel::TogglePinRecentTool(const std::string& id) {
    // The chips are not changed here; they follow through the service's Changed event, which stays
    // silent for an unknown id.
    if (recentTools_) recentTools_->TogglePin(id);
}

void RecentToolsViewModel::RemoveRecentTool(const std::string& id) {
    if (recentTools_) recentTools_->Remove(id);
}

}  // namespace zamo
