/*
 * Records the current tool with its colours and settings as a snapshot, and brings a recorded one
 * back when its chip is chosen. The service stores the snapshots and recentToolChips_ is a copy of
 * them, renewed on each Changed notification. Settings are held as fractions in a payload that
 * depends on the tool, while the view model's properties use percent, so capture divides by 100
 * and restore multiplies. Restoring sets the tool first, then the payload, then the colours, and
 * pushes the brush last.
 */
#include <algorithm>
#include <chrono>
#include <cmath>

#include "shell/brush/BrushCatalog.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {
namespace {

// Reorders 0xAARRGGBB into the bytes R, G, B, A: 0x80FF4000 becomes {255, 64, 0, 128}.
// RestoreRecentTool reads them back in that order.
std::vector<uint8_t> RgbaBytes(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

// Turns percent into a fraction between 0 and `high`: 250 gives 2.5 with a limit of 10, but 1 with
// a limit of 1. NaN and infinity become 0, as clamp would let a NaN through.
float Fraction(double percent, float high) {
    const double f = std::isfinite(percent) ? percent / 100.0 : 0.0;
    return std::clamp(static_cast<float>(f), 0.0f, high);
}

// Null when the catalog has no card with this id, so callers must be ready to go on without one.
std::shared_ptr<BrushCardItem> FindBuiltInCard(const std::string& id) {
    for (const auto& card : BrushCatalog::All())
        if (card->Id() == id) return card;
    return nullptr;
}

}  // namespace

void MainViewModel::AttachRecentTools(std::shared_ptr<RecentToolsService> service) {
    // Dropped first so that the outgoing service no longer triggers a refresh; a null service then
    // clears the chips.
    recentToolsChanged_.Reset();
    recentTools_ = std::move(service);
    if (recentTools_)
        recentToolsChanged_ = ScopedSubscription(recentTools_->Changed, [this] { RefreshRecentToolChips(); });
    RefreshRecentToolChips();
}

void MainViewModel::RefreshRecentToolChips() {
    recentToolChips_ = recentTools_ ? recentTools_->Snapshots() : std::vector<ToolSnapshot>{};
    OnPropertyChanged("RecentTools");
}

ToolSnapshot MainViewModel::BuildSnapshot(ToolKind tool, std::string label, SnapshotPayload payload) const {
    ToolSnapshot snapshot;
    snapshot.Tool = tool;
    snapshot.Label = std::move(label);
    snapshot.Fg = RgbaBytes(ColorsFeature().BrushColor());
    snapshot.Bg = RgbaBytes(ColorsFeature().SecondaryColor());
    snapshot.WhenUnix = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    snapshot.Payload = std::move(payload);
    // The id is derived from the snapshot itself, so it has to be set after the other fields are
    // filled in.
    snapshot.Id = snapshot.Fingerprint();
    return snapshot;
}

ToolSnapshot MainViewModel::CaptureRecentToolSnapshot() const {
    const ToolKind tool = CurrentTool();
    switch (tool) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray: {
            BrushPayload brush;
            brush.Style = BrushStyle();
            brush.Size = StrokeSize();
            brush.Opacity = Fraction(BrushOpacity(), 1.0f);
            brush.Hardness = Fraction(BrushHardness(), 1.0f);
            brush.Flow = Fraction(BrushFlow(), 1.0f);
            // Spacing may exceed the brush size, hence the limit of 10, which is 1000 percent,
            // where the other fractions stop at 1.
            brush.Spacing = Fraction(BrushSpacing(), 10.0f);
            brush.ColorVariant = ColorVariant();
            brush.VariantAmount = static_cast<float>(VariantAmount() / 100.0);
            brush.Angle = static_cast<float>(BrushAngle());
            // The card is recorded too, so that restoring brings back its tip
            // and sections, not only the numbers.
            brush.PresetId = brushCardId_;
            return BuildSnapshot(tool, ToolKinds::Label(tool) + " \u00B7 " + ToolKinds::StyleDisplayName(BrushStyle()),
                                 brush);
        }
        case ToolKind::Recolor:
        case ToolKind::RedEyeRemoval:
        case ToolKind::SpotRemoval:
        case ToolKind::SmartPatch:
        case ToolKind::AiObjectRemoval:
        case ToolKind::CloneStamp:
            return BuildSnapshot(tool, ToolKinds::Label(tool),
                                 SpecialPayload{QuickToolSize(), Fraction(QuickToolOpacity(), 1.0f)});
        // The remaining tools have no settings to bring back; their snapshot carries the label and
        // the two colours.
        default: return BuildSnapshot(tool, ToolKinds::Label(tool), NonePayload{});
    }
}

void MainViewModel::RecordRecentTool() {
    if (recentTools_) recentTools_->Record(CaptureRecentToolSnapshot());
}

void MainViewModel::RestoreBrushPayload(const BrushPayload& payload) {
    // The card first, when it still exists: its mask and sections come back
    // with it, and the recorded numbers then override the card's.
    const std::shared_ptr<BrushCardItem> card = payload.PresetId ? FindBuiltInCard(*payload.PresetId) : nullptr;
    // A card whose style differs from the recorded one is left out, and the recorded numbers are
    // applied alone.
    if (card && card->Style() == payload.Style) {
        // The tool is remembered and set again, so the restored tool stands whatever selecting the
        // card does to it.
        const ToolKind tool = CurrentTool();
        SelectBrushCard(card);
        SetCurrentTool(tool);
        // Raised only when a card was selected, and held while the setters below run, so that they
        // count as part of applying that card. It must be lowered on the throwing path as well, or
        // later edits by hand would be taken for the card's.
        applyingBrushCard_ = true;
    }
    try {
        SetBrushStyle(payload.Style);
        SetStrokeSize(payload.Size);
        SetBrushOpacity(payload.Opacity * 100.0f);
        SetBrushHardness(static_cast<double>(payload.Hardness) * 100.0);
        SetBrushFlow(static_cast<double>(payload.Flow) * 100.0);
        SetBrushSpacing(static_cast<double>(payload.Spacing) * 100.0);
        SetColorVariant(payload.ColorVariant);
        SetVariantAmount(static_cast<double>(payload.VariantAmount) * 100.0);
        SetBrushAngle(payload.Angle);
    } catch (...) {
        applyingBrushCard_ = false;
        throw;
    }
    applyingBrushCard_ = false;
}

void MainViewModel::RestoreRecentTool(const std::string& id) {
    const auto chip = std::find_if(recentToolChips_.begin(), recentToolChips_.end(),
                                   [&id](const ToolSnapshot& s) { return s.Id == id; });
    if (chip == recentToolChips_.end()) return;
    // Copied because a refresh assigns recentToolChips_ anew, which would invalidate the iterator
    // if one happened during the calls below.
    const ToolSnapshot snapshot = *chip;
    // Must come before the payload: RestoreBrushPayload reads the current tool and puts that one
    // back after selecting the card.
    SetCurrentTool(snapshot.Tool);
    if (snapshot.Payload) {
        if (const auto* brush = std::get_if<BrushPayload>(&*snapshot.Payload)) {
            RestoreBrushPayload(*brush);
        } else if (const auto* special = std::get_if<SpecialPayload>(&*snapshot.Payload)) {
            SetQuickToolSize(special->Size);
            SetQuickToolOpacity(special->Opacity * 100.0f);
        }
    }
    // Colours are applied only when all four bytes are there; otherwise the current colour stays.
    if (snapshot.Fg.size() == 4)
        ColorsFeature().SetBrushColor(
            BrushColorFromRgba({snapshot.Fg[0], snapshot.Fg[1], snapshot.Fg[2], snapshot.Fg[3]}));
    if (snapshot.Bg.size() == 4)
        ColorsFeature().SetSecondaryColor(
            BrushColorFromRgba({snapshot.Bg[0], snapshot.Bg[1], snapshot.Bg[2], snapshot.Bg[3]}));
    PushBrush();
}

void MainViewModel::TogglePinRecentTool(const std::string& id) {
    if (recentTools_) recentTools_->TogglePin(id);
}

void MainViewModel::RemoveRecentTool(const std::string& id) {
    if (recentTools_) recentTools_->Remove(id);
}

}  // namespace zamo
