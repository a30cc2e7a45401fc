#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brush/BrushStyle.h"
#include "brush/BrushTip.h"
#include "core/Event.h"
#include "document/BlendMode.h"
#include "shell/brush/IBrushSettings.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/settings/StrokePreviewMode.h"
#include "shell/tools/ToolSnapshot.h"

namespace zamo {

class BrushCardItem;
class BrushCardsViewModel;
class BrushDynamicsViewModel;
class ToolsViewModel;
struct AppPreferencesData;
struct BrushCardParameters;

// The brush settings: what the next stroke paints with.
#define ZAMO_BRUSH_SETTINGS_PROPERTIES(P)                                                     \
    P(float, StrokeSize, 30.0f, OnStrokeSizeChanged, NoAction)                                \
    P(float, BrushOpacity, 100.0f, OnBrushOpacityChanged, NoAction)                           \
    P(zamo::BrushStyle, BrushStyle, zamo::BrushStyle::Default, OnBrushStyleChanged, NoAction) \
    P(double, BrushHardness, 28.8, PushBrushOnChange, NoAction)                               \
    P(double, BrushFlow, 100.0, PushBrushOnChange, NoAction)                                  \
    P(double, BrushSpacing, 25.0, PushBrushOnChange, NoAction)                                \
    P(double, BrushSmudge, 26.8, PushBrushOnChange, NoAction)                                 \
    P(double, BrushAngle, 0.0, PushBrushOnChange, NoAction)                                   \
    P(double, BrushRoundness, 100.0, PushBrushOnChange, NoAction)                             \
    P(zamo::BlendMode, BrushBlendMode, zamo::BlendMode::Normal, PushBrushOnChange, NoAction)  \
    P(bool, ColorVariant, false, PushBrushOnChange, NoAction)                                 \
    P(double, VariantAmount, 20.0, PushBrushOnChange, NoAction)                               \
    P(bool, TimeDynamics, false, PushBrushOnChange, NoAction)                                 \
    P(double, TimeSizeStart, 1.0, PushBrushOnChange, NoAction)                                \
    P(double, TimeSizeEnd, 1.0, PushBrushOnChange, NoAction)                                  \
    P(double, TimeAngleStart, 0.0, PushBrushOnChange, NoAction)                               \
    P(double, TimeAngleEnd, 0.0, PushBrushOnChange, NoAction)                                 \
    P(double, BrushRotationRandom, 0.0, PushBrushOnChange, NoAction)                          \
    P(double, BrushScatter, 0.0, PushBrushOnChange, NoAction)                                 \
    P(double, BrushJitter, 0.0, PushBrushOnChange, NoAction)                                  \
    P(double, BrushDensity, 100.0, PushBrushOnChange, NoAction)                               \
    P(double, SprayParticleSize, 2.0, PushBrushOnChange, NoAction)                            \
    P(double, SprayDensity, 100.0, PushBrushOnChange, NoAction)                               \
    P(double, DynamicsAmount, 25.0, PushBrushOnChange, NoAction)                              \
    P(bool, SpeedDynamics, false, OnSpeedDynamicsChanged, NoAction)                           \
    P(bool, Stabilizer, false, OnStabilizerChanged, NoAction)                                 \
    P(double, StabilizerAmount, 50.0, NoHook, NoAction)

// The brushes panel: how its cards are laid out and the filter over them.
#define ZAMO_BRUSH_PANEL_PROPERTIES(P)                                                 \
    P(int32_t, BrushColumns, 4, NoHook, NoAction)                                      \
    P(bool, BrushStackedLayout, false, NoHook, NoAction)                               \
    P(std::string, BrushSearchText, std::string(), OnBrushSearchTextChanged, NoAction) \
    P(std::string, BrushCategoryFilter, std::string("All"), OnBrushCategoryFilterChanged, NoAction)

#define ZAMO_BRUSH_PROPERTIES(P)      \
    ZAMO_BRUSH_SETTINGS_PROPERTIES(P) \
    ZAMO_BRUSH_PANEL_PROPERTIES(P)

#define ZAMO_BRUSH_COMMANDS(C)                                           \
    C(AsyncRelayCommand<>, ImportBrushesCommand, ImportBrushes, nullptr) \
    C(AsyncRelayCommand<>, SaveCurrentBrushAsCommand, SaveCurrentBrushAs, nullptr)

// The brush: its settings and their hand-over to the active document's
// engine, the picked card (its parameters and id), the brush styles, the
// live-stroke preview mode, and the brushes panel's cards (it owns them and
// the custom brush library behind them), the filter the panel writes (kept in
// step with the cards' own in both directions) and the cards per row.
//
// It offers itself, and its settings as IBrushSettings; it follows the active
// document (each document's engine keeps the last brush it was given) and
// asks the tools, the palette and the brush dynamics for what it uses of them.
class BrushViewModel final : public FeatureViewModel, public IBrushSettings {
public:
    explicit BrushViewModel(EditorContext& context);
    ~BrushViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_BRUSH_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_BRUSH_COMMANDS, BrushViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // The stroke preview's readouts; the root enters them once the tools
    // have registered, so that a change of tool raises them after the tools' own.
    void RegisterStrokePreviewReadouts(BindingRegistry& registry);

    // The brush cards, their filter and the custom brush library.
    BrushCardsViewModel& Cards() const { return *cards_; }
    // The foreground colour the brush paints with.
    uint32_t BrushColor() const;

    // ---- Sending the brush to the engine ----
    // Sends the brush to the active document's engine; nothing without one
    // or while a card is being applied. During a stroke the brush is held
    // back until PushDeferredBrush.
    void PushBrush() override;
    // Sends a brush held back while a stroke ran, once it has ended.
    void PushDeferredBrush();
    // The tip PushBrush sends, built from the brush properties and the card
    // extras; non-finite settings fall back to their defaults.
    BrushTip BuildBrushTip() const;
    // The card's mask, sections and tip flags onto the tip (nothing without a card).
    void ApplyBrushCardExtrasToTip(BrushTip& tip) const;

    // ---- Cards and styles ----
    // The picked card's parameters (none for a style set directly); the
    // dynamics write their edits of it back.
    const std::shared_ptr<const BrushCardParameters>& BrushCardExtras() const { return brushCardExtras_; }
    void SetBrushCardExtras(std::shared_ptr<const BrushCardParameters> card) { brushCardExtras_ = std::move(card); }
    // After an edit of the card's parameters: the brush goes to the engine
    // and the card previews are redrawn.
    void CardParametersEdited();
    // The picked card's id, kept so a recent tool can pick it again.
    const std::optional<std::string>& BrushCardId() const { return brushCardId_; }
    // True while a card's settings are being written.
    bool IsApplyingBrushCard() const { return applyingBrushCard_; }
    void SelectBrushCard(const std::shared_ptr<BrushCardItem>& item);
    void SelectBrushStyle(const std::string& styleName);
    void SelectBrushStyle(zamo::BrushStyle style);
    RelayCommand<std::string>& SelectBrushStyleCommand();
    // Brush sets go into the brush library through the file picker.
    Task<> ImportBrushes();
    // The current brush becomes a custom brush under a name asked for.
    Task<> SaveCurrentBrushAs();

    // The brush tools but Spray show the style's controls; smudge follows the
    // wet styles, angle and roundness all but the mixing ones.
    bool AreStyleBrushControlsVisible() const;
    bool IsSmudgeVisible() const;
    bool IsAngleVisible() const;
    bool IsRoundnessVisible() const;
    // Every blend mode but PassThrough, in enumeration order.
    static const std::vector<BlendMode>& BrushBlendModeOptions();

    // ---- What the tools show and record of the brush ----
    // A tool's own size or opacity shown in the brush's, past the setters:
    // the tool's own value must not be written back into it.
    void ShowStrokeSize(float value) override;
    void ShowBrushOpacity(float value) override;
    // The brush settings a recent tool records, and putting them back.
    BrushPayload CaptureBrushPayload() const override;
    void RestoreBrushPayload(const BrushPayload& payload) override;

    // ---- The live-stroke preview ----
    // The mode (the stroke-performance policy's, saved with the preferences)
    // and its option texts "Auto", "Fast Preview", "Line", "Normal".
    StrokePreviewMode SelectedStrokePreviewMode() const;
    void SetSelectedStrokePreviewMode(StrokePreviewMode mode);
    static const std::vector<std::string>& StrokePreviewModeOptions();
    std::string SelectedStrokePreviewModeOption() const;
    // An option text other than these three, or none, selects Auto.
    void SetSelectedStrokePreviewModeOption(const std::optional<std::string>& option);
    // The brush-like tools (brush settings, eraser, clone stamp, recolor) show the selector.
    bool IsStrokePreviewSelectorVisible() const;
    // The stroke-performance policy from and into the preferences.
    void RestoreStrokePreviewPreferences(const AppPreferencesData& preferences);
    static void StoreStrokePreviewPreferences(AppPreferencesData& record);

    // ---- The brushes panel's layout ----
    // Brush cards per row of the brushes panel for an available width: one
    // per 50 pixels (a 46 pixel card and its margins), at least one.
    static int32_t BrushCardsPerRow(double availableWidth);
    // Sets BrushColumns for the width; true when it changed.
    bool UpdateBrushColumns(double availableWidth);

private:
    void PushBrushOnChange(const auto&) { PushBrush(); }
    void OnStrokeSizeChanged(float value);
    void OnBrushOpacityChanged(float value);
    void OnBrushStyleChanged(zamo::BrushStyle value);
    void OnSpeedDynamicsChanged(bool value);
    void OnStabilizerChanged(bool value);
    void OnBrushSearchTextChanged(const std::string& text);
    void OnBrushCategoryFilterChanged(const std::string& category);
    ToolsViewModel& Tools() const;
    BrushDynamicsViewModel& Dynamics() const;

    bool applyingBrushCard_ = false;
    bool brushPushDeferred_ = false;
    std::shared_ptr<const BrushCardParameters> brushCardExtras_;
    std::optional<std::string> brushCardId_;
    std::unique_ptr<RelayCommand<std::string>> selectBrushStyleCommand_;
    std::unique_ptr<BrushCardsViewModel> cards_;
    // Declared after the cards so that it goes first.
    ScopedSubscription cardsFilterFollow_;
};

}  // namespace zamo
