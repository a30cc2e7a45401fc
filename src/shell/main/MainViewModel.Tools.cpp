#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "shell/dock/DockViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

// ---- Symmetry ----

bool MainViewModel::ShowSymmetrySection() const {
    const ToolsViewModel& tools = ToolsFeature();
    return tools.CurrentToolSettingsKind() == ToolSettingsKind::Brush || MirrorEnabled() || tools.IsShapeTool() ||
           tools.CurrentTool() == ToolKind::Symmetry;
}

const std::vector<std::string>& MainViewModel::MirrorAxisKeys() {
    static const std::vector<std::string> keys = {
        "Ui.MirrorAxisVertical", "Ui.MirrorAxisHorizontal",    "Ui.MirrorAxisBoth",         "Ui.MirrorAxisRadial",
        "Ui.MirrorAxisDiagonal", "Ui.MirrorAxisDiagonalCross", "Ui.MirrorAxisKaleidoscope", "Ui.MirrorAxisTile"};
    return keys;
}

bool MainViewModel::IsMirrorCountVisible() const {
    const int32_t axis = MirrorAxisIndex();
    return axis == 3 || axis == 6 || axis == 7;
}

void MainViewModel::OnMirrorEnabledChanged(bool) {
    PushMirrorConfig();
    OnPropertyChanged("ShowSymmetrySection");
}

void MainViewModel::OnMirrorAxisIndexChanged(int32_t) {
    PushMirrorConfig();
    OnPropertyChanged("IsMirrorCountVisible");
}

void MainViewModel::PushMirrorConfig() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    const int32_t axis = MirrorAxisIndex();
    engine->SetMirrorEnabled(MirrorEnabled());
    engine->SetMirrorAxis(axis >= 1 && axis <= 7 ? static_cast<MirrorAxis>(axis) : MirrorAxis::Vertical);
    engine->SetMirrorCount(std::clamp(MirrorCount(), 1, 12));
    engine->SetMirrorCenter(MirrorCenterX(), MirrorCenterY());
}

void MainViewModel::ResetMirrorCenter() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    engine->ResetMirrorCenter();
    const MirrorConfig config = engine->GetMirrorConfig();
    SetMirrorCenterX(config.CenterX);
    SetMirrorCenterY(config.CenterY);
}

bool MainViewModel::TryMapSymmetryPreset(int32_t mirrorAxisIndex, SymmetryMode& mode, MirrorAxis& axis) {
    switch (mirrorAxisIndex) {
        case 0: mode = SymmetryMode::Vertical, axis = MirrorAxis::Vertical; return true;
        case 1: mode = SymmetryMode::Horizontal, axis = MirrorAxis::Horizontal; return true;
        case 2: mode = SymmetryMode::Dual, axis = MirrorAxis::Both; return true;
        case 4: mode = SymmetryMode::Diagonal, axis = MirrorAxis::Diagonal; return true;
        default: mode = SymmetryMode::Vertical, axis = MirrorAxis::Vertical; return false;
    }
}

bool MainViewModel::ApplySymmetryAt(double centerX, double centerY) {
    const auto engine = ActiveEngine();
    if (!engine) {
        SetStatusMessage("Symmetry: open a document first.");
        return false;
    }
    SymmetryMode mode{};
    MirrorAxis axis{};
    if (!TryMapSymmetryPreset(MirrorAxisIndex(), mode, axis)) {
        SetStatusMessage(
            "Symmetry tool supports Vertical, Horizontal, Both (Dual) and Diagonal \u2014 choose one in the "
            "symmetry settings.");
        return false;
    }
    try {
        const SymmetryGeometry geometry = SymmetryGeometry::Create(mode, centerX, centerY, 0);
        const auto x = static_cast<float>(geometry.CenterX());
        const auto y = static_cast<float>(geometry.CenterY());
        SetMirrorCenterX(x);
        SetMirrorCenterY(y);
        SetMirrorEnabled(true);
        engine->SetMirrorAxis(axis);
        engine->SetMirrorCount(std::clamp(MirrorCount(), 1, 12));
        engine->SetMirrorCenter(x, y);
        engine->SetMirrorEnabled(true);
        SetStatusMessage("Symmetry: " + SymmetryModeIds::ToId(mode) + " axis at (" +
                         FormatTrimmed(geometry.CenterX(), 1) + ", " + FormatTrimmed(geometry.CenterY(), 1) +
                         ") \u2014 paint with a brush to mirror strokes.");
        return true;
    } catch (const std::exception& error) {
        SetStatusMessage(std::string("Symmetry: ") + error.what());
        return false;
    }
}

void MainViewModel::ToggleMirror() {
    SetMirrorEnabled(!MirrorEnabled());
    if (MirrorEnabled()) {
        if (!ToolKinds::IsRasterTool(ToolsFeature().CurrentTool())) {
            ToolsFeature().RecordFamilyLastUsed(ToolKind::Brush);
            ToolsFeature().SetCurrentTool(ToolKind::Brush);
        }
        DockViewModel& dock = DockFeature();
        if (dock.ToolSettingsZone() == "Hidden") dock.SetPanelZone("ToolSettings", "Left2Top");
        dock.SetLeft2TopActivePanel("ToolSettings");
        const int32_t index = std::clamp(MirrorAxisIndex(), 0, 7);
        const std::vector<std::string> axis{i18n_.GetString(MirrorAxisKeys()[static_cast<size_t>(index)])};
        SetStatusMessage(i18n_.GetString("Code.Status.SymmetryDrawingEnabled0ShiftMToToggleF4ForPanel", axis));
    } else {
        SetStatusMessage("Symmetry Drawing Disabled");
    }
    OnPropertyChanged("ShowSymmetrySection");
}

}  // namespace zamo
