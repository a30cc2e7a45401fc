#pragma once

#include <span>
#include <string_view>

#include "shell/theme/ThemeColor.h"
#include "shell/theme/ThemePreset.h"

namespace zamo {

// Every colour and brush of one theme.
struct ThemeBox {
    ThemePreset Preset;
    // The 17 basic colours.
    ThemeColor BgApp, BgPanel, BgHover, BgActive, Accent, AccentHover, AccentGreen, Danger, BorderLow, BorderHigh,
        TextPrimary, TextSecondary, TextDisabled, MenuBg, MenuHover, MenuText, MenuShortcut;
    // The 30 brushes.
    ThemeColor AppBackground, PanelBackground, PanelHeader, PanelBorder, ButtonBackground, ButtonHover, ButtonActive,
        TextPrimaryBrush, TextSecondaryBrush, TextMuted, AccentBrush, Selection, BgRecessed, BgElevated, CheckerA,
        CheckerB, StyleSurface, StyleSurfaceAlt, StyleField, StyleFieldBorder, StyleSliderTrack, StyleSliderFill,
        StyleButton, StyleButtonBorder, StyleButtonHover, StyleHeader, StyleListSelected, StyleText, StyleTextSecondary,
        StyleDivider;
};

// One palette token: the resource key the styles read and the value of a
// palette that it takes.
struct PaletteToken {
    std::string_view Key;
    ThemeColor ThemeBox::*Member;
};

// The 47 palette tokens in resource order: the basic colours, the named
// brushes, then the surface and control-style brushes.
std::span<const PaletteToken> PaletteTokens();

}  // namespace zamo
