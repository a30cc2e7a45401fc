#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "shell/color/IPalette.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/settings/AppPreferencesData.h"

namespace zamo {

// The colours, one row each: the foreground colour (the brush's) and the
// background colour as 0xAARRGGBB, the colour panel's editable forms of the
// foreground (sliders, hex), its page and palette fold, the HUD colour
// picker card and the selected swatch set.
#define ZAMO_COLORS_PROPERTIES(P)                                                               \
    P(uint32_t, BrushColor, 0xFF99580Du, OnBrushColorChanged, NoAction)                         \
    P(uint32_t, SecondaryColor, 0xFF333333u, OnSecondaryColorChanged, NoAction)                 \
    P(double, ColorRed, 153.0, OnRgbChannelChanged, NoAction)                                   \
    P(double, ColorGreen, 88.0, OnRgbChannelChanged, NoAction)                                  \
    P(double, ColorBlue, 13.0, OnRgbChannelChanged, NoAction)                                   \
    P(double, ColorHue, 32.0, OnHslChannelChanged, NoAction)                                    \
    P(double, ColorSat, 85.0, OnHslChannelChanged, NoAction)                                    \
    P(double, ColorLum, 33.0, OnHslChannelChanged, NoAction)                                    \
    P(double, ColorAlpha, 100.0, OnColorAlphaChanged, NoAction)                                 \
    P(std::string, HexCode, std::string("99580D"), OnHexCodeChanged, NoAction)                  \
    P(std::string, SelectedColorTab, std::string("RGB"), OnSelectedColorTabChanged, NoAction)   \
    P(bool, IsColorPaletteExpanded, true, OnIsColorPaletteExpandedChanged, NoAction)            \
    P(bool, IsHudColorPickerOpen, false, NoHook, NoAction)                                      \
    P(double, HudColorPickerX, 120.0, NoHook, NoAction)                                         \
    P(double, HudColorPickerY, 120.0, NoHook, NoAction)                                         \
    P(std::string, SelectedSwatchSet, std::string("All"), OnSelectedSwatchSetChanged, NoAction) \
    P(int32_t, SwatchSetRevision, 0, NoHook, NoAction)

#define ZAMO_COLORS_COMMANDS(C)                                                                    \
    C(RelayCommand<std::string>, SetColorTabCommand, SetColorTab, nullptr)                         \
    C(RelayCommand<>, ToggleColorPaletteExpandedCommand, ToggleColorPaletteExpanded, nullptr)      \
    C(RelayCommand<>, SwapColorsCommand, SwapColors, nullptr)                                      \
    C(RelayCommand<>, ResetDefaultColorsCommand, ResetDefaultColors, nullptr)                      \
    C(RelayCommand<>, OpenHudColorPickerCommand, OpenHudColorPicker, nullptr)                      \
    C(RelayCommand<>, CloseHudColorPickerCommand, CloseHudColorPicker, nullptr)                    \
    C(RelayCommand<>, ToggleHudColorPickerCommand, ToggleHudColorPicker, nullptr)                  \
    C(RelayCommand<std::string>, SetPresetColorCommand, SetPresetColor, nullptr)                   \
    C(RelayCommand<std::string>, SetSecondaryPresetColorCommand, SetSecondaryPresetColor, nullptr) \
    C(RelayCommand<std::string>, CreateSwatchSetCommand, CreateSwatchSet, nullptr)                 \
    C(RelayCommand<std::string>, RenameSwatchSetCommand, RenameSwatchSet, nullptr)                 \
    C(RelayCommand<>, DeleteSwatchSetCommand, DeleteSwatchSet, nullptr)                            \
    C(RelayCommand<std::string>, ToggleSwatchInActiveSetCommand, ToggleSwatchInActiveSet, nullptr)

// The foreground and background colours and what edits them: the colour
// panel (its pages, sliders and palette), the HUD colour picker and the
// swatch sets, named subsets of the palette kept in the preferences.
// It offers itself as the palette (IPalette), and hands the foreground to
// the brush (IBrushSettings) at the moments the brush must take it.
class ColorsViewModel final : public FeatureViewModel, public IPalette {
public:
    explicit ColorsViewModel(EditorContext& context);
    ~ColorsViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_COLORS_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_COLORS_COMMANDS, ColorsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    Event<std::string_view>& PaletteChanges() override { return PropertyChanged; }

    // ---- The colour panel ----
    // One of the four page names ("RGB", "Grid", "HSL", "Wheel"); any other
    // text is ignored, so a page always shows.
    void SetColorTab(const std::string& tab);
    void ToggleColorPaletteExpanded() { SetIsColorPaletteExpanded(!IsColorPaletteExpanded()); }
    void SwapColors();
    void ResetDefaultColors();
    // A colour text ("#RRGGBB", a colour name); blank or unparsable text is ignored.
    void SetPresetColor(const std::string& text);
    void SetSecondaryPresetColor(const std::string& text);
    bool IsRgbColorTab() const { return SelectedColorTab() == "RGB"; }
    bool IsGridColorTab() const { return SelectedColorTab() == "Grid"; }
    bool IsHslColorTab() const { return SelectedColorTab() == "HSL"; }
    bool IsWheelColorTab() const { return SelectedColorTab() == "Wheel"; }
    std::string SelectedColorTabLabel() const;
    static uint8_t PercentToAlphaByte(double percent);
    // 0xAARRGGBB of hue (degrees), saturation and lightness (percent).
    static uint32_t HslToColor(float h, float s, float l, uint8_t a);
    void UpdateHslFromRgb(uint32_t color);
    void UpdateColorFromHsl(uint8_t alpha);
    void UpdateColorFromRgbSliders();
    void SyncRgbChannelsFromColor(uint32_t color);

    // ---- The HUD colour picker ----
    void OpenHudColorPicker() { SetIsHudColorPickerOpen(true); }
    void CloseHudColorPicker() { SetIsHudColorPickerOpen(false); }
    void ToggleHudColorPicker() { SetIsHudColorPickerOpen(!IsHudColorPickerOpen()); }
    // The card's top-left corner for a wish, kept on a canvas of the given
    // size; and opening it at the pointer (the card centred on it as far as
    // the canvas allows).
    static std::pair<double, double> ClampHudColorPicker(double x, double y, double canvasWidth, double canvasHeight);
    void OpenHudColorPickerAt(double pointerX, double pointerY, double canvasWidth, double canvasHeight);

    // ---- Swatch sets ----
    static constexpr std::string_view AllSwatchSetsName = "All";
    static constexpr size_t MaxSwatchSets = 64;
    static constexpr size_t MaxSwatchSetNameLength = 64;
    static constexpr size_t MaxSwatchesPerSet = 256;
    // "All", then the sets' names in creation order.
    const std::vector<std::string>& SwatchSetNames() const { return swatchSetNames_; }
    const std::vector<SwatchSetData>& SwatchSets() const { return swatchSets_; }
    bool IsSwatchSetSelected() const {
        return !SelectedSwatchSet().empty() && SelectedSwatchSet() != AllSwatchSetsName;
    }
    const SwatchSetData* FindSwatchSet(std::string_view name) const;
    void RebuildSwatchSetNames();
    void RestoreSwatchSets(const std::optional<std::vector<std::optional<SwatchSetData>>>& stored);
    bool IsSwatchInActiveSet(const std::string& hex) const;
    // "#RRGGBB" of a colour text; none for blank or unparsable text.
    static std::optional<std::string> NormalizeSwatchHex(std::string_view hex);
    // The refusal for a set name, or none; `normalized` gets the trimmed name.
    static std::optional<std::string> ValidateSwatchSetName(std::string_view name,
                                                            const std::vector<std::string>& takenNames,
                                                            std::string& normalized);
    void CreateSwatchSet(const std::string& name);
    void RenameSwatchSet(const std::string& name);
    void DeleteSwatchSet();
    // Adds the swatch to the selected set, or removes it when it is there.
    void ToggleSwatchInActiveSet(const std::string& hex);

private:
    void ApplyForegroundToBrush();
    void OnBrushColorChanged(uint32_t value);
    void OnSecondaryColorChanged(uint32_t);
    void OnRgbChannelChanged(double) { UpdateColorFromRgbSliders(); }
    void OnHslChannelChanged(double) { UpdateColorFromHsl(static_cast<uint8_t>(BrushColor() >> 24)); }
    void OnColorAlphaChanged(double value);
    void OnHexCodeChanged(const std::string& value);
    void OnSelectedColorTabChanged(const std::string&);
    void OnIsColorPaletteExpandedChanged(bool) { Context().SavePreferences(); }
    void OnSelectedSwatchSetChanged(const std::string& value);
    SwatchSetData* FindSwatchSetMutable(std::string_view name);

    bool updatingHsl_ = false;
    std::vector<SwatchSetData> swatchSets_;
    std::vector<std::string> swatchSetNames_{std::string(AllSwatchSetsName)};
};

}  // namespace zamo
