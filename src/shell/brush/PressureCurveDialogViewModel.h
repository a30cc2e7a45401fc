#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brush/PressureCurve.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

enum class PressureCurvePreset : int32_t { Linear = 0, Soft = 1, Hard = 2 };

// One control point of the pressure curve editor, as its list shows it.
struct PressureCurvePointItem {
    double X = 0.0;
    double Y = 0.0;
    // "0.00" in the invariant culture.
    std::string XText() const;
    std::string YText() const;
    PressureCurvePoint ToPoint() const { return {X, Y}; }
};

// The editing model of the pressure curve dialog: 2 to 16 control points,
// the presets, Add and Remove Point, the selected point's coordinate boxes
// and the status line that says why the points do not make a curve.
class PressureCurveDialogViewModel : public ObservableObject {
public:
    static constexpr size_t MinPoints = PressureCurve::MinPoints;
    static constexpr size_t MaxPoints = PressureCurve::MaxPoints;

    // The Linear preset, its first point selected.
    PressureCurveDialogViewModel();

    const std::vector<PressureCurvePointItem>& Points() const { return points_; }
    int32_t SelectedIndex() const { return selectedIndex_; }
    // Any value is accepted; one outside the list selects nothing.
    void SetSelectedIndex(int32_t value);
    const PressureCurvePointItem* SelectedPoint() const;
    bool HasSelection() const { return SelectedPoint() != nullptr; }
    const std::string& StatusMessage() const { return statusMessage_; }
    bool HasError() const { return hasError_; }

    // The coordinate boxes: a typed text is kept as typed; a number within
    // 0..1 moves the selected point, anything else is reported and refused.
    const std::string& SelectedXText() const { return selectedXText_; }
    const std::string& SelectedYText() const { return selectedYText_; }
    void SetSelectedXText(const std::string& text);
    void SetSelectedYText(const std::string& text);

    // The curve of the current points; none while they do not make one.
    std::optional<PressureCurve> Curve() const;
    std::vector<PressureCurvePoint> RawPoints() const;
    bool CanAddPoint() const { return points_.size() < MaxPoints; }
    bool CanRemovePoint() const { return points_.size() > MinPoints && HasSelection(); }

    void ApplyPreset(PressureCurvePreset preset);
    void LoadCurve(const PressureCurve& curve);
    // Splits the widest gap between neighbours.
    void AddPoint();
    void RemovePoint();
    // The curve, or the reason there is none (and the shared linear curve).
    bool TryCreateCurve(PressureCurve& curve, std::string& error) const;
    // TryCreateCurve that also shows its outcome in the status line.
    bool TryGetCurve(PressureCurve& curve);
    bool Validate();

    RelayCommand<>& AddPointCommand() { return addPoint_; }
    RelayCommand<>& RemovePointCommand() { return removePoint_; }

private:
    void SetStatus(std::string message, bool error);
    void SetCoordinateText(std::string& stored, bool& invalid, double PressureCurvePointItem::*member,
                           const std::string& text);
    void SyncCoordinateText();
    void RefreshAfterEdit();
    void ReplacePoints(const std::vector<PressureCurvePoint>& points);

    std::vector<PressureCurvePointItem> points_;
    int32_t selectedIndex_ = -1;
    std::string statusMessage_;
    bool hasError_ = false;
    std::string selectedXText_ = "0.00";
    std::string selectedYText_ = "0.00";
    bool invalidXText_ = false;
    bool invalidYText_ = false;
    RelayCommand<> addPoint_;
    RelayCommand<> removePoint_;
};

}  // namespace zamo
