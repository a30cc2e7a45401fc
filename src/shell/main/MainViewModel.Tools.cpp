#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

std::shared_ptr<BrushCardItem> FindBuiltInCard(const std::string& id) {
    for (const auto& card : BrushCatalog::All())
        if (card->Id() == id) return card;
    return nullptr;
}

}  // namespace

// ---- What the tools feature shows and records of the brush ----

void MainViewModel::ShowStrokeSize(float value) {
    // Past the setter: the tool's own size must not be written back into it.
    StrokeSize_ = value;
    OnPropertyChanged("StrokeSize");
}

void MainViewModel::ShowBrushOpacity(float value) {
    BrushOpacity_ = value;
    OnPropertyChanged("BrushOpacity");
}

BrushPayload MainViewModel::CaptureBrushPayload() const {
    BrushPayload brush;
    brush.Style = BrushStyle();
    brush.Size = StrokeSize();
    brush.Opacity = ToolsViewModel::SnapshotFraction(BrushOpacity(), 1.0f);
    brush.Hardness = ToolsViewModel::SnapshotFraction(BrushHardness(), 1.0f);
    brush.Flow = ToolsViewModel::SnapshotFraction(BrushFlow(), 1.0f);
    brush.Spacing = ToolsViewModel::SnapshotFraction(BrushSpacing(), 10.0f);
    brush.ColorVariant = ColorVariant();
    brush.VariantAmount = static_cast<float>(VariantAmount() / 100.0);
    brush.Angle = static_cast<float>(BrushAngle());
    // The card is recorded too, so that restoring brings back its tip and
    // sections, not only the numbers.
    brush.PresetId = brushCardId_;
    return brush;
}

void MainViewModel::RestoreBrushPayload(const BrushPayload& payload) {
    // The card first, when it still exists: its mask and sections come back
    // with it, and the recorded numbers then override the card's.
    const std::shared_ptr<BrushCardItem> card = payload.PresetId ? FindBuiltInCard(*payload.PresetId) : nullptr;
    if (card && card->Style() == payload.Style) {
        const ToolKind tool = ToolsFeature().CurrentTool();
        SelectBrushCard(card);
        ToolsFeature().SetCurrentTool(tool);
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

}  // namespace zamo
