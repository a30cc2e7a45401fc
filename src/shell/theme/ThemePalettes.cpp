/*
 * Builds the palettes from hard-coded seed colours and serves them by preset key. Three builders,
 * Legacy, Kde and Studio, each fill a ThemeBox: Legacy mostly copies its seeds, Kde derives many
 * colours by blending and contrast checks, and Studio picks from fixed dark and light pairs. All
 * three finish with the same style brushes. The boxes are created on the first lookup and then
 * stay unchanged, so pointers handed out by Find remain valid.
 */
#include "shell/theme/ThemePalettes.h"

#include <algorithm>
#include <cmath>

namespace zamo::ThemePalettes {

namespace {

constexpr ThemeColor White = ThemeColor::Rgb(255, 255, 255);

// Drops the fraction instead of rounding, so 58.9 becomes 58. The clamp has to come first, because
// converting an out-of-range float to uint8_t is undefined.
uint8_t TruncateChannel(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

// The 14 control-style brushes depend on the variant alone.
void SetStyleBrushes(ThemeBox& box, bool light) {
    // Takes the light value first and the dark value second, the reverse of the pick in Studio.
    // The added top byte makes the colour opaque.
    auto pick = [light](uint32_t l, uint32_t d) { return ThemeColor::FromArgb(0xFF000000u | (light ? l : d)); };
    box.StyleSurface = StyleSurfaceColor(light);
    box.StyleSurfaceAlt = StyleSurfaceAltColor(light);
    box.StyleField = pick(0xFFFFFF, 0x2B2B2B);
    box.StyleFieldBorder = pick(0xB4B4B4, 0x5D5D5D);
    box.StyleSliderTrack = pick(0xD6D6D6, 0x252525);
    box.StyleSliderFill = pick(0x9A9A9A, 0x5D5D5D);
    box.StyleButton = pick(0xDCDCDC, 0x5D5D5D);
    box.StyleButtonBorder = pick(0xB4B4B4, 0x6E6E6E);
    box.StyleButtonHover = pick(0xCFCFCF, 0x6E6E6E);
    box.StyleHeader = pick(0xE8E8E8, 0x3A3A3A);
    box.StyleListSelected = pick(0x7FA9DE, 0x7FA9DE);
    box.StyleText = pick(0x1A1A1A, 0xE8E8E8);
    box.StyleTextSecondary = pick(0x4A4A4A, 0xB4B4B4);
    box.StyleDivider = pick(0xC4C4C4, 0x303030);
    box.ButtonBackground = TransparentColor;
}

// Recessed, elevated and checkerboard brushes shared by the Legacy and KDE
// builders.
void SetDerivedSurfaces(ThemeBox& box, bool light, ThemeColor panel, ThemeColor app) {
    // With the "dark" preset's panel 0x272727 (39 per channel), recessed is 39 - 39 * 0.28 = 28
    // and elevated is 39 + 216 * 0.075 = 55, both after truncation. Light themes use a stronger
    // lift than sink only in reverse: 0.08 towards black against 0.035 towards white.
    box.BgRecessed = Blend(panel, C_Black, light ? 0.08 : 0.28);
    box.BgElevated = Blend(panel, White, light ? 0.035 : 0.075);
    // In dark themes the checkerboard follows the app background rather than the panel: 0x1C1C1C
    // (28 per channel) gives squares of 34 and 55.
    box.CheckerA = light ? White : Blend(app, White, 0.03);
    box.CheckerB = light ? C(0xD6, 0xD6, 0xD6) : Blend(app, White, 0.12);
}

// Lets seeds be written as six hex digits; the top byte is filled in here to make them opaque.
constexpr ThemeColor H(uint32_t rgb) { return ThemeColor::FromArgb(0xFF000000u | rgb); }

// The Legacy presets other than "dark" share their menu colours and derive
// header, border, muted text and selection from their other seeds.
ThemeBox LegacyStandard(const ThemePreset& p, ThemeColor bgApp, ThemeColor bgPanel, ThemeColor bgHover,
                        ThemeColor bgActive, ThemeColor accent, ThemeColor accentHover, ThemeColor danger,
                        ThemeColor borderLow, ThemeColor borderHigh, ThemeColor textPrimary, ThemeColor textSecondary,
                        ThemeColor textDisabled) {
    // The last four arguments are the derived ones: header from bgActive, border from borderLow,
    // muted text from textDisabled, and a selection that tints the panel with 18% accent. For
    // Classic, panel (45, 45, 49) and accent (56, 120, 220) give the selection (46, 58, 79).
    return Legacy(p, bgApp, bgPanel, bgHover, bgActive, accent, accentHover, C_AccentGreen, danger, borderLow,
                  borderHigh, textPrimary, textSecondary, textDisabled, C_MenuBg, C_MenuHover, C_Black, C_MenuShortcut,
                  bgActive, borderLow, textDisabled, Blend(bgPanel, accent, 0.18));
}

// Adds the boxes in the same order as ThemePresets::All. A preset left out here has no palette, so
// ThemeManager::Apply returns without switching to it.
std::vector<std::pair<std::string, ThemeBox>> BuildBoxes() {
    using namespace ThemePresets;
    std::vector<ThemeBox> boxes;
    // Calls Legacy directly because its border and selection don't follow the rules in
    // LegacyStandard: the panel border is 0x2E2E2E while borderLow is 0x2D2D2D, and the selection
    // is a fixed colour instead of a blend.
    boxes.push_back(Legacy(Dark, H(0x1C1C1C), H(0x272727), H(0x383838), H(0x303030), H(0x499EFF), H(0x59ADFF),
                           C_AccentGreen, H(0xE74B3B), H(0x2D2D2D), H(0x3F3F3F), H(0xDFDFDF), H(0x999999), H(0x666666),
                           C_MenuBg, C_MenuHover, C_Black, C_MenuShortcut, H(0x303030), H(0x2E2E2E), H(0x666666),
                           H(0x3A5E8F)));
    boxes.push_back(LegacyStandard(Classic, H(0x19191B), H(0x2D2D31), H(0x3A3A3E), H(0x353539), H(0x3878DC),
                                   H(0x4284E5), H(0xCC3333), H(0x28282A), H(0x404044), H(0xE0E0E0), H(0x939397),
                                   H(0x59595B)));
    boxes.push_back(LegacyStandard(ProDark, H(0x131210), H(0x22231E), H(0x33352C), H(0x292A24), H(0xE69531),
                                   H(0xEFA342), H(0xC63844), H(0x2A2B23), H(0x3D4036), H(0xF8F8EF), H(0x939587),
                                   H(0x595954)));
    boxes.push_back(LegacyStandard(Amoled, H(0x15131E), H(0x232531), H(0x353646), H(0x2B2D39), H(0xFF79C5), H(0xFF87D1),
                                   H(0xC0384A), H(0x2C2D39), H(0x444657), H(0xF8F8F1), H(0x9597AA), H(0x595960)));
    boxes.push_back(LegacyStandard(ClassicLight, H(0xFCF6E2), H(0xFFF9EB), H(0xEDE8D4), H(0xDFDAC6), H(0xCA4A15),
                                   H(0xD65623), H(0xCC3333), H(0xDED7C4), H(0xC7C0AA), H(0x313128), H(0x787663),
                                   H(0xA5A393)));
    boxes.push_back(LegacyStandard(ProLight, H(0xE3E8ED), H(0xEBEEF4), H(0xD7DEE6), H(0xD0D5DE), H(0x5E81AC),
                                   H(0x6889B5), H(0xD13838), H(0xD3DAE1), H(0xB4BBC7), H(0x2D3440), H(0x636D80),
                                   H(0x939BA5)));
    boxes.push_back(Kde(BreezeDark, H(0x232629), H(0xEFF0F1), H(0xBDC3C7), H(0xDA4453), H(0x27AE60), H(0x31363B),
                        H(0x4D4D4D), H(0x4D4D4D), H(0x31363B), H(0x3DAEE9), H(0x1D99F3)));
    boxes.push_back(Kde(BreezeLight, H(0xFCFCFC), H(0x31363B), H(0x888786), H(0xBF0303), H(0x006E28), H(0xEFF0F1),
                        H(0xDAD9D8), H(0xE0DFDE), H(0xEFF0F1), H(0x3DAEE9), H(0x3E8ACC)));
    boxes.push_back(Kde(BreezeHighContrast, H(0x232629), H(0xFCFCFC), H(0x7F8C8D), H(0xDA4453), H(0x27AE60),
                        H(0x31363B), H(0xBDC3C7), H(0xBDC3C7), H(0x4D4D4D), H(0x34495E), H(0x1D99F3)));
    boxes.push_back(Kde(KdeBlender, H(0x3D3D3D), H(0xEBEBEB), H(0xC3C3C3), H(0xCC6670), H(0x00D4A3), H(0x303030),
                        H(0x1D1D1D), H(0x505050), H(0x545454), H(0x5983C5), H(0x577ABF)));
    boxes.push_back(Kde(KdeBright, H(0xF4F4F4), H(0x181818), H(0x6080A0), H(0xEE3233), H(0x739A31), H(0xD4D4D4),
                        H(0xCACACA), H(0xD8D8D8), H(0xE4E4E4), H(0x5C90BC), H(0x4D799D)));
    boxes.push_back(Kde(KdeDark, H(0x383838), H(0xC8C8C8), H(0x9CA2AE), H(0xEE5334), H(0x97CA40), H(0x474747),
                        H(0x4B4B4B), H(0x424140), H(0x363636), H(0x53728E), H(0x607EA3)));
    boxes.push_back(Kde(KdeDarkOrange, H(0x242424), H(0xFFFFFF), H(0xC7C7C7), H(0xDA4453), H(0xFFA200), H(0x1F1F1F),
                        H(0x2A2A2A), H(0x4D4D4D), H(0x1F1F1F), H(0xFFA21F), H(0xB4711F)));
    boxes.push_back(Kde(KdeDarker, H(0x1C1C1C), H(0xEBEBEB), H(0x787775), H(0xE85848), H(0x78B753), H(0x323232),
                        H(0x2B2A29), H(0x424140), H(0x2D2D2D), H(0x53728E), H(0x164478)));
    boxes.push_back(Kde(KdeNeutral, H(0xAAAAAA), H(0x1E1E1E), H(0x525252), H(0x9A2123), H(0x49621F), H(0x808080),
                        H(0xA2A2A2), H(0x6B6B6B), H(0x888888), H(0x2A5B8F), H(0x244E79)));
    boxes.push_back(Studio(StudioDark));
    boxes.push_back(Studio(StudioLight));
    std::vector<std::pair<std::string, ThemeBox>> result;
    // The pair constructs its key before its box, so Key is copied out before the move takes the
    // preset's strings.
    for (ThemeBox& box : boxes) result.emplace_back(box.Preset.Key, std::move(box));
    return result;
}

}  // namespace

const std::vector<std::pair<std::string, ThemeBox>>& Boxes() {
    // Building waits for the first call because the boxes copy presets that are globals of another
    // source file, and the construction order between source files is not fixed. The static also
    // makes every later call return the same vector.
    static const auto boxes = BuildBoxes();
    return boxes;
}

const ThemeBox* Find(std::string_view key) {
    // The binding must stay a reference: the returned address then points into the static vector,
    // not at a loop copy that ends with the iteration.
    for (const auto& [k, box] : Boxes())
        if (k == key) return &box;
    return nullptr;
}

// Truncation means 0.5 gives 127, not 128.
ThemeColor F(double r, double g, double b) {
    auto channel = [](double f) { return uint8_t(std::clamp(f * 255.0, 0.0, 255.0)); };
    return ThemeColor::Rgb(channel(r), channel(g), channel(b));
}

ThemeColor Blend(ThemeColor from, ThemeColor to, double amount) {
    // NaN clamps to nothing sensible; treat it as no blend.
    const float t = std::isnan(amount) ? 0.0f : float(std::clamp(amount, 0.0, 1.0));
    // The difference is taken in float because it can be negative, as when blending towards black.
    // At t = 0.5, 54 and 77 give 65.5, which is stored as 65.
    auto mix = [t](uint8_t a, uint8_t b) { return TruncateChannel((float(b) - float(a)) * t + float(a)); };
    return ThemeColor::Rgb(mix(from.R, to.R), mix(from.G, to.G), mix(from.B, to.B));
}

// Undoes the sRGB transfer curve for one 0..255 channel, giving linear light in 0..1. Very dark
// values take the straight segment: 10 / 255 is about 0.0392 and falls below the threshold, while
// 11 already uses the power curve.
double Linearize(double channel) {
    const double s = channel / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Green counts the most. Alpha plays
// no part.
double Luminance(ThemeColor c) { return 0.2126 * Linearize(c.R) + 0.7152 * Linearize(c.G) + 0.0722 * Linearize(c.B); }

// Sorting by luminance makes the argument order irrelevant. The ratio runs from 1 for equal
// colours to 1.05 / 0.05 = 21 for black on white, and the added 0.05 keeps the divisor above zero.
double Contrast(ThemeColor a, ThemeColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double WcagLuminance(ThemeColor color) { return Luminance(color); }
double WcagContrast(ThemeColor a, ThemeColor b) { return Contrast(a, b); }

// Moves a colour only as far as legibility on two backgrounds requires, so a seed that already
// passes keeps its exact value.
ThemeColor EnsureContrastFloor(ThemeColor color, ThemeColor backgroundA, ThemeColor backgroundB, double minimum) {
    auto enough = [&](ThemeColor c) {
        return WcagContrast(c, backgroundA) >= minimum && WcagContrast(c, backgroundB) >= minimum;
    };
    if (enough(color)) return color;
    // The direction depends on backgroundA alone: a background brighter than the colour pushes it
    // to black, otherwise to white. Swapping the two backgrounds can therefore change the result.
    const ThemeColor target = WcagLuminance(backgroundA) > WcagLuminance(color) ? C_Black : White;
    for (double d = 0.02; d <= 1.0; d += 0.02) {
        // Each candidate starts again from the original colour, so truncation losses don't build
        // up over the steps.
        const ThemeColor candidate = Blend(color, target, d);
        if (enough(candidate)) return candidate;
    }
    // The target may still miss the minimum. For KdeNeutral's secondary text, black reaches only
    // about 5.3 against the 0x808080 window, below the 6 asked for, so the result is plain black.
    return target;
}

ThemeColor StyleSurfaceColor(bool isLight) { return isLight ? H(0xEDEDED) : H(0x474747); }
ThemeColor StyleSurfaceAltColor(bool isLight) { return isLight ? H(0xE2E2E2) : H(0x3A3A3A); }

// Stores its seeds without checking contrast. Several seeds fill two fields, such as bgApp in
// BgApp and AppBackground, and those pairs have to stay equal for views that read either one. The
// parameters share one type, so a swapped pair would still compile.
ThemeBox Legacy(const ThemePreset& preset, ThemeColor bgApp, ThemeColor bgPanel, ThemeColor bgHover,
                ThemeColor bgActive, ThemeColor accent, ThemeColor accentHover, ThemeColor accentGreen,
                ThemeColor danger, ThemeColor borderLow, ThemeColor borderHigh, ThemeColor textPrimary,
                ThemeColor textSecondary, ThemeColor textDisabled, ThemeColor menuBg, ThemeColor menuHover,
                ThemeColor menuText, ThemeColor menuShortcut, ThemeColor legacyHeader, ThemeColor legacyBorder,
                ThemeColor legacyMuted, ThemeColor legacySelection) {
    ThemeBox b;
    b.Preset = preset;
    b.BgApp = bgApp;
    b.BgPanel = bgPanel;
    b.BgHover = bgHover;
    b.BgActive = bgActive;
    b.Accent = accent;
    b.AccentHover = accentHover;
    b.AccentGreen = accentGreen;
    b.Danger = danger;
    b.BorderLow = borderLow;
    b.BorderHigh = borderHigh;
    b.TextPrimary = textPrimary;
    b.TextSecondary = textSecondary;
    b.TextDisabled = textDisabled;
    b.MenuBg = menuBg;
    b.MenuHover = menuHover;
    b.MenuText = menuText;
    b.MenuShortcut = menuShortcut;
    b.AppBackground = bgApp;
    b.PanelBackground = bgPanel;
    b.PanelHeader = legacyHeader;
    b.PanelBorder = legacyBorder;
    b.ButtonHover = bgHover;
    b.ButtonActive = b.AccentBrush = accent;
    b.TextPrimaryBrush = textPrimary;
    b.TextSecondaryBrush = textSecondary;
    b.TextMuted = legacyMuted;
    b.Selection = legacySelection;
    // The panel goes before the app background here, the reverse of this function's own parameter
    // order.
    SetDerivedSurfaces(b, preset.IsLight, bgPanel, bgApp);
    SetStyleBrushes(b, preset.IsLight);
    return b;
}

// Maps a desktop-style colour scheme onto a ThemeBox: view colours become the app background and
// main text, window colours the panels, and button colours the headers and hover states. Values
// the scheme lacks are computed first, then assigned.
ThemeBox Kde(const ThemePreset& preset, ThemeColor viewBg, ThemeColor viewFg, ThemeColor viewFgInactive,
             ThemeColor viewFgNegative, ThemeColor viewFgPositive, ThemeColor windowBg, ThemeColor windowBgAlt,
             ThemeColor buttonAlt, ThemeColor buttonNormal, ThemeColor selectionBg, ThemeColor selectionBgAlt) {
    // Halfway between the two window colours: BreezeDark's (49, 54, 59) and (77, 77, 77) give (63,
    // 65, 68).
    const ThemeColor border = Blend(windowBg, windowBgAlt, 0.5);
    // Of the two selection colours, the one that stands out more from the view background becomes
    // the accent, and a tie keeps the first. On BreezeLight's near-white view the darker 0x3E8ACC
    // wins, leaving 0x3DAEE9 for hover.
    const bool keepFirst = Contrast(selectionBg, viewBg) >= Contrast(selectionBgAlt, viewBg);
    const ThemeColor accent = keepFirst ? selectionBg : selectionBgAlt;
    const ThemeColor accentHover = accent == selectionBg ? selectionBgAlt : selectionBg;
    // The floors fall from 6 for secondary text to 4.5 for disabled text and 3 for the high
    // border. Each is checked against both window and view, since these colours appear in fields
    // used with either background.
    const ThemeColor secondary = EnsureContrastFloor(viewFgInactive, windowBg, viewBg, 6);
    const ThemeColor disabled = EnsureContrastFloor(Blend(viewFgInactive, viewBg, 0.5), windowBg, viewBg, 4.5);
    const ThemeColor borderHigh = EnsureContrastFloor(Blend(border, viewFgInactive, 0.25), windowBg, viewBg, 3);
    // Lies 60% of the way from the alternate to the normal button colour; for KdeDark, red goes
    // from 66 towards 54 and lands on 58.
    const ThemeColor hover = Blend(buttonAlt, buttonNormal, 0.6);

    ThemeBox b;
    b.Preset = preset;
    b.BgApp = viewBg;
    b.BgPanel = windowBg;
    b.BgHover = hover;
    b.BgActive = buttonNormal;
    b.Accent = accent;
    b.AccentHover = accentHover;
    b.AccentGreen = viewFgPositive;
    b.Danger = viewFgNegative;
    b.BorderLow = border;
    b.BorderHigh = borderHigh;
    b.TextPrimary = viewFg;
    b.TextSecondary = secondary;
    b.TextDisabled = disabled;
    b.MenuBg = viewBg;
    // Uses the first selection colour even when the accent is the alternate one, so in BreezeLight
    // the menu highlight equals AccentHover, not Accent.
    b.MenuHover = selectionBg;
    b.MenuText = viewFg;
    b.MenuShortcut = secondary;
    b.AppBackground = viewBg;
    b.PanelBackground = windowBg;
    b.PanelHeader = buttonNormal;
    b.PanelBorder = border;
    b.ButtonHover = hover;
    b.ButtonActive = b.AccentBrush = accent;
    b.TextPrimaryBrush = viewFg;
    b.TextSecondaryBrush = secondary;
    b.TextMuted = disabled;
    b.Selection = Blend(windowBg, accent, 0.18);
    SetDerivedSurfaces(b, preset.IsLight, windowBg, viewBg);
    SetStyleBrushes(b, preset.IsLight);
    return b;
}

// Both Studio themes come from one table of pairs, with no blending or contrast correction, so a
// changed value here affects no other field than those assigned on its line.
ThemeBox Studio(const ThemePreset& preset) {
    const bool l = preset.IsLight;
    // Dark comes first here, unlike in SetStyleBrushes; pairs copied between the two must be
    // swapped.
    auto pick = [l](uint32_t dark, uint32_t light) { return H(l ? light : dark); };
    ThemeBox b;
    b.Preset = preset;
    b.BgApp = b.AppBackground = pick(0x1F1F1F, 0xDCDCE0);
    b.BgPanel = b.PanelBackground = pick(0x2B2B2B, 0xF0F0F0);
    b.BgHover = b.ButtonHover = pick(0x3A3A3A, 0xDEDEDE);
    b.BgActive = pick(0x424242, 0xD4D4D4);
    b.Accent = b.ButtonActive = b.AccentBrush = pick(0x3884F0, 0x2563D6);
    b.AccentHover = pick(0x4E96FA, 0x3674E6);
    b.AccentGreen = C_AccentGreen;
    b.Danger = pick(0xE85448, 0xC82828);
    b.BorderLow = b.PanelBorder = pick(0x1A1A1A, 0xCCCCCC);
    b.BorderHigh = pick(0x7A7A7A, 0x7A7A7A);
    b.TextPrimary = b.TextPrimaryBrush = pick(0xE6E6E6, 0x1E1E1E);
    b.TextSecondary = b.TextSecondaryBrush = pick(0xA8A8A8, 0x505050);
    b.TextDisabled = b.TextMuted = pick(0x969696, 0x5C5C5C);
    b.MenuBg = pick(0x2E2E2E, 0xF8F8F8);
    b.MenuHover = pick(0x3884F0, 0xD9E5FB);
    b.MenuText = pick(0xE6E6E6, 0x1E1E1E);
    b.MenuShortcut = pick(0xA0A0A0, 0x666666);
    b.PanelHeader = pick(0x242424, 0xE4E4E4);
    b.Selection = pick(0x384860, 0xD0DEF7);
    // Recessed, elevated and checkerboard colours are set by hand because this builder doesn't
    // call SetDerivedSurfaces.
    b.BgRecessed = pick(0x1E1E1E, 0xFFFFFF);
    b.BgElevated = pick(0x343434, 0xFFFFFF);
    b.CheckerA = H(0xFFFFFF);
    b.CheckerB = H(0xCCCCCC);
    SetStyleBrushes(b, l);
    return b;
}

}  // namespace zamo::ThemePalettes
