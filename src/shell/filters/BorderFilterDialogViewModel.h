#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/Json.h"
#include "document/Document.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/PropertyDefaults.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

class EngineService;

enum class BorderPosition : int32_t { Inside = 0, Center = 1, Outside = 2 };

struct BorderTypeItem {
    std::string_view Id;
    std::string_view DisplayName;
};

struct BorderPositionItem {
    BorderPosition Position;
    std::string_view DisplayName;
};

struct BorderSwatch {
    std::string_view Name;
    uint32_t Argb;
};

using OptionalBorderError = std::optional<std::string>;

// P(Type, Name, Default, Hook, AfterChanged); colours are 0xAARRGGBB.
#define ZAMO_BORDER_DIALOG_PROPERTIES(P)                                                     \
    P(int32_t, SelectedTypeIndex, 0, OnTypeChanged, NoAction)                                \
    P(BorderPosition, SelectedPosition, BorderPosition::Inside, OnPositionChanged, NoAction) \
    P(bool, ExpandCanvas, false, OnExpandChanged, NoAction)                                  \
    P(bool, CreateOnNewLayer, false, OnNewLayerChanged, NoAction)                            \
    P(int32_t, Size, 15, Preview, NoAction)                                                  \
    P(uint32_t, PrimaryColor, 0xFF000000u, OnPrimaryColorChanged, NoAction)                  \
    P(uint32_t, SecondaryColor, 0xFFFFFFFFu, OnSecondaryColorChanged, NoAction)              \
    P(std::string, PrimaryHex, "#FF000000", OnPrimaryHexChanged, NoAction)                   \
    P(std::string, SecondaryHex, "#FFFFFFFF", OnSecondaryHexChanged, NoAction)               \
    P(bool, IsRaised, true, Preview, NoAction)                                               \
    P(double, ShadowOpacity, 0.6, Preview, NoAction)                                         \
    P(double, VignetteFeather, 0.8, Preview, NoAction)                                       \
    P(int32_t, DashLength, 12, Preview, NoAction)                                            \
    P(int32_t, GapLength, 8, Preview, NoAction)                                              \
    P(double, Roughness, 0.5, Preview, NoAction)                                             \
    P(bool, FadeToTransparent, false, Preview, NoAction)                                     \
    P(int32_t, CornerRadius, 25, Preview, NoAction)                                          \
    P(bool, IsPreviewEnabled, true, Preview, NoAction)                                       \
    P(OptionalBorderError, ApplyError, std::nullopt, NoHook, NoAction)

// A border as Apply ran it, which Repeat Last Filter runs again on the
// document as it is then.
struct BorderRun {
    std::string FilterId;
    JsonValue Parameters;
    // The canvas growth on each side; 0: the canvas stays.
    int32_t Growth = 0;
    // The layer that takes the border; none: the active layer.
    std::optional<std::string> NewLayerName;
    // Canvas growth from width x height, new layer and border, recorded aside
    // from the document's history; throws what the engine throws.
    void RunAside(EngineService& engine, int32_t width, int32_t height) const;
    // The aside steps as one history entry named after the border's filter;
    // false when they changed nothing.
    bool Keep(EngineService& engine) const;
};

// The border and frame dialog: thirty border filters, the options the
// chosen one reads, where the border lies against the canvas edge (inside,
// centred on it or outside, growing the canvas) and whether it is drawn on a
// new layer. Every change shows on the document at once; Apply leaves one
// history entry for the whole operation (canvas growth, new layer and
// border), Cancel and every other close leave the document as it was.
//
// Preview and commit run the same engine operations with history, and the
// preview is taken back through the engine's own undo: the document is
// never swapped around the engine, and the preview's new layer is the
// transparent one the commit makes.
class BorderFilterDialogViewModel : public ObservableObject {
public:
    static constexpr const char* LockedTargetError = "Border filters can only be applied to an unlocked raster layer.";
    static constexpr const char* NoActiveLayerError = "No active layer to apply the border to.";

    BorderFilterDialogViewModel(std::shared_ptr<EngineService> engine, std::string_view initialFilterId,
                                std::optional<uint32_t> initialPrimary = std::nullopt,
                                std::optional<uint32_t> initialSecondary = std::nullopt);
    ~BorderFilterDialogViewModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_BORDER_DIALOG_PROPERTIES)

public:
    static std::span<const BorderTypeItem> BorderTypes();
    static std::span<const BorderPositionItem> Positions();
    static std::span<const BorderSwatch> PresetSwatches();
    const BorderTypeItem& SelectedType() const;
    // The type whose id equals id ignoring case; out of range selects none.
    void SelectTypeById(std::string_view id);

    bool ShowSecondaryColor() const;
    bool ShowBevelOptions() const { return Is("bevel_border"); }
    bool ShowShadowOptions() const { return Is("shadow_border"); }
    bool ShowVignetteOptions() const { return Is("vignette_border"); }
    bool ShowDashedOptions() const { return Is("dashed_border"); }
    bool ShowRoughness() const { return Is("erode_border") || Is("irregular_border"); }
    bool ShowFadeToTransparent() const;
    bool ShowCornerRadius() const { return Is("round_corners"); }
    bool ShowSizeSlider() const { return !Is("round_corners"); }
    bool ShowPositionOptions() const { return !Is("round_corners"); }

    // The active layer is locked (for pixels or transparency too) and no new
    // layer takes the border.
    bool IsBlockedByLayerLock() const;
    bool IsApplied() const { return applied_; }

    // The filter's parameter object: "size" first, then the keys the type
    // reads, in the filter's order.
    std::string BuildParamsJson() const;
    // The canvas growth on each side for the current options.
    int32_t CanvasGrowth() const;
    // The border the current options draw.
    BorderRun CurrentRun() const;

    void SwapColors();
    // Reset: the settings back at their defaults.
    void ResetValues();
    void Apply();
    void Cancel();
    // The host closed the dialog: unless applied, as Cancel. Once.
    void CloseForHost();

    RelayCommand<>& SwapColorsCommand() { return swap_; }
    RelayCommand<>& ApplyCommand() { return apply_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    Event<> RequestClose;

private:
    ZAMO_PROPERTY_DEFAULTS(ZAMO_BORDER_DIALOG_PROPERTIES)
    bool Is(std::string_view id) const { return SelectedType().Id == id; }
    void Preview(const auto&) { UpdatePreview(); }
    void OnTypeChanged(int32_t);
    void OnPositionChanged(BorderPosition position);
    void OnExpandChanged(bool expand);
    void OnNewLayerChanged(bool);
    void OnPrimaryColorChanged(uint32_t);
    void OnSecondaryColorChanged(uint32_t);
    void OnPrimaryHexChanged(const std::string& text);
    void OnSecondaryHexChanged(const std::string& text);
    void RefreshProactiveLockBanner();
    void UpdatePreview();
    // Canvas growth, new layer and border, recorded aside from the
    // document's history (its redo tail, its oldest entry at the cap stay as
    // they were; Apply keeps the steps as one entry); throws what the engine
    // throws.
    void RunBorder();
    // Takes back what the preview recorded aside.
    void RestoreOriginalState();

    std::shared_ptr<EngineService> engine_;
    int32_t originalWidth_ = 0;
    int32_t originalHeight_ = 0;
    // The seed of the borders drawn at random, one for the dialog's life, so
    // that each preview and Apply draw the same border.
    int32_t seed_ = 0;
    bool updating_ = false;
    bool applied_ = false;
    bool closed_ = false;
    bool hostClosed_ = false;
    RelayCommand<> swap_;
    RelayCommand<> apply_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
