/*
 * Edits the control points of a pressure curve and keeps the selection, coordinate boxes, status
 * line and commands in step with them. Presets, loading, adding and removing follow one order:
 * change the points, set the selection, rewrite the boxes, then call RefreshAfterEdit, which
 * validates and announces what depends on the points. Typing in a box skips the rewriting, so the
 * user's text stays. The list may hold points that make no curve; TryCreateCurve decides that and
 * supplies the message.
 */
#include "shell/brush/PressureCurveDialogViewModel.h"
#include "shell/i18n/I18nService.h"

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/NumberText.h"

namespace zamo {

namespace {

// Each preset runs from (0, 0) to (1, 1) with X rising, so it passes validation. Soft bends below
// the diagonal, with input 0.5 giving 0.2; Hard bends above it, with 0.3 giving 0.8. Linear and
// unknown values take the default.
std::vector<PressureCurvePoint> PresetPoints(PressureCurvePreset preset) {
    switch (preset) {
        case PressureCurvePreset::Soft: return {{0, 0}, {0.5, 0.2}, {1, 1}};
        case PressureCurvePreset::Hard: return {{0, 0}, {0.3, 0.8}, {1, 1}};
        default: return {{0, 0}, {1, 1}};
    }
}

std::string TooFew() {
    return "A pressure curve needs at least " + std::to_string(PressureCurve::MinPoints) + " points.";
}
std::string TooMany() {
    return "A pressure curve supports at most " + std::to_string(PressureCurve::MaxPoints) + " points.";
}

}  // namespace

// Only the text is shortened to two decimals; a midpoint such as 0.375 stays exact in X.
std::string PressureCurvePointItem::XText() const { return FormatFixed(X, 2); }
std::string PressureCurvePointItem::YText() const { return FormatFixed(Y, 2); }

PressureCurveDialogViewModel::PressureCurveDialogViewModel()
    : addPoint_([this] { AddPoint(); }, [this] { return CanAddPoint(); }),
      removePoint_([this] { RemovePoint(); }, [this] { return CanRemovePoint(); }) {
    // Runs in the body because it notifies both commands, which must be constructed by then.
    ApplyPreset(PressureCurvePreset::Linear);
}

// The pointer leads into points_, so adding, removing or replacing points makes it invalid; fetch
// it again after an edit.
const PressureCurvePointItem* PressureCurveDialogViewModel::SelectedPoint() const {
    if (selectedIndex_ < 0 || static_cast<size_t>(selectedIndex_) >= points_.size()) return nullptr;
    return &points_[static_cast<size_t>(selectedIndex_)];
}

void PressureCurveDialogViewModel::SetSelectedIndex(int32_t value) {
    // An unchanged index does nothing, even if another point now sits there. Methods that change
    // the list therefore call SyncCoordinateText themselves afterwards.
    if (value == selectedIndex_) return;
    OnPropertyChanging("SelectedIndex");
    selectedIndex_ = value;
    for (const char* name : {"SelectedPoint", "HasSelection", "SelectedX", "SelectedY"}) OnPropertyChanged(name);
    // Moving the selection drops a refused text along with its error flag.
    SyncCoordinateText();
    removePoint_.NotifyCanExecuteChanged();
    OnPropertyChanged("SelectedIndex");
}

// Message and flag are compared separately, so validating again with the same outcome raises
// nothing.
void PressureCurveDialogViewModel::SetStatus(std::string message, bool error) {
    if (message != statusMessage_) {
        OnPropertyChanging("StatusMessage");
        statusMessage_ = std::move(message);
        OnPropertyChanged("StatusMessage");
    }
    if (error != hasError_) {
        OnPropertyChanging("HasError");
        hasError_ = error;
        OnPropertyChanged("HasError");
    }
}

// Does not touch the selection, which may point past the new list until the caller sets it.
void PressureCurveDialogViewModel::ReplacePoints(const std::vector<PressureCurvePoint>& points) {
    points_.clear();
    for (const PressureCurvePoint& p : points) points_.push_back({p.X, p.Y});
    OnPropertyChanged("Points");
}

void PressureCurveDialogViewModel::ApplyPreset(PressureCurvePreset preset) {
    ReplacePoints(PresetPoints(preset));
    SetSelectedIndex(0);
    // Needed when index 0 was already selected: SetSelectedIndex then returns early and the boxes
    // would show the old point.
    SyncCoordinateText();
    RefreshAfterEdit();
}

void PressureCurveDialogViewModel::LoadCurve(const PressureCurve& curve) {
    ReplacePoints(curve.Points());
    // A curve without points selects nothing, and the boxes become blank.
    SetSelectedIndex(points_.empty() ? -1 : 0);
    SyncCoordinateText();
    RefreshAfterEdit();
}

void PressureCurveDialogViewModel::AddPoint() {
    if (points_.size() >= MaxPoints) {
        SetStatus(TooMany(), true);
        return;
    }
    size_t selection = 0;
    if (points_.empty()) {
        points_ = {{0, 0}, {1, 1}};
    } else if (points_.size() == 1) {
        // A lone point is extended flat to the right edge: (0.2, 0.6) gains (1, 0.6), and the new
        // point is selected.
        points_.push_back({1, points_[0].Y});
        selection = 1;
    } else {
        size_t best = 0;
        // Starting below any number lets the first real gap win, and the strict comparison keeps
        // the leftmost of equal gaps. For (0, 0), (0.5, 0.2), (1, 1) both gaps are 0.5, so the new
        // point is (0.25, 0.1) at index 1.
        double widest = -std::numeric_limits<double>::infinity();
        for (size_t i = 0; i + 1 < points_.size(); ++i) {
            const double gap = points_[i + 1].X - points_[i].X;
            // A gap that is not a number never wins.
            if (gap > widest) {
                widest = gap;
                best = i;
            }
        }
        // These references are good only until the insertion, which may move the storage; the
        // midpoint is computed before that happens.
        const PressureCurvePointItem& a = points_[best];
        const PressureCurvePointItem& b = points_[best + 1];
        points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(best) + 1,
                       PressureCurvePointItem{(a.X + b.X) / 2, (a.Y + b.Y) / 2});
        selection = best + 1;
    }
    OnPropertyChanged("Points");
    SetSelectedIndex(static_cast<int32_t>(selection));
    SyncCoordinateText();
    RefreshAfterEdit();
}

void PressureCurveDialogViewModel::RemovePoint() {
    if (points_.size() <= MinPoints) {
        SetStatus(TooFew(), true);
        return;
    }
    if (!HasSelection()) {
        SetStatus(I18n::T("Code.Status.SelectAPointToRemove"), true);
        return;
    }
    // HasSelection has just shown the index to be within the list, so the iterator is valid.
    points_.erase(points_.begin() + selectedIndex_);
    OnPropertyChanged("Points");
    // The index stays, selecting the point that followed, unless the last one was removed: with
    // three points and index 2, the result is min(2, 1) = 1.
    SetSelectedIndex(std::min(selectedIndex_, static_cast<int32_t>(points_.size()) - 1));
    SyncCoordinateText();
    RefreshAfterEdit();
}

bool PressureCurveDialogViewModel::TryCreateCurve(PressureCurve& curve, std::string& error) const {
    // Set first, so a caller that ignores the result still holds a usable linear curve on every
    // failure.
    curve = PressureCurve::Identity();
    error.clear();
    // Checked before the points because a refused text never reaches them: they still hold the
    // last accepted value and could pass.
    if (invalidXText_ || invalidYText_) {
        error = "Enter a number between 0 and 1 for the selected point.";
    } else if (points_.size() < MinPoints) {
        error = TooFew();
    } else if (points_.size() > MaxPoints) {
        error = TooMany();
    } else {
        // Stops at the first bad point, so the message names the leftmost one, counted from 1. X
        // must rise strictly; two points at the same X are refused.
        for (size_t i = 0; i < points_.size() && error.empty(); ++i) {
            const PressureCurvePointItem& p = points_[i];
            const std::string n = std::to_string(i + 1);
            // Comes before the range test, which a not-a-number value would slip through because
            // its comparisons are false.
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                error = "Point " + n + " must have finite X and Y values.";
            else if (p.X < 0 || p.X > 1 || p.Y < 0 || p.Y > 1)
                error = "Point " + n + " must stay within 0..1.";
            else if (i > 0 && !(p.X > points_[i - 1].X))
                error = "Point " + n + " must be to the right of point " + std::to_string(i) + ".";
        }
    }
    if (!error.empty()) return false;
    // Whatever Create itself refuses becomes the message too, so no exception leaves this method
    // and curve stays linear.
    try {
        curve = PressureCurve::Create(RawPoints());
    } catch (const std::exception& refused) {
        error = refused.what();
        return false;
    }
    return true;
}

bool PressureCurveDialogViewModel::TryGetCurve(PressureCurve& curve) {
    std::string error;
    const bool made = TryCreateCurve(curve, error);
    // On success the error is empty, so this also clears an earlier message.
    SetStatus(error, !made);
    return made;
}

bool PressureCurveDialogViewModel::Validate() {
    PressureCurve curve = PressureCurve::Identity();
    // The curve is thrown away; the call is made for its effect on the status line.
    return TryGetCurve(curve);
}

std::optional<PressureCurve> PressureCurveDialogViewModel::Curve() const {
    PressureCurve curve = PressureCurve::Identity();
    std::string error;
    if (!TryCreateCurve(curve, error)) return std::nullopt;
    return curve;
}

// Gives the points unchecked, even when Curve has nothing to return.
std::vector<PressureCurvePoint> PressureCurveDialogViewModel::RawPoints() const {
    std::vector<PressureCurvePoint> raw;
    for (const PressureCurvePointItem& p : points_) raw.push_back(p.ToPoint());
    return raw;
}

void PressureCurveDialogViewModel::SyncCoordinateText() {
    // The boxes are about to show stored values again, so an old refusal must not go on blocking
    // the curve.
    invalidXText_ = invalidYText_ = false;
    const PressureCurvePointItem* p = SelectedPoint();
    selectedXText_ = p ? p->XText() : std::string();
    selectedYText_ = p ? p->YText() : std::string();
    OnPropertyChanged("SelectedXText");
    OnPropertyChanged("SelectedYText");
}

void PressureCurveDialogViewModel::SetSelectedXText(const std::string& text) {
    SetCoordinateText(selectedXText_, invalidXText_, &PressureCurvePointItem::X, text);
}

void PressureCurveDialogViewModel::SetSelectedYText(const std::string& text) {
    SetCoordinateText(selectedYText_, invalidYText_, &PressureCurvePointItem::Y, text);
}

// Shared by both boxes: the caller picks the text, the error flag and the coordinate that belong
// together.
void PressureCurveDialogViewModel::SetCoordinateText(std::string& stored, bool& invalid,
                                                     double PressureCurvePointItem::*member, const std::string& text) {
    if (text == stored) return;
    // Kept as typed, without a change notification, so the box is not rewritten.
    stored = text;
    // With nothing selected the text is kept, but there is no point to move and nothing to report.
    if (!HasSelection()) return;
    const std::optional<double> value = ParseFloatInvariant(text);
    if (value && *value >= 0 && *value <= 1) {
        invalid = false;
        // Typing "0.5" moves the point while the box keeps "0.5" and is not turned into "0.50", as
        // nothing from here on rewrites it. Typing "1.5" leaves the point alone and sets the flag
        // below.
        points_[static_cast<size_t>(selectedIndex_)].*member = *value;
        OnPropertyChanged("Points");
        RefreshAfterEdit();
        return;
    }
    invalid = true;
    Validate();
}

void PressureCurveDialogViewModel::RefreshAfterEdit() {
    // Validation goes first, so listeners woken by the names below find the status line up to
    // date.
    Validate();
    for (const char* name : {"Curve", "RawPoints", "SelectedPoint", "HasSelection", "SelectedX", "SelectedY",
                             "CanAddPoint", "CanRemovePoint"})
        OnPropertyChanged(name);
    addPoint_.NotifyCanExecuteChanged();
    removePoint_.NotifyCanExecuteChanged();
}

}  // namespace zamo
