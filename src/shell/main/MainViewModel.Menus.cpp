#include "shell/main/MainViewModel.h"

#include "core/Errors.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/PerformanceCalibrationDialogViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

void MainViewModel::RegisterMenuReadouts() {
    using V = ComputedValue;
    const std::pair<const char*, std::function<V()>> readouts[] = {
        {"IsLanguageEn", [this] { return V(IsLanguageEn()); }},
        {"IsLanguageTr", [this] { return V(IsLanguageTr()); }},
        {"IsLanguageEs", [this] { return V(IsLanguageEs()); }},
        {"IsLanguageDe", [this] { return V(IsLanguageDe()); }},
        {"IsLanguageFr", [this] { return V(IsLanguageFr()); }},
        {"IsLanguageIt", [this] { return V(IsLanguageIt()); }},
        {"BuildLabel", [this] { return V(BuildLabel()); }},
        {"SmartSelectToolTitle", [this] { return V(SmartSelectToolTitle()); }},
    };
    for (const auto& [name, read] : readouts) RegisterComputedProperty(name, read);
}

void MainViewModel::RegisterBindings() {
    RegisterProperties(bindings_);
    bindings_.AddCommands(*this);
    // Commands the menus reach by name that live outside the command table.
    bindings_.AddCommand("SetGridSpacingCommand", [this]() -> ICommand& { return SetGridSpacingCommand(); });
    bindings_.AddCommand("SetSnapDistanceCommand", [this]() -> ICommand& { return SetSnapDistanceCommand(); });
}

Task<> MainViewModel::ImportBrushes() { return Brushes().ImportBrushes(); }

Task<> MainViewModel::OpenPerformanceCalibrationDialog() {
    if (!appDialogs_ || !ui_) {
        SetStatusMessage("Performance calibration requires an active dialog host in this environment");
        co_return;
    }
    const std::shared_ptr<bool> alive = alive_;
    // Apply has set the policy; the preferences carry it to the next start.
    // Strokes read the set-points when they begin, so open documents follow
    // without a recalculation of their own.
    auto model = std::make_shared<PerformanceCalibrationDialogViewModel>(*ui_, [this, alive] {
        if (*alive) SaveAppPreferences();
    });
    co_await appDialogs_->ShowPerformanceCalibration(model);
}

Task<> MainViewModel::OpenPressureCurve() {
    if (!appDialogs_) {
        SetStatusMessage("Pressure curve needs a dialog host in this environment.");
        co_return;
    }
    const std::shared_ptr<bool> alive = alive_;
    const std::optional<PressureCurve> confirmed = co_await appDialogs_->ShowPressureCurve(PenPressureCurve());
    if (!*alive || !confirmed) co_return;
    std::vector<double> points;
    for (const PressureCurvePoint& point : confirmed->Points()) {
        points.push_back(point.X);
        points.push_back(point.Y);
    }
    preferences_.PressureCurvePoints = std::move(points);
    SaveAppPreferences();
    OnPropertyChanged("PenPressureCurve");
}

std::optional<PressureCurve> MainViewModel::PenPressureCurve() const {
    const std::optional<std::vector<double>>& flat = preferences_.PressureCurvePoints;
    if (!flat || flat->size() % 2 != 0) return std::nullopt;
    std::vector<PressureCurvePoint> points;
    for (size_t i = 0; i < flat->size(); i += 2) points.push_back({(*flat)[i], (*flat)[i + 1]});
    try {
        const PressureCurve curve = PressureCurve::Create(points);
        if (curve.IsIdentity()) return std::nullopt;
        return curve;
    } catch (const ZamoException&) {
        // A hand-edited file: the linear response.
        return std::nullopt;
    }
}

}  // namespace zamo
