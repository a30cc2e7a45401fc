/*
 * Keeps one foreground colour in step with its editable forms: RGB and HSL sliders, alpha and hex
 * text. An edit of any form runs its change hook, which computes a new BrushColor; the hook of
 * BrushColor then refreshes the other forms, hands the colour to the brush and schedules a save.
 * Because those refreshes run the same hooks again, updatingHsl_ is held around them and makes the
 * nested hooks return at once. The rest handles the background colour, the panel's pages and the
 * placing of the HUD picker.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/Unicode.h"
#include "shell/brush/IBrushSettings.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/settings/ColorText.h"

namespace zamo {
namespace {

// From 1e16 on a double has no decimals left to round, so such values, and NaN as well, come back
// unchanged.
double RoundOneDecimal(double x) { return std::fabs(x) < 1e16 ? std::nearbyint(x * 10) / 10 : x; }

uint8_t ClampedByte(double value) {
    // std::clamp would let NaN through, and converting NaN to an integer is undefined. Other
    // values are cut off, not rounded, so callers round first.
    if (std::isnan(value)) return 0;
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

std::string HexRgb(uint32_t argb) { return fmt::format("{:06X}", argb & 0xFFFFFFu); }

// True for empty text, so the caller tests for that itself. The cast matters because isxdigit is
// undefined for negative char values.
bool IsHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

#define ZAMO_COMMAND_OWNER ColorsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_COLORS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

ColorsViewModel::ColorsViewModel(EditorContext& context) : FeatureViewModel(context) { context.Offer<IPalette>(*this); }

// Wherever the brush must take the foreground colour: inside every change of
// it (before "BrushColor" is announced) and once more after a hue,
// saturation, lightness or alpha edit has settled.
void ColorsViewModel::ApplyForegroundToBrush() {
    // The brush is looked up on each call; when none is offered, the colour changes without a
    // push.
    if (IBrushSettings* brush = Context().Find<IBrushSettings>()) brush->PushBrush();
}

ColorsViewModel::~ColorsViewModel() = default;

void ColorsViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
}

// Rounding matters at the top: 100 * 2.55 falls just short of 255 in floating point, and cutting
// it off would give 254. 40 percent gives 102.
uint8_t ColorsViewModel::PercentToAlphaByte(double percent) { return ClampedByte(std::nearbyint(percent * 2.55)); }

uint32_t ColorsViewModel::HslToColor(float h, float s, float l, uint8_t a) {
    const float sat = std::clamp(s / 100.0f, 0.0f, 1.0f);
    const float lum = std::clamp(l / 100.0f, 0.0f, 1.0f);
    // The second fmod brings negative hues into range: -30 becomes 330, and 360 becomes 0.
    const float hue = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f);
    const float c = (1.0f - std::fabs(2.0f * lum - 1.0f)) * sat;
    const float x = c * (1.0f - std::fabs(std::fmod(hue / 60.0f, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    // Each sixth of the circle has one channel at c, one at x and one at 0; m then lifts all three
    // to the lightness. Hue 30, saturation 100, lightness 50 gives c = 1, x = 0.5, m = 0, so red
    // 255, green 128 and blue 0.
    if (hue < 60) {
        r = c, g = x;
    } else if (hue < 120) {
        r = x, g = c;
    } else if (hue < 180) {
        g = c, b = x;
    } else if (hue < 240) {
        g = x, b = c;
    } else if (hue < 300) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const float m = lum - c * 0.5f;
    const auto channel = [m](float v) { return ClampedByte(std::nearbyint((v + m) * 255.0f)); };
    return Argb(a, channel(r), channel(g), channel(b));
}

void ColorsViewModel::UpdateHslFromRgb(uint32_t color) {
    if (updatingHsl_) return;
    updatingHsl_ = true;
    const float r = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(color & 0xFF) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float l = (max + min) / 2;
    const float d = max - min;
    float h = 0, s = 0;
    // Channels come in steps of 1/255, about 0.004, so this is false only when all three are
    // equal. A grey has no hue, and the test also avoids dividing by zero.
    if (d > 0.0001f) {
        s = l > 0.5f ? d / (2 - max - min) : d / (max + min);
        if (max == r) {
            // With red highest and green below blue the quotient is negative; adding 6 puts the
            // hue between 300 and 360 instead of below 0.
            h = ((g - b) / d + (g < b ? 6.0f : 0.0f)) * 60;
        } else if (max == g) {
            h = ((b - r) / d + 2) * 60;
        } else {
            h = ((r - g) / d + 4) * 60;
        }
    }
    // Colour 99580D arrives here as hue 32.1, saturation 84.3 and lightness 32.5. The values are
    // rounded, which is why the hooks these setters run must not compute the colour back from
    // them.
    SetColorHue(RoundOneDecimal(h));
    SetColorSat(RoundOneDecimal(static_cast<double>(s * 100)));
    SetColorLum(RoundOneDecimal(static_cast<double>(l * 100)));
    SetColorAlpha(RoundOneDecimal(static_cast<double>(color >> 24) / 2.55));
    SetHexCode(HexRgb(color));
    SyncRgbChannelsFromColor(color);
    updatingHsl_ = false;
}

void ColorsViewModel::UpdateColorFromHsl(uint8_t alpha) {
    if (updatingHsl_) return;
    updatingHsl_ = true;
    // With the flag held, the BrushColor hook leaves the sliders as they were set. Otherwise
    // lightness 0 would turn the colour black and reset hue and saturation to 0. The hex text and
    // RGB channels are therefore updated here by hand.
    SetBrushColor(HslToColor(static_cast<float>(ColorHue()), static_cast<float>(ColorSat()),
                             static_cast<float>(ColorLum()), alpha));
    SetHexCode(HexRgb(BrushColor()));
    SyncRgbChannelsFromColor(BrushColor());
    updatingHsl_ = false;
    ApplyForegroundToBrush();
}

void ColorsViewModel::UpdateColorFromRgbSliders() {
    if (updatingHsl_) return;
    const auto rounded = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(std::nearbyint(v), 0.0, 255.0); };
    const double r = rounded(ColorRed()), g = rounded(ColorGreen()), b = rounded(ColorBlue());
    // Writes the rounded, limited values back to the sliders, so 152.6 shows as 153. The flag
    // keeps each setter from starting this method again with only some channels corrected.
    if (ColorRed() != r || ColorGreen() != g || ColorBlue() != b) {
        updatingHsl_ = true;
        SetColorRed(r);
        SetColorGreen(g);
        SetColorBlue(b);
        updatingHsl_ = false;
    }
    const uint32_t color = Argb(static_cast<uint8_t>(BrushColor() >> 24), static_cast<uint8_t>(r),
                                static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    // Set with the flag released, so the BrushColor hook brings hue, saturation, lightness and hex
    // text along.
    if (color != BrushColor()) SetBrushColor(color);
}

// Both callers hold updatingHsl_; without it the first setter would build a colour from the new
// red and the old green and blue.
void ColorsViewModel::SyncRgbChannelsFromColor(uint32_t color) {
    SetColorRed((color >> 16) & 0xFF);
    SetColorGreen((color >> 8) & 0xFF);
    SetColorBlue(color & 0xFF);
}

void ColorsViewModel::OnColorAlphaChanged(double value) {
    if (updatingHsl_) return;
    // Only the alpha changes: the sliders' hue, saturation and lightness are
    // rounded, so going through them would move the colour itself.
    updatingHsl_ = true;
    // With 99580D, 40 percent gives alpha 0x66 and the colour 0x6699580D. Hex text and RGB
    // channels carry no alpha, so they need no update.
    SetBrushColor((BrushColor() & 0x00FFFFFFu) | uint32_t{PercentToAlphaByte(value)} << 24);
    updatingHsl_ = false;
    ApplyForegroundToBrush();
}

void ColorsViewModel::OnHexCodeChanged(const std::string& value) {
    if (updatingHsl_) return;
    std::string_view text = Trim(value);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Half-typed text simply leaves the colour alone. Past this line stoul cannot throw, and the
    // value fits in 32 bits.
    if (text.empty() || !IsHexDigits(text) || (text.size() != 6 && text.size() != 8)) return;
    const auto parsed = static_cast<uint32_t>(std::stoul(std::string(text), nullptr, 16));
    // Eight digits carry the alpha: colour and alpha change together, and the
    // alpha box follows from the new colour.
    SetBrushColor(text.size() == 6 ? (BrushColor() & 0xFF000000u) | parsed : parsed);
}

void ColorsViewModel::OnBrushColorChanged(uint32_t value) {
    // Comes first so that the sliders and hex text already match the colour when the notice below
    // goes out.
    UpdateHslFromRgb(value);
    OnPropertyChanged("ForegroundBrush");
    ApplyForegroundToBrush();
    Context().SavePreferencesSoon();
}

void ColorsViewModel::OnSecondaryColorChanged(uint32_t) {
    OnPropertyChanged("BackgroundBrush");
    Context().SavePreferencesSoon();
}

void ColorsViewModel::OnSelectedColorTabChanged(const std::string&) {
    // These properties are computed from SelectedColorTab and have no setter, so their changes
    // must be announced by name.
    for (std::string_view name :
         {"IsRgbColorTab", "IsGridColorTab", "IsHslColorTab", "IsWheelColorTab", "SelectedColorTabLabel"})
        OnPropertyChanged(name);
}

void ColorsViewModel::SetColorTab(const std::string& tab) {
    for (std::string_view page : {"RGB", "Grid", "HSL", "Wheel"})
        if (tab == page) SetSelectedColorTab(tab);
}

std::string ColorsViewModel::SelectedColorTabLabel() const {
    const std::string& tab = SelectedColorTab();
    if (tab == "RGB") return Context().Translations().GetString("Ui.RGB");
    if (tab == "Grid") return Context().Translations().GetString("Ui.Grid");
    if (tab == "Wheel") return Context().Translations().GetString("Ui.Wheel");
    // Reached for "HSL", which is shown under its page name without a translation.
    return tab;
}

void ColorsViewModel::SwapColors() {
    // The old foreground is copied first, since the next line overwrites it.
    const uint32_t foreground = BrushColor();
    SetBrushColor(SecondaryColor());
    SetSecondaryColor(foreground);
}

void ColorsViewModel::ResetDefaultColors() {
    SetBrushColor(0xFF000000u);
    SetSecondaryColor(0xFFFFFFFFu);
}

std::pair<double, double> ColorsViewModel::ClampHudColorPicker(double x, double y, double canvasWidth,
                                                               double canvasHeight) {
    // The card is 204 wide and about 230 high; it keeps a margin of 10 and
    // stays at the margin on a canvas too small to hold it.
    const auto clamp = [](double v, double high) {
        if (std::isnan(v)) return 10.0;
        // The inner max keeps the upper bound from dropping below 10, which std::clamp requires. A
        // canvas 800 wide allows x up to 576; one 200 wide would give -24, so x stays at 10.
        return std::clamp(v, 10.0, std::max(10.0, std::isnan(high) ? 10.0 : high));
    };
    return {clamp(x, canvasWidth - 224), clamp(y, canvasHeight - 250)};
}

void ColorsViewModel::OpenHudColorPickerAt(double pointerX, double pointerY, double canvasWidth, double canvasHeight) {
    const auto [x, y] = ClampHudColorPicker(pointerX - 102, pointerY - 102, canvasWidth, canvasHeight);
    // The position is set before the card opens, so it does not appear at its previous place
    // first.
    SetHudColorPickerX(x);
    SetHudColorPickerY(y);
    SetIsHudColorPickerOpen(true);
}

void ColorsViewModel::SetPresetColor(const std::string& text) {
    if (Trim(text).empty()) return;
    if (const std::optional<uint32_t> color = ParseColorText(Trim(text))) SetBrushColor(*color);
}

void ColorsViewModel::SetSecondaryPresetColor(const std::string& text) {
    if (Trim(text).empty()) return;
    if (const std::optional<uint32_t> color = ParseColorText(Trim(text))) SetSecondaryColor(*color);
}

}  // namespace zamo
