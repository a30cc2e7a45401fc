// The gradient section of the SVG inspector: the stops of the gradient that
// paints the chosen slot of the one selected object.
#include <algorithm>
#include <cmath>

#include "engine/SvgEditSession.h"
#include "shell/svg/SvgInspectorViewModel.h"

namespace zamo {
namespace {

// Maps the alpha byte to a percentage, so 255 gives 100 and 128 gives about 50.2.
// SetSvgGradientStopOpacity does the reverse with rounding.
double OpacityOf(const Rgba& color) { return color[3] * 100.0 / 255.0; }

}  // namespace

// Reads the live scene again on every call, so callers don't depend on what the rows were loaded
// from. The role and session are written even when the result is false; the gradient is written on
// success alone.
bool SvgInspectorViewModel::TryReadSelectedGradient(std::shared_ptr<SvgEditSession>& session, svg::SvgPaintRole& role,
                                                    svg::SvgGradientPaint& gradient) const {
    role = SvgGradientSlotIndex() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
    session = OpenSceneSession();
    const svg::SvgNodePtr node = SingleSelectedNode();
    if (!session || !node) return false;
    const svg::SvgPaint& paint = role == svg::SvgPaintRole::Stroke ? node->Style.Stroke : node->Style.Fill;
    if (!paint.IsResourceBacked() || !paint.ResourceId) return false;
    const svg::SvgGradientMap gradients = svg::SvgGradientResolver::ResolveAll(session->Scene().get());
    const auto found = gradients.find(*paint.ResourceId);
    // A paint can name a resource that is not in the gradient map; that counts as having no
    // gradient to edit.
    if (found == gradients.end()) return false;
    gradient = found->second;
    return true;
}

void SvgInspectorViewModel::ReloadSvgGradient() {
    // Setting the type index below can reach ApplySvgGradientFromRows through its change hook
    // while the rows are still empty. The flag makes that call return at once.
    suppressGradientSync_ = true;
    struct Clear {
        bool& flag;
        // Clearing in a destructor releases the flag on an exception too; left set, it would
        // silently block later edits.
        ~Clear() { flag = false; }
    } clear{suppressGradientSync_};
    SetSvgGradientAvailable(false);
    SetSvgGradientCanCreate(false);
    gradientStops_.clear();
    std::shared_ptr<SvgEditSession> session;
    svg::SvgPaintRole role{};
    svg::SvgGradientPaint gradient;
    if (TryReadSelectedGradient(session, role, gradient)) {
        SetSvgGradientAvailable(true);
        SetSvgGradientTypeIndex(gradient.IsRadial ? 1 : 0);
        for (const svg::SvgGradientStop& stop : *gradient.Stops) {
            // A stop without a colour of its own is shown as opaque black, and the next apply
            // writes that colour out explicitly.
            const Rgba color = stop.Color ? *stop.Color : SvgOpaqueBlack;
            gradientStops_.push_back({color, std::clamp<double>(stop.Offset * 100.0, 0, 100), OpacityOf(color)});
        }
    } else {
        const svg::SvgNodePtr node = SingleSelectedNode();
        // Creation is offered under the same node conditions that CreateSvgGradient checks again
        // before it acts.
        SetSvgGradientCanCreate(node && !node->CanHaveChildren() && node->HasEditableGeometry());
    }
    // The rows are changed in place, so the list is announced by hand, once it is complete.
    OnPropertyChanged("SvgGradientStops");
    OnPropertyChanged("SvgGradientSectionActive");
}

void SvgInspectorViewModel::OnSvgGradientSlotIndex(int32_t) { ReloadSvgGradient(); }

void SvgInspectorViewModel::OnSvgGradientTypeIndex(int32_t) { ApplySvgGradientFromRows(); }

void SvgInspectorViewModel::CreateSvgGradient() {
    const auto session = OpenSceneSession();
    if (!session || session->SelectedObjects().size() != 1) {
        SetStatusMessage("Select a single SVG object to edit its gradient.");
        return;
    }
    const svg::SvgNodePtr node = SingleSelectedNode();
    if (!node || node->CanHaveChildren() || !node->HasEditableGeometry()) {
        SetStatusMessage("The selected object cannot carry a gradient.");
        return;
    }
    const svg::SvgPaintRole role = SvgGradientSlotIndex() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
    const svg::SvgPaint& paint = role == svg::SvgPaintRole::Stroke ? node->Style.Stroke : node->Style.Fill;
    // A solid paint seeds the gradient with its own colour; other kinds of paint start from opaque
    // black.
    const Rgba base = paint.Kind == svg::SvgPaintKind::Solid && paint.Color ? *paint.Color : SvgOpaqueBlack;
    svg::SvgGradientPaint gradient;
    gradient.IsRadial = SvgGradientTypeIndex() == 1;
    // The gradient fades the base colour out: {255, 0, 0, 255} at offset 0 runs to {255, 0, 0, 0}
    // at offset 1.
    gradient.Stops = svg::MakeList(
        std::vector<svg::SvgGradientStop>{{0, std::make_shared<const Rgba>(base)},
                                          {1, std::make_shared<const Rgba>(Rgba{base[0], base[1], base[2], 0})}});
    if (ApplySvgGradientToSelection(*session, role, gradient)) SetStatusMessage("Gradient applied to the selection");
}

void SvgInspectorViewModel::AddSvgGradientStop() {
    std::shared_ptr<SvgEditSession> session;
    svg::SvgPaintRole role{};
    svg::SvgGradientPaint gradient;
    if (!SvgGradientAvailable() || !TryReadSelectedGradient(session, role, gradient)) return;
    // The new stop goes 10 points past the last row, capped at 100: after 40 comes 50, after 95
    // comes 100.
    const double offset = gradientStops_.empty() ? 100.0 : std::min(gradientStops_.back().OffsetPercent + 10, 100.0);
    gradientStops_.push_back({SvgOpaqueBlack, offset, 100});
    ApplySvgGradientFromRows();
}

void SvgInspectorViewModel::SetSvgGradientStopColor(size_t row, Rgba color) {
    if (row >= gradientStops_.size()) return;
    gradientStops_[row].Color = color;
    // The alpha byte and the percentage describe the same value, so a change to one has to update
    // the other.
    gradientStops_[row].OpacityPercent = OpacityOf(color);
    ApplySvgGradientFromRows();
}

void SvgInspectorViewModel::SetSvgGradientStopOffset(size_t row, double percent) {
    if (row >= gradientStops_.size()) return;
    // The raw percentage is kept here; ApplySvgGradientFromRows clamps it, and the reload after a
    // successful apply shows the clamped value.
    gradientStops_[row].OffsetPercent = percent;
    ApplySvgGradientFromRows();
}

void SvgInspectorViewModel::SetSvgGradientStopOpacity(size_t row, double percent) {
    if (row >= gradientStops_.size()) return;
    SvgGradientStopRow& stop = gradientStops_[row];
    stop.OpacityPercent = percent;
    // 50 percent is 127.5, which rounds to 128 in the default rounding mode, so the reloaded row
    // reads about 50.2.
    stop.Color[3] = static_cast<uint8_t>(std::clamp(std::nearbyint(percent * 255.0 / 100.0), 0.0, 255.0));
    ApplySvgGradientFromRows();
}

void SvgInspectorViewModel::RemoveSvgGradientStop(size_t row) {
    if (row >= gradientStops_.size()) return;
    if (gradientStops_.size() < 2) {
        SetStatusMessage("A gradient needs at least one stop");
        return;
    }
    gradientStops_.erase(gradientStops_.begin() + static_cast<std::ptrdiff_t>(row));
    ApplySvgGradientFromRows();
}

void SvgInspectorViewModel::MoveSvgGradientStop(size_t row, int32_t delta) {
    if ((delta != -1 && delta != 1) || row >= gradientStops_.size()) return;
    // Signed arithmetic lets row 0 with delta -1 become -1 and fail the range test instead of
    // wrapping round.
    const auto neighbour = static_cast<std::ptrdiff_t>(row) + delta;
    if (neighbour < 0 || neighbour >= static_cast<std::ptrdiff_t>(gradientStops_.size())) return;
    // Offsets are swapped and colours stay put: red at 0 and blue at 100 become red at 100 and
    // blue at 0, and the sort on apply then puts blue first.
    std::swap(gradientStops_[row].OffsetPercent, gradientStops_[static_cast<size_t>(neighbour)].OffsetPercent);
    ApplySvgGradientFromRows();
}

void SvgInspectorViewModel::ApplySvgGradientFromRows() {
    if (suppressGradientSync_) return;
    std::shared_ptr<SvgEditSession> session;
    svg::SvgPaintRole role{};
    svg::SvgGradientPaint gradient;
    // Starting from the gradient in the scene keeps whatever it holds besides the type and the
    // stops, which are replaced below.
    if (!TryReadSelectedGradient(session, role, gradient)) return;
    std::vector<svg::SvgGradientStop> stops;
    for (const SvgGradientStopRow& row : gradientStops_)
        stops.push_back({static_cast<float>(std::clamp(row.OffsetPercent / 100.0, 0.0, 1.0)),
                         std::make_shared<const Rgba>(row.Color)});
    if (stops.empty()) {
        SetStatusMessage("A gradient needs at least one stop");
        return;
    }
    // Stops must ascend by offset. The stable sort keeps row order among equal offsets, which
    // decides the two sides of a hard colour edge.
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
    gradient.IsRadial = SvgGradientTypeIndex() == 1;
    gradient.Stops = svg::MakeList(std::move(stops));
    ApplySvgGradientToSelection(*session, role, gradient);
}

// Shared last step of creating and editing. A refusal reports the session's reason and leaves the
// rows as edited; success reloads them from the scene, sorted and clamped.
bool SvgInspectorViewModel::ApplySvgGradientToSelection(SvgEditSession& session, svg::SvgPaintRole role,
                                                        const svg::SvgGradientPaint& gradient) {
    std::string reason;
    if (!session.TryApplyGradient(role, gradient, reason)) {
        SetStatusMessage(reason);
        return false;
    }
    Preview(session);
    NotifySvgSessionEdited();
    ReloadSvgGradient();
    return true;
}

}  // namespace zamo
