/*
 * Keeps an editable list of stop rows in step with the gradient that paints the selected object's
 * fill or stroke. Reload copies the scene's gradient into the rows. Each row edit changes the list
 * and then rebuilds the whole gradient from it, so the rows are the working copy between a read
 * and an apply. An accepted edit is previewed, announced and read back through Reload, while a
 * flag held during Reload stops the property hooks from writing the values just read.
 */
#include "shell/svg/SvgGradientInspectorViewModel.h"

#include <algorithm>
#include <cmath>

#include "engine/SvgEditSession.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/svg/SvgInspectorSelection.h"

namespace zamo {
namespace {

// Maps the alpha byte to percent without rounding, so 51 gives 20 and 128 gives about 50.2.
double OpacityOf(const Rgba& color) { return color[3] * 100.0 / 255.0; }

}  // namespace

#define ZAMO_COMMAND_OWNER SvgGradientInspectorViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_GRADIENT_INSPECTOR_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgGradientInspectorViewModel::SvgGradientInspectorViewModel(EditorContext& context,
                                                             const SvgInspectorSelection& selection)
    : FeatureViewModel(context), selection_(selection) {}

SvgGradientInspectorViewModel::~SvgGradientInspectorViewModel() = default;

void SvgGradientInspectorViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    RegisterProperties(registry);
    registry.AddCommands(*this);
    // The order is the meaning of SvgGradientTypeIndex: 0 is linear and 1 is radial, as Reload and
    // both apply paths assume.
    static const std::vector<std::string> typeOptions = {"Linear", "Radial"};
    registry.AddComputed("SvgGradientTypeOptions", [] { return V(typeOptions); });
    registry.AddComputed("SvgGradientSectionActive", [this] { return V(SvgGradientSectionActive()); });
    // The number of stop rows; announced whenever the rows are rebuilt.
    registry.AddComputed("SvgGradientStops", [this] { return V(static_cast<double>(gradientStops_.size())); });
}

// Fills the three outputs for the slot in view and returns true only when that slot's paint names
// a gradient the scene resolves. The role is set even on failure and the session may be null then,
// so callers use the outputs only after true.
bool SvgGradientInspectorViewModel::TryReadSelectedGradient(std::shared_ptr<SvgEditSession>& session,
                                                            svg::SvgPaintRole& role,
                                                            svg::SvgGradientPaint& gradient) const {
    role = SvgGradientSlotIndex() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
    session = selection_.SceneSession();
    const svg::SvgNodePtr node = selection_.SingleNode();
    if (!session || !node) return false;
    const svg::SvgPaint& paint = role == svg::SvgPaintRole::Stroke ? node->Style.Stroke : node->Style.Fill;
    if (!paint.IsResourceBacked() || !paint.ResourceId) return false;
    // The map is built afresh from the current scene and dies with this call, which is why the
    // result is copied out instead of referenced.
    const svg::SvgGradientMap gradients = svg::SvgGradientResolver::ResolveAll(session->Scene().get());
    const auto found = gradients.find(*paint.ResourceId);
    if (found == gradients.end()) return false;
    gradient = found->second;
    return true;
}

void SvgGradientInspectorViewModel::Reload() {
    // Must be set before the first setter below: assigning the type index can run its hook, which
    // would otherwise apply half-filled rows to the scene.
    const SvgFieldReload reload(reloading_);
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
            // A stop without a colour of its own is shown as opaque black.
            const Rgba color = stop.Color ? *stop.Color : SvgOpaqueBlack;
            // Scene offsets are fractions and rows hold percents, so 0.25 becomes 25 and an offset
            // of 1.2 is shown as 100.
            gradientStops_.push_back({color, std::clamp<double>(stop.Offset * 100.0, 0, 100), OpacityOf(color)});
        }
    } else {
        const svg::SvgNodePtr node = selection_.SingleNode();
        // Creating is offered only when no gradient was read, and only for a single leaf object
        // with editable geometry; CreateSvgGradient tests the same conditions again.
        SetSvgGradientCanCreate(node && !node->CanHaveChildren() && node->HasEditableGeometry());
    }
    // The computed bindings have no setter to announce them, so both are raised by hand once the
    // rows and the two flags are final.
    OnPropertyChanged("SvgGradientStops");
    OnPropertyChanged("SvgGradientSectionActive");
}

// Switching between fill and stroke edits nothing; it only reads the other slot's gradient into
// the rows.
void SvgGradientInspectorViewModel::OnSvgGradientSlotIndex(int32_t) { Reload(); }

void SvgGradientInspectorViewModel::OnSvgGradientTypeIndex(int32_t) { ApplySvgGradientFromRows(); }

// Starts a two-stop gradient on the current slot, using the type index already chosen. It works
// from the slot's paint and not from the rows, which Reload fills afterwards.
void SvgGradientInspectorViewModel::CreateSvgGradient() {
    const auto session = selection_.SceneSession();
    if (!session || session->SelectedObjects().size() != 1) {
        SetStatusMessage("Select a single SVG object to edit its gradient.");
        return;
    }
    const svg::SvgNodePtr node = selection_.SingleNode();
    if (!node || node->CanHaveChildren() || !node->HasEditableGeometry()) {
        SetStatusMessage("The selected object cannot carry a gradient.");
        return;
    }
    const svg::SvgPaintRole role = SvgGradientSlotIndex() == 1 ? svg::SvgPaintRole::Stroke : svg::SvgPaintRole::Fill;
    const svg::SvgPaint& paint = role == svg::SvgPaintRole::Stroke ? node->Style.Stroke : node->Style.Fill;
    // A slot with no plain colour, such as an unpainted one or one that refers to a resource,
    // starts from opaque black.
    const Rgba base = paint.Kind == svg::SvgPaintKind::Solid && paint.Color ? *paint.Color : SvgOpaqueBlack;
    svg::SvgGradientPaint gradient;
    gradient.IsRadial = SvgGradientTypeIndex() == 1;
    // The gradient fades the base colour out: {200, 40, 0, 255} at offset 0 runs to {200, 40, 0,
    // 0} at offset 1. Keeping the same red, green and blue at the far end means only the alpha
    // changes along the way.
    gradient.Stops = svg::MakeList(
        std::vector<svg::SvgGradientStop>{{0, std::make_shared<const Rgba>(base)},
                                          {1, std::make_shared<const Rgba>(Rgba{base[0], base[1], base[2], 0})}});
    if (ApplySvgGradientToSelection(*session, role, gradient)) SetStatusMessage("Gradient applied to the selection");
}

// Appends an opaque black stop and applies. It does nothing unless the slot has a gradient, since
// the apply step replaces the stops of an existing one.
void SvgGradientInspectorViewModel::AddSvgGradientStop() {
    std::shared_ptr<SvgEditSession> session;
    svg::SvgPaintRole role{};
    svg::SvgGradientPaint gradient;
    if (!SvgGradientAvailable() || !TryReadSelectedGradient(session, role, gradient)) return;
    // The new stop goes 10 points after the last row, capped at the end: 60 gives 70, and 95 gives
    // 100.
    const double offset = gradientStops_.empty() ? 100.0 : std::min(gradientStops_.back().OffsetPercent + 10, 100.0);
    gradientStops_.push_back({SvgOpaqueBlack, offset, 100});
    ApplySvgGradientFromRows();
}

void SvgGradientInspectorViewModel::SetSvgGradientStopColor(size_t row, Rgba color) {
    if (row >= gradientStops_.size()) return;
    gradientStops_[row].Color = color;
    // Opacity is stored twice, in the row and in the colour's alpha, so a new colour has to
    // refresh the percent as well.
    gradientStops_[row].OpacityPercent = OpacityOf(color);
    ApplySvgGradientFromRows();
}

void SvgGradientInspectorViewModel::SetSvgGradientStopOffset(size_t row, double percent) {
    if (row >= gradientStops_.size()) return;
    gradientStops_[row].OffsetPercent = percent;
    ApplySvgGradientFromRows();
}

void SvgGradientInspectorViewModel::SetSvgGradientStopOpacity(size_t row, double percent) {
    if (row >= gradientStops_.size()) return;
    SvgGradientStopRow& stop = gradientStops_[row];
    stop.OpacityPercent = percent;
    // Only the alpha byte reaches the scene, so the percent is converted here: 20 becomes 51, and
    // values outside 0 to 100 are held at 0 or 255.
    stop.Color[3] = static_cast<uint8_t>(std::clamp(std::nearbyint(percent * 255.0 / 100.0), 0.0, 255.0));
    ApplySvgGradientFromRows();
}

void SvgGradientInspectorViewModel::RemoveSvgGradientStop(size_t row) {
    if (row >= gradientStops_.size()) return;
    // Refused before the erase, so the last row stays in the list.
    if (gradientStops_.size() < 2) {
        SetStatusMessage("A gradient needs at least one stop");
        return;
    }
    gradientStops_.erase(gradientStops_.begin() + static_cast<std::ptrdiff_t>(row));
    ApplySvgGradientFromRows();
}

// Swaps offsets and leaves colours in place; the sort in the apply step then reorders the stops.
// With red at 0 and blue at 100, moving row 0 down gives red 100 and blue 0, so blue comes first
// after the reload.
void SvgGradientInspectorViewModel::MoveSvgGradientStop(size_t row, int32_t delta) {
    if ((delta != -1 && delta != 1) || row >= gradientStops_.size()) return;
    // Signed arithmetic lets row 0 with delta -1 give -1, which the next test rejects, instead of
    // wrapping to a huge index.
    const auto neighbour = static_cast<std::ptrdiff_t>(row) + delta;
    if (neighbour < 0 || neighbour >= static_cast<std::ptrdiff_t>(gradientStops_.size())) return;
    std::swap(gradientStops_[row].OffsetPercent, gradientStops_[static_cast<size_t>(neighbour)].OffsetPercent);
    ApplySvgGradientFromRows();
}

// The common end of every row edit and type change. It reads the gradient again and replaces only
// its type and stops, so its coordinates, units and transform carry over from the scene.
void SvgGradientInspectorViewModel::ApplySvgGradientFromRows() {
    if (reloading_) return;
    std::shared_ptr<SvgEditSession> session;
    svg::SvgPaintRole role{};
    svg::SvgGradientPaint gradient;
    if (!TryReadSelectedGradient(session, role, gradient)) return;
    std::vector<svg::SvgGradientStop> stops;
    for (const SvgGradientStopRow& row : gradientStops_)
        stops.push_back({static_cast<float>(std::clamp(row.OffsetPercent / 100.0, 0.0, 1.0)),
                         std::make_shared<const Rgba>(row.Color)});
    if (stops.empty()) {
        SetStatusMessage("A gradient needs at least one stop");
        return;
    }
    // Rows may be out of order after an offset edit or a move. A stable sort keeps stops with
    // equal offsets in row order, which matters because two stops at one offset form a hard colour
    // edge.
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
    gradient.IsRadial = SvgGradientTypeIndex() == 1;
    gradient.Stops = svg::MakeList(std::move(stops));
    ApplySvgGradientToSelection(*session, role, gradient);
}

bool SvgGradientInspectorViewModel::ApplySvgGradientToSelection(SvgEditSession& session, svg::SvgPaintRole role,
                                                                const svg::SvgGradientPaint& gradient) {
    std::string reason;
    if (!session.TryApplyGradient(role, gradient, reason)) {
        SetStatusMessage(reason);
        return false;
    }
    // The order is preview, then notice, then reload, so the rows end up showing what the session
    // accepted, sorted and clamped.
    selection_.Preview(session);
    selection_.NotifyEdited();
    Reload();
    return true;
}

}  // namespace zamo
