/*
 * Links each resource key to the ThemeBox member that holds its colour, so a whole palette can be
 * copied in a loop with box.*token.Member. ApplicationResources builds its default dictionaries
 * this way, and the row order becomes their entry order. A new colour needs both a member in
 * ThemeBox and a row here to be part of those defaults.
 */
#include "shell/theme/ThemeBox.h"

namespace zamo {

std::span<const PaletteToken> PaletteTokens() {
    // Static, because the returned span only points at the array and would dangle with a plain
    // local. Similar keys are separate colours: "text_primary" reads TextPrimary, while
    // "TextPrimaryBrush" reads the member of that name. All members share one type, so the
    // compiler accepts a row that names the wrong one, and a misspelt key shows only as a failed
    // lookup.
    static constexpr PaletteToken tokens[] = {
        {"bg_app", &ThemeBox::BgApp},
        {"bg_panel", &ThemeBox::BgPanel},
        {"bg_hover", &ThemeBox::BgHover},
        {"bg_active", &ThemeBox::BgActive},
        {"accent", &ThemeBox::Accent},
        {"accent_hover", &ThemeBox::AccentHover},
        {"accent_green", &ThemeBox::AccentGreen},
        {"danger", &ThemeBox::Danger},
        {"border_low", &ThemeBox::BorderLow},
        {"border_high", &ThemeBox::BorderHigh},
        {"text_primary", &ThemeBox::TextPrimary},
        {"text_secondary", &ThemeBox::TextSecondary},
        {"text_disabled", &ThemeBox::TextDisabled},
        {"menu_bg", &ThemeBox::MenuBg},
        {"menu_hover", &ThemeBox::MenuHover},
        {"menu_text", &ThemeBox::MenuText},
        {"menu_shortcut", &ThemeBox::MenuShortcut},
        {"AppBackgroundBrush", &ThemeBox::AppBackground},
        {"PanelBackgroundBrush", &ThemeBox::PanelBackground},
        {"PanelHeaderBrush", &ThemeBox::PanelHeader},
        {"PanelBorderBrush", &ThemeBox::PanelBorder},
        {"ButtonBackgroundBrush", &ThemeBox::ButtonBackground},
        {"ButtonHoverBrush", &ThemeBox::ButtonHover},
        {"ButtonActiveBrush", &ThemeBox::ButtonActive},
        {"TextPrimaryBrush", &ThemeBox::TextPrimaryBrush},
        {"TextSecondaryBrush", &ThemeBox::TextSecondaryBrush},
        {"TextMutedBrush", &ThemeBox::TextMuted},
        {"AccentBrush", &ThemeBox::AccentBrush},
        {"SelectionBrush", &ThemeBox::Selection},
        {"bg_recessed", &ThemeBox::BgRecessed},
        {"bg_elevated", &ThemeBox::BgElevated},
        {"checker_a", &ThemeBox::CheckerA},
        {"checker_b", &ThemeBox::CheckerB},
        {"style_surface", &ThemeBox::StyleSurface},
        {"style_surface_alt", &ThemeBox::StyleSurfaceAlt},
        {"style_field", &ThemeBox::StyleField},
        {"style_field_border", &ThemeBox::StyleFieldBorder},
        {"style_slider_track", &ThemeBox::StyleSliderTrack},
        {"style_slider_fill", &ThemeBox::StyleSliderFill},
        {"style_button", &ThemeBox::StyleButton},
        {"style_button_border", &ThemeBox::StyleButtonBorder},
        {"style_button_hover", &ThemeBox::StyleButtonHover},
        {"style_header", &ThemeBox::StyleHeader},
        {"style_list_selected", &ThemeBox::StyleListSelected},
        {"style_text", &ThemeBox::StyleText},
        {"style_text_secondary", &ThemeBox::StyleTextSecondary},
        {"style_divider", &ThemeBox::StyleDivider},
    };
    // The span takes its length from the array, so adding a row needs no count changed here.
    return tokens;
}

}  // namespace zamo
