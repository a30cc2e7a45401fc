#pragma once

// The SVG inspector's gradient section: the stops of the gradient that
// paints the chosen slot of the one selected object, as rows that edit it,
// and a gradient made from the slot's colour.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/Rgba.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/SvgGradientPaint.h"

#define ZAMO_SVG_GRADIENT_INSPECTOR_PROPERTIES(P)                         \
    P(int32_t, SvgGradientSlotIndex, 0, OnSvgGradientSlotIndex, NoAction) \
    P(int32_t, SvgGradientTypeIndex, 0, OnSvgGradientTypeIndex, NoAction) \
    P(bool, SvgGradientAvailable, false, NoHook, NoAction)                \
    P(bool, SvgGradientCanCreate, false, NoHook, NoAction)

#define ZAMO_SVG_GRADIENT_INSPECTOR_COMMANDS(C)                             \
    C(RelayCommand<>, CreateSvgGradientCommand, CreateSvgGradient, nullptr) \
    C(RelayCommand<>, AddSvgGradientStopCommand, AddSvgGradientStop, nullptr)

namespace zamo {

class SvgEditSession;
class SvgInspectorSelection;

// One stop of the gradient the inspector shows, in the gradient's order.
struct SvgGradientStopRow {
    Rgba Color = SvgOpaqueBlack;
    double OffsetPercent = 0;
    double OpacityPercent = 100;
    friend bool operator==(const SvgGradientStopRow&, const SvgGradientStopRow&) = default;
};

class SvgGradientInspectorViewModel final : public FeatureViewModel {
public:
    SvgGradientInspectorViewModel(EditorContext& context, const SvgInspectorSelection& selection);
    ~SvgGradientInspectorViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_SVG_GRADIENT_INSPECTOR_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_GRADIENT_INSPECTOR_COMMANDS, SvgGradientInspectorViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Rebuilds the rows from the selection without writing back.
    void Reload();

    const std::vector<SvgGradientStopRow>& SvgGradientStops() const { return gradientStops_; }
    bool SvgGradientSectionActive() const { return SvgGradientAvailable() || SvgGradientCanCreate(); }
    void CreateSvgGradient();
    void AddSvgGradientStop();
    // Row edits; each applies the gradient from the rows.
    void SetSvgGradientStopColor(size_t row, Rgba color);
    void SetSvgGradientStopOffset(size_t row, double percent);
    void SetSvgGradientStopOpacity(size_t row, double percent);
    void RemoveSvgGradientStop(size_t row);
    // delta -1 (up) or +1 (down): the two rows exchange their offsets.
    void MoveSvgGradientStop(size_t row, int32_t delta);

private:
    bool TryReadSelectedGradient(std::shared_ptr<SvgEditSession>& session, svg::SvgPaintRole& role,
                                 svg::SvgGradientPaint& gradient) const;
    void ApplySvgGradientFromRows();
    // Sets the gradient on the slot, shows it and reloads the section; a
    // refusal becomes the status. True when the session took it.
    bool ApplySvgGradientToSelection(SvgEditSession& session, svg::SvgPaintRole role,
                                     const svg::SvgGradientPaint& gradient);
    void OnSvgGradientSlotIndex(int32_t);
    void OnSvgGradientTypeIndex(int32_t);

    const SvgInspectorSelection& selection_;
    bool reloading_ = false;
    std::vector<SvgGradientStopRow> gradientStops_;
};

}  // namespace zamo
