#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brush/BrushMaskMode.h"
#include "brush/PressureCurve.h"
#include "core/Event.h"
#include "shell/brush/BrushCardParameters.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class BrushViewModel;
class IBrushDialogHost;

// Section switches.
#define ZAMO_BRUSH_DYNAMICS_SWITCHES(P)                                           \
    P(bool, ShapeDynamicsEnabled, false, OnShapeDynamicsEnabledChanged, NoAction) \
    P(bool, ScatteringEnabled, false, OnScatteringEnabledChanged, NoAction)       \
    P(bool, TextureEnabled, false, OnTextureEnabledChanged, NoAction)             \
    P(bool, DualBrushEnabled, false, OnDualBrushEnabledChanged, NoAction)         \
    P(bool, ColorDynamicsEnabled, false, OnColorDynamicsEnabledChanged, NoAction) \
    P(bool, TransferEnabled, false, OnTransferEnabledChanged, NoAction)           \
    P(bool, PoseEnabled, false, OnPoseEnabledChanged, NoAction)                   \
    P(bool, SmoothingEnabled, false, OnSmoothingEnabledChanged, NoAction)         \
    P(bool, LocksEnabled, false, OnLocksEnabledChanged, NoAction)                 \
    P(bool, MixerEnabled, false, OnMixerEnabledChanged, NoAction)

// Section values in dialog units (percent, degrees, pixels, counts); each
// change writes its whole section.
#define ZAMO_BRUSH_DYNAMICS_VALUES(P)                                                   \
    P(double, TextureScale, 100.0, ApplyTextureOnChange, NoAction)                      \
    P(double, TextureDepth, 100.0, ApplyTextureOnChange, NoAction)                      \
    P(double, TextureDepthJitter, 0.0, ApplyTextureOnChange, NoAction)                  \
    P(double, TextureBrightness, 0.0, ApplyTextureOnChange, NoAction)                   \
    P(double, TextureContrast, 0.0, ApplyTextureOnChange, NoAction)                     \
    P(bool, TextureInvert, false, ApplyTextureOnChange, NoAction)                       \
    P(double, DualBrushSize, 20.0, ApplyDualBrushOnChange, NoAction)                    \
    P(int32_t, DualBrushModeIndex, 0, ApplyDualBrushOnChange, NoAction)                 \
    P(double, ColorHueJitter, 0.0, ApplyColorDynamicsOnChange, NoAction)                \
    P(double, ColorSaturationJitter, 0.0, ApplyColorDynamicsOnChange, NoAction)         \
    P(double, ColorBrightnessJitter, 0.0, ApplyColorDynamicsOnChange, NoAction)         \
    P(bool, ColorPerTip, true, ApplyColorDynamicsOnChange, NoAction)                    \
    P(double, PoseTiltX, 0.0, ApplyPoseOnChange, NoAction)                              \
    P(double, PoseTiltY, 0.0, ApplyPoseOnChange, NoAction)                              \
    P(double, PoseRotation, 0.0, ApplyPoseOnChange, NoAction)                           \
    P(double, PosePressure, 100.0, ApplyPoseOnChange, NoAction)                         \
    P(bool, PoseOverrideTilt, false, ApplyPoseOnChange, NoAction)                       \
    P(bool, PoseOverrideRotation, false, ApplyPoseOnChange, NoAction)                   \
    P(bool, PoseOverridePressure, false, ApplyPoseOnChange, NoAction)                   \
    P(double, SmoothingAmount, 0.0, ApplySmoothingOnChange, NoAction)                   \
    P(bool, SmoothingPulledString, false, ApplySmoothingOnChange, NoAction)             \
    P(bool, SmoothingCatchUp, true, ApplySmoothingOnChange, NoAction)                   \
    P(bool, SmoothingCatchUpOnEnd, true, ApplySmoothingOnChange, NoAction)              \
    P(bool, SmoothingAdjustForZoom, true, ApplySmoothingOnChange, NoAction)             \
    P(double, MixerWet, 50.0, ApplyMixerOnChange, NoAction)                             \
    P(double, MixerLoad, 50.0, ApplyMixerOnChange, NoAction)                            \
    P(double, MixerMix, 50.0, ApplyMixerOnChange, NoAction)                             \
    P(double, MixerFlow, 100.0, ApplyMixerOnChange, NoAction)                           \
    P(bool, MixerSampleAllLayers, false, ApplyMixerOnChange, NoAction)                  \
    P(double, ShapeSizeJitter, 0.0, ApplyShapeDynamicsOnChange, NoAction)               \
    P(double, ShapeAngleJitter, 0.0, ApplyShapeDynamicsOnChange, NoAction)              \
    P(double, ShapeRoundnessJitter, 0.0, ApplyShapeDynamicsOnChange, NoAction)          \
    P(double, ShapeMinimumDiameter, 0.0, ApplyShapeDynamicsOnChange, NoAction)          \
    P(double, TransferOpacityJitter, 0.0, ApplyTransferOnChange, NoAction)              \
    P(double, TransferFlowJitter, 0.0, ApplyTransferOnChange, NoAction)                 \
    P(double, ScatteringScatter, 0.0, ApplyScatteringOnChange, NoAction)                \
    P(double, ScatteringCount, 1.0, ApplyScatteringOnChange, NoAction)                  \
    /* Kept for the dialog's hue cycling controls; the brush does not read them yet. */ \
    P(bool, CyclicColor, false, NoHook, NoAction)                                       \
    P(double, CyclicSpeed, 0.5, NoHook, NoAction)

#define ZAMO_BRUSH_DYNAMICS_PROPERTIES(P) \
    ZAMO_BRUSH_DYNAMICS_SWITCHES(P)       \
    ZAMO_BRUSH_DYNAMICS_VALUES(P)

#define ZAMO_BRUSH_DYNAMICS_COMMANDS(C)                                          \
    C(AsyncRelayCommand<>, OpenBrushDynamicsCommand, OpenBrushDynamics, nullptr) \
    C(AsyncRelayCommand<>, OpenPressureCurveCommand, OpenPressureCurve, nullptr)

// The brush dynamics editing session: the sections of the selected brush
// card mirrored as properties in dialog units, each edit written into a
// fresh copy of its section and the card parameters and sent to the engine,
// the section switches, the dialog's session that Cancel rolls back, and the
// pen pressure curve. It offers itself to the brush, and edits the brush's
// selected card (none while the brush is a style set directly), which an
// edit replaces with an edited copy.
class BrushDynamicsViewModel final : public FeatureViewModel {
public:
    explicit BrushDynamicsViewModel(EditorContext& context);
    ~BrushDynamicsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_BRUSH_DYNAMICS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_BRUSH_DYNAMICS_COMMANDS, BrushDynamicsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Every mask mode in value order, and their names in the current language.
    static const std::array<BrushMaskMode, 10>& DualBrushModes();
    const std::vector<std::string>& DualBrushModeNames();
    std::vector<std::string> BuildDualBrushModeNames() const;
    void RefreshDualBrushModeNames();
    // The properties from the card's sections (the absent values for none). Sends nothing.
    void LoadImportedDynamics(const std::shared_ptr<const BrushCardParameters>& parameters);
    void ApplyShapeDynamicsEdit();
    void ApplyTransferEdit();
    void ApplyScatteringEdit();
    void ApplyTextureEdit();
    void ApplyDualBrushEdit();
    void ApplyColorDynamicsEdit();
    void ApplyPoseEdit();
    void ApplySmoothingEdit();
    void ApplyMixerEdit();
    void SetLocksSectionEnabled(bool enabled);
    void SetMixerSectionEnabled(bool enabled);
    static float PercentToUnit(double percent);
    static float PercentToScatterUnit(double percent);
    // The dialog's session: Cancel returns the card parameters it began (or was rebased) with.
    void BeginDynamicsDialogSession();
    void RebaseDynamicsDialogSession(std::shared_ptr<const BrushCardParameters> entry);
    void AcceptDynamicsDialogSession();
    void CancelDynamicsDialogSession();
    bool IsDynamicsDialogSessionOpen() const { return dialogSessionOpen_; }
    // Derived state of the sections.
    bool HasSection(std::string_view section) const;
    bool IsSectionMissing(std::string_view section) const;
    bool IsSectionLocked(std::string_view section) const;
    std::shared_ptr<const BrushSectionLocks> ActiveLocks() const;
    Task<> OpenBrushDynamics();

    // The pen-pressure curve editor, starting from the curve in use; a
    // confirmed curve is kept in the preferences and shapes the pen pressure
    // of every canvas ("PenPressureCurve" changes).
    Task<> OpenPressureCurve();
    // The confirmed curve; none is linear (also for points a hand edit broke).
    std::optional<PressureCurve> PenPressureCurve() const;

private:
    void OnShapeDynamicsEnabledChanged(bool enabled);
    void OnScatteringEnabledChanged(bool enabled);
    void OnTextureEnabledChanged(bool enabled);
    void OnDualBrushEnabledChanged(bool enabled);
    void OnColorDynamicsEnabledChanged(bool enabled);
    void OnTransferEnabledChanged(bool enabled);
    void OnPoseEnabledChanged(bool enabled);
    void OnSmoothingEnabledChanged(bool enabled);
    void OnLocksEnabledChanged(bool enabled) { SetLocksSectionEnabled(enabled); }
    void OnMixerEnabledChanged(bool enabled) { SetMixerSectionEnabled(enabled); }
    void ApplyTextureOnChange(const auto&) { ApplyTextureEdit(); }
    void ApplyDualBrushOnChange(const auto&) { ApplyDualBrushEdit(); }
    void ApplyColorDynamicsOnChange(const auto&) { ApplyColorDynamicsEdit(); }
    void ApplyPoseOnChange(const auto&) { ApplyPoseEdit(); }
    void ApplySmoothingOnChange(const auto&) { ApplySmoothingEdit(); }
    void ApplyMixerOnChange(const auto&) { ApplyMixerEdit(); }
    void ApplyShapeDynamicsOnChange(const auto&) { ApplyShapeDynamicsEdit(); }
    void ApplyTransferOnChange(const auto&) { ApplyTransferEdit(); }
    void ApplyScatteringOnChange(const auto&) { ApplyScatteringEdit(); }
    // Card parameters after an edit or switch: published, sent, previewed.
    // Not while a card is being picked: its sections arrive with it, not as edits.
    bool CanEditDynamics() const;
    BrushViewModel& Brush() const;
    std::shared_ptr<const BrushCardParameters> CardParameters() const;
    void PublishCardExtras(std::shared_ptr<const BrushCardParameters> extras, bool notify);
    void NotifySectionState();

    bool loadingImportedDynamics_ = false;
    bool dialogSessionOpen_ = false;
    std::shared_ptr<const BrushCardParameters> dialogSessionSnapshot_;
    std::shared_ptr<const BrushSectionLocks> sectionLocks_;
    std::shared_ptr<const BrushMixerSettings> sectionMixer_;
    std::vector<std::string> modeNames_;
    bool modeNamesHooked_ = false;
    ScopedSubscription modeNamesLanguage_;
};

}  // namespace zamo
