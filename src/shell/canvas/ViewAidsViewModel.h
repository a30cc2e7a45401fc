#pragma once

#include <memory>
#include <string>

#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/svg/SvgSnapSettings.h"

namespace zamo {

// The view aids over the canvas, kept for the session, one row each:
//     P(Type, Name, Default, Hook, AfterChanged)
#define ZAMO_VIEW_AIDS_PROPERTIES(P)                                          \
    P(bool, RulersEnabled, false, OnRulersEnabledChanged, NoAction)           \
    P(bool, GuidesEnabled, true, OnGuidesEnabledChanged, NoAction)            \
    P(bool, ViewFlipHorizontal, false, OnViewFlipHorizontalChanged, NoAction) \
    P(bool, ViewFlipVertical, false, OnViewFlipVerticalChanged, NoAction)     \
    P(bool, SnapEnabled, true, OnSnapEnabledChanged, NoAction)                \
    P(bool, SnapToGrid, true, OnSnapSourceChanged, NoAction)                  \
    P(bool, SnapToAnchors, true, OnSnapSourceChanged, NoAction)               \
    P(bool, SnapToCanvas, true, OnSnapSourceChanged, NoAction)                \
    P(bool, SnapToObjects, true, OnSnapSourceChanged, NoAction)               \
    P(bool, SnapToGuides, true, OnSnapSourceChanged, NoAction)                \
    P(double, SnapDistanceUnits, 0.0, OnSnapDistanceUnitsChanged, NoAction)

#define ZAMO_VIEW_AIDS_COMMANDS(C)                                                        \
    C(RelayCommand<>, ToggleRulersCommand, ToggleRulers, nullptr)                         \
    C(RelayCommand<>, ToggleGuidesCommand, ToggleGuides, nullptr)                         \
    C(RelayCommand<>, ToggleViewFlipHorizontalCommand, ToggleViewFlipHorizontal, nullptr) \
    C(RelayCommand<>, ToggleViewFlipVerticalCommand, ToggleViewFlipVertical, nullptr)     \
    C(RelayCommand<>, ToggleSnapCommand, ToggleSnap, nullptr)

// The rulers, the guides, the view's mirror flips and snapping, each
// saying its new state in the status line. The snap settings are published
// for SVG dragging as SvgSnap.
class ViewAidsViewModel final : public FeatureViewModel {
public:
    explicit ViewAidsViewModel(EditorContext& context) : FeatureViewModel(context) {}
    ~ViewAidsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_VIEW_AIDS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_VIEW_AIDS_COMMANDS, ViewAidsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    void ToggleRulers() { SetRulersEnabled(!RulersEnabled()); }
    void ToggleGuides() { SetGuidesEnabled(!GuidesEnabled()); }
    void ToggleViewFlipHorizontal() { SetViewFlipHorizontal(!ViewFlipHorizontal()); }
    void ToggleViewFlipVertical() { SetViewFlipVertical(!ViewFlipVertical()); }
    void ToggleSnap() { SetSnapEnabled(!SnapEnabled()); }
    // The text form of the snap distance.
    void SetSnapDistance(const std::string& value);
    // Its command, outside the table like the grid spacing's.
    RelayCommand<std::string>& SetSnapDistanceCommand();
    void PublishSvgSnapModes();
    // What SVG dragging snaps to, published from the snap properties.
    SvgSnapSettings SvgSnap;

private:
    void OnRulersEnabledChanged(bool value);
    void OnGuidesEnabledChanged(bool value);
    void OnViewFlipHorizontalChanged(bool value);
    void OnViewFlipVerticalChanged(bool value);
    void OnSnapEnabledChanged(bool value);
    void OnSnapSourceChanged(bool) { PublishSvgSnapModes(); }
    void OnSnapDistanceUnitsChanged(double value);

    std::unique_ptr<RelayCommand<std::string>> setSnapDistanceCommand_;
};

}  // namespace zamo
